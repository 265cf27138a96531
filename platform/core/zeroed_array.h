// A zero-filled array taken from calloc: a large one comes from the system as untouched zero
// pages, so a machine's megabytes cost nothing at power-on until they are used.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace vpc {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <class T> using ZeroedArray = std::unique_ptr<T[], FreeDeleter>;

// For types whose all-zero bytes are their zero value (integers, pointers).
template <class T> ZeroedArray<T> makeZeroedArray(std::size_t count) {
    static_assert(std::is_trivial_v<T>);
    void* bytes = std::calloc(count, sizeof(T));
    if (!bytes) throw std::bad_alloc();
    return ZeroedArray<T>(static_cast<T*>(bytes));
}

} // namespace vpc
