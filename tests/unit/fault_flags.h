// The floating-point flags of the three faults that the program's control
// word unmasks: invalid operation, division by zero and overflow. A test
// runs with them masked, so an operation that would fault in the program
// raises its flag instead, for the test to read. A target whose floating
// point keeps no flags, as WebAssembly's, defines none of them, and no
// operation raises one there.
#pragma once

#include <cfenv>

namespace test_flags {

#if defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW)
inline constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
inline constexpr int kInvalid = FE_INVALID;
#else
inline constexpr int kFaults = 0;
inline constexpr int kInvalid = 0;
#endif

inline void Clear() { std::feclearexcept(FE_ALL_EXCEPT); }
// The flags of `flags` that are raised.
inline int Raised(int flags) { return std::fetestexcept(flags); }

}  // namespace test_flags
