# Toolchain for the DOS .COM programs: the host's g++ in -m16 mode emits
# real-mode code (32-bit operand and address prefixes, so a 386 or later),
# freestanding, linked flat at 0100h by ld with the .COM linker script that
# the DOS runtime library brings. Installed as
# share/parkdisk/dos-toolchain.cmake for programs built on the toolkit:
#   cmake -DCMAKE_TOOLCHAIN_FILE=PREFIX/share/parkdisk/dos-toolchain.cmake \
#         -DCMAKE_PREFIX_PATH=PREFIX ...
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(PC_TARGET_DOS ON)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# Nothing can be linked before the start-up code exists: test compilers by
# building a static library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Size matters most (a .COM file is one 64 KiB segment): arguments of
# internal calls in registers (-mregparm=3), no 16-byte stack alignment, no
# frame pointer, no jump tables (32-bit entries each), and link-time
# optimisation (the whole program is optimised at once when it is linked:
# the module-level records are then addressed directly rather than through
# pointers, which saves an address-size prefix on each access).
set(DOS_CODE_FLAGS
    "-m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables -nostdlib \
-ffunction-sections -fdata-sections -fno-stack-protector -fcf-protection=none \
-mregparm=3 -mpreferred-stack-boundary=2 -malign-data=abi -fomit-frame-pointer -fno-jump-tables -flto -DPC_TARGET_DOS")
set(CMAKE_C_FLAGS_INIT "${DOS_CODE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT
    "${DOS_CODE_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386 -DPC_TARGET_DOS")
# Linked through the compiler driver, which runs the link-time optimisation
# (for the smallest code) and then ld: a static 32-bit ELF image whose unused
# sections are dropped; the .COM file is cut from it.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Oz -static -no-pie -Wl,-m,elf_i386 -Wl,--gc-sections -Wl,--no-warn-rwx-segments \
-Wl,--build-id=none -Wl,--oformat,elf32-i386")
# Archives of link-time-optimised objects need the plugin's symbol index.
set(CMAKE_AR gcc-ar)
set(CMAKE_RANLIB gcc-ranlib)

set(DOS_OBJCOPY objcopy)
# Helpers the compiler may call (64-bit division, for one), 32-bit flavour.
# They take their arguments on the stack, which -mregparm=3 calls do not do:
# the build fails when a program pulls one in (parkdisk_add_program checks).
execute_process(COMMAND gcc -m32 -print-libgcc-file-name
                OUTPUT_VARIABLE DOS_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE)
