/*
 * Passes the arguments after the program name to runVelkor and exits with its status.
 */
#include "cli/velkor_run.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return velkor::runVelkor(args, std::cout, std::cerr);
}
