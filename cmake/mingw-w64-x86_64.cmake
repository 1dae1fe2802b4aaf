# 64-bit Windows, cross-compiled with Debian's mingw-w64. The posix threads variant of the
# compiler, so that std::thread and std::mutex work; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FERLUNE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FERLUNE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FERLUNE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FERLUNE_MINGW_TRIPLET}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${FERLUNE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime (libstdc++, libgcc, winpthread) linked in: an executable runs without
# any DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests run under Wine, in a prefix of this build's own so that builds never share one (nor
# its server), and in a network namespace of their own (wine_run.sh); Wine's own diagnostics stay
# quiet.
set(FERLUNE_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPREFIX=${FERLUNE_WINEPREFIX}
                                  WINEDEBUG=-all ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh)
