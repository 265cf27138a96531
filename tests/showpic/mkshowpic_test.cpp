// mkshowpic: ordinary images made into each kind of picture come back with their pixels;
// pictures too large are refused and nothing half-written is left.
#include "mkshowpic_fixture.h"
#include "picture/native_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace showpic::testing {
namespace {

// One combination of depth and line storage for RoundTrip; the ten values listed further down
// cover five depths, each raw and run-length coded.
struct Kind {
    int bits;
    bool runLength;
};

// GoogleTest prints a parameter through this operator when a test fails; without it the message
// would show the struct's raw bytes. It has to stay in the namespace of Kind, as it is found
// through its argument's type.
std::ostream& operator<<(std::ostream& out, const Kind& k) {
    return out << k.bits << " bits" << (k.runLength ? ", run-length" : ", raw");
}

// Takes one image through up to three independent readings of the same file: decoded directly with
// the picture functions, extracted to a PNG by mkshowpic itself, and, for raw 8-bit pictures,
// drawn by the viewer in an emulated machine. A fault in one reader therefore shows up against the
// others.
class RoundTrip : public ::testing::TestWithParam<Kind> {};

// The colour of every pixel comes back from the file: exactly, as the image has no more
// colours than the picture can hold.
TEST_P(RoundTrip, GivesBackTheImagesPixels) {
    Workspace w;
    // Two colours for 1 bit, 8 for 3 bits, and 16 for both 4 and 8 bits. The count stays within
    // what the depth can hold, so the image needs no reduction and exact equality can be demanded
    // below.
    int colours = 1 << std::min(GetParam().bits, 4);
    // The width of 53 is chosen against alignment: at 1, 2, 3 or 4 bits a line has 53, 106, 159 or
    // 212 bits, none a multiple of 8, so the end of a line does not fall on a byte boundary.
    // Rounding such a width to 48 or 56 would lose or shift pixels.
    vpc::RgbImage image = blockImage(53, 21, colours);
    std::string out = w.file("OUT.EXE");
    // w.png writes the image while this list is built, so the input file exists before the tool
    // runs, and gives the path to pass on.
    std::vector<std::string> args = {"--bits=" + std::to_string(GetParam().bits), "-o", out,
                                     w.png(image)};
    // The encoding has to be named for the raw kinds too: by default the tool takes whichever form
    // is smaller, and a raw case could come out run-length coded. It goes in front of the other
    // arguments.
    args.insert(args.begin(), GetParam().runLength ? "--rle" : "--encoding=raw");
    // The tool runs as a function inside the test process and gives back its exit status. ASSERT
    // rather than EXPECT, since everything after this reads the file it makes.
    ASSERT_EQ(mkshowpic::runMkshowpic(args), 0);

    std::string error;
    std::optional<Bytes> bytes = vpc::readWholeFile(out, error);
    ASSERT_TRUE(bytes) << error;
    std::optional<picture::PictureFile> file = picture::readPictureFile(*bytes, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->header.bitsPerPixel, GetParam().bits);
    // The numbers are those stored in the file, 2 for run-length lines and 1 for raw, written out
    // here so that a change to the format's values is noticed.
    EXPECT_EQ(file->header.lineEncoding, GetParam().runLength ? 2 : 1);
    std::optional<picture::Pixels> pixels =
        picture::decodePixelLines(file->header, file->pixelLines, error);
    ASSERT_TRUE(pixels) << error;
    // The size is checked before the loops, which index the decoded pixels with a fixed width of
    // 53 and height of 21.
    ASSERT_EQ(pixels->width, 53);
    ASSERT_EQ(pixels->height, 21);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 53; ++x) {
            // Pixels lie row by row with one colour number each and no padding: x 5, y 2 is at 2 *
            // 53 + 5 = 111.
            uint8_t c = pixels->colours[std::size_t(y) * 53 + std::size_t(x)];
            Rgb expected = pixelOf(image, x, y);
            // With 1 bit the palette is not consulted. The colour number itself must be 1 where
            // the image's pixel has any red and 0 where it has none.
            if (GetParam().bits == 1) {
                ASSERT_EQ(c, expected.r ? 1 : 0) << x << "," << y;
                continue;
            }
            // Keeps the palette lookup below within the picture's own colours: at 3 bits the
            // highest number allowed is 7. At 8 bits the test holds for any byte.
            ASSERT_LT(c, 1 << GetParam().bits);
            // The palette has three bytes for a colour, in the order red, green, blue, so colour 5
            // is at 15, 16 and 17. Comparing colours and not numbers leaves the tool free to order
            // the palette as it likes.
            Rgb got{file->palette[c * 3u], file->palette[c * 3u + 1], file->palette[c * 3u + 2]};
            ASSERT_EQ(got, expected) << x << "," << y;
        }
    }
    // Extracted again as an image: the same pixels.
    std::string extracted = w.file("OUT.png");
    // Extraction is a separate mode of the tool: the file made above is now the input, and the
    // name of the new image comes with --extract and not with -o.
    ASSERT_EQ(mkshowpic::runMkshowpic({"--extract=" + extracted, out}), 0);
    std::optional<Bytes> png = vpc::readWholeFile(extracted, error);
    ASSERT_TRUE(png) << error;
    std::optional<mkshowpic::RgbaImage> back = mkshowpic::decodeImage(*png, {}, error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->width, 53);
    ASSERT_EQ(back->height, 21);
    // One counter walks the image row by row: i = 54 gives x = 54 % 53 = 1 and y = 54 / 53 = 1.
    for (int i = 0; i < 53 * 21; ++i) {
        // The decoded image has four bytes for a pixel, red, green, blue and alpha, so pixel i
        // starts at i * 4. Alpha is not compared.
        const uint8_t* p = back->rgba.data() + std::size_t(i) * 4;
        // The parentheses around Rgb are needed: the preprocessor does not treat braces as
        // grouping, and the commas inside would otherwise split the macro's arguments.
        ASSERT_EQ((Rgb{p[0], p[1], p[2]}), pixelOf(image, i % 53, i / 53)) << i;
    }
    // Shown headless: what the viewer draws on the plain VGA path today (8-bit raw lines),
    // pixel for pixel and colour for colour.
    if (GetParam().bits != 8 || GetParam().runLength) return;
    // The machine gets the bytes of the file as made, with the command line it is to see, so this
    // runs the viewer carried in OUT.EXE and not the test's own decoder.
    ViewerMachine pc(*bytes, " /DIS /W00");
    ASSERT_EQ(pc.runViewer().code, 0);
    for (uint32_t y = 0; y < 21; ++y) {
        for (uint32_t x = 0; x < 53; ++x) {
            // The screen has 320 bytes to a line, one for a pixel, and the picture sits in its top
            // left corner. Pixel x 5, y 2 is therefore at 2 * 320 + 5 = 645, whereas in the
            // decoded picture the step from line to line was 53.
            uint8_t c = pc.screenByte(y * 320 + x);
            // The screen byte is a colour number. What the user would see is the entry the viewer
            // loaded into the DAC for it, so that is what gets compared.
            std::array<uint8_t, 3> dac = pc.dacEntry(c);
            Rgb expected = pixelOf(image, int(x), int(y));
            // The VGA's DAC keeps 6 bits for each of red, green and blue, so the image's 8-bit
            // values lose their low two bits: 255 becomes 63 and 200 becomes 50. Comparing with
            // the full values would fail for correct output.
            ASSERT_EQ(dac,
                      (std::array<uint8_t, 3>{uint8_t(expected.r >> 2), uint8_t(expected.g >> 2),
                                              uint8_t(expected.b >> 2)}))
                << x << "," << y;
        }
    }
}

// A new depth or encoding is tested by adding it here; the test derives the number of colours, the
// option and the expected header from the Kind.
INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrip,
                         ::testing::Values(Kind{1, false}, Kind{1, true}, Kind{2, false},
                                           Kind{2, true}, Kind{3, false}, Kind{3, true},
                                           Kind{4, false}, Kind{4, true}, Kind{8, false},
                                           Kind{8, true}),
                         [](const auto& info) {
                             // Gives names such as 3bitRunLength. GoogleTest accepts only letters,
                             // digits and underscores here, and the names must differ, so the text
                             // of operator<< with its comma and spaces would not do.
                             return std::to_string(info.param.bits) + "bit" +
                                    (info.param.runLength ? "RunLength" : "Raw");
                         });

// The opposite of RoundTrip's images: far more colours than fit, so reduceColours has to choose a
// palette. It is called directly, without a file or command line.
TEST(Reduction, ManyColoursComeDownToThePicturesNumber) {
    mkshowpic::RgbaImage image{64, 64, {}};
    // All 4096 pixels have different colours. Red repeats after 256 pixels, as 7 is odd and the
    // byte wraps, while green goes up by one every 16 pixels; two pixels with the same red are at
    // least 256 apart and so differ in green.
    for (int i = 0; i < 64 * 64; ++i) {
        image.rgba.push_back(uint8_t(i * 7));
        image.rgba.push_back(uint8_t(i / 16));
        image.rgba.push_back(uint8_t(i * 3));
        // Fully opaque, so that no background colour comes into it.
        image.rgba.push_back(255);
    }
    // Plain and dithered reduction are both tried, because dithering picks colours differently and
    // must keep to the same range.
    for (bool dither : {false, true}) {
        std::string error;
        // The 3 is a number of bits, which allows 1 << 3 = 8 colours. The limit of 8 in the loop
        // below follows from it and must change with it.
        std::optional<mkshowpic::Reduced> r = mkshowpic::reduceColours(image, 3, dither, error);
        ASSERT_TRUE(r) << error;
        for (uint8_t c : r->pixels.colours)
            ASSERT_LT(c, 8);
    }
}

// The text in what serves both as the test's name and as its printed form. The message is looked
// for anywhere in the error output, so it need only be the telling word, not the whole line.
struct RefusedImage {
    const char* what;
    int width, height;
    std::vector<std::string> options;
    const char* message;
};

// Prints the description alone, which is enough to tell the cases apart in a failure.
std::ostream& operator<<(std::ostream& out, const RefusedImage& r) {
    return out << r.what;
}

// The parameter supplies the size and the options; the test adds the output, which already exists,
// and the image. A case added here must be one that the tool turns down as a bad image, not as a
// wrong command line.
class Refused : public ::testing::TestWithParam<RefusedImage> {};

// Too large: a message, status 65, and the old output file untouched.
TEST_P(Refused, LeavesTheOutputAsItWas) {
    Workspace w;
    // Starts as one flat grey, three bytes of 90 for a pixel. The product is formed in size_t, so
    // a larger case would not overflow int.
    vpc::RgbImage image{
        GetParam().width, GetParam().height,
        Bytes(std::size_t(GetParam().width) * std::size_t(GetParam().height) * 3, 90)};
    // Changes every seventh byte to break up the flat areas: bytes 0, 7 and 14 become 0, 91 and
    // 182. As 7 and 3 have no common factor, the changes fall on red, green and blue in turn.
    // Without this the --rle case would succeed, as the flat picture of the same size does further
    // down.
    for (std::size_t i = 0; i < image.rgb.size(); i += 7)
        image.rgb[i] = uint8_t(i * 13);
    std::string out = w.file("OUT.EXE"), error;
    // The old output is three known bytes, so that a truncated, replaced or deleted file can be
    // told from an untouched one.
    ASSERT_TRUE(vpc::replaceFile(out, Bytes{'o', 'l', 'd'}, false, error));
    std::vector<std::string> args = GetParam().options;
    // The image is written into the same directory as the output, which is why two entries are
    // expected there at the end.
    args.insert(args.end(), {"-o", out, w.png(image)});
    ::testing::internal::CaptureStderr();
    // EXPECT, so that a wrong status does not leave the test with the capture still running.
    // GoogleTest allows one capture of a stream at a time, and a later test that starts its own
    // would abort the program.
    EXPECT_EQ(mkshowpic::runMkshowpic(args), mkshowpic::badImageExit);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
    // An output that cannot be read gives an empty optional, which is unequal to the three bytes,
    // so a deleted file fails here too.
    EXPECT_EQ(vpc::readWholeFile(out, error), (Bytes{'o', 'l', 'd'}));
    // An empty name gives the workspace's directory itself, and the distance from its iterator to
    // the end iterator is the number of entries. A third entry of whatever name fails the test, so
    // the name of a temporary file need not be known.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(w.file("")),
                            std::filesystem::directory_iterator{}),
              2); // the old output and the image; no temporary file is left
}

// Both cases use 1000 by 700 pixels at 8 bits, 700,000 bytes of raw lines. The second shows that
// run-length coding is no way round the limit when the image does not compress.
INSTANTIATE_TEST_SUITE_P(
    Images, Refused,
    ::testing::Values(RefusedImage{"too large for memory", 1000, 700, {"--bits=8"}, "memory"},
                      RefusedImage{
                          "too large even coded", 1000, 700, {"--bits=8", "--rle"}, "memory"}),
    [](const auto& info) { return nameFrom(info.param.what); });

TEST(Sizes, WidthAndHeightMustFitTheFormat) {
    // Each pair breaks the limit of 32767 by one in a single direction, with 1 in the other. At 1
    // bit that is only 32768 bits, or 4096 bytes of pixels, so the refusal must come from the
    // dimension and not from the memory needed.
    for (auto [width, height] : {std::pair{32768, 1}, std::pair{1, 32768}}) {
        mkshowpic::RgbaImage image{width, height, Bytes(std::size_t(width) * height * 4, 255)};
        std::string error;
        // Calls makePicture directly, without writing a 32768 pixel PNG first. Options other than
        // the depth keep their defaults.
        EXPECT_FALSE(mkshowpic::makePicture(image, {.bitsPerPixel = 1}, error));
        EXPECT_NE(error.find("1 to 32767 pixels"), std::string::npos) << error;
    }
}

// Coded, or by default (whichever form is smaller); stored raw it is refused.
TEST(Sizes, AFlatPictureTooLargeRawFitsRunLengthCoded) {
    Workspace w;
    // One grey throughout, so each line is a single run. The size is that of the Refused cases,
    // which makes the content of the image the only reason it fits here.
    vpc::RgbImage image{1000, 700, Bytes(1000 * 700 * 3, 200)};
    std::string in = w.png(image), out = w.file("FLAT.EXE");
    for (const char* encoding : {"--rle", "--encoding=auto"}) {
        EXPECT_EQ(mkshowpic::runMkshowpic({"--bits=8", encoding, "-o", out, in}), 0) << encoding;
        std::optional<picture::PictureFile> made = madePicture(out);
        ASSERT_TRUE(made) << encoding;
        // Matters most for auto, where the tool makes the choice itself: it has to arrive at
        // run-length and not merely succeed.
        EXPECT_EQ(made->header.lineEncoding, picture::runLengthLines);
        // Removed in each round, so that the second encoding cannot pass on the first one's file,
        // and so that the check at the end finds a file only if the refused raw run left one.
        std::filesystem::remove(out);
    }
    ::testing::internal::CaptureStderr();
    // The same image and depth as in the loop, with just the encoding changed.
    EXPECT_EQ(mkshowpic::runMkshowpic({"--bits=8", "--encoding=raw", "-o", out, in}),
              mkshowpic::badImageExit);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("memory"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The working directory for the length of a test, so that command lines name their files
// as a user's would (a relative "-x.png" among them).
class InDirectory {
  public:
    // The old directory is saved in the initialiser, before the body changes it. The working
    // directory belongs to the whole process, so no other thread may depend on it while an object
    // of this class lives.
    explicit InDirectory(const std::filesystem::path& dir)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    // Runs on every way out of the test, also when an ASSERT returns early, so the next test
    // starts from the directory this one found.
    ~InDirectory() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

// One command line and what must come of it. For a success that makes no picture, such as --help,
// bits stays 0, which then demands that no OUT.EXE appears.
struct CommandCase {
    std::vector<std::string> args; // run where in.png, -x.png (images) and notes.png (text) lie
    int status;
    const char* says; // how standard output (status 0) or standard error begins
    int bits = 0;     // OUT.EXE made with these bits per pixel; 0: no OUT.EXE
};

// Prints the command line as it would be typed, followed by the expected status.
std::ostream& operator<<(std::ostream& out, const CommandCase& c) {
    for (const std::string& a : c.args)
        out << a << ' ';
    return out << "-> " << c.status;
}

// Each case gets a fresh workspace and the same three input files, so cases do not depend on each
// other or on their order.
class CommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLine, GivesItsStatusAndSaysSo) {
    Workspace w;
    w.png(blockImage(8, 8, 4), "in.png");
    w.png(blockImage(8, 8, 2), "-x.png");
    std::string error;
    // Text under an image's name: the case that expects status 65 for notes.png shows that the
    // tool goes by the contents and not the extension.
    ASSERT_TRUE(vpc::replaceFile(w.file("notes.png"), Bytes{'t', 'x', 't'}, false, error));
    // Declared after the workspace and therefore destroyed before it, so the process has left the
    // directory by the time the workspace goes.
    InDirectory here(w.file(""));
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    int status = mkshowpic::runMkshowpic(GetParam().args);
    // Both captures are collected before the first check, so that failure messages reach the real
    // output and no capture is left open.
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, GetParam().status) << err;
    // A success speaks on standard output and a failure on standard error, so one expected text
    // per case is enough.
    const std::string& said = status == 0 ? out : err;
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a test for a prefix. An empty expected text matches whatever was said; those
    // cases rest on the status, the empty error output and the picture made.
    EXPECT_EQ(said.rfind(GetParam().says, 0), 0u) << said;
    if (status == 0) {
        EXPECT_EQ(err, "");
    } else if (status == mkshowpic::usageExit) {
        // One line, then where to look: not the whole usage, which would scroll it away.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
        // The first newline ends the message and the second ends the hint, which accounts for the
        // two counted above. Leading with a newline also proves that the hint stands on a line of
        // its own.
        const std::string tryHelp = "\nTry 'mkshowpic --help'.\n";
        EXPECT_TRUE(err.ends_with(tryHelp)) << err;
    }
    // A relative name, found because the test is still in the workspace's directory.
    std::optional<picture::PictureFile> made = madePicture("OUT.EXE");
    if (GetParam().bits == 0) {
        EXPECT_FALSE(std::filesystem::exists("OUT.EXE"));
    } else {
        // Must come before the header is read, as a missing or unreadable OUT.EXE leaves nothing
        // to look into.
        ASSERT_TRUE(made);
        EXPECT_EQ(made->header.bitsPerPixel, GetParam().bits);
    }
}

#define VIEWER SHOWPIC_VIEWER_PATH
// The statuses divide as follows: 64 for a wrong command line, 65 for a file that opens but is no
// image, 66 for one that cannot be opened, 73 for an output that cannot be made. A text ending in
// a newline pins down the whole first line; one without pins down its beginning. Contradictions
// are judged by meaning and not spelling: --background=red with --background=#F00 passes, as both
// are one colour, while --bits=4 with --bits 8 fails. The message quotes the option in the form it
// was typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        // Help and version; help wins over any problem among the options, but not after --.
        CommandCase{{"-h"}, 0, "usage: mkshowpic"}, CommandCase{{"--help"}, 0, "usage: mkshowpic"},
        CommandCase{{"--version"}, 0, "mkshowpic " VPC_VERSION "\n"},
        CommandCase{{"--bits=5", "in.png", "--frobnicate", "--help"}, 0, "usage: mkshowpic"},
        CommandCase{{"-o", "OUT.EXE", "--", "--help"}, 66, "mkshowpic: cannot open --help"},
        // Every value after = or as the next argument.
        CommandCase{{"-o", "OUT.EXE", "in.png"}, 0, "", 8},
        CommandCase{{"--bits=4", "-o", "OUT.EXE", "in.png"}, 0, "", 4},
        CommandCase{{"--bits", "4", "-o", "OUT.EXE", "in.png"}, 0, "", 4},
        CommandCase{{"in.png", "--output=OUT.EXE", "--bits", "2", "--rle"}, 0, "", 2},
        CommandCase{{"--output", "OUT.EXE", "--bits=1", "in.png"}, 0, "", 1},
        CommandCase{{"-oOUT.EXE", "--dither", "in.png"}, 0, "", 8},
        CommandCase{
            {"--native", "--viewer", VIEWER, "-o", "OUT.EXE", "--bits", "3", "in.png"}, 0, "", 3},
        CommandCase{{"--native", "--viewer=/no/such/showpic", "-o", "OUT.EXE", "in.png"},
                    66,
                    "mkshowpic: the viewer: cannot open /no/such/showpic"},
        // -- ends the options.
        CommandCase{{"-o", "OUT.EXE", "--", "-x.png"}, 0, "", 8},
        CommandCase{{"--", "-x.png", "-o", "OUT.EXE"}, 64, "mkshowpic: -o: only one image"},
        CommandCase{{"-o", "OUT.EXE", "-x.png"},
                    64,
                    "mkshowpic: -x.png: no such option (an IMAGE whose name starts with - goes "
                    "after --)\n"},
        // Values missing or wrong, options unknown.
        CommandCase{
            {"in.png", "-o"}, 64, "mkshowpic: -o needs a value: a file, or DIR/ for several"},
        CommandCase{{"-o", "OUT.EXE", "in.png", "--bits"},
                    64,
                    "mkshowpic: --bits needs a value: 1, 2, 3, 4 or 8\n"},
        CommandCase{{"--output=", "in.png"}, 64, "mkshowpic: --output needs a value: "},
        CommandCase{{"--native", "-o", "OUT.EXE", "in.png", "--viewer"},
                    64,
                    "mkshowpic: --viewer needs a value: the showpic to copy\n"},
        CommandCase{{"--bits", "5", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --bits 5: no such number of bits; --bits takes 1, 2, 3, 4 or 8\n"},
        CommandCase{{"--bits=", "-o", "OUT.EXE", "in.png"}, 64, "mkshowpic: --bits needs a value"},
        CommandCase{{"--rle=yes", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --rle=yes: --rle takes no value\n"},
        // A background colour is #RRGGBB or #RGB, hex digits of either case, or a CSS
        // colour name in any case; a near miss gets the names it may mean.
        CommandCase{{"--background=#a0B0c0", "-o", "OUT.EXE", "in.png"}, 0, "", 8},
        CommandCase{{"--background=#Fa0", "-o", "OUT.EXE", "in.png"}, 0, "", 8},
        CommandCase{{"--background=White", "-o", "OUT.EXE", "in.png"}, 0, "", 8},
        CommandCase{{"--background", "rebeccapurple", "-o", "OUT.EXE", "in.png"}, 0, "", 8},
        CommandCase{{"--background=bleu", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --background=bleu: not a colour; --background takes #RGB, "
                    "#RRGGBB or a CSS colour name such as white; did you mean 'blue'?\n"},
        CommandCase{{"--background", "#12345", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --background #12345: not a colour; --background takes #RGB, "
                    "#RRGGBB or a CSS colour name such as white\n"},
        CommandCase{{"--background=#12345g", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --background=#12345g: not a colour"},
        CommandCase{{"--background=#abcd", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --background=#abcd: not a colour"},
        // How the lines are stored.
        CommandCase{{"--encoding", "rle", "-o", "OUT.EXE", "in.png"}, 0, "", 8},
        CommandCase{{"--encoding=RAW", "-o", "OUT.EXE", "in.png"}, 0, "", 8},
        CommandCase{{"--encoding=zip", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --encoding=zip: no such encoding; --encoding takes raw, rle or "
                    "auto\n"},
        // An option given twice must ask for the same thing; --rle is --encoding=rle.
        CommandCase{{"--rle", "--encoding=raw", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --encoding=raw: contradicts --rle before it; give one of them\n"},
        CommandCase{{"--encoding", "auto", "--rle", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --rle: contradicts --encoding auto before it"},
        CommandCase{{"--rle", "--encoding=RLE", "-o", "OUT.EXE", "in.png"}, 0, "", 8},
        CommandCase{{"--bits=4", "--bits", "8", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --bits 8: contradicts --bits=4 before it"},
        CommandCase{{"--target=cga", "--target=ega", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --target=ega: contradicts --target=cga before it"},
        CommandCase{{"--dither", "--dither=none", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --dither=none: contradicts --dither before it"},
        CommandCase{{"-o", "A.EXE", "--output=OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --output=OUT.EXE: contradicts -o A.EXE before it"},
        CommandCase{{"--background=red", "--background=#F00", "-o", "OUT.EXE", "in.png"}, 0, "", 8},
        CommandCase{{"--target=vga", "--target=VGA", "-o", "OUT.EXE", "in.png"}, 0, "", 8},
        // One file for two things: the picture over its own image or its preview.
        CommandCase{{"-o", "in.png", "in.png"},
                    64,
                    "mkshowpic: -o in.png: the image in.png itself; the picture needs a file of "
                    "its own\n"},
        CommandCase{{"-o", "./OUT.EXE", "--preview=OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --preview=OUT.EXE: the same file as -o ./OUT.EXE"},
        CommandCase{{"--extract=in.png", "in.png"}, 64, "mkshowpic: --extract=in.png: the picture"},
        CommandCase{{"--no-clobber", "-o", "OUT.EXE", "in.png"}, 0, "", 8},
        // Several images go into a directory, a picture's pixels out on their own.
        CommandCase{{"-o", "OUT.EXE", "--", "in.png", "-x.png"}, 64, "mkshowpic: -x.png: only one"},
        CommandCase{{"--native", "-o", "out/", "in.png"}, 64, "mkshowpic: --native makes one"},
        CommandCase{{"--preview=P.png", "-o", "out/", "in.png"}, 64, "mkshowpic: --preview is for"},
        CommandCase{{"-o", "none/", "in.png"},
                    73,
                    "mkshowpic: cannot make pictures in none/: No such file or directory\n"},
        CommandCase{{"-o", "notes.png/", "in.png"},
                    73,
                    "mkshowpic: cannot make pictures in notes.png/: Not a directory\n"},
        CommandCase{{"-o", "/sys/", "in.png"},
                    73,
                    "mkshowpic: cannot make pictures in /sys/: Permission denied\n"},
        CommandCase{{"--extract=E.png", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --extract takes no other options"},
        CommandCase{
            {"--bits=4", "--extract", "E.png", "in.png"}, 64, "mkshowpic: --extract takes no"},
        CommandCase{
            {"--extract=E.png", "in.png", "notes.png"}, 64, "mkshowpic: --extract takes one"},
        CommandCase{{"--extract=E.png"}, 64, "mkshowpic: --extract takes one picture file"},
        // A target sets the bits; --bits must be what its mode shows.
        CommandCase{{"--target=ega", "-o", "OUT.EXE", "in.png"}, 0, "", 4},
        CommandCase{{"--target=EGA", "--fit=Cover", "--dither=Atkinson", "--aspect=SQUARE", "-o",
                     "OUT.EXE", "in.png"},
                    0,
                    "",
                    4},
        CommandCase{{"--target", "hercules", "-o", "OUT.EXE", "in.png"}, 0, "", 1},
        CommandCase{
            {"--target=vga16", "--bits=2", "--fit=cover", "-o", "OUT.EXE", "in.png"}, 0, "", 2},
        CommandCase{{"--target=vga", "--dither=ordered", "--dither-strength=0.5", "--aspect",
                     "square", "-o", "OUT.EXE", "in.png"},
                    0,
                    "",
                    8},
        CommandCase{
            {"--bits=4", "--dither=none", "--dither-strength", "1", "-o", "OUT.EXE", "in.png"},
            0,
            "",
            4},
        CommandCase{{"--target=amiga", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --target=amiga: no such target; --target takes vesa, vga, vga16, "
                    "ega, cga or hercules\n"},
        CommandCase{{"--target", "vgaa", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --target vgaa: no such target; --target takes vesa, vga, vga16, "
                    "ega, cga or hercules; did you mean 'vga'?\n"},
        CommandCase{{"--target=herculse", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --target=herculse: no such target; --target takes vesa, vga, "
                    "vga16, ega, cga or hercules; did you mean 'hercules'?\n"},
        CommandCase{{"--target=", "-o", "OUT.EXE", "in.png"}, 64, "mkshowpic: --target needs"},
        CommandCase{{"--target=cga", "--bits=4", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --bits=4: the cga screen shows pictures of 1 bit\n"},
        CommandCase{{"--target=ega", "--bits", "8", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --bits 8: the ega screen shows pictures of 1 to 4 bits\n"},
        CommandCase{{"--fit=stretch", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --fit=stretch: no such fit; --fit takes contain, cover or none\n"},
        CommandCase{{"--bits=8", "--fit=cover", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --fit=cover: fits the image to a --target's screen"},
        CommandCase{{"--aspect=wide", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --aspect=wide: no such aspect; --aspect takes square\n"},
        CommandCase{{"--dither=random", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --dither=random: no such dither; --dither takes none, fs, "
                    "ordered or atkinson\n"},
        CommandCase{{"--dither=atkinsn", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --dither=atkinsn: no such dither; --dither takes none, fs, "
                    "ordered or atkinson; did you mean 'atkinson'?\n"},
        CommandCase{{"--dither=", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --dither needs a value: none, fs, ordered or atkinson\n"},
        CommandCase{{"--bits=8", "--dither=atkinson", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --dither=atkinson is for a --target"},
        CommandCase{{"--dither-strength=1.01", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --dither-strength=1.01: not a strength; --dither-strength takes "
                    "a decimal from 0 to 1\n"},
        CommandCase{{"--dither-strength=-0", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --dither-strength=-0: not a"},
        CommandCase{{"--dither-strength", "nan", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --dither-strength nan: not a"},
        CommandCase{{"--dither-strength=1e0", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --dither-strength=1e0: not a"},
        CommandCase{{"--dither-strength=.", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --dither-strength=.: not a"},
        CommandCase{{"-hx"}, 64, "mkshowpic: -hx: -h takes no value\n"},
        CommandCase{{"--frobnicate", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --frobnicate: no such option\n"},
        CommandCase{{"--backgroud=red", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --backgroud=red: no such option; did you mean '--background'?\n"},
        CommandCase{{"--Target=vga", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --Target=vga: no such option; did you mean '--target'?\n"},
        CommandCase{{"--no-clober", "-o", "OUT.EXE", "in.png"},
                    64,
                    "mkshowpic: --no-clober: no such option; did you mean '--no-clobber'?\n"},
        CommandCase{{"--viewer=x", "-o", "OUT.EXE", "in.png"}, 64, "mkshowpic: --viewer is only"},
        CommandCase{{"in.png"}, 64, "mkshowpic: an image and -o OUT are needed"},
        CommandCase{{"in.png", "-x.png", "-o", "OUT.EXE"}, 64, "mkshowpic: -x.png: no such"},
        CommandCase{{"-o", "OUT.EXE", "in.png", "notes.png"}, 64, "mkshowpic: notes.png: only one"},
        // Files that are not there or not images.
        CommandCase{{"-o", "OUT.EXE", "missing.png"}, 66, "mkshowpic: cannot open missing.png"},
        CommandCase{{"-o", "OUT.EXE", "notes.png"}, 65, "mkshowpic: notes.png: not an image"},
        CommandCase{{"-o", "/no/such/dir/OUT.EXE", "in.png"}, 73, "mkshowpic: cannot"}),
    [](const auto& info) {
        // The name is made from the arguments. The index at the end keeps names apart where the
        // arguments differ only in characters a test name cannot hold, such as --bits=4 and --bits
        // 4.
        std::string args;
        for (const std::string& a : info.param.args)
            args += " " + a;
        return nameFrom(args) + std::to_string(info.index);
    });
#undef VIEWER

// A Linux program that shows the picture: the same screen as the viewer shows for the
// file, and a copy of a native picture carries only its own picture.
TEST(NativePicture, ShowsItsPictureLikeTheViewer) {
    Workspace w;
    // Sixteen colours in 120 by 90 pixels. Both programs are made from this one file with the same
    // default options, so any difference on screen comes from the way they show it.
    std::string image = w.png(blockImage(120, 90, 16));
    std::string dos = w.file("PIC.EXE"), native = w.file("pic"), again = w.file("again");
    ASSERT_EQ(mkshowpic::runMkshowpic({"-o", dos, image}), 0);
    ASSERT_EQ(mkshowpic::runMkshowpic({"--native", std::string("--viewer=") + SHOWPIC_VIEWER_PATH,
                                       "-o", native, image}),
              0);
    // The native picture is meant to be started directly, so it must come out with its owner's
    // execute bit set, which an ordinary new file lacks.
    EXPECT_EQ(std::filesystem::status(native).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::owner_exec);
    std::string shotViewer = w.file("viewer.png"), shotNative = w.file("native.png");
    // Ends in the middle of an option: the name of the image file to write is appended in each
    // command, so both runs get identical options up to that name.
    std::string opts = " --headless /DIS /W00 --shot=exit:";
    // The viewer is told which picture to show, while the native program below gets no --picture
    // and has to find the one it carries.
    EXPECT_EQ(
        runCommand(std::string(SHOWPIC_VIEWER_PATH) + " --picture=" + dos + opts + shotViewer), 0);
    EXPECT_EQ(runCommand(native + opts + shotNative), 0);
    std::string error;
    // The two screen images are compared as whole files, byte for byte, which holds only if both
    // programs write the same screen in the same way.
    EXPECT_EQ(vpc::readWholeFile(shotViewer, error), vpc::readWholeFile(shotNative, error));

    // Made from the native picture as its viewer: it carries one picture, not two.
    ASSERT_EQ(mkshowpic::runMkshowpic({"--native", "--viewer=" + native, "-o", again,
                                       w.png(blockImage(30, 20, 4), "small.png")}),
              0);
    // Reads the picture back out of the finished program, which also gives its exact size for the
    // sum below.
    std::optional<Bytes> carried = picture::readCarriedPicture(again, error);
    ASSERT_TRUE(carried) << error;
    EXPECT_TRUE(picture::readPictureFile(*carried, error)) << error;
    std::optional<Bytes> viewer = vpc::readWholeFile(SHOWPIC_VIEWER_PATH, error);
    std::optional<Bytes> made = vpc::readWholeFile(again, error);
    ASSERT_TRUE(viewer && made);
    // Adds up the whole file: the plain viewer, one picture and the trailer. The sum starts from
    // the original viewer and not from the native program given as --viewer, so a copy that kept
    // the first picture would be larger than this.
    EXPECT_EQ(made->size(), viewer->size() + carried->size() + picture::nativeTrailerSize);
}

// A native picture goes by the name it was started as in its usage and its messages; the
// viewer itself stays showpic whatever its file is called.
TEST(NativePicture, GoesByTheNameItWasStartedAs) {
    Workspace w;
    // Three programs under three names: a sound native picture, a damaged one, and the plain
    // viewer under another file name.
    std::string lake = w.file("lake"), broken = w.file("broken"), renamed = w.file("viewer");
    ASSERT_EQ(mkshowpic::runMkshowpic({"--native", std::string("--viewer=") + SHOWPIC_VIEWER_PATH,
                                       "-o", lake, w.png(blockImage(16, 8, 4))}),
              0);
    std::string error;
    // The damage is done to a copy in memory and written to a new file, so the sound program stays
    // usable for its own cases.
    std::optional<Bytes> damaged = vpc::readWholeFile(lake, error);
    ASSERT_TRUE(damaged) << error;
    (*damaged)[damaged->size() - 9] = 0x7F; // the carried size's top byte: far too large
    ASSERT_TRUE(vpc::replaceFile(broken, *damaged, true, error)) << error;
    // Carries no picture, and that decides the name: the cases below expect showpic from it
    // although the file is called viewer.
    std::filesystem::copy_file(SHOWPIC_VIEWER_PATH, renamed);

    struct Case {
        std::string command;
        int status;
        std::string begins; // standard output for status 0, else standard error
    };
    // The cases cover the name in the usage text, in a complaint about an option and in messages
    // about files. A picture that is absent gives 66 and an image that is no picture gives 65,
    // both under the name lake. The damaged program must fail under its own name too, although its
    // carried picture cannot be read.
    const Case cases[] = {
        {lake + " --help", 0, "usage: lake [options]"},
        {lake + " --frobnicate", 64, "lake: "},
        {lake + " --headless --picture=" + w.file("none.EXE"), 66, "lake: cannot open"},
        {lake + " --headless --picture=" + w.file("in.png"), 65, "lake: " + w.file("in.png")},
        {broken + " --headless", 66, "broken: "},
        {renamed + " --help", 0, "usage: showpic [options]"},
        {renamed + " --frobnicate", 64, "showpic: "},
    };
    // All cases run even if one fails, since the checks inside are EXPECT, and each failure shows
    // the command it belongs to.
    for (const Case& c : cases) {
        Ran ran = runCapturing(c.command, w);
        EXPECT_EQ(ran.status, c.status) << c.command << "\n" << ran.err;
        const std::string& said = c.status == 0 ? ran.out : ran.err;
        EXPECT_EQ(said.rfind(c.begins, 0), 0u) << c.command << ":\n" << said;
    }
}

} // namespace
} // namespace showpic::testing
