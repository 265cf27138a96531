// build/pccheck: the machine's own check program on the virtual PC.
#include "platform/frontend/runner.h"
#include "platform/recording/video_encoders.h"
#include "platform/selftest/machine_check.h"

int main(int argc, char** argv) {
    vpc::HostedProgram program;
    program.name = "pccheck";
    program.entry = MachineCheckMain;
    vpc::RunnerHost host;
    host.makeVideoEncoder = vpc::builtInVideoEncoder();
    return vpc::runHostedProgram(program, argc, argv, host);
}
