# Cross toolchain: 32-bit Windows with MinGW-w64's posix thread model
# (GoogleTest needs std::mutex, which the win32 model lacks).
# mingw-i686-win32.cmake reuses this file with ORVYN_MINGW_THREADS=win32.
if(NOT ORVYN_MINGW_THREADS)
    set(ORVYN_MINGW_THREADS posix)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TOOLCHAIN_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${TOOLCHAIN_PREFIX}-gcc-${ORVYN_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-${ORVYN_MINGW_THREADS})
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Wine runs the cross-built tests.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
