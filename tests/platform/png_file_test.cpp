#include "platform/frontend/png_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace vpc {
namespace {

using Bytes = std::vector<uint8_t>;

RgbImage testImage(int width, int height) {
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.rgb.push_back(uint8_t(x * 7));
            image.rgb.push_back(uint8_t(y * 11));
            image.rgb.push_back(uint8_t((x ^ y) * 13 + 5));
        }
    }
    return image;
}

Bytes readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> namesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(PngFile, WrittenPixelsReadBackExactly) {
    vpc::testing::TempDir dir;
    for (auto [width, height] : {std::pair{1, 1}, {37, 23}, {320, 200}}) {
        RgbImage image = testImage(width, height);
        std::string path = dir.file("shot.png"), error;
        ASSERT_TRUE(writePng(path, image, error)) << error;
        int w = 0, h = 0, channels = 0;
        stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
        ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(channels, 3);
        EXPECT_EQ(Bytes(pixels, pixels + image.rgb.size()), image.rgb);
        stbi_image_free(pixels);
    }
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"shot.png"}) << "no temporary left";
}

TEST(PngFile, TheSameImageGivesTheSameBytes) {
    vpc::testing::TempDir dir;
    RgbImage image = testImage(64, 48);
    std::string error;
    ASSERT_TRUE(writePng(dir.file("a.png"), image, error)) << error;
    ASSERT_TRUE(writePng(dir.file("b.png"), image, error)) << error;
    Bytes encoded;
    ASSERT_TRUE(encodePng(image, encoded, error)) << error;
    Bytes a = readRaw(dir.file("a.png"));
    EXPECT_EQ(a, readRaw(dir.file("b.png")));
    EXPECT_EQ(a, encoded);
    ASSERT_GE(a.size(), 8u);
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 8),
              (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
}

TEST(PngFile, ReplacesAnExistingFile) {
    vpc::testing::TempDir dir;
    std::ofstream(dir.file("shot.png")) << "old contents";
    std::string error;
    ASSERT_TRUE(writePng(dir.file("shot.png"), testImage(4, 4), error)) << error;
    Bytes encoded;
    ASSERT_TRUE(encodePng(testImage(4, 4), encoded, error));
    EXPECT_EQ(readRaw(dir.file("shot.png")), encoded);
}

TEST(PngFile, AnUnwritablePlaceFailsAndLeavesNothing) {
    vpc::testing::TempDir dir;
    std::ofstream(dir.file("plain-file")) << "x";
    std::filesystem::create_directory(dir.path() / "a-directory");
    const std::set<std::string> before = namesIn(dir.path());
    const std::string paths[] = {
        dir.file("missing-dir/shot.png"), // no such directory
        dir.file("plain-file/shot.png"),  // parent is not a directory
        dir.file("a-directory"),          // a directory is in the way of the rename
    };
    for (const std::string& path : paths) {
        std::string error;
        EXPECT_FALSE(writePng(path, testImage(8, 8), error)) << path;
        std::size_t named = error.find(path);
        EXPECT_NE(named, std::string::npos) << error;
        EXPECT_EQ(error.find(path, named + 1), std::string::npos) << "named once: " << error;
        EXPECT_EQ(namesIn(dir.path()), before) << path;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "a-directory")) << path;
    }
}

// Links planted where a temporary with a predictable name would go lead nowhere: the
// files they point at are never written.
TEST(PngFile, LinksPlantedBesideTheTargetAreNotFollowed) {
    vpc::testing::TempDir dir;
    std::ofstream(dir.file("victim")) << "keep";
    std::string path = dir.file("shot.png");
    for (std::string planted :
         {path + ".tmp-" + std::to_string(getpid()), path + ".tmp", dir.file(".shot.png.tmp")})
        std::filesystem::create_symlink(dir.file("victim"), planted);
    std::string error;
    bool existed = false;
    ASSERT_TRUE(writePng(path, testImage(4, 4), error)) << error;
    ASSERT_TRUE(writeNewPng(dir.file("new.png"), testImage(4, 4), error, existed)) << error;
    EXPECT_EQ(readRaw(dir.file("victim")), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(namesIn(dir.path()).size(), 6u) << "no temporary left";
}

TEST(PngFile, MalformedImagesAreRejectedWithoutWriting) {
    vpc::testing::TempDir dir;
    RgbImage shortData = testImage(10, 10);
    shortData.rgb.pop_back();
    const struct {
        const char* name;
        RgbImage image;
        const char* messagePart;
    } cases[] = {
        {"empty", RgbImage{}, "cannot encode a 0x0 image"},
        {"negative", RgbImage{-3, 5, {}}, "cannot encode a -3x5 image"},
        {"huge", RgbImage{1 << 20, 1, {}}, "cannot encode"},
        {"short data", shortData, "has 299 bytes of pixels, not 300"},
        {"long data", RgbImage{1, 1, Bytes(4, 0)}, "has 4 bytes of pixels, not 3"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(writePng(dir.file("bad.png"), c.image, error)) << c.name;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.name << ": " << error;
        Bytes png = {1};
        EXPECT_FALSE(encodePng(c.image, png, error)) << c.name;
        EXPECT_TRUE(png.empty()) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
} // namespace vpc
