// build/fontpack -o FILE: the console fonts' CP437 glyph sets as one file for the web page.
#include "platform/files/output_file.h"
#include "platform/fonts/font_pack.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "-o") != 0) {
        std::fprintf(stderr, "usage: fontpack -o FILE\n");
        return 64;
    }
    vpc::FontSets sets;
    std::string error;
    if (!vpc::loadFontSets(sets, error)) {
        std::fprintf(stderr, "fontpack: %s\n", error.c_str());
        return 69;
    }
    std::vector<uint8_t> bytes = vpc::packFontSets(sets);
    if (vpc::writeOutputFile(argv[2], bytes, {}, error) != vpc::OutputResult::written) {
        std::fprintf(stderr, "fontpack: %s\n", error.c_str());
        return 73;
    }
    return 0;
}
