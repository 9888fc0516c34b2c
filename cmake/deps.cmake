# Third-party dependencies, all from Debian packages (see scripts/setup).
#   launcher_deps : SimpleIni, zlib, minizip (ZIP reading over a memory block)
#   gtest/gmock   : built from /usr/src/googletest with the current compiler
#   stb           : header-only PNG reading and writing, glyph rasterising (launcher-pack)

# Header-only libraries live in /usr/include, which must not be put on a
# cross compiler's include path (glibc headers). Copy just what we need.
set(LAUNCHER_DEPS_INCLUDE ${CMAKE_BINARY_DIR}/deps/include)
file(MAKE_DIRECTORY ${LAUNCHER_DEPS_INCLUDE}/stb)
foreach(h SimpleIni.h)
  configure_file(/usr/include/${h} ${LAUNCHER_DEPS_INCLUDE}/${h} COPYONLY)
endforeach()
foreach(h stb_image.h stb_image_write.h stb_truetype.h)
  configure_file(/usr/include/stb/${h} ${LAUNCHER_DEPS_INCLUDE}/stb/${h} COPYONLY)
endforeach()

add_library(launcher_deps INTERFACE)
target_include_directories(launcher_deps SYSTEM INTERFACE ${LAUNCHER_DEPS_INCLUDE})

if(WIN32)
  # Debian ships a static zlib for mingw but no minizip: compile minizip's
  # reader from the zlib source package that scripts/setup unpacks.
  set(MINIZIP_SRC ${CMAKE_SOURCE_DIR}/third_party/minizip)
  if(NOT EXISTS ${MINIZIP_SRC}/unzip.c)
    message(FATAL_ERROR "minizip sources missing: run scripts/setup")
  endif()
  find_library(ZLIB_STATIC NAMES libz.a REQUIRED)
  add_library(minizip STATIC ${MINIZIP_SRC}/ioapi.c ${MINIZIP_SRC}/unzip.c)
  target_include_directories(minizip SYSTEM PUBLIC ${MINIZIP_SRC})
  target_compile_definitions(minizip PRIVATE NOCRYPT NOUNCRYPT)
  target_compile_options(minizip PRIVATE -w ${LAUNCHER_SIZE_OPTIONS})
  target_link_libraries(minizip PUBLIC ${ZLIB_STATIC})
  target_link_libraries(launcher_deps INTERFACE minizip)
else()
  find_package(ZLIB REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
  target_link_libraries(launcher_deps INTERFACE PkgConfig::MINIZIP ZLIB::ZLIB)
endif()

if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
