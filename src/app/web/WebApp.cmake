# The browser program: the same game and command line as the native one, with the web's own
# window runner (WebGL2 canvas, touch and mouse, page visibility), data and preference places.
# The one .js/.wasm pair also runs under node for headless runs (`--headless ...`).
# Included from the top-level CMakeLists.txt in an emscripten build.

# After -Wall: libc++ 13 has only <experimental/coroutine> (see src/core/Coroutine.h), which
# clang 14 warns about, and clang 14 takes a routine that starts a fresh copy of itself for
# endless recursion.
target_compile_options(rollrun_warnings INTERFACE -Wno-deprecated-experimental-coroutine -Wno-infinite-recursion)

# Sources that talk to SDL, and the native RunApp, have a web counterpart in this folder.
set(ROLLRUN_WEB_APP_SOURCES)
foreach(src ${ROLLRUN_APP_SOURCES})
  file(READ "${src}" text)
  if(NOT text MATCHES "#include <SDL" AND NOT src MATCHES "/src/app/RunApp.cpp$")
    list(APPEND ROLLRUN_WEB_APP_SOURCES "${src}")
  endif()
endforeach()
add_library(rollrun_app STATIC ${ROLLRUN_WEB_APP_SOURCES})
target_link_libraries(rollrun_app PUBLIC rollrun_game rollrun_render CLI11::CLI11)

set(ROLLRUN_WEB_SITE "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Folder that receives the page, .js, .wasm and .data")
file(GLOB_RECURSE ROLLRUN_WEB_DATA CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*")
set(ROLLRUN_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS "${ROLLRUN_WEB_FONT}")
  message(FATAL_ERROR "${ROLLRUN_WEB_FONT}: missing; run tools/install-deps")
endif()
set(ROLLRUN_WEB_JS "${CMAKE_CURRENT_LIST_DIR}/page/prefs.pre.js")

add_executable(rollrun src/main.cpp)
target_link_libraries(rollrun PRIVATE rollrun_app)
set_target_properties(rollrun PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${ROLLRUN_WEB_SITE}"
  LINK_DEPENDS "${ROLLRUN_WEB_DATA};${ROLLRUN_WEB_JS}")
target_link_options(rollrun PRIVATE
  "SHELL:-s ENVIRONMENT=web,node"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s MIN_WEBGL_VERSION=2"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s EXIT_RUNTIME=0"
  "SHELL:-s FORCE_FILESYSTEM=1"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']"
  "SHELL:-s DISABLE_EXCEPTION_CATCHING=0"
  -lidbfs.js
  -lnodefs.js
  "SHELL:--pre-js ${ROLLRUN_WEB_JS}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
  # The UI font, at the path the renderer looks for by default.
  "SHELL:--preload-file ${ROLLRUN_WEB_FONT}@${ROLLRUN_WEB_FONT}")

# The page itself is ours (emcc's HTML output crashes its minifier at -O1 and above).
add_custom_command(OUTPUT "${ROLLRUN_WEB_SITE}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_LIST_DIR}/page/index.html" "${ROLLRUN_WEB_SITE}/index.html"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/page/index.html"
  VERBATIM)
add_custom_target(rollrun_page ALL DEPENDS "${ROLLRUN_WEB_SITE}/index.html")
