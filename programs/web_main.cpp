// The web page's program: `demo` or `showpic` (the first argument) on the virtual PC, with
// the host options after it; the page starts a fresh instance for every run.
#include "demo/show/show.h"
#include "hosted_viewer/showpic_program.h"
#include "platform/frontend/web/web_host.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "demo") != 0 && std::strcmp(argv[1], "showpic") != 0)) {
        std::fprintf(stderr, "the page runs demo or showpic\n");
        vpc::reportRunEnd(64);
        return 64;
    }
    vpc::HostedProgram program;
    if (std::strcmp(argv[1], "demo") == 0) {
        program.name = "demo";
        program.entry = demo::RunDemo;
    } else {
        program = vpc::showpicProgram();
    }
    // The program's name stands first, where a process has it.
    int status = vpc::runHostedProgramWith(program, argc - 1, argv + 1, vpc::webRunnerHost());
    std::fflush(stdout);
    vpc::reportRunEnd(status);
    return status;
}
