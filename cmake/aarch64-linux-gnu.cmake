# Cross-compiles for 64-bit ARM (arm64, a Raspberry Pi on Debian) with Debian's cross compiler
# and the arm64 libraries installed beside the build machine's own (dpkg --add-architecture
# arm64). The tests run under qemu-user, as CTest's emulator:
#   cmake -S . -B build/arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

find_program(VINTREL_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(VINTREL_QEMU_AARCH64)
  # The dynamic loader and every library are the multiarch system's arm64 ones (libc6:arm64,
  # libstdc++6:arm64, libncursesw6:arm64): qemu's -L prefix would also stand in for / when a
  # program lists the root directory, which the lookup of names in any letter case does.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VINTREL_QEMU_AARCH64})
endif()
