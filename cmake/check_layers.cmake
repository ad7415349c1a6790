# Checks that every #include in src/ points down the layers: a folder includes its own
# headers and those of the layers it sits on, directly or through them, and nothing above.
#   cmake -DSOURCE_DIR=<repo> -P cmake/check_layers.cmake
# A folder that is in no layer fails the check too, so a new folder gets its place here.
# A library's headers are included only in the folders that wrap it, whatever their layer
# (the libraries table below).

cmake_minimum_required(VERSION 3.25)

# Each folder and the layers right beneath it.
set(layers
  "platform:"
  "platform/draw: platform"
  "platform/audio: platform"
  "platform/sdl: platform/draw platform/audio"
  "platform/web: platform/draw platform/audio"
  "platform/web/compat:"
  "records:"
  "game: platform records"
  "presentation: game"
  "board: presentation"
  "economy: board"
  "online: economy"
  "play: online"
  "solver: board"
  "maker: play solver"
  "backend: records"
  "wire: platform"
  "server: backend wire"
  "load: wire records"
  "app: play solver maker backend wire platform/sdl platform/web"
  "harness: app"
  "programs: harness server load")

# Each library, the folders that may include its headers (none: no folder of src/) and the
# headers' names.
set(libraries
  "SDL2: platform/sdl: ^SDL[A-Za-z0-9_]*\\.h$"
  "SQLite: backend: ^sqlite3\\.h$"
  "emscripten: platform/web: ^emscripten[/.]"
  "libcurl: wire: ^curl/"
  "hiredis: server: ^hiredis/"
  "OpenSSL:: ^openssl/"
  "sockets: server load: ^(sys/socket|sys/epoll|netdb|netinet/[a-z]+|arpa/inet)\\.h$"
  "GoogleTest:: ^(gtest|gmock)/"
  "GoogleBenchmark:: ^benchmark/")
set(library_names)
foreach(entry IN LISTS libraries)
  string(REGEX MATCH "^([^:]+):([^:]*):(.+)$" _ "${entry}")
  set(name "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" owners)
  separate_arguments(owners)
  list(APPEND library_names "${name}")
  set("owners_${name}" ${owners})
  string(STRIP "${CMAKE_MATCH_3}" "headers_${name}")
endforeach()

set(folders)
foreach(entry IN LISTS layers)
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${entry}")
  set(folder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" beneath)
  separate_arguments(beneath)
  list(APPEND folders "${folder}")
  set("beneath_${folder}" ${beneath})
endforeach()

# Everything a folder may reach: the layers beneath it and theirs, in turn.
foreach(folder IN LISTS folders)
  set(reach ${beneath_${folder}})
  set(next 0)
  list(LENGTH reach count)
  while(next LESS count)
    list(GET reach ${next} below)
    foreach(further IN LISTS beneath_${below})
      if(NOT further IN_LIST reach)
        list(APPEND reach "${further}")
      endif()
    endforeach()
    math(EXPR next "${next} + 1")
    list(LENGTH reach count)
  endwhile()
  set("reach_${folder}" ${reach} "${folder}")
endforeach()

set(faults)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
foreach(source IN LISTS sources)
  get_filename_component(folder "${source}" DIRECTORY)
  if(NOT folder IN_LIST folders)
    list(APPEND faults "src/${source}: folder ${folder} is in no layer (cmake/check_layers.cmake)")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
    set(header "${CMAKE_MATCH_1}")
    get_filename_component(target "${header}" DIRECTORY)
    if(NOT target IN_LIST reach_${folder})
      string(REPLACE ";" ", " allowed "${reach_${folder}}")
      list(APPEND faults "src/${source}: ${folder} includes ${header}, above it (it reaches ${allowed})")
    endif()
  endforeach()
  file(STRINGS "${SOURCE_DIR}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ "${line}")
    set(header "${CMAKE_MATCH_1}")
    foreach(name IN LISTS library_names)
      if(header MATCHES "${headers_${name}}" AND NOT folder IN_LIST owners_${name})
        if(owners_${name})
          string(REPLACE ";" ", " owners "${owners_${name}}")
          list(APPEND faults "src/${source}: ${folder} includes ${header}, a header of ${name}, which only ${owners} may")
        else()
          list(APPEND faults "src/${source}: ${folder} includes ${header}, a header of ${name}, which no folder of src/ may")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  foreach(fault IN LISTS faults)
    message("${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "layers: ${count} include(s) out of place")
endif()
list(LENGTH sources count)
message(STATUS "layers: every include of ${count} files points down, and every library header is in its place")
