// Where MPFR is not built for the target, the software model is not
// compared with it: the test says so in place of the comparisons.
#include <gtest/gtest.h>

TEST(MpfrTest, AgainstMpfr) { GTEST_SKIP() << "MPFR is not built for this target"; }
