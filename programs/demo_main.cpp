// build/demo: the show as a Linux program, running on the virtual PC.
#include "demo/show/show.h"
#include "platform/frontend/data_dir.h"
#include "platform/frontend/runner.h"
#include "platform/recording/video_encoders.h"

#ifndef DEMO_DATA_FROM_BIN
#error "DEMO_DATA_FROM_BIN must give the DOS programs' directory relative to the programs'"
#endif

int main(int argc, char** argv) {
    vpc::HostedProgram program;
    program.name = "demo";
    program.entry = demo::RunDemo;
    // Installed, drive C is the directory of the DOS programs and the art file; run from the
    // build tree, the current directory.
    program.defaultDriveC = vpc::installedDataDir(DEMO_DATA_FROM_BIN);
    program.defaultDriveCHelp =
        DEMO_DATA_FROM_BIN "\n"
                           "                          from the program's directory when it "
                           "is there, else the current one)";
    vpc::RunnerHost host;
    host.makeVideoEncoder = vpc::builtInVideoEncoder();
    return vpc::runHostedProgram(program, argc, argv, host);
}
