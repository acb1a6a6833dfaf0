// The unit tests' main: GoogleTest's own, with a scratch folder for each test.
#include <gtest/gtest.h>

#include "tests/common/ScratchFolder.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The listeners own what they are given.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchFolder());
    return RUN_ALL_TESTS();
}
