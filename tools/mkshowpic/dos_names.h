// The DOS names mkshowpic gives its pictures, for a batch into a directory and for the web
// page's photo: one rule wherever a picture is named.
#pragma once

#include <string>
#include <vector>

namespace mkshowpic {

// The DOS 8.3 names of the pictures made from `images`, in their order: NAME.EXE from each
// image's file name without its extension, in capitals, its accented Latin letters without
// their accents (ü as U, ß as SS), with only the characters DOS takes in a name and at most 8
// of them; a name taken already (by an earlier image, or a DOS
// device such as CON or LPT1) gets ~1, ~2, ... at its end within the 8.
std::vector<std::string> dosNamesFor(const std::vector<std::string>& images);

// The name of the picture of one image alone.
std::string dosNameFor(const std::string& image);

} // namespace mkshowpic
