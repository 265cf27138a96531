// build/showpic: the self-displaying picture as a Linux program, on the virtual PC.
#include "platform/recording/video_encoders.h"
#include "programs/showpic_program.h"

int main(int argc, char** argv) {
    vpc::RunnerHost host;
    host.makeVideoEncoder = vpc::builtInVideoEncoder();
    return vpc::runHostedProgram(vpc::showpicProgram(argc > 0 ? argv[0] : ""), argc, argv, host);
}
