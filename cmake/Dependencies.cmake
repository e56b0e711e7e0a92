# Every outside library comes from Debian's packages (scripts/bootstrap installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(tomlplusplus REQUIRED)
find_package(CLI11 REQUIRED)
find_package(utf8cpp QUIET)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(SDL2 QUIET)
find_package(ZLIB QUIET)
find_package(OpenSSL REQUIRED)

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
# eSpeak is opened when the voice first speaks (platform/compat/SharedLibrary.h), so its users take its
# headers alone.
add_library(espeak_ng_headers INTERFACE)
target_include_directories(espeak_ng_headers INTERFACE ${ESPEAK_NG_INCLUDE_DIRS})
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(PQXX REQUIRED IMPORTED_TARGET libpqxx)
