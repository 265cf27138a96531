# Cross build for arm64 Linux with Debian's g++-aarch64-linux-gnu. The libraries come from
# Debian's arm64 packages unpacked into VPC_ARM64_SYSROOT (scripts/arm64-sysroot); the C and
# C++ runtime from the cross compiler's own /usr/aarch64-linux-gnu. Programs run under
# qemu-aarch64, which the build and ctest call themselves (there is no binfmt handler).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT VPC_ARM64_SYSROOT)
  message(FATAL_ERROR "VPC_ARM64_SYSROOT must name the unpacked arm64 libraries (scripts/arm64-sysroot DIR)")
endif()
if(NOT EXISTS ${VPC_ARM64_SYSROOT}/.complete)
  message(FATAL_ERROR "${VPC_ARM64_SYSROOT} holds no arm64 libraries: run scripts/arm64-sysroot ${VPC_ARM64_SYSROOT}")
endif()
# The settings reach try_compile's projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VPC_ARM64_SYSROOT)

set(CMAKE_FIND_ROOT_PATH ${VPC_ARM64_SYSROOT} /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)

# pkg-config answers for the arm64 packages only.
set(ENV{PKG_CONFIG_LIBDIR}
    "${VPC_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${VPC_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VPC_ARM64_SYSROOT})

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu
    -E LD_LIBRARY_PATH=${VPC_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu)

# The packages' architecture-specific headers (SDL's configuration) lie in the multiarch
# folder, which only a native compiler searches by itself.
set(CMAKE_CXX_FLAGS_INIT "-isystem ${VPC_ARM64_SYSROOT}/usr/include/aarch64-linux-gnu")
