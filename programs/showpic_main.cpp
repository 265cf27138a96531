// build/showpic: the self-displaying picture as a Linux program, on the virtual PC.
#include "programs/showpic_program.h"

int main(int argc, char** argv) {
    return vpc::runHostedProgram(vpc::showpicProgram(argc > 0 ? argv[0] : ""), argc, argv);
}
