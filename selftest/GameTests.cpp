#include "selftest/GameTests.h"

int runGameTests() {
    return 0;
}
