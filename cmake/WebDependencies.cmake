# Libraries of the WebAssembly build (Debian's emscripten). Header-only libraries come from the
# host's Debian packages through a folder of links (adding /usr/include itself would pull the
# host's C library into the wasm build); Bullet and SQLite are compiled here from the Debian
# sources that tools/web-sources unpacks. Emscripten's ports are not used.

set(ROLLRUN_WEB_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH
  "Folder with the unpacked Bullet sources and the SQLite amalgamation (tools/web-sources)")
if(NOT EXISTS "${ROLLRUN_WEB_DEPS_DIR}/bullet/src/btBulletDynamicsAll.cpp" OR
   NOT EXISTS "${ROLLRUN_WEB_DEPS_DIR}/sqlite3/sqlite3.c")
  message(FATAL_ERROR "${ROLLRUN_WEB_DEPS_DIR}: Bullet or SQLite sources missing; run tools/web-sources")
endif()

set(ROLLRUN_WEB_HOST_INCLUDE "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${ROLLRUN_WEB_HOST_INCLUDE}")
foreach(dir nlohmann glm fmt CLI stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir}: missing; run tools/install-deps")
  endif()
  if(NOT EXISTS "${ROLLRUN_WEB_HOST_INCLUDE}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${ROLLRUN_WEB_HOST_INCLUDE}/${dir}" SYMBOLIC)
  endif()
endforeach()

# Every C++ object needs exceptions (CLI11 and nlohmann throw); wasm exceptions do not work
# with the shipped runtime, so the JavaScript-based kind is used.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(rollrun_web_headers INTERFACE)
target_include_directories(rollrun_web_headers SYSTEM INTERFACE "${ROLLRUN_WEB_HOST_INCLUDE}")
foreach(name nlohmann_json::nlohmann_json glm::glm CLI11::CLI11)
  add_library(${name} ALIAS rollrun_web_headers)
endforeach()
add_library(rollrun_web_fmt INTERFACE)
target_link_libraries(rollrun_web_fmt INTERFACE rollrun_web_headers)
target_compile_definitions(rollrun_web_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS rollrun_web_fmt)
# stb's headers are included by their bare names; GL is WebGL2 through <GLES3/gl3.h>, nothing to link.
# Debian ships stb's implementations compiled for the host only: compile them here.
set(ROLLRUN_WEB_STB_SOURCE "${CMAKE_BINARY_DIR}/stb_implementation.c")
file(WRITE "${ROLLRUN_WEB_STB_SOURCE}.in" "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n"
  "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
configure_file("${ROLLRUN_WEB_STB_SOURCE}.in" "${ROLLRUN_WEB_STB_SOURCE}" COPYONLY)
add_library(rollrun_web_stb STATIC "${ROLLRUN_WEB_STB_SOURCE}")
target_include_directories(rollrun_web_stb SYSTEM PUBLIC "${ROLLRUN_WEB_HOST_INCLUDE}/stb")
target_compile_options(rollrun_web_stb PRIVATE -O2 -w)
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_LINK_LIBRARIES rollrun_web_stb)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
add_library(rollrun_web_threads INTERFACE)  # single-threaded: nothing to link
add_library(Threads::Threads ALIAS rollrun_web_threads)

# SQLite: no threads, no WAL (the rollback journal lives on the same synced folder as the file),
# no extension loading.
add_library(rollrun_web_sqlite STATIC "${ROLLRUN_WEB_DEPS_DIR}/sqlite3/sqlite3.c")
set_source_files_properties("${ROLLRUN_WEB_DEPS_DIR}/sqlite3/sqlite3.c" PROPERTIES LANGUAGE C)
target_include_directories(rollrun_web_sqlite SYSTEM PUBLIC "${ROLLRUN_WEB_DEPS_DIR}/sqlite3")
target_compile_definitions(rollrun_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_WAL
  SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0
  SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE SQLITE_OMIT_PROGRESS_CALLBACK SQLITE_OMIT_DECLTYPE
  SQLITE_LIKE_DOESNT_MATCH_BLOBS SQLITE_MAX_EXPR_DEPTH=0 SQLITE_USE_ALLOCA)
target_compile_options(rollrun_web_sqlite PRIVATE -Os -w)
add_library(SQLite::SQLite3 ALIAS rollrun_web_sqlite)

# Bullet: the three libraries the physics adapter uses, each from its one-file build.
set(ROLLRUN_WEB_BULLET "${ROLLRUN_WEB_DEPS_DIR}/bullet/src")
add_library(rollrun_web_bullet STATIC
  "${ROLLRUN_WEB_BULLET}/btLinearMathAll.cpp"
  "${ROLLRUN_WEB_BULLET}/btBulletCollisionAll.cpp"
  "${ROLLRUN_WEB_BULLET}/btBulletDynamicsAll.cpp")
target_include_directories(rollrun_web_bullet SYSTEM PUBLIC "${ROLLRUN_WEB_BULLET}")
target_compile_options(rollrun_web_bullet PRIVATE -O2 -w)
set(BULLET_FOUND TRUE)
set(BULLET_INCLUDE_DIRS "${ROLLRUN_WEB_BULLET}")
set(BULLET_LIBRARIES rollrun_web_bullet)
