// File names in messages: printable text as it is, anything else quoted so that a message
// stays one line and no control character reaches the terminal.
#include "platform/text/shown_name.h"

#include <gtest/gtest.h>

namespace vpc {
namespace {

TEST(ShownName, QuotesOnlyNamesThatCouldBreakTheLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"my photo's copy (1).jpg", "my photo's copy (1).jpg"},
        {"\xc3\xbc"
         "mlaut \xe2\x98\x83.png",
         "\xc3\xbc"
         "mlaut \xe2\x98\x83.png"}, // ü, ☃
        {"", ""},
        {"two\nlines.png", "$'two\\nlines.png'"},
        {"tab\there\r.png", "$'tab\\there\\r.png'"},
        {"\x1b]0;owned\a.png", "$'\\033]0;owned\\007.png'"},
        {"del\x7f.png", "$'del\\177.png'"},
        {"it's\n\\.png", "$'it\\'s\\n\\\\.png'"},
        {std::string("nul\0.png", 8), "$'nul\\000.png'"},
        {"caf\xe9.png", "$'caf\\351.png'"}, // Latin-1, not UTF-8
        {"c1\xc2\x9b"
         "31m.png",
         "$'c1\\302\\23331m.png'"}, // U+009B, the C1 CSI
        {"cut\xc3", "$'cut\\303'"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(shownName(name), shown) << shown;
}

TEST(OneLineMessage, WritesEveryControlCharacterLeft) {
    EXPECT_EQ(oneLineMessage("a library's\nmessage\x1b[2J"), "a library's\\012message\\033[2J");
    EXPECT_EQ(oneLineMessage("$'a\\nb' is fine"), "$'a\\nb' is fine");
}

} // namespace
} // namespace vpc
