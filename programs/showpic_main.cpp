// build/showpic: the self-displaying picture as a Linux program, on the virtual PC.
#include "hosted_viewer/showpic_program.h"
#include "platform/recording/video_encoders.h"

int main(int argc, char** argv) {
    vpc::RunnerHost host;
    host.makeVideoEncoder = vpc::builtInVideoEncoder();
    return vpc::runHostedProgram(vpc::showpicProgram(argc > 0 ? argv[0] : ""), argc, argv, host);
}
