// The suites of the tests that hold a build of the model. Their sources are
// compiled for the program's build and again for each build of other
// machines that the test binary holds beside it (tests/CMakeLists.txt),
// whose suites carry that build's name, VEKTOR_MODEL_SUITE:
// WideArithmetic and WideArithmeticPortableHalves.
#pragma once

#define MODEL_SUITE(suite) MODEL_SUITE_OF(suite, VEKTOR_MODEL_SUITE)
#define MODEL_SUITE_OF(suite, build) MODEL_SUITE_JOINED(suite, build)
#define MODEL_SUITE_JOINED(suite, build) suite##build
