# The web build's outside libraries: only header-only ones, taken from Debian's packages. Their folder
# (/usr/include) also holds the host's C library, which must not shadow Emscripten's, so each library is
# reached through a folder of its own that links to it.
set(MORVANE_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${MORVANE_WEB_HEADERS})
foreach(entry nlohmann fmt spdlog toml++)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "web build: /usr/include/${entry} is missing (scripts/bootstrap installs it)")
  endif()
  if(NOT EXISTS ${MORVANE_WEB_HEADERS}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${MORVANE_WEB_HEADERS}/${entry} SYMBOLIC)
  endif()
endforeach()

function(morvane_web_header_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${MORVANE_WEB_HEADERS}
                                           INTERFACE_COMPILE_DEFINITIONS "${ARGN}")
endfunction()

morvane_web_header_library(nlohmann_json::nlohmann_json)
morvane_web_header_library(fmt::fmt FMT_HEADER_ONLY=1)
morvane_web_header_library(spdlog::spdlog SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY=1)
morvane_web_header_library(tomlplusplus::tomlplusplus TOML_HEADER_ONLY=1)
# One thread: the page's. Locks still compile and cost nothing.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
