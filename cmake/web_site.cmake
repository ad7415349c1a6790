# The site of the web build, in build/web/site: the game (tolvar.js, tolvar.wasm, the
# assets inside it, linked into build/web/game) beside the page host of web/, made by
# cmake/web_host.cmake. The service worker's cache is named after a hash of everything it
# caches, so a new build replaces the old one on the next visit.

set(TOLVAR_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(TOLVAR_GAME_DIR ${CMAKE_BINARY_DIR}/game)
find_program(TOLVAR_BROTLI brotli REQUIRED)
find_program(TOLVAR_GZIP gzip REQUIRED)
set(bridge ${PROJECT_SOURCE_DIR}/src/platform/web/page_bridge.js)
add_executable(tolvar-web web_main.cpp)
target_link_libraries(tolvar-web PRIVATE tolvar_app tolvar_web)
tolvar_warnings(tolvar-web)
set_target_properties(tolvar-web PROPERTIES OUTPUT_NAME tolvar SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${TOLVAR_GAME_DIR}
                                            LINK_DEPENDS "${bridge}")
file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET tolvar-web APPEND PROPERTY LINK_DEPENDS ${asset_files})
target_link_options(tolvar-web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createTolvar -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=_main,_tolvar_frame,_tolvar_pointer,_tolvar_back_key,_tolvar_key,_tolvar_typed,_tolvar_erased,_tolvar_hidden,_tolvar_locate,_tolvar_flag,_tolvar_settled,_tolvar_posted,_tolvar_signed,_tolvar_data_seal,_tolvar_data_kept,_tolvar_data_lost,_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=FS,ccall"
  --js-library ${bridge}
  "--embed-file=${PROJECT_SOURCE_DIR}/assets@/assets")

file(GLOB host_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
add_custom_command(OUTPUT ${TOLVAR_SITE_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/web -DGAME=${TOLVAR_GAME_DIR} -DSITE=${TOLVAR_SITE_DIR}
          -DBROTLI=${TOLVAR_BROTLI} -DGZIP=${TOLVAR_GZIP} -P ${PROJECT_SOURCE_DIR}/cmake/web_host.cmake
  DEPENDS ${host_files} ${PROJECT_SOURCE_DIR}/cmake/web_host.cmake tolvar-web
  COMMENT "Page host into ${TOLVAR_SITE_DIR}")
add_custom_target(tolvar_site ALL DEPENDS ${TOLVAR_SITE_DIR}/sw.js)
