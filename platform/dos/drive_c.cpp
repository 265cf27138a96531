#include "platform/dos/drive_c.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vpc {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxPathLength = 127;
constexpr std::size_t maxNameLength = 8;
constexpr std::size_t maxExtensionLength = 3;
constexpr int maxLinks = 40; // as many as the host's own walk of a path follows

// Printable ASCII minus the characters DOS keeps out of names.
bool isNameCharacter(char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    return std::strchr("\"*+,/:;<=>?[\\]|", c) == nullptr;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// One path component as DOS stores it: upper case, name and extension cut to 8.3.
std::optional<std::string> dosName(std::string_view component) {
    std::size_t dot = component.find('.');
    std::string_view name = component.substr(0, dot);
    std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : component.substr(dot + 1);
    if (name.empty() || extension.find('.') != std::string_view::npos) return std::nullopt;
    std::string out;
    for (char c : name.substr(0, maxNameLength))
        out += upper(c);
    if (!extension.empty()) out += '.';
    for (char c : extension.substr(0, maxExtensionLength))
        out += upper(c);
    for (char c : component)
        if (c != '.' && !isNameCharacter(c)) return std::nullopt;
    return out;
}

// The 8.3 name a host entry shows, or nullopt when its name is not one (it stays hidden).
std::optional<std::string> visibleName(const std::string& hostName) {
    std::optional<std::string> name = dosName(hostName);
    if (!name || name->size() != hostName.size()) return std::nullopt;
    return name;
}

// The host name of the entry of an open directory that shows as `name`. Several host names
// may fold to the same DOS name (a.txt and A.TXT); the first in byte order wins, so the
// choice does not depend on the order the directory lists them in.
std::optional<std::string> visibleEntry(int directory, const std::string& name) {
    // A listing of its own, so that no other reader's place in the directory moves.
    int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return std::nullopt;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return std::nullopt;
    }
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(entries)) {
        std::string hostName = entry->d_name;
        std::optional<std::string> visible = visibleName(hostName);
        if (visible && *visible == name && (!best || hostName < *best)) best = hostName;
    }
    ::closedir(entries);
    return best;
}

} // namespace

DriveEntry::DriveEntry(DriveEntry&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), directory_(other.directory_) {}

DriveEntry& DriveEntry::operator=(DriveEntry&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        directory_ = other.directory_;
    }
    return *this;
}

DriveEntry::~DriveEntry() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t DriveEntry::read(char* into, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd_, into, size);
        if (n >= 0) return std::size_t(n);
        if (errno != EINTR) return 0;
    }
}

DriveC::DriveC(fs::path root) {
    std::error_code error;
    fs::path canonical = fs::canonical(root, error);
    root_ = error ? fs::absolute(root, error).lexically_normal() : canonical;
    rootDirectory_ = DriveEntry(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), true);
}

std::optional<std::vector<std::string>> DriveC::components(std::string_view dosPath) {
    if (dosPath.size() > maxPathLength) return std::nullopt;
    if (dosPath.size() >= 2 && dosPath[1] == ':') {
        if (upper(dosPath[0]) != 'C') return std::nullopt;
        dosPath.remove_prefix(2);
    }
    std::vector<std::string> parts;
    while (!dosPath.empty()) {
        std::size_t cut = dosPath.find_first_of("\\/");
        std::string_view component = dosPath.substr(0, cut);
        dosPath = cut == std::string_view::npos ? std::string_view{} : dosPath.substr(cut + 1);
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (!parts.empty()) parts.pop_back(); // the root is its own parent
            continue;
        }
        std::optional<std::string> name = dosName(component);
        if (!name) return std::nullopt;
        parts.push_back(*name);
    }
    return parts;
}

std::optional<std::string> DriveC::absolutePath(std::string_view dosPath) {
    std::optional<std::vector<std::string>> parts = components(dosPath);
    if (!parts) return std::nullopt;
    std::string path = "C:\\";
    for (std::size_t i = 0; i < parts->size(); ++i)
        path += (i ? "\\" : "") + (*parts)[i];
    return path;
}

// Where a walk stands: the directories open from the root down to the current one, which
// is last; at the end of the walk the entry found is last.
struct DriveC::Walk {
    std::vector<DriveEntry> path;
    bool reading = true; // a file found is opened for reading, else only located
    int links = 0;
    int at() const { return path.back().descriptor(); }
};

std::optional<DriveEntry> DriveC::open(std::string_view dosPath, Want want) const {
    return find(dosPath, want, true);
}

bool DriveC::exists(std::string_view dosPath, Want want) const {
    return find(dosPath, want, false).has_value();
}

std::optional<DriveEntry> DriveC::find(std::string_view dosPath, Want want, bool reading) const {
    std::optional<std::vector<std::string>> parts = components(dosPath);
    if (!parts || rootDirectory_.descriptor() < 0) return std::nullopt;
    if (parts->empty() && want == Want::file) return std::nullopt;
    Walk walk;
    walk.reading = reading;
    walk.path.emplace_back(
        ::openat(rootDirectory_.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), true);
    if (walk.at() < 0) return std::nullopt;
    for (std::size_t i = 0; i < parts->size(); ++i) {
        std::optional<std::string> hostName = visibleEntry(walk.at(), (*parts)[i]);
        Want step = i + 1 == parts->size() ? want : Want::directory;
        if (!hostName || !enter(walk, *hostName, step)) return std::nullopt;
    }
    return std::move(walk.path.back());
}

// One step from the current directory to its entry `hostName`: a directory becomes the
// current one, a file found last ends the walk, a link is walked through. The entry is
// looked at without following it, then opened without following it, and taken only when
// what was opened is of the kind looked at; a swap between the two finds nothing.
bool DriveC::enter(Walk& walk, const std::string& hostName, Want want) const {
    if (hostName == "." || hostName == "..") { // these come from a link's target only
        if (want == Want::file) return false;
        if (hostName == "..") {
            if (walk.path.size() == 1) return false; // out of the root
            walk.path.pop_back();
        }
        return true;
    }
    struct stat seen {};
    if (::fstatat(walk.at(), hostName.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(seen.st_mode)) return followLink(walk, hostName, want);
    bool directory = S_ISDIR(seen.st_mode);
    if (!directory && !S_ISREG(seen.st_mode)) return false; // a device, a pipe, a socket
    if (directory ? want == Want::file : want == Want::directory) return false;
    int flags = O_NOFOLLOW | O_CLOEXEC;
    if (directory)
        flags |= O_RDONLY | O_DIRECTORY;
    else
        flags |= walk.reading ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_PATH;
    DriveEntry entry(::openat(walk.at(), hostName.c_str(), flags), directory);
    struct stat opened {};
    if (entry.descriptor() < 0 || ::fstat(entry.descriptor(), &opened) != 0 ||
        (opened.st_mode & S_IFMT) != (seen.st_mode & S_IFMT))
        return false;
    walk.path.push_back(std::move(entry));
    return true;
}

// A link's target is walked name by name from the link's directory, with the host's names
// as they are; an absolute one from the root, as the path it names below the root (one
// naming anything else climbs out of the root and leads nowhere).
bool DriveC::followLink(Walk& walk, const std::string& hostName, Want want) const {
    if (++walk.links > maxLinks) return false;
    std::string target(PATH_MAX, '\0');
    ssize_t length = ::readlinkat(walk.at(), hostName.c_str(), target.data(), target.size());
    if (length <= 0 || std::size_t(length) >= target.size()) return false;
    target.resize(std::size_t(length));
    if (target.back() == '/') { // names a directory
        if (want == Want::file) return false;
        want = Want::directory;
    }
    if (target.front() == '/') {
        target = fs::path(target).lexically_relative(root_).string();
        if (target.empty()) return false;
        walk.path.resize(1);
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; at < target.size();) {
        std::size_t end = std::min(target.find('/', at), target.size());
        if (end > at) names.push_back(target.substr(at, end - at));
        at = end + 1;
    }
    if (names.empty()) return want != Want::file;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!enter(walk, names[i], i + 1 == names.size() ? want : Want::directory)) return false;
    return true;
}

} // namespace vpc
