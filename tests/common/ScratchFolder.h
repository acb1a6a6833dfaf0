#pragma once
#include <filesystem>
#include <gtest/gtest.h>

// Gives every test a scratch folder of its own, so that tests of one suite can
// run side by side (ctest -j) without one reading the log, high scores or
// sprite files another is writing. Before each test it makes a fresh folder
// below the working directory (the suite's scratch copy of the run folder),
// copies the run folder's files into it (Resources/ and the cell font) and
// moves into it; after the test it moves back and removes the folder, or
// keeps it, and says where, when the test failed.
//
// It runs before the test's fixture is made and after it is gone, so a
// fixture's SetUp and TearDown already work in the test's own folder. What a
// suite's SetUpTestSuite writes would land in the shared folder: write such
// files in SetUp instead.
class ScratchFolder : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    std::filesystem::path suiteFolder;
    std::filesystem::path testFolder;
};
