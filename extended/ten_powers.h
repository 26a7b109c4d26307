// Powers of ten as extended reals. Each entry is the extended real nearest
// to its power; those up to 10^27 are exact (5^27 needs 63 bits). The
// literals are decimal and converted, correctly rounded, by the compiler, so
// no entry carries the rounding of a run-time product.
//
// A power 10^m with m below 5120 is the product of at most three entries:
// TenPowersLow[m mod 32], then TenPowersMid[(m div 32) mod 16 - 1] and
// TenPowersHigh[m div 512 - 1] when their index is not negative.
#pragma once

#include "extended/extended.h"

namespace extended {

// 10^m for m = 0 to 31.
inline constexpr Extended TenPowersLow[32] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
    1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};

// 10^(32 i) for i = 1 to 15, at index i - 1.
inline constexpr Extended TenPowersMid[15] = {1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L, 1e256L,
                                              1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L};

// 10^(512 i) for i = 1 to 9, at index i - 1.
inline constexpr Extended TenPowersHigh[9] = {1e512L,  1e1024L, 1e1536L, 1e2048L, 1e2560L,
                                              1e3072L, 1e3584L, 1e4096L, 1e4608L};

}  // namespace extended
