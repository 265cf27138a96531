// What the compiler may call on its own in the DOS programs: memory fills and copies, and
// 64-bit division, which the 386 has no instruction for.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memset(void* destination, int value, size_t count) {
    void* di = destination;
    asm volatile("rep stosb" : "+D"(di), "+c"(count) : "a"(value) : "memory");
    return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
    void* di = destination;
    asm volatile("rep movsb" : "+D"(di), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    if (destination <= source) return memcpy(destination, source, count);
    // Backwards, from the last byte, with the direction flag set for the copy only.
    void* di = static_cast<uint8_t*>(destination) + count - 1;
    const void* si = static_cast<const uint8_t*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(di), "+S"(si), "+c"(count) : : "memory");
    return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

// Shift-and-subtract division; the quotient's bits come out from the top.
uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    uint64_t quotient = 0, rest = 0;
    for (int bit = 63; bit >= 0; --bit) {
        rest = rest << 1 | ((dividend >> bit) & 1);
        if (rest >= divisor) {
            rest -= divisor;
            quotient |= uint64_t(1) << bit;
        }
    }
    if (remainder) *remainder = rest;
    return quotient;
}

uint64_t __udivdi3(uint64_t a, uint64_t b) {
    return __udivmoddi4(a, b, nullptr);
}

uint64_t __umoddi3(uint64_t a, uint64_t b) {
    uint64_t rest;
    __udivmoddi4(a, b, &rest);
    return rest;
}

// Signed forms: C's truncating division, the remainder taking the dividend's sign.
int64_t __divdi3(int64_t a, int64_t b) {
    uint64_t q = __udivmoddi4(a < 0 ? 0 - uint64_t(a) : uint64_t(a),
                              b < 0 ? 0 - uint64_t(b) : uint64_t(b), nullptr);
    return (a < 0) != (b < 0) ? int64_t(0 - q) : int64_t(q);
}

int64_t __moddi3(int64_t a, int64_t b) {
    uint64_t rest;
    __udivmoddi4(a < 0 ? 0 - uint64_t(a) : uint64_t(a), b < 0 ? 0 - uint64_t(b) : uint64_t(b),
                 &rest);
    return a < 0 ? int64_t(0 - rest) : int64_t(rest);
}

} // extern "C"
