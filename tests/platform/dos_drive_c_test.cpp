// Drive C: DOS paths on a host directory, which they never leave.
#include "platform/dos/drive_c.h"
#include "platform/text/shown_name.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sys/stat.h>

namespace vpc {
namespace {

namespace fs = std::filesystem;

struct DriveCFixture : ::testing::Test {
    vpc::testing::TempDir outside; // holds the drive's root and a file next to it
    fs::path root = outside.path() / "drive";
    DriveC drive{makeTree()};

    fs::path makeTree() {
        fs::create_directories(root / "Sub" / "deeper");
        for (const char* f : {"NIMREL.ANS", "Sub/Data.Txt", "Sub/deeper/x", "longfilename.txt",
                              "TRUNCATE.TXT", "a b.txt"})
            std::ofstream(root / f) << f;
        std::ofstream(outside.path() / "SECRET.TXT") << "secret";
        fs::create_directory_symlink(outside.path(), root / "OUT");
        fs::create_symlink(outside.path() / "SECRET.TXT", root / "LINK.TXT");
        fs::create_symlink("NIMREL.ANS", root / "INSIDE.TXT");
        fs::create_symlink("../NIMREL.ANS", root / "Sub" / "UP.TXT");
        fs::create_symlink("../SECRET.TXT", root / "ESCAPE.TXT");
        fs::create_symlink(fs::canonical(root) / "NIMREL.ANS", root / "ABS.TXT");
        fs::create_symlink("LOOP.TXT", root / "LOOP.TXT");
        fs::create_directory_symlink("Sub", root / "SUBLINK");
        fs::create_directory_symlink("deeper/", root / "Sub" / "DOWN");
        ::mkfifo((root / "PIPE.TXT").c_str(), 0600);
        return root;
    }
};

// What a file found holds: each file of the tree holds its own name.
std::string contents(DriveEntry& file) {
    std::string bytes;
    char chunk[64];
    while (std::size_t n = file.read(chunk, sizeof chunk))
        bytes.append(chunk, n);
    return bytes;
}

// Whether the entry opened is the host's entry at that path.
bool isHostEntry(const std::optional<DriveEntry>& entry, const fs::path& host) {
    struct stat opened {
    }, named{};
    return entry && ::fstat(entry->descriptor(), &opened) == 0 &&
           ::stat(host.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

struct PathCase {
    const char* dos;
    const char* host; // relative to the root; nullptr: not found
};

std::ostream& operator<<(std::ostream& out, const PathCase& c) {
    // Where it leads, after the path: a DOS path may end in a backslash, which a list of
    // test names would take for an escape.
    return out << (*c.dos ? vpc::shownName(c.dos) : "the empty path") << " -> "
               << (c.host ? c.host : "not found");
}

// The DOS path as a test name: letters and digits as they are, every other character _.
std::string pathCaseName(const ::testing::TestParamInfo<PathCase>& info) {
    std::string name;
    for (const char* c = info.param.dos; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name.empty() ? "empty" : name;
}

class DrivePaths : public DriveCFixture, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DrivePaths, OpenFilesInsideTheRootOnly) {
    const PathCase& c = GetParam();
    std::optional<DriveEntry> found = drive.open(c.dos);
    EXPECT_EQ(drive.exists(c.dos), bool(found)) << c.dos;
    if (!c.host) {
        EXPECT_FALSE(found) << c.dos << " gave " << contents(*found);
        return;
    }
    ASSERT_TRUE(found) << c.dos;
    EXPECT_FALSE(found->isDirectory());
    EXPECT_EQ(contents(*found), c.host);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DrivePaths,
    ::testing::Values(
        PathCase{"NIMREL.ANS", "NIMREL.ANS"}, PathCase{"nimrel.ans", "NIMREL.ANS"},
        PathCase{"C:\\NIMREL.ANS", "NIMREL.ANS"}, PathCase{"c:/nimrel.ans", "NIMREL.ANS"},
        PathCase{"C:nimrel.ans", "NIMREL.ANS"}, PathCase{"\\SUB\\DATA.TXT", "Sub/Data.Txt"},
        PathCase{"sub/./data.txt", "Sub/Data.Txt"}, PathCase{"SUB\\DEEPER\\X", "Sub/deeper/x"},
        PathCase{"..\\..\\NIMREL.ANS", "NIMREL.ANS"},
        PathCase{"SUB\\..\\..\\..\\NIMREL.ANS", "NIMREL.ANS"},
        PathCase{"..\\drive\\NIMREL.ANS", nullptr}, PathCase{"TRUNCATED.TXTX", "TRUNCATE.TXT"},
        PathCase{"INSIDE.TXT", "NIMREL.ANS"}, PathCase{"D:\\NIMREL.ANS", nullptr},
        PathCase{"OUT\\SECRET.TXT", nullptr}, PathCase{"LINK.TXT", nullptr},
        PathCase{"longfilename.txt", nullptr}, PathCase{"LONGFILE.TXT", nullptr},
        PathCase{"a b.txt", nullptr}, PathCase{"*.ANS", nullptr},
        PathCase{"NIM\x01REL.ANS", nullptr}, PathCase{"NIMREL.ANS\\", "NIMREL.ANS"},
        PathCase{"NIMREL.A.S", nullptr}, PathCase{"SUB", nullptr}, PathCase{"", nullptr},
        PathCase{"C:", nullptr}, PathCase{"SUB\\UP.TXT", "NIMREL.ANS"},
        PathCase{"ESCAPE.TXT", nullptr}, PathCase{"ABS.TXT", "NIMREL.ANS"},
        PathCase{"LOOP.TXT", nullptr}, PathCase{"SUBLINK\\DATA.TXT", "Sub/Data.Txt"},
        PathCase{"SUB\\DOWN\\X", "Sub/deeper/x"}, PathCase{"SUBLINK", nullptr},
        PathCase{"PIPE.TXT", nullptr}),
    pathCaseName);

TEST_F(DriveCFixture, NulInsideAPathIsRefused) {
    EXPECT_FALSE(drive.open(std::string_view("NIMREL.ANS\0.X", 13)));
}

TEST_F(DriveCFixture, DirectoriesOpenWhenAskedFor) {
    using Want = DriveC::Want;
    EXPECT_TRUE(isHostEntry(drive.open("sub", Want::directory), root / "Sub"));
    EXPECT_TRUE(isHostEntry(drive.open("C:\\", Want::directory), root));
    EXPECT_TRUE(isHostEntry(drive.open("SUBLINK", Want::directory), root / "Sub"));
    EXPECT_TRUE(isHostEntry(drive.open("SUB\\DOWN", Want::either), root / "Sub" / "deeper"));
    EXPECT_TRUE(drive.open("sub", Want::directory)->isDirectory());
    EXPECT_FALSE(drive.open("OUT", Want::directory)) << "a link out of the root";
    EXPECT_FALSE(drive.open("NIMREL.ANS", Want::directory));
    EXPECT_TRUE(isHostEntry(drive.open("NIMREL.ANS", Want::either), root / "NIMREL.ANS"));
    EXPECT_TRUE(drive.exists("SUB", Want::directory));
    EXPECT_FALSE(drive.exists("OUT", Want::either));
}

TEST_F(DriveCFixture, NamesFoldingTogetherPickTheSameEntryEveryTime) {
    std::ofstream(root / "nimrel.ans") << "lower";
    EXPECT_TRUE(isHostEntry(drive.open("NIMREL.ANS"), root / "NIMREL.ANS"));
}

TEST(DriveCPaths, AbsoluteFormIsUpperCaseFromTheRoot) {
    EXPECT_EQ(DriveC::absolutePath("c:/games/../command.com"), "C:\\COMMAND.COM");
    EXPECT_EQ(DriveC::absolutePath("averylongname.extension"), "C:\\AVERYLON.EXT");
    EXPECT_EQ(DriveC::absolutePath(""), "C:\\");
    EXPECT_FALSE(DriveC::absolutePath("A:\\X"));
    EXPECT_FALSE(DriveC::absolutePath(std::string(200, 'A')));
}

TEST(DriveCRoot, AMissingRootIsAnEmptyDrive) {
    DriveC drive("/nonexistent/vpc-drive-c");
    EXPECT_FALSE(drive.open("ANY.TXT"));
    EXPECT_FALSE(drive.open("C:\\", DriveC::Want::directory));
}

} // namespace
} // namespace vpc
