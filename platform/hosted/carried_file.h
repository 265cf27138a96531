// A file carried in the executable's read-only data, read in by the assembler (.incbin) at
// build time: VPC_CARRIED_FILE(name, "path") defines name() returning its bytes.
#pragma once

#include <cstdint>
#include <span>

#define VPC_CARRIED_FILE(name, path)                                                               \
    asm(".section .rodata\n"                                                                       \
        ".balign 16\n"                                                                             \
        ".globl " #name "Start\n"                                                                  \
        ".hidden " #name "Start\n" #name "Start:\n"                                                \
        ".incbin \"" path "\"\n"                                                                   \
        ".globl " #name "End\n"                                                                    \
        ".hidden " #name "End\n" #name "End:\n"                                                    \
        ".previous\n");                                                                            \
    extern "C" const uint8_t name##Start[];                                                        \
    extern "C" const uint8_t name##End[];                                                          \
    static std::span<const uint8_t> name() {                                                       \
        return {name##Start, name##End};                                                           \
    }
