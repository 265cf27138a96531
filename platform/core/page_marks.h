// Which 4 KB pages of a block of bytes were written since the block was last saved into or
// restored from a snapshot, so that a restore puts back only those pages. Every write path
// into the block marks what it writes; the marks say nothing until the block has been saved
// or restored once (see StateIo::pages).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vpc {

class PageMarks {
  public:
    static constexpr unsigned pageBits = 12;
    static constexpr std::size_t pageSize = std::size_t(1) << pageBits;

    explicit PageMarks(std::size_t bytes) : marks_((bytes + pageSize - 1) >> pageBits, 1) {}

    // Bytes [offset, offset + count) of the block were written (count may be 0).
    void mark(std::size_t offset, std::size_t count) {
        if (count == 0) return;
        std::size_t last = (offset + count - 1) >> pageBits;
        for (std::size_t page = offset >> pageBits; page <= last && page < marks_.size(); ++page)
            marks_[page] = 1;
    }
    void markByte(std::size_t offset) { marks_[offset >> pageBits] = 1; }
    void markAll() { marks_.assign(marks_.size(), 1); }

    std::size_t pages() const { return marks_.size(); }
    bool marked(std::size_t page) const { return marks_[page] != 0; }

    // The snapshot the unmarked pages equal: its save's serial and where in its bytes the
    // block lies (0: none yet, so every page counts as written).
    struct Source {
        uint64_t serial = 0;
        std::size_t at = 0;
        bool operator==(const Source&) const = default;
    };
    const Source& source() const { return source_; }
    void cleanAgainst(Source source) {
        source_ = source;
        marks_.assign(marks_.size(), 0);
    }

  private:
    std::vector<uint8_t> marks_;
    Source source_;
};

} // namespace vpc
