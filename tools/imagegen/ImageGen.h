#pragma once
// One run of the image generator over its command line (argv[0] the program's
// name): the program's exit code, its refusals on the standard error. It draws
// with the fonts of a GUI application: the program runs it in one of its own,
// the tests in theirs.
int imageGenMain(int argc, char** argv);
