#pragma once
// One run of the form generator over its command line (argv[0] the program's
// name): the program's exit code, its refusals on the standard error. The
// program runs it in an application of its own; the tests in theirs.
int formGenMain(int argc, char** argv);
