// Where the target has no x87, the software model has nothing to be
// compared with there: the test says so in place of the comparisons.
#include <gtest/gtest.h>

TEST(DifferentialTest, AgainstTheX87) { GTEST_SKIP() << "this target has no x87 to compare the software model with"; }
