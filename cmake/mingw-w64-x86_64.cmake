# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers of the
# posix thread model (the win32 model has no std::thread). Only the mingw
# sysroot and the prefixes given in CMAKE_PREFIX_PATH / CMAKE_FIND_ROOT_PATH
# are searched for headers and libraries, never the host's; programs (moc,
# rcc, uic) come from the host.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=PREFIX -DQT_HOST_PATH=/usr ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CMAKE_AR ${MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# A prefix given on the command line is searched as a root too, so that
# find_package(Qt6) finds the cross-built Qt there.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the .pc files of the sysroot and the prefixes alone,
# never the host's (an empty PKG_CONFIG_LIBDIR would unset it).
set(_mingw_pkg_config_dirs /usr/${MINGW_TRIPLET}/lib/pkgconfig)
foreach(_mingw_prefix IN LISTS CMAKE_PREFIX_PATH)
    list(APPEND _mingw_pkg_config_dirs ${_mingw_prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" _mingw_pkg_config_dirs "${_mingw_pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_mingw_pkg_config_dirs}")
unset(ENV{PKG_CONFIG_PATH})
