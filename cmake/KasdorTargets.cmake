# Common flags for every target of our own.
add_library(kasdor_options INTERFACE)
target_compile_options(kasdor_options INTERFACE -Wall -Wextra -Wpedantic
  # Client and server must compute the same numbers: no fused multiply-add, no fast-math.
  -ffp-contract=off -fno-fast-math)
target_compile_definitions(kasdor_options INTERFACE MSGPACK_NO_BOOST
  $<$<CONFIG:Debug>:KASDOR_DEBUG_BUILD>)
target_include_directories(kasdor_options INTERFACE ${CMAKE_SOURCE_DIR})
if(KASDOR_WERROR)
  target_compile_options(kasdor_options INTERFACE -Werror)
endif()
# Optimising, GCC 12's -Wrestrict flags libstdc++'s own `"text" + std::string&&` (a memcpy of
# "9223372036854775809 or more bytes" it cannot prove disjoint; GCC bug 105329, fixed in 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kasdor_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()
if(KASDOR_SANITIZE)
  target_compile_options(kasdor_options INTERFACE -fsanitize=address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kasdor_options INTERFACE -fsanitize=address,undefined)
endif()
if(KASDOR_BUILD_FUZZ)
  # The fuzzers are guided by the coverage of the code they reach, not only of their own file.
  target_compile_options(kasdor_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# kasdor_library(NAME DIR [EXCLUDE regex] [LIBS ...]): a static library of every .cpp below DIR.
# New files are picked up at the next build without editing any list.
function(kasdor_library name dir)
  cmake_parse_arguments(ARG "" "EXCLUDE" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC kasdor_options ${ARG_LIBS})
endfunction()
