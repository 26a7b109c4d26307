// Powers of ten as extended reals. Each entry is the extended real nearest
// to its power, written as its bit pattern, so that every form of the
// extended real has the same entries; those up to 10^27 are exact (5^27
// needs 63 bits).
//
// A power 10^m with m below 5120 is the product of at most three entries:
// TenPowersLow[m mod 32], then TenPowersMid[(m div 32) mod 16 - 1] and
// TenPowersHigh[m div 512 - 1] when their index is not negative.
#pragma once

#include <cstdint>

#include "extended/extended.h"

namespace extended {

namespace detail {

// A positive entry from its exponent field and significand.
constexpr Extended Power(std::uint16_t exponent, std::uint64_t significand) {
  return FromParts({false, exponent, significand});
}

}  // namespace detail

// 10^m for m = 0 to 31.
inline constexpr Extended TenPowersLow[32] = {
    detail::Power(0x3FFF, 0x8000000000000000),  // 10^0
    detail::Power(0x4002, 0xA000000000000000),  // 10^1
    detail::Power(0x4005, 0xC800000000000000),  // 10^2
    detail::Power(0x4008, 0xFA00000000000000),  // 10^3
    detail::Power(0x400C, 0x9C40000000000000),  // 10^4
    detail::Power(0x400F, 0xC350000000000000),  // 10^5
    detail::Power(0x4012, 0xF424000000000000),  // 10^6
    detail::Power(0x4016, 0x9896800000000000),  // 10^7
    detail::Power(0x4019, 0xBEBC200000000000),  // 10^8
    detail::Power(0x401C, 0xEE6B280000000000),  // 10^9
    detail::Power(0x4020, 0x9502F90000000000),  // 10^10
    detail::Power(0x4023, 0xBA43B74000000000),  // 10^11
    detail::Power(0x4026, 0xE8D4A51000000000),  // 10^12
    detail::Power(0x402A, 0x9184E72A00000000),  // 10^13
    detail::Power(0x402D, 0xB5E620F480000000),  // 10^14
    detail::Power(0x4030, 0xE35FA931A0000000),  // 10^15
    detail::Power(0x4034, 0x8E1BC9BF04000000),  // 10^16
    detail::Power(0x4037, 0xB1A2BC2EC5000000),  // 10^17
    detail::Power(0x403A, 0xDE0B6B3A76400000),  // 10^18
    detail::Power(0x403E, 0x8AC7230489E80000),  // 10^19
    detail::Power(0x4041, 0xAD78EBC5AC620000),  // 10^20
    detail::Power(0x4044, 0xD8D726B7177A8000),  // 10^21
    detail::Power(0x4048, 0x878678326EAC9000),  // 10^22
    detail::Power(0x404B, 0xA968163F0A57B400),  // 10^23
    detail::Power(0x404E, 0xD3C21BCECCEDA100),  // 10^24
    detail::Power(0x4052, 0x84595161401484A0),  // 10^25
    detail::Power(0x4055, 0xA56FA5B99019A5C8),  // 10^26
    detail::Power(0x4058, 0xCECB8F27F4200F3A),  // 10^27
    detail::Power(0x405C, 0x813F3978F8940984),  // 10^28
    detail::Power(0x405F, 0xA18F07D736B90BE5),  // 10^29
    detail::Power(0x4062, 0xC9F2C9CD04674EDF),  // 10^30
    detail::Power(0x4065, 0xFC6F7C4045812296),  // 10^31
};

// 10^(32 i) for i = 1 to 15, at index i - 1.
inline constexpr Extended TenPowersMid[15] = {
    detail::Power(0x4069, 0x9DC5ADA82B70B59E),  // 10^32
    detail::Power(0x40D3, 0xC2781F49FFCFA6D5),  // 10^64
    detail::Power(0x413D, 0xEFB3AB16C59B14A3),  // 10^96
    detail::Power(0x41A8, 0x93BA47C980E98CE0),  // 10^128
    detail::Power(0x4212, 0xB616A12B7FE617AA),  // 10^160
    detail::Power(0x427C, 0xE070F78D3927556B),  // 10^192
    detail::Power(0x42E7, 0x8A5296FFE33CC930),  // 10^224
    detail::Power(0x4351, 0xAA7EEBFB9DF9DE8E),  // 10^256
    detail::Power(0x43BB, 0xD226FC195C6A2F8C),  // 10^288
    detail::Power(0x4426, 0x81842F29F2CCE376),  // 10^320
    detail::Power(0x4490, 0x9FA42700DB900AD2),  // 10^352
    detail::Power(0x44FA, 0xC4C5E310AEF8AA17),  // 10^384
    detail::Power(0x4564, 0xF28A9C07E9B09C59),  // 10^416
    detail::Power(0x45CF, 0x957A4AE1EBF7F3D4),  // 10^448
    detail::Power(0x4639, 0xB83ED8DC0795A262),  // 10^480
};

// 10^(512 i) for i = 1 to 9, at index i - 1.
inline constexpr Extended TenPowersHigh[9] = {
    detail::Power(0x46A3, 0xE319A0AEA60E91C7),  // 10^512
    detail::Power(0x4D48, 0xC976758681750C17),  // 10^1024
    detail::Power(0x53ED, 0xB2B8353B3993A7E4),  // 10^1536
    detail::Power(0x5A92, 0x9E8B3B5DC53D5DE5),  // 10^2048
    detail::Power(0x6137, 0x8CA554C020A1F0A6),  // 10^2560
    detail::Power(0x67DB, 0xF9895D25D88B5A8B),  // 10^3072
    detail::Power(0x6E80, 0xDD5DC8A2BF27F3F8),  // 10^3584
    detail::Power(0x7525, 0xC46052028A20979B),  // 10^4096
    detail::Power(0x7BCA, 0xAE3511626ED559F0),  // 10^4608
};

}  // namespace extended
