// tests/support/test_support.h — helpers shared by the tests.
#pragma once
