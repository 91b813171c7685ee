/*
 * Passes the arguments after the program name to gradeVelkor and exits with its status.
 */
#include "cli/velkor_grade.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return velkor::gradeVelkor(args, std::cout, std::cerr);
}
