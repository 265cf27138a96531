// mkshowpic's tests: images in a scratch directory, and the tool or the viewer run as a
// command with what it said.
#pragma once

#include "picture/native_picture.h"
#include "platform/files/whole_file.h"
#include "platform/frontend/png_file.h"
#include "tools/mkshowpic/mkshowpic.h"
#include "viewer_fixture.h"

#include "tests/platform/temp_dir.h"

#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace showpic::testing {

using Bytes = std::vector<uint8_t>;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// An image of blocks in `colours` distinct colours (black and white for one).
inline vpc::RgbImage blockImage(int width, int height, int colours) {
    vpc::RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int c = (x / 5 + (y / 3) * 7) % colours;
            if (colours == 2) {
                image.rgb.insert(image.rgb.end(), 3, uint8_t(c ? 255 : 0));
            } else {
                image.rgb.push_back(uint8_t(40 + (c * 53) % 216));
                image.rgb.push_back(uint8_t(255 - (c * 29) % 200));
                image.rgb.push_back(uint8_t((c * 97) % 256));
            }
        }
    }
    return image;
}

inline Rgb pixelOf(const vpc::RgbImage& image, int x, int y) {
    const uint8_t* p =
        image.rgb.data() + (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
    return {p[0], p[1], p[2]};
}

class Workspace {
  public:
    std::string png(const vpc::RgbImage& image, const std::string& name = "in.png") {
        std::string path = dir_.file(name), error;
        EXPECT_TRUE(vpc::writePng(path, image, error)) << error;
        return path;
    }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    vpc::testing::TempDir dir_;
};

inline int runCommand(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Ran {
    int status;
    std::string out, err;
};

inline Ran runCapturing(const std::string& command, const Workspace& w) {
    std::string out = w.file("stdout.txt"), err = w.file("stderr.txt"), error;
    int status = std::system((command + " >" + out + " 2>" + err).c_str());
    auto text = [&](const std::string& path) {
        std::optional<Bytes> bytes = vpc::readWholeFile(path, error);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
}

// The picture file OUT.EXE is, or carries as a native picture.
inline std::optional<picture::PictureFile> madePicture(const std::string& path) {
    std::string error;
    std::optional<Bytes> bytes = picture::readCarriedPicture(path, error);
    if (!bytes) bytes = vpc::readWholeFile(path, error);
    if (!bytes) return std::nullopt;
    return picture::readPictureFile(*bytes, error);
}

} // namespace showpic::testing
