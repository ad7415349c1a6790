# Makes the site: the game's two files named after their content (tolvar-<hash>.js and
# .wasm, kept for good by browsers: a new build has new names), the page host of web/
# beside them with those names filled in, the service worker's cache named after a hash
# of every file it caches, and a brotli and a gzip copy of each file that shrinks, for the
# server to send to a browser that takes them.
#   cmake -DSOURCE=<repo>/web -DGAME=<build>/game -DSITE=<build>/site -DBROTLI=<brotli>
#         -DGZIP=<gzip> -P cmake/web_host.cmake
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
foreach(kind js wasm)
  file(SHA256 ${GAME}/tolvar.${kind} digest)
  string(SUBSTRING ${digest} 0 16 digest)
  set(TOLVAR_GAME_${kind} tolvar-${digest}.${kind})
  configure_file(${GAME}/tolvar.${kind} ${SITE}/${TOLVAR_GAME_${kind}} COPYONLY)
endforeach()
set(TOLVAR_GAME_JS ${TOLVAR_GAME_js})
set(TOLVAR_GAME_WASM ${TOLVAR_GAME_wasm})

file(GLOB host RELATIVE ${SOURCE} ${SOURCE}/*)
list(REMOVE_ITEM host sw.js)
foreach(name IN LISTS host)
  if(name MATCHES "\\.(html|js)$")
    configure_file(${SOURCE}/${name} ${SITE}/${name} @ONLY)
  else()
    configure_file(${SOURCE}/${name} ${SITE}/${name} COPYONLY)
  endif()
endforeach()
set(cached ${host} ${TOLVAR_GAME_JS} ${TOLVAR_GAME_WASM})
list(SORT cached)
set(digests "")
set(list "")
foreach(name IN LISTS cached)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${digest}")
  string(APPEND list "  './${name}',\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 TOLVAR_SITE_VERSION)
set(TOLVAR_SITE_FILES "${list}")
configure_file(${SOURCE}/sw.js ${SITE}/sw.js @ONLY)

file(GLOB shrinkable ${SITE}/*.html ${SITE}/*.js ${SITE}/*.css ${SITE}/*.json ${SITE}/*.webmanifest ${SITE}/*.wasm)
foreach(file IN LISTS shrinkable)
  execute_process(COMMAND ${BROTLI} --best --force --keep ${file} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${GZIP} --best --no-name --force --keep ${file} COMMAND_ERROR_IS_FATAL ANY)
  file(SIZE ${file} size)
  foreach(copy ${file}.br ${file}.gz)
    file(SIZE ${copy} shrunk)
    if(NOT shrunk LESS size)
      file(REMOVE ${copy})  # a file too small to shrink goes as it is
    endif()
  endforeach()
endforeach()
