#pragma once

// Runs the built-in self-test; returns the number of failed checks.
int runGameTests();
