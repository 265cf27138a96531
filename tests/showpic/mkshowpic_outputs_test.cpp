// mkshowpic's other outputs: the stored form it picks, the preview of the screen, a picture's
// pixels extracted again, and many images made into a directory at once.
#include "mkshowpic_fixture.h"
#include "picture/native_picture.h"
#include "tools/mkshowpic/batch.h"
#include "tools/mkshowpic/encoding.h"
#include "tools/mkshowpic/extract.h"
#include "tools/mkshowpic/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace showpic::testing {
namespace {

picture::Pixels pixelsOf(int width, int height, std::vector<uint8_t> colours) {
    return {width, height, std::move(colours)};
}

// ---- the stored form --------------------------------------------------------------------------

// By default the smaller of the two forms is stored: run-length lines for flat pictures,
// raw ones where the coding adds bytes (data bytes of C0h and above take two) and on a tie.
TEST(Encoding, TheSmallerFormIsStored) {
    struct Case {
        const char* what;
        picture::Pixels pixels;
        int bits;
        int16_t stored; // the line encoding kept
    };
    std::vector<uint8_t> high(64);
    for (std::size_t i = 0; i < high.size(); ++i)
        high[i] = uint8_t(0xC0 + i % 2);
    const Case cases[] = {
        {"flat, 8 bits", pixelsOf(64, 4, std::vector<uint8_t>(256, 7)), 8, picture::runLengthLines},
        {"flat, planar", pixelsOf(64, 4, std::vector<uint8_t>(256, 9)), 4, picture::runLengthLines},
        {"flat, 1 bit", pixelsOf(64, 4, std::vector<uint8_t>(256, 1)), 1, picture::runLengthLines},
        {"bytes coded as runs of one", pixelsOf(32, 2, high), 8, picture::rawLines},
        {"three alike save a byte", pixelsOf(4, 1, {5, 5, 5, 2}), 8, picture::runLengthLines},
        {"two alike save none", pixelsOf(4, 1, {5, 5, 1, 2}), 8, picture::rawLines},
    };
    for (const Case& c : cases) {
        picture::PictureHeader header, raw, coded;
        std::vector<uint8_t> stored =
            mkshowpic::encodeLines(c.pixels, c.bits, mkshowpic::Encoding::smaller, header);
        std::vector<uint8_t> rawLines = picture::encodePixelLines(c.pixels, c.bits, false, raw);
        std::vector<uint8_t> codedLines = picture::encodePixelLines(c.pixels, c.bits, true, coded);
        EXPECT_EQ(header.lineEncoding, c.stored) << c.what;
        EXPECT_EQ(stored, c.stored == picture::rawLines ? rawLines : codedLines) << c.what;
        std::string error;
        EXPECT_EQ(picture::decodePixelLines(header, stored, error)->colours, c.pixels.colours)
            << c.what;
    }
}

// ---- the preview ------------------------------------------------------------------------------

// A picture's kind and size, and the machine that shows it.
struct PreviewCase {
    int bits, width, height;
    const char* machine;
};

// The machine whose adapter shows a picture as the viewer means it, at each size's edge.
TEST(Preview, TheMachineFollowsTheBitsAndTheSize) {
    const PreviewCase cases[] = {
        {8, 320, 200, "vga"},      {8, 321, 200, "vesa"},     {8, 320, 201, "vesa"},
        {8, 640, 480, "vesa"},     {4, 640, 350, "ega"},      {2, 16, 16, "ega"},
        {4, 641, 350, "vga"},      {3, 640, 351, "vga"},      {1, 640, 200, "cga"},
        {1, 641, 200, "hercules"}, {1, 720, 348, "hercules"}, {1, 720, 349, "vga"},
        {1, 721, 10, "vga"},
    };
    for (const PreviewCase& c : cases) {
        picture::PictureHeader header;
        header.bitsPerPixel = int16_t(c.bits);
        header.width = int16_t(c.width);
        header.height = int16_t(c.height);
        EXPECT_EQ(mkshowpic::previewMachineFor(header), c.machine)
            << c.bits << " bits, " << c.width << " x " << c.height;
    }
}

// The preview is the screen showpic shows for the picture on that machine, to the byte.
TEST(Preview, IsTheScreenTheViewerShows) {
    const PreviewCase cases[] = {
        {8, 640, 480, "vesa"}, {8, 300, 180, "vga"},      {4, 640, 350, "ega"},
        {1, 640, 200, "cga"},  {1, 700, 300, "hercules"},
    };
    for (const PreviewCase& c : cases) {
        Workspace w;
        std::string out = w.file("OUT.EXE"), preview = w.file("preview.png");
        std::string shot = w.file("shot.png");
        ASSERT_EQ(
            mkshowpic::runMkshowpic({"--bits=" + std::to_string(c.bits), "--preview=" + preview,
                                     "-o", out, w.png(blockImage(c.width, c.height, 16))}),
            0)
            << c.machine;
        ASSERT_EQ(runCommand(std::string(SHOWPIC_VIEWER_PATH) + " --headless --machine=" +
                             c.machine + " --picture=" + out + " /DIS /W00 --shot=exit:" + shot),
                  0);
        std::string error;
        std::optional<Bytes> made = vpc::readWholeFile(preview, error);
        ASSERT_TRUE(made) << c.machine << ": " << error;
        EXPECT_EQ(made, vpc::readWholeFile(shot, error)) << c.machine;
    }
}

// A preview that cannot be written is said, with status 73, before any work: neither the
// picture nor a temporary is left.
TEST(Preview, ThatCannotBeWrittenIsSaid) {
    Workspace w;
    std::string out = w.file("OUT.EXE");
    ::testing::internal::CaptureStderr();
    int status = mkshowpic::runMkshowpic(
        {"--preview=" + w.file("none/preview.png"), "-o", out, w.png(blockImage(16, 8, 4))});
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, mkshowpic::cannotCreateExit);
    EXPECT_EQ(err.rfind("mkshowpic: cannot", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(w.file("none")));
}

// ---- extracting -------------------------------------------------------------------------------

std::optional<vpc::RgbImage> extracted(const std::string& picturePath, const Workspace& w) {
    std::string png = w.file("extracted.png"), error;
    if (mkshowpic::runMkshowpic({"--extract=" + png, picturePath}) != 0) return std::nullopt;
    std::optional<Bytes> bytes = vpc::readWholeFile(png, error);
    std::optional<mkshowpic::RgbaImage> image =
        bytes ? mkshowpic::decodeImage(*bytes, {}, error) : std::nullopt;
    if (!image) return std::nullopt;
    vpc::RgbImage rgb{image->width, image->height, {}};
    for (std::size_t i = 0; i < image->rgba.size(); i += 4)
        rgb.rgb.insert(rgb.rgb.end(), image->rgba.begin() + long(i),
                       image->rgba.begin() + long(i) + 3);
    return rgb;
}

// A picture of the layout from another maker (another viewer's size, another creator, lines
// coded) comes out in its palette's colours, and a native picture as the file it carries.
TEST(Extract, TakesAnyPictureOfTheLayout) {
    Workspace w;
    for (int bits : {8, 4, 1}) {
        picture::PictureFile file = makeTestPicture({.width = 37,
                                                     .height = 11,
                                                     .bitsPerPixel = bits,
                                                     .runLength = true,
                                                     .viewerBytes = 1000});
        file.header.creator = "Another Maker 2.1";
        std::string path = w.file("OTHER.EXE"), error;
        ASSERT_TRUE(vpc::replaceFile(path, fileBytes(file), false, error)) << error;
        std::optional<vpc::RgbImage> image = extracted(path, w);
        ASSERT_TRUE(image) << bits;
        ASSERT_EQ(image->width, 37);
        ASSERT_EQ(image->height, 11);
        picture::Pixels pattern = patternPixels(37, 11, bits);
        for (int i = 0; i < 37 * 11; ++i) {
            uint8_t c = pattern.colours[std::size_t(i)];
            Rgb expected = bits == 1 ? Rgb{uint8_t(c * 255), uint8_t(c * 255), uint8_t(c * 255)}
                                     : Rgb{file.palette[c * 3u], file.palette[c * 3u + 1],
                                           file.palette[c * 3u + 2]};
            ASSERT_EQ(pixelOf(*image, i % 37, i / 37), expected) << bits << " bits, " << i;
        }
    }
    std::string native = w.file("native"), dos = w.file("DOS.EXE");
    std::string in = w.png(blockImage(30, 20, 16));
    ASSERT_EQ(mkshowpic::runMkshowpic({"-o", dos, in}), 0);
    ASSERT_EQ(mkshowpic::runMkshowpic(
                  {"--native", std::string("--viewer=") + SHOWPIC_VIEWER_PATH, "-o", native, in}),
              0);
    std::optional<vpc::RgbImage> fromDos = extracted(dos, w), fromNative = extracted(native, w);
    ASSERT_TRUE(fromDos && fromNative);
    EXPECT_EQ(fromNative->rgb, fromDos->rgb);
}

// ---- many images at once ----------------------------------------------------------------------

TEST(Batch, EveryImageGetsADosNameOfItsOwn) {
    struct Case {
        std::vector<std::string> images;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{"photos/holiday photo.jpeg", "a.png", "dir.d/x.y.png", ".hidden.png"},
         {"HOLIDAYP.EXE", "A.EXE", "XY.EXE", "HIDDEN.EXE"}},
        {{"a.png", "A.jpg", "b/a.webp"}, {"A.EXE", "A~1.EXE", "A~2.EXE"}},
        {{"verylongname1.png", "verylongname2.png"}, {"VERYLONG.EXE", "VERYLO~1.EXE"}},
        {{"con.png", "Lpt1.png", "nul.gif"}, {"CON~1.EXE", "LPT1~1.EXE", "NUL~1.EXE"}},
        {{"\xc3\xa9t\xc3\xa9.png", "+++.png", "-x.png"}, {"ETE.EXE", "PICTURE.EXE", "-X.EXE"}},
        // Accented Latin letters lose their accents; a combining accent, another script or a
        // byte that is not UTF-8 is left out.
        {{"\xc3\xbcmlaut photo.jpg",
          "Stra\xc3\x9f"
          "e.png",
          "\xc3\x86"
          "bleskiver.png",
          "sm\xc3\xb8rrebr\xc3\xb8"
          "d.png",
          "ni\xc3\xb1o.png",
          "\xc5\x81\xc3\xb3"
          "d\xc5\xba.png",
          "\xc5\x93uvre.png",
          "u\xcc\x88"
          "ber.png",
          "caf\xe9.png", "\xce\xb1\xce\xb2.png"},
         {"UMLAUTPH.EXE", "STRASSE.EXE", "AEBLESKI.EXE", "SMORREBR.EXE", "NINO.EXE", "LODZ.EXE",
          "OEUVRE.EXE", "UBER.EXE", "CAF.EXE", "PICTURE.EXE"}},
        {{"a~1.png", "a.png", "a.png"}, {"A~1.EXE", "A.EXE", "A~2.EXE"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mkshowpic::dosNamesFor(c.images), c.names) << c.images.front();

    std::vector<std::string> many(12, "photograph.png");
    std::vector<std::string> names = mkshowpic::dosNamesFor(many);
    EXPECT_EQ(names[10], "PHOTO~10.EXE");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), many.size());

    // One image alone (the web page's photo, which the browser names without its folder).
    const std::pair<const char*, const char*> alone[] = {
        {"\xc3\xbcmlaut.jpg", "UMLAUT.EXE"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e aus K\xc3\xb6ln.png",
         "GRUSSEAU.EXE"},
        {"con.jpg", "CON~1.EXE"},
        {"\xe5\x86\x99\xe7\x9c\x9f.jpg", "PICTURE.EXE"},
    };
    for (const auto& [image, name] : alone)
        EXPECT_EQ(mkshowpic::dosNameFor(image), name) << image;
}

// Several images into a directory: each good one made as one image alone would be, each bad
// one said in a line of its own, nothing else left there, and the status of the first that
// failed. Not on a terminal: no progress line.
TEST(Batch, MakesTheGoodImagesAndSaysWhichFailed) {
    Workspace w;
    std::filesystem::create_directories(w.file("a"));
    std::filesystem::create_directories(w.file("b"));
    std::filesystem::create_directories(w.file("out"));
    std::string sunset = w.png(blockImage(64, 40, 16), "a/sunset.png");
    w.png(blockImage(50, 30, 7), "b/sunset.png");
    w.png(blockImage(20, 20, 2), "bright day.png");
    std::string error;
    ASSERT_TRUE(vpc::replaceFile(w.file("notes.png"), Bytes{'t', 'x', 't'}, false, error));
    std::string one = w.file("ONE.EXE");
    ASSERT_EQ(mkshowpic::runMkshowpic({"--bits=4", "-o", one, sunset}), 0);

    auto quoted = [&](const std::string& name) { return " '" + w.file(name) + "'"; };
    Ran ran =
        runCapturing(std::string(MKSHOWPIC_PATH) + " --bits=4 -o " + w.file("out/") +
                         quoted("a/sunset.png") + quoted("notes.png") + quoted("missing.png") +
                         quoted("b/sunset.png") + quoted("bright day.png"),
                     w);
    EXPECT_EQ(ran.status, mkshowpic::badImageExit) << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 2) << ran.err;
    EXPECT_NE(ran.err.find("mkshowpic: " + w.file("notes.png") + ": not an image"),
              std::string::npos)
        << ran.err;
    EXPECT_NE(ran.err.find("mkshowpic: cannot open " + w.file("missing.png")), std::string::npos)
        << ran.err;

    std::set<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(w.file("out")))
        made.insert(entry.path().filename().string());
    EXPECT_EQ(made, (std::set<std::string>{"SUNSET.EXE", "SUNSET~1.EXE", "BRIGHTDA.EXE"}));
    EXPECT_EQ(vpc::readWholeFile(w.file("out/SUNSET.EXE"), error), vpc::readWholeFile(one, error));
    for (const char* name : {"SUNSET~1.EXE", "BRIGHTDA.EXE"}) {
        std::optional<picture::PictureFile> file = madePicture(w.file("out/") + name);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(file->header.bitsPerPixel, 4) << name;
    }

    // Made again: each picture that was there is replaced, and said.
    Ran again = runCapturing(std::string(MKSHOWPIC_PATH) + " -o " + w.file("out/") +
                                 quoted("a/sunset.png") + quoted("bright day.png"),
                             w);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 2) << again.err;
    for (const char* name : {"SUNSET.EXE", "BRIGHTDA.EXE"})
        EXPECT_NE(again.err.find("mkshowpic: replaced " + w.file("out/") + name + "\n"),
                  std::string::npos)
            << again.err;
    Ran fresh = runCapturing(
        std::string(MKSHOWPIC_PATH) + " -o " + w.file("out/") + quoted("b/sunset.png"), w);
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.err, "mkshowpic: replaced " + w.file("out/SUNSET.EXE") + "\n");
}

// --no-clobber keeps what is there and says so, for one picture and for many; the rest are
// made, and the status is theirs.
TEST(NoClobber, KeepsTheOutputsThatAreThere) {
    Workspace w;
    std::filesystem::create_directories(w.file("out"));
    std::string error, old = w.file("out/SUNSET.EXE");
    ASSERT_TRUE(vpc::replaceFile(old, Bytes{'o', 'l', 'd'}, false, error)) << error;
    std::string sunset = w.png(blockImage(20, 20, 4), "sunset.png");
    std::string dawn = w.png(blockImage(20, 20, 4), "dawn.png");

    Ran one =
        runCapturing(std::string(MKSHOWPIC_PATH) + " --no-clobber -o " + old + " " + sunset, w);
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.err, "mkshowpic: skipped " + old + ": it is there already (--no-clobber)\n");

    Ran many = runCapturing(std::string(MKSHOWPIC_PATH) + " --no-clobber -o " + w.file("out/") +
                                " " + sunset + " " + dawn + " " + w.file("missing.png"),
                            w);
    EXPECT_EQ(many.status, mkshowpic::noInputExit) << "the failure's, not the skip's";
    EXPECT_EQ(many.err.rfind("mkshowpic: skipped " + old + ": it is there already", 0), 0u)
        << many.err;
    EXPECT_EQ(std::count(many.err.begin(), many.err.end(), '\n'), 2) << many.err;
    EXPECT_EQ(vpc::readWholeFile(old, error), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(madePicture(w.file("out/DAWN.EXE")));
}

// On a terminal a progress line counts the images done and the failures, and ends with the
// number made.
TEST(Batch, ShowsItsProgressOnATerminal) {
    if (runCommand("script --version") != 0) GTEST_SKIP() << "no script(1) to give a terminal";
    Workspace w;
    std::filesystem::create_directories(w.file("out"));
    std::string command = std::string(MKSHOWPIC_PATH) + " -o " + w.file("out/") + " " +
                          w.png(blockImage(20, 20, 4), "one.png") + " " + w.file("missing.png") +
                          " " + w.png(blockImage(20, 20, 4), "two.png");
    Ran ran = runCapturing("script -qec \"" + command + "\" /dev/null", w);
    EXPECT_EQ(ran.status, mkshowpic::noInputExit) << "the first failure's status, through script";
    EXPECT_NE(ran.out.find("images done"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("3 of 3 images done, 1 failed"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("mkshowpic: 2 of 3 pictures made"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("cannot open " + w.file("missing.png")), std::string::npos) << ran.out;
}

} // namespace
} // namespace showpic::testing
