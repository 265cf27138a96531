// Keys on their way into the keyboard BIOS's buffer, whoever types them (a window, a page,
// --keys). The buffer holds 15 keys; those it has no room for (a program that does not read
// for a while) wait here, in order, and go in as it makes room: none is lost.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace vpc {

class KeyQueue {
  public:
    // Puts a key into the BIOS buffer; false when the buffer is full.
    using Press = std::function<bool(uint16_t)>;

    explicit KeyQueue(Press press) : press_(std::move(press)) {}

    // A key typed now: behind those still waiting, and in at once if there is room.
    void type(uint16_t biosKey);

    // The waiting keys into the buffer oldest first, as far as it has room; true when any
    // went in.
    bool feed();

    bool empty() const { return waiting_.empty(); }

  private:
    Press press_;
    std::deque<uint16_t> waiting_; // typed, not yet in the BIOS buffer
};

} // namespace vpc
