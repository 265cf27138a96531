// build/showpic: the viewer as a Linux program on the virtual PC, with its picture file.
#pragma once

#include "platform/frontend/runner.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vpc {

class VirtualPc;

// Host exit statuses for a picture the viewer cannot show.
inline constexpr int pictureUnreadableExitCode = 66; // EX_NOINPUT
inline constexpr int notAPictureExitCode = 65;       // EX_DATAERR

// The picture file built into the executable (build/SHOWPIC.EXE).
std::span<const uint8_t> embeddedPictureFile();

// Loads a picture file as DOS loads an EXE: a new process with the command tail, the load
// image after its PSP, and the viewer's start registers (CS, SS:SP) from the file's MZ
// header. False with a reason, before anything is loaded, for a file that is not such a
// picture.
bool loadPictureProcess(VirtualPc& pc, std::span<const uint8_t> file, const std::string& dosPath,
                        const std::string& commandTail, std::string& error);

// The viewer with its options: --picture=FILE.EXE shows that file; otherwise the picture
// this executable carries at its end (a picture made by mkshowpic --native), or else the
// built-in one. It is "showpic" in its usage, messages and window title; a native picture
// goes by the name it was started as (`startedAs`, argv[0], without its directory).
HostedProgram showpicProgram(std::string_view startedAs = {});

} // namespace vpc
