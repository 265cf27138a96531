// build/bindcheck: the machine interface's check on the virtual PC.
#include "platform/frontend/runner.h"
#include "tests/bindcheck/binding_check.h"

int main(int argc, char** argv) {
    vpc::HostedProgram program;
    program.name = "bindcheck";
    program.entry = [] { bindcheck::RunBindingCheck(); };
    return vpc::runHostedProgram(program, argc, argv);
}
