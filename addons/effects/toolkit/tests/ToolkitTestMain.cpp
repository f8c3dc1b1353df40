// One QApplication for the whole toolkit test program (pixmaps, fonts and
// painters need it); gtest_main stays the entry point.
#include "framework/utilities/tests/QtTestEnvironment.h"
