// A file carried in the executable's read-only data. The build writes its bytes into a
// generated source as a constant array (vpc_carry_file in CMake, carry_file.cmake), so any
// compiler carries it: VPC_CARRIED_FILE(name) declares name(), which returns those bytes.
#pragma once

#include <cstdint>
#include <span>

#define VPC_CARRIED_FILE(name) std::span<const uint8_t> name();
