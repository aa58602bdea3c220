# Fails when a source file includes a layer it must not stand on.
# Run as: cmake -DSOURCE_DIR=<checkout> -P check_layers.cmake (ctest runs it as layer_order).
#
# Layers: platform -> shared -> server | engine -> client. Each may include only itself and the
# layers listed for it; the engine knows nothing of the game, the client nothing of the server.
cmake_minimum_required(VERSION 3.25)

set(allowed_platform platform)
set(allowed_shared platform shared)
set(allowed_server platform shared server)
set(allowed_engine platform engine)
set(allowed_client platform shared engine client)
set(layers platform shared server engine client)

# Folders of server/, lowest first: a folder may include itself and the folders before it, never
# one after it. Records (entities) stand on nothing of the server; the world holds them; services
# store and send what the world holds; managers answer requests through services; the simulation
# steps the world and calls managers; the network front dispatches to all of them; runtime
# assembles the programs, whose entry points (files directly in server/) come last.
set(server_order diagnostics entities world services managers simulation network runtime)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: pass -DSOURCE_DIR=<source tree>")
endif()

set(violations "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.hpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(file IN LISTS files)
    # The rank of the file's own server folder; files directly in server/ rank above them all.
    set(own_rank -1)
    if(layer STREQUAL "server")
      list(LENGTH server_order own_rank)
      if(file MATCHES "^server/([^/]+)/")
        list(FIND server_order ${CMAKE_MATCH_1} own_rank)
        if(own_rank EQUAL -1)
          string(APPEND violations
                 "\n  ${file}: folder server/${CMAKE_MATCH_1}/ has no place in the server folder order")
          continue()
        endif()
      endif()
    endif()

    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*\"(([^/\"]+)/([^\"]+))\"")
        continue()
      endif()
      set(target ${CMAKE_MATCH_1})
      set(target_layer ${CMAKE_MATCH_2})
      set(target_rest ${CMAKE_MATCH_3})
      if(NOT target_layer IN_LIST layers)
        continue()
      endif()
      if(NOT target_layer IN_LIST allowed_${layer})
        string(APPEND violations "\n  ${file}: ${layer}/ may not include ${target}")
        continue()
      endif()
      if(layer STREQUAL "server" AND target_layer STREQUAL "server")
        list(LENGTH server_order target_rank)
        if(target_rest MATCHES "^([^/]+)/")
          list(FIND server_order ${CMAKE_MATCH_1} target_rank)
        endif()
        if(target_rank GREATER own_rank)
          string(APPEND violations
                 "\n  ${file}: includes ${target}, which is above its folder in the server order")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the layer order:${violations}")
endif()
message(STATUS "Layer order kept")
