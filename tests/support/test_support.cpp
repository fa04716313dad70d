// tests/support/test_support.cpp — helpers shared by the tests.
#include "tests/support/test_support.h"
