// build/demo: the show as a Linux program, running on the virtual PC.
#include "demo/show/show.h"
#include "platform/frontend/runner.h"

int main(int argc, char** argv) {
    vpc::HostedProgram program;
    program.name = "demo";
    program.entry = demo::RunDemo;
    return vpc::runHostedProgram(program, argc, argv);
}
