// morvane-save: the saved-game codec on the command line. The two LZW subcommands run here, in a small
// static program whose start-up costs less than a save's whole compression; everything else (encode,
// decode, the help, argument errors) goes to morvane-save-full beside it, which reads the records.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "save/LZW.h"
#include "tools/StandardInput.h"

namespace {

// Writes everything or reports why not.
bool WriteOut(std::span<const std::uint8_t> piece) {
  const std::uint8_t* at = piece.data();
  std::size_t left = piece.size();
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

using Streaming = bool (*)(std::span<const std::uint8_t>, LZW::Sink, void*, std::string*);

int Run(const char* name, Streaming run) {
  StandardInput input;
  if (!input.Read(STDIN_FILENO)) {
    std::fprintf(stderr, "%s: cannot read standard input\n", name);
    return 1;
  }
  // The sink notes a refused write, so that the reason shown is the tool's own.
  struct Output {
    bool failed = false;
  } output;
  const LZW::Sink sink = [](void* context, std::span<const std::uint8_t> piece) {
    if (WriteOut(piece)) return true;
    static_cast<Output*>(context)->failed = true;
    return false;
  };
  std::string failure;
  if (!run(input.Bytes(), sink, &output, &failure)) {
    std::fprintf(stderr, "%s: %s\n", name, output.failed ? "cannot write standard output" : failure.c_str());
    return 1;
  }
  return 0;
}

// morvane-save-full in the directory of this program.
std::string FullTool() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "morvane-save-full";
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1) + "morvane-save-full";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "lzw-compress") == 0) return Run("lzw-compress", &LZW::CompressTo);
  if (argc == 2 && std::strcmp(argv[1], "lzw-decompress") == 0) return Run("lzw-decompress", &LZW::DecompressTo);
  const std::string full = FullTool();
  execv(full.c_str(), argv);
  std::fprintf(stderr, "morvane-save: cannot run %s: %s\n", full.c_str(), std::strerror(errno));
  return 1;
}
