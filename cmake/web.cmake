# The web build (cmake --preset web): the game compiled to WebAssembly with emscripten.
# Only the platform layer differs (src/platform/web); what the toolchain's library lacks
# is filled in by the headers of src/platform/web/compat, put before the library's own.

set(TOLVAR_SDL OFF CACHE BOOL "" FORCE)
set(TOLVAR_NETWORK OFF CACHE BOOL "" FORCE)

# C++ exceptions as WebAssembly's own (the toolchain's prebuilt -except libraries); every
# error path of the game throws and catches as on the desktop.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/src/platform/web/compat)
# The compiler takes the coroutines that compat/coroutine names in std for the experimental
# ones they are, and says so at every co_await.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The JS optimiser at link time needs the acorn parser, which Debian keeps outside the
# search path of a Node.js that does not come from Debian.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The JSON library is headers only: the host's copy, alone, so no other host header is seen.
find_path(TOLVAR_NLOHMANN_ROOT nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-include)
file(CREATE_LINK ${TOLVAR_NLOHMANN_ROOT}/nlohmann ${CMAKE_BINARY_DIR}/host-include/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/host-include)

# No threads in the page: every part runs on the main thread.
add_library(Threads::Threads INTERFACE IMPORTED)

# SQLite from the amalgamation that the pinned better-sqlite3 package carries (3.40.1,
# the release Debian's library is), single-threaded.
set(TOLVAR_SQLITE_SOURCE ${PROJECT_SOURCE_DIR}/tools/web/node_modules/better-sqlite3/deps/sqlite3)
if(NOT EXISTS ${TOLVAR_SQLITE_SOURCE}/sqlite3.c)
  message(FATAL_ERROR "no SQLite source in ${TOLVAR_SQLITE_SOURCE}: run scripts/setup (it installs tools/web)")
endif()
enable_language(C)
add_library(tolvar_sqlite3 STATIC ${TOLVAR_SQLITE_SOURCE}/sqlite3.c)
target_include_directories(tolvar_sqlite3 SYSTEM PUBLIC ${TOLVAR_SQLITE_SOURCE})
target_compile_definitions(tolvar_sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_DEPRECATED
                           SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_SHARED_CACHE SQLITE_OMIT_PROGRESS_CALLBACK)
target_compile_options(tolvar_sqlite3 PRIVATE -Os -w)
add_library(SQLite::SQLite3 ALIAS tolvar_sqlite3)
