#include "platform/frontend/key_queue.h"

namespace vpc {

void KeyQueue::type(uint16_t biosKey) {
    waiting_.push_back(biosKey);
    feed();
}

bool KeyQueue::feed() {
    std::size_t before = waiting_.size();
    while (!waiting_.empty() && press_(waiting_.front()))
        waiting_.pop_front();
    return waiting_.size() < before;
}

} // namespace vpc
