/*
 * Turns image paths into DOS program names that are unique within one call. Each path is first
 * reduced to a legal stem of at most 8 characters, then numbered until it is neither a device name
 * nor already given out. The set of taken names lives only for the call, so separate calls can
 * return the same name.
 */
#include "tools/mkshowpic/dos_names.h"

#include "tools/mkshowpic/transliterate.h"

#include <filesystem>
#include <set>
#include <string_view>

namespace mkshowpic {

namespace {

bool dosNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// The names DOS gives its devices, whatever extension follows them.
bool isDeviceName(const std::string& name) {
    static const char* const devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1",
                                          "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};
    for (const char* device : devices)
        if (name == device) return true;
    return false;
}

// Characters DOS refuses are dropped, not replaced, and do not count toward the 8: "my
// photo.v2.png" gives MYPHOTOV. A name with nothing left becomes PICTURE.
std::string nameStem(const std::string& image) {
    std::string stem = withoutAccents(std::filesystem::path(image).stem().string()), name;
    for (char c : stem) {
        char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        if (dosNameCharacter(upper) && name.size() < 8) name += upper;
    }
    return name.empty() ? "PICTURE" : name;
}

} // namespace

std::vector<std::string> dosNamesFor(const std::vector<std::string>& images) {
    std::set<std::string> taken;
    std::vector<std::string> names;
    for (const std::string& image : images) {
        std::string stem = nameStem(image), name = stem;
        // Each try cuts the original stem afresh, so suffixes never pile up: a second HOLIDAY1
        // becomes HOLIDA~1, and CON becomes CON~1.
        for (int n = 1; taken.count(name) || isDeviceName(name); ++n) {
            std::string suffix = "~" + std::to_string(n);
            name = stem.substr(0, 8 - suffix.size()) + suffix;
        }
        taken.insert(name);
        names.push_back(name + ".EXE");
    }
    return names;
}

std::string dosNameFor(const std::string& image) {
    return dosNamesFor({image}).front();
}

} // namespace mkshowpic
