// Where an installed program finds its data: a directory at a fixed place relative to its
// own executable, so that an installation works wherever its tree was put.
#pragma once

#include <string>
#include <string_view>

namespace vpc {

// The directory `relative` to the one holding the running executable (/proc/self/exe), or ""
// when there is no such directory (the program runs from the build tree).
std::string installedDataDir(std::string_view relative);

} // namespace vpc
