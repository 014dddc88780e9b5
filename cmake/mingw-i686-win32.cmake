# Cross toolchain for the two libraries: MinGW-w64's win32 thread model.
# Callers load and free the libraries once per use; the posix model's thread
# library, linked in statically, would keep a TLS slot and thread handles per
# load that nothing gives back. The program and the tests use the posix model
# (mingw-i686.cmake), since GoogleTest needs std::mutex.
set(ORVYN_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
