// Screenshots as PNG files: a --shot's under its name, the user's numbered.
#include "platform/frontend/numbered_names.h"
#include "platform/frontend/png_file.h"
#include "platform/frontend/screenshots.h"
#include "platform/text/shown_name.h"

#include <cstdio>

namespace vpc {

bool saveScreenshot(Machine& machine, const std::string& path) {
    std::string error = shownName(path) + ": no display to save";
    if (machine.hasDisplay()) {
        RgbImage image;
        machine.display().render(image);
        if (writePng(path, image, error)) return true;
    }
    std::fprintf(stderr, "screenshot not saved: %s\n", error.c_str());
    return false;
}

namespace {

constexpr std::string_view shotPrefix = "screenshot-";
constexpr std::string_view shotSuffix = ".png";

} // namespace

std::string screenshotName(int number) {
    return numberedName(shotPrefix, number, shotSuffix);
}

int nextScreenshotNumber(const std::filesystem::path& directory) {
    return nextNameNumber(directory, shotPrefix, shotSuffix);
}

std::optional<std::filesystem::path> saveNumberedImage(const RgbImage& image,
                                                       const std::filesystem::path& directory,
                                                       int first, std::string& error) {
    for (int number = first; number <= maxNameNumber; ++number) {
        std::filesystem::path path = directory / screenshotName(number);
        bool existed = false;
        if (writeNewPng(path.string(), image, error, existed)) return path;
        if (!existed) return std::nullopt;
    }
    error = "no free screenshot number left in " + shownName(directory.string());
    return std::nullopt;
}

// The highest number is looked up once; a name taken meanwhile (another run saving into
// the same folder) moves on to the next.
std::optional<std::filesystem::path> saveNumberedScreenshot(Machine& machine,
                                                            const std::filesystem::path& directory,
                                                            std::string& error) {
    if (!machine.hasDisplay()) {
        error = "no display to save";
        return std::nullopt;
    }
    RgbImage image;
    machine.display().render(image);
    return saveNumberedImage(image, directory, nextScreenshotNumber(directory), error);
}

namespace {

class PngShotSink : public ShotSink {
  public:
    bool save(Machine& machine, const std::string& path) override {
        return saveScreenshot(machine, path);
    }
    std::optional<std::filesystem::path> saveNumbered(Machine& machine,
                                                      const std::filesystem::path& directory,
                                                      std::string& error) override {
        return saveNumberedScreenshot(machine, directory, error);
    }
};

} // namespace

ShotSink& pngShotSink() {
    static PngShotSink sink;
    return sink;
}

} // namespace vpc
