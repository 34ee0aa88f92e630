# The browser program: the same game and command line as the native one, with the web's own
# window runner (WebGL2 canvas, touch and mouse, page visibility), data and preference places.
# The one .js/.wasm pair also runs under node for headless runs (`--headless ...`).
# Included from the top-level CMakeLists.txt in an emscripten build.

# Sources that talk to SDL have a web counterpart in this folder.
set(ROLLRUN_WEB_APP_SOURCES)
foreach(src ${ROLLRUN_APP_SOURCES})
  file(READ "${src}" text)
  if(NOT text MATCHES "#include <SDL")
    list(APPEND ROLLRUN_WEB_APP_SOURCES "${src}")
  endif()
endforeach()
add_library(rollrun_app STATIC ${ROLLRUN_WEB_APP_SOURCES})
target_link_libraries(rollrun_app PUBLIC rollrun_game CLI11::CLI11)

set(ROLLRUN_WEB_SITE "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Folder that receives the page, .js, .wasm and .data")
file(GLOB_RECURSE ROLLRUN_WEB_DATA CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*")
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
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data")

# The page itself is ours (emcc's HTML output crashes its minifier at -O1 and above).
add_custom_command(TARGET rollrun POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_CURRENT_LIST_DIR}/page/index.html"
          "${ROLLRUN_WEB_SITE}/index.html"
  VERBATIM)
