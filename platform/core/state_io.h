// A machine's state at one moment, kept as bytes. Each part lists its changing fields once,
// in transferState(StateIo&): the same list saves them into the bytes and, later, copies
// the bytes back into the same fields of the same objects, in the same order. Only that one
// object ever gets its own bytes back, so pointers and references in the fields stay good.
// Each save begins with a serial of its own, which copies of its bytes keep: a block kept
// with PageMarks knows which save it last matched and puts back only its written pages.
#pragma once

#include "platform/core/page_marks.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace vpc {

class StateIo {
  public:
    static StateIo saving(std::vector<uint8_t>& into) {
        static std::atomic<uint64_t> lastSerial{0};
        into.clear();
        StateIo io(&into, nullptr);
        io.serial_ = ++lastSerial;
        io.field(io.serial_);
        return io;
    }
    static StateIo restoring(const std::vector<uint8_t>& from) {
        StateIo io(nullptr, &from);
        io.field(io.serial_);
        return io;
    }

    bool isSaving() const { return into_ != nullptr; }

    template <class T> void field(T& value) {
        static_assert(std::is_trivially_copyable_v<T>, "a field is saved as its bytes");
        bytes(reinterpret_cast<uint8_t*>(std::addressof(value)), sizeof(T));
    }
    void bytes(uint8_t* data, std::size_t count) {
        if (into_) {
            into_->insert(into_->end(), data, data + count);
        } else {
            std::memcpy(data, from_->data() + at_, count);
            at_ += count;
        }
    }
    // A vector's length, then its elements; restoring gives it the saved length first.
    template <class T> void vector(std::vector<T>& values) {
        static_assert(std::is_trivially_copyable_v<T>, "elements are saved as their bytes");
        std::size_t count = values.size();
        field(count);
        values.resize(count);
        if (count) bytes(reinterpret_cast<uint8_t*>(values.data()), count * sizeof(T));
    }

    // A block whose writes `marks` follows: saved whole; restored whole the first time (or
    // from another save than the one it last matched), afterwards only its marked pages.
    void pages(uint8_t* data, std::size_t count, PageMarks& marks) {
        PageMarks::Source source{serial_, into_ ? into_->size() : at_};
        if (into_) {
            into_->insert(into_->end(), data, data + count);
        } else {
            const uint8_t* saved = from_->data() + at_;
            if (marks.source() != source) {
                std::memcpy(data, saved, count);
            } else {
                for (std::size_t page = 0; page < marks.pages(); ++page) {
                    if (!marks.marked(page)) continue;
                    std::size_t offset = page << PageMarks::pageBits;
                    std::size_t length = std::min(PageMarks::pageSize, count - offset);
                    std::memcpy(data + offset, saved + offset, length);
                }
            }
            at_ += count;
        }
        marks.cleanAgainst(source);
    }

  private:
    StateIo(std::vector<uint8_t>* into, const std::vector<uint8_t>* from)
        : into_(into), from_(from) {}

    std::vector<uint8_t>* into_;
    const std::vector<uint8_t>* from_;
    std::size_t at_ = 0;
    uint64_t serial_ = 0;
};

} // namespace vpc
