#pragma once
#include <string>

// One batch's tally of checks.
struct TestBatch {
    const char* name;
    int passed;
    int failed;

    // Counts one check and reports it: to the log while the engine runs,
    // otherwise (the shut-down checks) on standard output.
    void check(bool ok, const char* description, const std::string& detail);
};

// Runs the built-in self-test; returns the number of failed checks.
int runGameTests();

TestBatch runBatchNormal();
TestBatch runBatchError();
TestBatch runBatchEdgeCases();
