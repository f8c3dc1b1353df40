#pragma once

#include <filesystem>

// The source folder of the running test program's tests (<dir>/tests). The build
// writes it into each test program, so a test finds the files beside it (checker
// scripts, samples) from any build folder.
std::filesystem::path testsFolder();
