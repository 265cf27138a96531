// Drive C: a host directory seen through DOS path rules. Nothing a DOS path says can reach
// outside that directory: ".." stops at the root, and a symbolic link that leads out of it
// leads nowhere.
//
// A path is walked by open directories: each name is looked up and opened inside the
// directory opened before it, never followed as a link by the host, and what was opened is
// what DOS gets. So a host process that swaps an entry for a link while DOS walks finds it
// either as it was or as nothing; a link is followed by the same walk, name by name.
//
// DOS names are 8.3: a longer name or extension is cut to 8 and 3 characters, as DOS cuts
// them. A host entry is visible only when its own name already is a valid 8.3 name; it matches
// whatever the case. There is one current directory, the root.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

// A file or directory of drive C, open on the host.
class DriveEntry {
  public:
    explicit DriveEntry(int descriptor = -1, bool directory = false)
        : fd_(descriptor), directory_(directory) {}
    DriveEntry(DriveEntry&& other) noexcept;
    DriveEntry& operator=(DriveEntry&& other) noexcept;
    ~DriveEntry();

    int descriptor() const { return fd_; }
    bool isDirectory() const { return directory_; }
    // Up to `size` bytes from where the last read ended; 0 at the end (or on an error).
    std::size_t read(char* into, std::size_t size);

  private:
    int fd_;
    bool directory_;
};

class DriveC {
  public:
    enum class Want { file, directory, either };

    explicit DriveC(std::filesystem::path root);

    // The existing file (or directory) a DOS path names, open for reading; nullopt when it
    // names nothing, another drive, or is malformed.
    std::optional<DriveEntry> open(std::string_view dosPath, Want want = Want::file) const;
    // Whether it names one, found the same way but not opened for reading.
    bool exists(std::string_view dosPath, Want want = Want::file) const;

    // The components of a DOS path from the root, upper case and cut to 8.3 ("c:..\a\B.TXT"
    // gives {"A", "B.TXT"}); nullopt for another drive, a wildcard, a control character or
    // another character DOS does not allow in names.
    static std::optional<std::vector<std::string>> components(std::string_view dosPath);
    // The same as one absolute path, "C:\A\B.TXT".
    static std::optional<std::string> absolutePath(std::string_view dosPath);

    const std::filesystem::path& root() const { return root_; }

  private:
    struct Walk;
    std::optional<DriveEntry> find(std::string_view dosPath, Want want, bool reading) const;
    bool enter(Walk& walk, const std::string& hostName, Want want) const;
    bool followLink(Walk& walk, const std::string& hostName, Want want) const;

    std::filesystem::path root_;
    DriveEntry rootDirectory_;
};

} // namespace vpc
