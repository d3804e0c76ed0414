# Cross-builds the Linux programs for 64-bit ARM with Debian's GNU cross
# compiler. Tests and build steps run the programs through qemu's user-mode
# emulator, which takes the target's shared libraries from the cross sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(ROZEZ_AARCH64_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${ROZEZ_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ROZEZ_QEMU_AARCH64 qemu-aarch64 NO_CMAKE_FIND_ROOT_PATH)
if(ROZEZ_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ROZEZ_QEMU_AARCH64} -L ${ROZEZ_AARCH64_SYSROOT})
endif()
