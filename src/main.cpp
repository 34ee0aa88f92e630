/*
 * Hands the arguments and standard streams to `RunCommandLine`, whose result becomes the exit
 * code.
 */
#include <iostream>

#include "app/RunApp.h"

int main(int argc, char** argv) { return RunCommandLine(argc, argv, std::cout, std::cerr); }
