# Shared build settings and the helpers every folder uses.

add_library(morvane_options INTERFACE)
target_compile_options(morvane_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)
if(MORVANE_WARNINGS_AS_ERRORS)
  target_compile_options(morvane_options INTERFACE -Werror)
endif()
if(MORVANE_SANITIZE)
  target_compile_options(morvane_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                   -fno-sanitize-recover=undefined)
  target_link_options(morvane_options INTERFACE -fsanitize=address,undefined)
endif()
# The sanitized debug build runs the whole program many times slower: a long run's time limit is
# multiplied by this, so that what it proves still gets proved there.
if(MORVANE_SANITIZE)
  set(MORVANE_TIME_LIMIT_SCALE 6)
else()
  set(MORVANE_TIME_LIMIT_SCALE 1)
endif()
if(EMSCRIPTEN)
  # The page's game reads its content from the module's file system, where the build packs it.
  set(MORVANE_CONTENT_DIR /content)
  # Settings and records report faults by exception; Emscripten leaves catching out unless asked.
  # Its libc++ has coroutines only under std::experimental, which clang 14 takes with a warning each.
  target_compile_options(morvane_options INTERFACE -fexceptions -Wno-deprecated-experimental-coroutine)
  target_link_options(morvane_options INTERFACE -fexceptions)
else()
  set(MORVANE_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)
endif()
target_compile_definitions(morvane_options INTERFACE
  MORVANE_VERSION="${PROJECT_VERSION}"
  MORVANE_CONTENT_DIR="${MORVANE_CONTENT_DIR}"
  $<$<CONFIG:Debug>:MORVANE_DEBUG_BUILD=1>)

# morvane_library(NAME [GAME] [DEPS ...] [PRIVATE_DEPS ...] [EXCLUDE regex ...]): a static library from every
# .cpp under the caller's folder, except those under a subfolder with a CMakeLists.txt of its own (another
# library) and those matching an EXCLUDE pattern. DEPS are linked publicly, PRIVATE_DEPS privately: what a
# library links privately is not the business of the folders above it. scripts/check-layers reads these
# calls: a folder includes only its own headers and those of the folders it names here.
# GAME marks a folder of the game itself: the headers of SQLite, curl, SDL, cpp-httplib and the terminal
# stop its build with an error, since the game reaches those only through platform/.
function(morvane_library name)
  cmake_parse_arguments(ARG "GAME" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE nested RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(other ${nested})
    get_filename_component(other_dir ${other} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${other_dir}/")
  endforeach()
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_GAME)
    target_include_directories(${name} BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/outside-headers)
  endif()
  target_link_libraries(${name} PUBLIC morvane_options ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# morvane_tests(NAME [GAME] DEPS ... [PROPERTIES ...]): one GoogleTest executable from every .cpp under the
# caller's folder. GAME: the test plays the game with its folders linked as the program links them.
# PROPERTIES: CTest properties of each of its tests beside the time limit (a fixture it needs, say).
function(morvane_tests name)
  cmake_parse_arguments(ARG "GAME" "" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "${name}: no sources yet")
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} morvane_test_support GTest::gtest GTest::gmock)
  if(ARG_GAME)
    target_link_libraries(${name} PRIVATE morvane_game_test_support)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
