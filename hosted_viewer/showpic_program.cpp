/*
 * Sets the viewer up as a program on the virtual PC: its prepare step picks a picture, checks it
 * and loads it as a DOS process, and its entry is the viewer itself. The choice goes from
 * --picture to a picture at the end of the running executable and then to the built-in bytes. A
 * source that cannot be had or fails the checks ends in a printed message and a nonzero status.
 * Loading also fills the showpic globals startRegisters and loadImageSize, so a second load
 * replaces the values of the first.
 */
#include "hosted_viewer/showpic_program.h"

#include "picture/native_picture.h"
#include "picture/picture_file.h"
#include "platform/dos/dos.h"
#include "platform/files/whole_file.h"
#include "platform/hosted/virtual_pc.h"
#include "platform/text/shown_name.h"
#include "showpic/options.h"
#include "showpic/picture.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vpc {

namespace {

// The PSP takes 256 bytes, or 10h paragraphs, so a PSP at segment 1000h has its image at 1010h.
constexpr uint16_t pspParagraphs = 0x10;

struct PictureSource {
    std::optional<std::vector<uint8_t>> read; // a file's bytes; none for the built-in picture
    std::string name;                         // for messages
    std::string dosPath;                      // the program's path as DOS shows it

    // The test is whether `read` is there, not whether it has bytes: an empty file given by
    // --picture stays empty and fails the checks instead of turning into the built-in picture. The
    // span may point into `read`, so it must not outlive this object.
    std::span<const uint8_t> bytes() const {
        return read ? std::span<const uint8_t>(*read) : embeddedPictureFile();
    }
};

// Only the last part of the host path is kept, in upper case: pics/cat.exe becomes C:\CAT.EXE. The
// name is not shortened to DOS's 8.3 form.
std::string dosPathFor(const std::string& hostPath) {
    std::string name = std::filesystem::path(hostPath).filename().string();
    std::string path = "C:\\";
    for (char c : name)
        path += char(std::toupper(static_cast<unsigned char>(c)));
    return path;
}

// Linux's link to the running executable, which finds the file even when argv[0] is a bare name
// found through PATH.
constexpr const char* selfPath = "/proc/self/exe";

// The name the program goes by: showpic, or for a native picture the name it was started as.
std::string programName(std::string_view startedAs, bool native) {
    std::string base = std::filesystem::path(startedAs).filename().string();
    return native && !base.empty() ? base : "showpic";
}

// --picture, else what this executable carries, else the built-in file. Nothing, with the
// message printed and `status` set, when the picture cannot be had.
std::optional<PictureSource> pictureSource(const HostOptions& options, const std::string& name,
                                           int& status) {
    // Set in advance for the failures below; only a file that is too large changes it. It still
    // holds 66 on success, so a caller may use it only when no source comes back.
    status = pictureUnreadableExitCode;
    std::string error;
    auto chosen = options.extra.find("picture");
    if (chosen != options.extra.end()) {
        bool tooLarge = false;
        std::optional<std::vector<uint8_t>> bytes =
            vpc::readFileUpTo(chosen->second, picture::largestPictureFile, error, tooLarge);
        // Tested before the missing bytes, so that a file over 614912 bytes (512 + 600 * 1024)
        // ends in status 65 and not 66.
        if (tooLarge) {
            status = notAPictureExitCode;
            std::fprintf(stderr,
                         "%s: %s: %s; a picture's load image must fit in conventional memory "
                         "(%u bytes after its %u-byte header)\n",
                         name.c_str(), shownName(chosen->second).c_str(), error.c_str(),
                         unsigned(picture::maxLoadImageBytes), unsigned(showpic::mzHeaderSize));
            return std::nullopt;
        }
        if (!bytes) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return std::nullopt;
        }
        return PictureSource{std::move(*bytes), shownName(chosen->second),
                             dosPathFor(chosen->second)};
    }
    // Reached only without --picture, so a damaged trailer does not keep an explicitly named
    // picture from being shown.
    std::optional<std::vector<uint8_t>> carried = picture::readCarriedPicture(selfPath, error);
    if (carried)
        return PictureSource{std::move(*carried), "the picture it carries", "C:\\SHOWPIC.EXE"};
    // An empty error means there is no trailer, and the built-in picture follows. A reason stops
    // here, so that a damaged picture is not silently replaced by another one.
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return std::nullopt;
    }
    return PictureSource{std::nullopt, "SHOWPIC.EXE", "C:\\SHOWPIC.EXE"};
}

int loadPicture(VirtualPc& pc, const HostOptions& options, const std::string& name) {
    int status = 0;
    std::optional<PictureSource> source = pictureSource(options, name, status);
    if (!source) return status;
    std::string error;
    if (!loadPictureProcess(pc, source->bytes(), source->dosPath, options.commandTail, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", name.c_str(), source->name.c_str(), error.c_str());
        return notAPictureExitCode;
    }
    return 0;
}

} // namespace

bool loadPictureProcess(VirtualPc& pc, std::span<const uint8_t> file, const std::string& dosPath,
                        const std::string& commandTail, std::string& error) {
    // The steps below depend on this: taking the first 512 bytes of a shorter span would be
    // undefined.
    if (!picture::checkPictureFile(file, error)) return false;
    picture::MzHeader header = picture::decodeMzHeader(file.first<showpic::mzHeaderSize>());
    uint16_t psp = pc.dos->createProcess(dosPath, commandTail, picture::loadImageOf(file));
    uint16_t image = uint16_t(psp + pspParagraphs);
    // The header's segments count from the start of the image: with the image at 1010h, an initial
    // SS of 72h becomes 1082h.
    showpic::startRegisters = {uint16_t(image + header.initialCs),
                               uint16_t(image + header.initialSs), header.initialSp};
    showpic::loadImageSize = uint32_t(picture::loadImageOf(file).size());
    return true;
}

HostedProgram showpicProgram(std::string_view startedAs) {
    HostedProgram program;
    // Without a start name the executable is not opened here and the name stays showpic, though
    // the prepare step still looks for a carried picture.
    bool native = !startedAs.empty() && picture::carriesPicture(selfPath);
    program.name = programName(startedAs, native);
    program.entry = showpic::RunViewer;
    program.extraOptions = {"picture"};
    program.extraHelpLines = {
        std::string("--picture=FILE.EXE      show this self-displaying picture instead of ") +
            (native ? "its own" : "the built-in one"),
        "                        (exit status 66: the file cannot be read; 65: not a picture)"};
    // The name is captured by value because the local `program` is gone by the time this runs.
    program.prepare = [name = program.name](VirtualPc& pc, const HostOptions& options) {
        return loadPicture(pc, options, name);
    };
    return program;
}

} // namespace vpc
