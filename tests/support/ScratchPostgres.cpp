/*
 * Drives the pg-scratch script through the shell to give tests a PostgreSQL server. The
 * constructor either adopts the server whose state folder the environment names or starts one in a
 * folder of its own, and writes the reason into why_ when neither works out. The later calls name
 * that folder to the script through Run, which hands back the output and the exit code.
 */
#include "tests/support/ScratchPostgres.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      // A single-quoted shell string cannot hold a quote, so it is closed, an escaped quote added
      // and a new string opened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string out = text.str();
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

std::string ScratchPostgres::Script() { return std::string(MORVANE_SOURCE_DIR) + "/scripts/pg-scratch"; }

ScratchPostgres& ScratchPostgres::Shared() {
  static ScratchPostgres instance;
  return instance;
}

ScratchPostgres::ScratchPostgres() {
  if (const char* shared = std::getenv("MORVANE_TEST_POSTGRES"); shared && *shared) {
    state_ = shared;
    const auto unavailable = std::filesystem::path(state_) / "unavailable";
    if (std::filesystem::exists(unavailable)) {
      why_ = "PostgreSQL could not be started on this machine: " + ReadFile(unavailable);
    } else if (!std::filesystem::exists(std::filesystem::path(state_) / "url")) {
      why_ = "the test fixture started no PostgreSQL server (no url in " + state_ + ")";
    }
    // owned_ stays false here, so the destructor leaves a server that other test processes share
    // running.
    return;
  }
  // The process id keeps test processes that run side by side out of each other's folders.
  state_ = (std::filesystem::temp_directory_path() / ("morvane-test-pg-" + std::to_string(::getpid()))).string();
  int status = 0;
  // The pipe in Run carries standard output only; the redirection brings the script's error text
  // into why_.
  const std::string output = Run("start " + Quoted(state_) + " 2>&1", &status);
  if (status != 0) {
    why_ = "PostgreSQL could not be started on this machine: " + output;
    return;
  }
  owned_ = true;
}

ScratchPostgres::~ScratchPostgres() {
  if (owned_) {
    Run("stop " + Quoted(state_));
    std::error_code ignored;
    std::filesystem::remove_all(state_, ignored);
  }
}

std::string ScratchPostgres::Run(const std::string& arguments, int* status) const {
  const std::string command = Quoted(Script()) + " " + arguments;
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
    const int result = ::pclose(pipe);
    // A script ended by a signal has no exit code and reports -1, which callers treat as a
    // failure.
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  } else if (status) {
    *status = -1;
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

std::string ScratchPostgres::CreateDatabase(const std::string& name) {
  // Clears a database left under this name. The status is not read, so a failed drop does not stop
  // the creation.
  Run("dropdb " + Quoted(state_) + " " + Quoted(name) + " 2>/dev/null");
  int status = 0;
  std::string url = Run("createdb " + Quoted(state_) + " " + Quoted(name), &status);
  return status == 0 ? url : std::string();
}

void ScratchPostgres::DropDatabase(const std::string& name) { Run("dropdb " + Quoted(state_) + " " + Quoted(name)); }

std::string ScratchPostgres::Psql(const std::string& sql) {
  int status = 0;
  // With -t and -A psql prints bare values, without headers or padding, so a test can compare the
  // output directly.
  std::string output = Run("psql " + Quoted(state_) + " -t -A -c " + Quoted(sql), &status);
  return status == 0 ? output : std::string();
}
