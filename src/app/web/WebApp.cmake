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
find_program(ROLLRUN_PYFTSUBSET pyftsubset)
find_program(ROLLRUN_GZIP gzip)
find_program(ROLLRUN_BROTLI brotli)
find_program(ROLLRUN_NODE node)
foreach(tool ROLLRUN_PYFTSUBSET ROLLRUN_GZIP ROLLRUN_BROTLI ROLLRUN_NODE)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool}: not found; run tools/install-deps --web")
  endif()
endforeach()
# The font cut to what the renderer's glyph atlas holds (src/render/FontAtlas.cpp: Basic Latin,
# Latin-1, Cyrillic and the replacement character), without hinting: the game rasterises it
# once at one size. Keep the ranges in step with the atlas's.
set(ROLLRUN_WEB_FONT_CUT "${CMAKE_BINARY_DIR}/font/DejaVuSans.ttf")
add_custom_command(OUTPUT "${ROLLRUN_WEB_FONT_CUT}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/font"
  COMMAND ${ROLLRUN_PYFTSUBSET} "${ROLLRUN_WEB_FONT}" "--output-file=${ROLLRUN_WEB_FONT_CUT}"
    "--unicodes=U+0020-007E,U+00A0-00FF,U+0400-045F,U+FFFD" --no-hinting --desubroutinize
    "--layout-features=kern" --name-IDs=1,2
  DEPENDS "${ROLLRUN_WEB_FONT}"
  VERBATIM)
add_custom_target(rollrun_web_font DEPENDS "${ROLLRUN_WEB_FONT_CUT}")
set(ROLLRUN_WEB_JS "${CMAKE_CURRENT_LIST_DIR}/page/prefs.pre.js")

add_executable(rollrun src/main.cpp)
target_link_libraries(rollrun PRIVATE rollrun_app)
set_target_properties(rollrun PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${ROLLRUN_WEB_SITE}"
  LINK_DEPENDS "${ROLLRUN_WEB_DATA};${ROLLRUN_WEB_JS};${ROLLRUN_WEB_FONT_CUT}")
add_dependencies(rollrun rollrun_web_font)
target_link_options(rollrun PRIVATE
  "SHELL:-s ENVIRONMENT=web,node"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s MIN_WEBGL_VERSION=2"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s EXIT_RUNTIME=0"
  "SHELL:-s FORCE_FILESYSTEM=1"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','callMain']"
  # main, and the random draws the browser suite compares with the desktop program's.
  "SHELL:-s EXPORTED_FUNCTIONS=['_main','_rollrun_random_draws']"
  "SHELL:-s DISABLE_EXCEPTION_CATCHING=0"
  -lnodefs.js
  "SHELL:--pre-js ${ROLLRUN_WEB_JS}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
  # The UI font, at the path the renderer looks for by default.
  "SHELL:--preload-file ${ROLLRUN_WEB_FONT_CUT}@${ROLLRUN_WEB_FONT}")

# The page's icons, drawn from the game's sprite set by our own rasteriser (tools/web-icons),
# run under node at build time.
add_executable(rollrun_web_icons "${CMAKE_SOURCE_DIR}/tools/web-icons/main.cpp")
target_link_libraries(rollrun_web_icons PRIVATE rollrun_render)
target_link_options(rollrun_web_icons PRIVATE "SHELL:-s ENVIRONMENT=node" "SHELL:-s NODERAWFS=1"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s EXIT_RUNTIME=1")
set(ROLLRUN_WEB_ICONS "${ROLLRUN_WEB_SITE}/icon-32.png;${ROLLRUN_WEB_SITE}/icon-192.png;${ROLLRUN_WEB_SITE}/icon-512.png")
add_custom_command(OUTPUT ${ROLLRUN_WEB_ICONS}
  COMMAND ${ROLLRUN_NODE} --no-experimental-fetch "$<TARGET_FILE:rollrun_web_icons>"
    "${CMAKE_SOURCE_DIR}/data/sprites.json" app_icon "${ROLLRUN_WEB_SITE}/icon" 32 192 512
  DEPENDS rollrun_web_icons "${CMAKE_SOURCE_DIR}/data/sprites.json"
  VERBATIM)

# The page itself is ours (emcc's HTML output crashes its minifier at -O1 and above), finished
# with the build's version and sizes, the service worker, the manifest and compressed copies.
set(ROLLRUN_WEB_PAGE "${CMAKE_CURRENT_LIST_DIR}/page")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/site.stamp"
  COMMAND ${CMAKE_COMMAND} "-DSITE=${ROLLRUN_WEB_SITE}" "-DPAGE=${ROLLRUN_WEB_PAGE}"
    "-DSTAMP=${CMAKE_BINARY_DIR}/site.stamp" -P "${CMAKE_CURRENT_LIST_DIR}/WebSite.cmake"
  DEPENDS rollrun ${ROLLRUN_WEB_ICONS} "${CMAKE_CURRENT_LIST_DIR}/WebSite.cmake"
    "${ROLLRUN_WEB_PAGE}/index.html" "${ROLLRUN_WEB_PAGE}/sw.js" "${ROLLRUN_WEB_PAGE}/manifest.webmanifest"
  VERBATIM)
add_custom_target(rollrun_page ALL DEPENDS "${CMAKE_BINARY_DIR}/site.stamp")
