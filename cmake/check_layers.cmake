# Fails when a source file includes a layer it must not stand on.
# Run as: cmake -DSOURCE_DIR=<checkout> -P check_layers.cmake (ctest runs it as layer_order).
#
# Layers: platform -> shared -> server | engine -> client. Each may include only itself and the
# layers listed for it; the engine knows nothing of the game, the client nothing of the server.
# Inside shared/, server/ and client/ the folders keep an order of their own (below).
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

# Folders of shared/, lowest first, in the same way: the formulas and fixed configuration stand on
# nothing of the game; the content tables (vocations, skills, weapons, the floor maps) on them;
# the records on both; the message catalogue beside them; the rules (systems) on all of these;
# the monsters' AI on the rules. shared/ has no entry points: every file is in a folder.
set(shared_order config data entities events systems ai)

# The layers whose folders keep such an order, and those whose files directly in the layer (the
# entry points) stand above all its folders.
set(ordered_layers server shared)
set(layers_with_entry_points server)

# Folders of client/ (client/<dir>, or client/ui/<dir>), lowest first, in the same way: sound;
# the interface kit (themes, icons, the panel frame); the markers drawn in the world; the floor
# scenes and the scene table; the links to the servers; the puppets of the others; the spell
# effects; the managers of the own character's things and of the floors; the world as the server
# shows it; the own character's scene; its HUD; then the feature folders of ui/ ("ui/*": every
# folder of ui/ not named here) side by side; app puts the program together; main.cpp comes last.
set(client_order audio ui/kit markers scenes network entities effects managers world player ui/hud
    ui/* app)
# A feature folder includes no other feature folder but for these pairs ("from>to"), each with
# its reason; what one feature offers another otherwise goes through ui/hud/panel_ports.hpp.
set(client_feature_exceptions
    # The depot and merchant panels are NPC panels: they stand in the NPC panel frame, and the
    # item panels hand them to the NPC panels, which open them from a conversation.
    ui/items>ui/npc)

# The client folder of a path below client/ ("ui/hud", "world"); files directly in client/ are
# the entry point ("main"), and a file directly in client/ui/ gives "ui", which has no place.
function(client_folder path out)
  if(path MATCHES "^client/ui/([^/]+)/")
    set(${out} ui/${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(path MATCHES "^client/([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} main PARENT_SCOPE)
  endif()
endfunction()

# The rank of a client folder in client_order: the entry point above all, a feature folder at
# "ui/*", -1 for a folder with no place.
function(client_rank folder out)
  list(LENGTH client_order rank)
  if(NOT folder STREQUAL "main")
    list(FIND client_order ${folder} rank)
    if(rank EQUAL -1 AND folder MATCHES "^ui/[^/]+$")
      list(FIND client_order "ui/*" rank)
    endif()
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# Whether a client folder is one of the feature folders of ui/.
function(client_feature folder out)
  set(${out} FALSE PARENT_SCOPE)
  if(folder MATCHES "^ui/[^/]+$" AND NOT folder IN_LIST client_order)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: pass -DSOURCE_DIR=<source tree>")
endif()

set(violations "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.hpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(file IN LISTS files)
    # The rank of the file's own folder in its layer's order; the entry points rank above them all.
    set(own_rank -1)
    if(layer IN_LIST ordered_layers)
      list(LENGTH ${layer}_order own_rank)
      if(file MATCHES "^${layer}/([^/]+)/")
        list(FIND ${layer}_order ${CMAKE_MATCH_1} own_rank)
        if(own_rank EQUAL -1)
          string(APPEND violations "\n  ${file}: folder ${layer}/${CMAKE_MATCH_1}/ has no place "
                 "in the ${layer} folder order")
          continue()
        endif()
      elseif(NOT layer IN_LIST layers_with_entry_points)
        string(APPEND violations
               "\n  ${file}: a file directly in ${layer}/ has no place in the ${layer} folder order")
        continue()
      endif()
    endif()
    if(layer STREQUAL "client")
      client_folder(${file} own_folder)
      client_rank(${own_folder} own_rank)
      client_feature(${own_folder} own_feature)
      if(own_rank EQUAL -1)
        string(APPEND violations
               "\n  ${file}: folder client/${own_folder}/ has no place in the client folder order")
        continue()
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
      if(layer IN_LIST ordered_layers AND target_layer STREQUAL layer)
        list(LENGTH ${layer}_order target_rank)
        if(target_rest MATCHES "^([^/]+)/")
          list(FIND ${layer}_order ${CMAKE_MATCH_1} target_rank)
        endif()
        if(target_rank GREATER own_rank)
          string(APPEND violations
                 "\n  ${file}: includes ${target}, which is above its folder in the ${layer} order")
        endif()
      endif()
      if(layer STREQUAL "client" AND target_layer STREQUAL "client")
        client_folder(${target} target_folder)
        if(target_folder STREQUAL own_folder)
          continue()
        endif()
        client_rank(${target_folder} target_rank)
        client_feature(${target_folder} target_feature)
        if(own_feature AND target_feature)
          if(NOT "${own_folder}>${target_folder}" IN_LIST client_feature_exceptions)
            string(APPEND violations "\n  ${file}: includes ${target}, another feature folder of "
                   "ui/ (client_feature_exceptions names the few allowed)")
          endif()
        elseif(target_rank EQUAL -1 OR NOT target_rank LESS own_rank)
          string(APPEND violations
                 "\n  ${file}: includes ${target}, which is not below its folder in the client order")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the layer order:${violations}")
endif()
message(STATUS "Layer order kept")
