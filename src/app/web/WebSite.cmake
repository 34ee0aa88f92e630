# Finishes the site folder after the program is linked (cmake -P, from WebApp.cmake):
#   -DSITE=<folder> -DPAGE=<src/app/web/page> -DSTAMP=<file>
# Writes index.html and sw.js with the build's version and file sizes filled in, copies the
# manifest, and puts a brotli (.br) and a gzip (.gz) copy beside every file a server can send
# compressed (tools/serve-web picks the one the browser accepts).

set(loaded rollrun.js rollrun.wasm rollrun.data)
set(sizes "")
set(hashes "")
foreach(name ${loaded})
  file(SIZE "${SITE}/${name}" size)
  string(APPEND sizes "\"${name}\": ${size}, ")
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND hashes "${hash}")
endforeach()
foreach(name index.html sw.js manifest.webmanifest)
  file(SHA256 "${PAGE}/${name}" hash)
  string(APPEND hashes "${hash}")
endforeach()
foreach(name icon-32.png icon-192.png icon-512.png)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND hashes "${hash}")
endforeach()
string(REGEX REPLACE ", $" "" sizes "${sizes}")
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 ROLLRUN_VERSION)
set(ROLLRUN_FILES "{ ${sizes} }")

# What the offline copy holds: the page (as "./" and by name), its small files, and the three
# loaded files under the versioned names the page asks for.
set(ROLLRUN_CACHED "['./', 'index.html', 'manifest.webmanifest', 'icon-32.png', 'icon-192.png', 'icon-512.png'")
foreach(name ${loaded})
  string(APPEND ROLLRUN_CACHED ", '${name}?v=${ROLLRUN_VERSION}'")
endforeach()
string(APPEND ROLLRUN_CACHED "]")

configure_file("${PAGE}/index.html" "${SITE}/index.html" @ONLY)
configure_file("${PAGE}/sw.js" "${SITE}/sw.js" @ONLY)
configure_file("${PAGE}/manifest.webmanifest" "${SITE}/manifest.webmanifest" COPYONLY)

foreach(name index.html sw.js manifest.webmanifest ${loaded})
  execute_process(COMMAND gzip -9 -n -k -f "${SITE}/${name}" RESULT_VARIABLE gz)
  execute_process(COMMAND brotli -f -k -q 11 "${SITE}/${name}" RESULT_VARIABLE br)
  if(NOT gz EQUAL 0 OR NOT br EQUAL 0)
    message(FATAL_ERROR "${SITE}/${name}: could not be compressed (gzip ${gz}, brotli ${br}); run tools/install-deps --web")
  endif()
endforeach()
file(WRITE "${STAMP}" "${ROLLRUN_VERSION}\n")
