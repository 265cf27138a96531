#include "platform/frontend/data_dir.h"

#include <filesystem>
#include <system_error>

namespace vpc {

std::string installedDataDir(std::string_view relative) {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || relative.empty()) return "";
    std::filesystem::path dir = (executable.parent_path() / relative).lexically_normal();
    if (!std::filesystem::is_directory(dir, error)) return "";
    return dir.string();
}

} // namespace vpc
