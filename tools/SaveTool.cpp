// morvane-save: the saved-game codec on the command line. Every subcommand reads all of standard input,
// transforms it in memory and writes the result to standard output; input it cannot take gets one line
// on standard error and exit status 1, with nothing written to standard output.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "save/LZW.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A subcommand's work: the input's bytes to the output's bytes, or null with the reason in `failure`.
using Transform = std::optional<Bytes> (*)(std::span<const std::uint8_t> input, std::string* failure);

struct Command {
  const char* name;
  const char* description;
  Transform run;
};

// New subcommands (the save text's encode and decode) are one more row here.
constexpr Command kCommands[] = {
    {"lzw-compress", "Compress bytes into the LZW stream of the stored save", &LZW::Compress},
    {"lzw-decompress", "Decompress an LZW stream of the stored save back into its bytes", &LZW::Decompress},
};

bool ReadAll(std::FILE* in, Bytes& data) {
  constexpr std::size_t kChunk = 1 << 20;
  std::size_t size = 0;
  for (;;) {
    data.resize(size + kChunk);
    const std::size_t got = std::fread(data.data() + size, 1, kChunk, in);
    size += got;
    if (got < kChunk) break;
  }
  data.resize(size);
  return !std::ferror(in);
}

bool WriteAll(std::FILE* out, const Bytes& data) {
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), out) != data.size()) return false;
  return std::fflush(out) == 0;
}

int Run(const Command& command) {
  Bytes input;
  if (!ReadAll(stdin, input)) {
    std::fprintf(stderr, "%s: cannot read standard input\n", command.name);
    return 1;
  }
  std::string failure;
  const std::optional<Bytes> output = command.run(input, &failure);
  if (!output) {
    std::fprintf(stderr, "%s: %s\n", command.name, failure.c_str());
    return 1;
  }
  if (!WriteAll(stdout, *output)) {
    std::fprintf(stderr, "%s: cannot write standard output\n", command.name);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The saved-game codec of Morvane: reads standard input, writes standard output."};
  app.require_subcommand(1);
  for (const Command& command : kCommands) app.add_subcommand(command.name, command.description);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 1;
  }
  for (const Command& command : kCommands) {
    if (app.got_subcommand(command.name)) return Run(command);
  }
  return 1;
}
