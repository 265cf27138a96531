// The container layout: the delivered file byte for byte, the placement rules for other
// sizes, and what the reader and the writer refuse.
#include "viewer_fixture.h"

#include "platform/files/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace showpic::testing {
namespace {

using Bytes = std::vector<uint8_t>;

uint16_t word(const Bytes& b, std::size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

void putWord(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// The file's size as its MZ header gives it, after the bytes were changed.
void recountMzSize(Bytes& b) {
    putWord(b, 2, uint16_t(b.size() % 512));
    putWord(b, 4, uint16_t((b.size() + 511) / 512));
}

const Bytes& deliveredFile() {
    static const Bytes bytes = [] {
        std::string error;
        std::optional<Bytes> b = vpc::readWholeFile(SHOWPIC_PICTURE_PATH, error);
        EXPECT_TRUE(b) << error;
        return b.value_or(Bytes{});
    }();
    return bytes;
}

struct Field {
    const char* name;
    std::size_t fileOffset;
    uint16_t value;
};

std::ostream& operator<<(std::ostream& out, const Field& f) {
    return out << f.name;
}

// Where the delivered file's parts lie with the viewer the DOS build linked: the stack area
// on the paragraph after its code and data, the pixel lines after the stack.
struct DeliveredLayout {
    uint32_t entry = uint32_t(3 + (picture::linkedViewer()[1] | picture::linkedViewer()[2] << 8));
    uint32_t codeAndDataEnd = uint32_t(picture::linkedViewer().size());
    uint32_t stack = (codeAndDataEnd + 15) & ~15u;
    uint32_t pixels = stack + 0x200;
    uint32_t fileSize = 0x200 + pixels + 307200;
};

class DeliveredFileField : public ::testing::TestWithParam<Field> {};

TEST_P(DeliveredFileField, HoldsItsValue) {
    ASSERT_GE(deliveredFile().size(), 0x600u);
    EXPECT_EQ(word(deliveredFile(), GetParam().fileOffset), GetParam().value);
}

const DeliveredLayout delivered;

INSTANTIATE_TEST_SUITE_P(
    MzHeaderAndPictureHeader, DeliveredFileField,
    ::testing::Values(Field{"signature", 0x00, 0x5A4D},
                      Field{"lastPageBytes", 0x02, uint16_t(delivered.fileSize % 512)},
                      Field{"pages", 0x04, uint16_t((delivered.fileSize + 511) / 512)},
                      Field{"relocations", 0x06, 0}, Field{"headerParagraphs", 0x08, 32},
                      Field{"minExtra", 0x0A, 0}, Field{"maxExtra", 0x0C, 0xFFFF},
                      Field{"initialSs", 0x0E, uint16_t(delivered.stack / 16)},
                      Field{"initialSp", 0x10, 0x0200}, Field{"checksum", 0x12, 0},
                      Field{"initialIp", 0x14, 0}, Field{"initialCs", 0x16, 0},
                      Field{"relocationTable", 0x18, 0x22}, Field{"overlay", 0x1A, 0},
                      Field{"jump", 0x200, uint16_t(0xE9 | ((delivered.entry - 3) & 0xFF) << 8)},
                      Field{"pictureSignature", 0x203, 0xA7CE}, Field{"versionMajor", 0x205, 1},
                      Field{"versionMinor", 0x207, 5},
                      Field{"pixelDataOffset", 0x209, uint16_t(delivered.pixels)},
                      Field{"width", 0x20B, 640}, Field{"height", 0x20D, 480},
                      Field{"bytesPerLine", 0x20F, 640}, Field{"bitsPerPixel", 0x211, 8},
                      Field{"lineEncoding", 0x213, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeliveredFile, HasTheSizeAndTextsOfTheLayout) {
    const Bytes& b = deliveredFile();
    ASSERT_EQ(b.size(), delivered.fileSize);
    EXPECT_EQ(Bytes(b.begin() + 0x215, b.begin() + 0x21D), Bytes(8, 0)); // reserved
    Bytes creator(b.begin() + 0x21D, b.begin() + 0x21D + 25);
    Bytes expected = {'L', 'u', 'm', 'i', 'c', 'r', 'a', 'f', 't', 'S', 't', 'u', 'd',
                      'i', 'o', ' ', '7', '.', '0', 0,   0,   0,   0,   0,   0};
    EXPECT_EQ(creator, expected);
    EXPECT_EQ(Bytes(b.begin() + 0x200 + delivered.stack, b.begin() + 0x200 + delivered.pixels),
              Bytes(512, 0));
    std::string error;
    std::optional<picture::PictureFile> file = picture::readPictureFile(b, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->pixelLines.size(), 307200u);
    EXPECT_EQ(file->viewer.entryOffset, delivered.entry);
}

// The file carries the DOS viewer as linked: its jump, and everything from 336h to the end
// of its code and data; only the header and palette between them are the picture's.
TEST(DeliveredFile, CarriesTheLinkedViewer) {
    const Bytes& b = deliveredFile();
    std::span<const uint8_t> viewer = picture::linkedViewer();
    ASSERT_GE(b.size(), 0x200 + viewer.size());
    EXPECT_TRUE(std::equal(viewer.begin(), viewer.begin() + 3, b.begin() + 0x200));
    EXPECT_TRUE(std::equal(viewer.begin() + 0x336, viewer.end(), b.begin() + 0x200 + 0x336));
    EXPECT_GT(delivered.entry, 0x336u);
    EXPECT_LT(delivered.entry, delivered.codeAndDataEnd);
}

// The build carries both files in the executables whole: the delivered picture in the hosted
// viewer, the linked DOS viewer in the picture tools, each aligned as the readers expect.
TEST(DeliveredFile, IsCarriedWholeWithTheViewerAsBuilt) {
    std::span<const uint8_t> carried = vpc::embeddedPictureFile();
    EXPECT_TRUE(std::ranges::equal(carried, deliveredFile()));
    std::string error;
    std::optional<Bytes> viewer = vpc::readWholeFile(SHOWPIC_DOS_VIEWER_PATH, error);
    ASSERT_TRUE(viewer) << error;
    EXPECT_TRUE(std::ranges::equal(picture::linkedViewer(), *viewer));
    for (std::span<const uint8_t> file : {carried, picture::linkedViewer()})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(file.data()) % 16, 0u);
}

TEST(DeliveredFile, ViewerAreaHoldsTheViewersTexts) {
    const Bytes& b = deliveredFile();
    std::string data(b.begin() + 0x200 + 0x336, b.begin() + 0x200 + delivered.codeAndDataEnd);
    for (const char* text :
         {UsageText, VersionNotice, NoAdapterMessage, RefusalMessage, OptionTable})
        EXPECT_NE(data.find(text), std::string::npos) << text;
}

struct OffsetCase {
    uint32_t codeAndDataEnd;
    uint32_t pixelDataOffset;
};

std::ostream& operator<<(std::ostream& out, const OffsetCase& c) {
    return out << std::hex << c.codeAndDataEnd << "h";
}

class PixelDataOffsetRule : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(PixelDataOffsetRule, RaisesToAParagraphAndAddsTheStack) {
    EXPECT_EQ(PixelDataOffsetFor(GetParam().codeAndDataEnd), GetParam().pixelDataOffset);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelDataOffsetRule,
                         ::testing::Values(OffsetCase{0x2770, 0x2970}, OffsetCase{0x2771, 0x2980},
                                           OffsetCase{0x277F, 0x2980}, OffsetCase{0x2780, 0x2980},
                                           OffsetCase{0x0336, 0x0540}));

// The viewer takes the end of its code and data from SS, whatever the header says.
TEST(PixelDataOffsetRule, TheViewerReplacesTheStoredValue) {
    Bytes file = testPictureFile({.viewerBytes = 0x101}); // code and data end at 437h
    putWord(file, 0x209, 0x1234);
    ViewerMachine pc(file);
    ASSERT_TRUE(pc.loaded());
    EXPECT_EQ(HeaderField(field::pixelDataOffset), 0x1234);
    pc.run(FixPixelDataOffset);
    EXPECT_EQ(HeaderField(field::pixelDataOffset), 0x640);
}

struct MzCase {
    std::size_t viewerBytes;
    std::size_t pixelBytes;
    uint64_t fileSize;
    uint16_t pages;
    uint16_t lastPageBytes;
    uint16_t initialSs;
};

std::ostream& operator<<(std::ostream& out, const MzCase& c) {
    return out << c.viewerBytes << "-byte viewer, " << c.pixelBytes << " pixel bytes";
}

class MzHeaderRules : public ::testing::TestWithParam<MzCase> {};

TEST_P(MzHeaderRules, CountPagesAndPlaceTheStack) {
    const MzCase& c = GetParam();
    picture::Layout layout = picture::layoutFor(c.viewerBytes, c.pixelBytes);
    picture::MzHeader m = picture::mzHeaderFor(layout);
    EXPECT_EQ(layout.fileSize, c.fileSize);
    EXPECT_EQ(m.pages, c.pages);
    EXPECT_EQ(m.lastPageBytes, c.lastPageBytes);
    EXPECT_EQ(m.initialSs, c.initialSs);
    EXPECT_EQ(m.initialSp, 0x200);
    EXPECT_EQ(picture::fileSizeOf(m), c.fileSize);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MzHeaderRules,
    ::testing::Values(MzCase{0x243A, 307200, 318320, 622, 368, 0x277}, // a viewer of 243Ah bytes
                      MzCase{0x10A, 0x1C0, 2560, 5, 0, 0x44},          // whole pages
                      MzCase{0x10A, 0x1C1, 2561, 6, 1, 0x44},
                      MzCase{0x101, 0x1C0, 2560, 5, 0, 0x44}, // raised to a paragraph
                      MzCase{0x10B, 0x1C0, 2576, 6, 16, 0x45}));

TEST(PictureFile, WriteThenReadGivesBackEveryPart) {
    picture::PictureFile made = makeTestPicture(
        {.width = 21, .height = 5, .bitsPerPixel = 3, .runLength = true, .viewerBytes = 0x55});
    made.header.creator = "test";
    made.header.reserved[3] = 9;
    std::string error;
    std::optional<picture::PictureFile> read = picture::readPictureFile(fileBytes(made), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->header.width, 21);
    EXPECT_EQ(read->header.height, 5);
    EXPECT_EQ(read->header.bitsPerPixel, 3);
    EXPECT_EQ(read->header.lineEncoding, 2);
    EXPECT_EQ(read->header.creator, "test");
    EXPECT_EQ(read->header.reserved, made.header.reserved);
    EXPECT_EQ(read->header.pixelDataOffset, 0x590); // code and data end at 38Bh
    EXPECT_EQ(read->palette, made.palette);
    EXPECT_EQ(read->pixelLines, made.pixelLines);
    EXPECT_EQ(read->viewer.entryOffset, 0x336);
}

struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const Damage& d) {
    return out << d.what;
}

class DamagedFile : public ::testing::TestWithParam<Damage> {};

// The file as the writer made it, damaged, is refused with a reason and loads nothing.
TEST_P(DamagedFile, IsRefusedWithAReason) {
    Bytes file = testPictureFile({.width = 33, .height = 7, .bitsPerPixel = 8, .runLength = true});
    GetParam().apply(file);
    std::string error;
    EXPECT_FALSE(picture::readPictureFile(file, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        Damage{"empty", [](Bytes& b) { b.clear(); }, "too short"},
        Damage{"header only", [](Bytes& b) { b.resize(600); }, "too short"},
        Damage{"no MZ", [](Bytes& b) { b[0] = 'X'; }, "no \"MZ\""},
        Damage{"one byte cut off", [](Bytes& b) { b.pop_back(); }, "cut short"},
        Damage{"a byte more", [](Bytes& b) { b.push_back(0); }, "1 bytes more than"},
        Damage{"relocations", [](Bytes& b) { putWord(b, 6, 1); }, "not a self-displaying"},
        Damage{"another stack size", [](Bytes& b) { putWord(b, 0x10, 0x100); },
               "not a self-displaying"},
        Damage{"CS:IP elsewhere", [](Bytes& b) { putWord(b, 0x14, 0x10); },
               "not a self-displaying"},
        Damage{"stack past the end", [](Bytes& b) { putWord(b, 0x0E, 0x0FFF); }, "stack segment"},
        Damage{"stack inside the palette", [](Bytes& b) { putWord(b, 0x0E, 0x20); },
               "stack segment"},
        Damage{"impossible page count", [](Bytes& b) { putWord(b, 2, 600); }, "impossible"},
        Damage{"no jump", [](Bytes& b) { b[0x200] = 0xEB; }, "jump"},
        Damage{"jump past the viewer", [](Bytes& b) { putWord(b, 0x201, 0x7000); }, "jump"},
        Damage{"negative width", [](Bytes& b) { putWord(b, 0x20B, 0xFFFB); }, "width is -5"},
        Damage{"negative height", [](Bytes& b) { putWord(b, 0x20D, 0xFFFF); }, "height is -1"},
        Damage{"no bits", [](Bytes& b) { putWord(b, 0x211, 0); }, "bitsPerPixel is 0"},
        Damage{"short lines", [](Bytes& b) { putWord(b, 0x20F, 32); }, "bytesPerLine is 32"},
        Damage{"stored raw", [](Bytes& b) { putWord(b, 0x213, 1); }, "raw lines"},
        Damage{"run-length lines cut short",
               [](Bytes& b) {
                   b.resize(b.size() - 3);
                   recountMzSize(b);
               },
               "line 6 is cut short"},
        Damage{"too large for conventional memory",
               [](Bytes& b) {
                   b.resize(512 + picture::maxLoadImageBytes + 16, 0);
                   recountMzSize(b);
               },
               "conventional memory"}),
    [](const auto& info) { return nameFrom(info.param.what); });

// The viewer never reads the word after the jump, and another maker's tool may write
// another value there: such a file is read, its word kept, and shown like any other.
TEST(PictureFile, AnotherSignatureIsReadAndShown) {
    picture::PictureFile made = makeTestPicture({.width = 30, .height = 10});
    made.header.signature = 0x1234;
    Bytes file = fileBytes(made);
    ASSERT_EQ(word(file, 0x203), 0x1234);
    std::string error;
    std::optional<picture::PictureFile> read = picture::readPictureFile(file, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->header.signature, 0x1234);
    ViewerMachine pc(file, " /DIS /W00", {}, onMachine("vga"));
    ASSERT_TRUE(pc.loaded());
    EXPECT_EQ(pc.runViewer().code, 0);
    picture::Pixels pixels = patternPixels(30, 10, 8);
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 30; ++x)
            ASSERT_EQ(pc.screenByte(y * 320 + x), pixels.colours[y * 30 + x]) << x << "," << y;
}

TEST(PictureFile, AZeroHeightPictureIsValid) {
    Bytes file = testPictureFile({.width = 8, .height = 0});
    std::string error;
    EXPECT_TRUE(picture::readPictureFile(file, error)) << error;
}

struct Refusal {
    const char* what;
    std::function<void(picture::PictureFile&)> apply;
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const Refusal& r) {
    return out << r.what;
}

class WriterRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(WriterRefusal, NamesTheReason) {
    picture::PictureFile file = makeTestPicture({});
    GetParam().apply(file);
    std::string error;
    EXPECT_FALSE(picture::writePictureFile(file, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterRefusal,
    ::testing::Values(
        Refusal{"creator too long",
                [](picture::PictureFile& f) { f.header.creator = std::string(25, 'x'); },
                "longer than 24"},
        Refusal{"start code outside the viewer",
                [](picture::PictureFile& f) { f.viewer.entryOffset = 0x100; }, "outside"},
        Refusal{"lines not matching the header",
                [](picture::PictureFile& f) { f.pixelLines.pop_back(); }, "raw lines"},
        Refusal{"a viewer too large for 16-bit offsets",
                [](picture::PictureFile& f) { f.viewer.bytes.resize(0xFC00); }, "past image"},
        Refusal{"too large for conventional memory",
                [](picture::PictureFile& f) {
                    f.header.height = 16000;
                    f.pixelLines.assign(std::size_t(40) * 16000, 0);
                },
                "memory"}),
    [](const auto& info) { return nameFrom(info.param.what); });

} // namespace
} // namespace showpic::testing
