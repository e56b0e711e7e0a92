// morvane-save-full: the saved-game codec on the command line with every subcommand, the help and the
// argument errors; morvane-save hands it whatever it does not run itself. Every subcommand reads all of
// standard input, transforms it in memory and writes the result to standard output; input it cannot take
// gets one line on standard error and exit status 1, with nothing written to standard output.
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "save/LZW.h"
#include "save/SaveText.h"
#include "story/records/Json.h"
#include "tools/StandardInput.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A subcommand's work: the input's bytes to the output's bytes, or null with the reason in `failure`.
using Transform = std::optional<Bytes> (*)(std::span<const std::uint8_t> input, std::string* failure);

struct Command {
  const char* name;
  const char* description;
  Transform run;
};

std::string_view AsText(std::span<const std::uint8_t> input) {
  std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  // A text pasted into a file or echoed ends with a line break that is not part of it.
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

Bytes Line(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.push_back('\n');
  return out;
}

// A SaveData JSON to the save text. The record is read and written again, so the text carries the keys
// in the order every client writes them.
std::optional<Bytes> Encode(std::span<const std::uint8_t> input, std::string* failure) {
  auto save = ReadJson<SaveData>(AsText(input));
  if (!save) {
    *failure = "not a saved game: " + save.Error();
    return std::nullopt;
  }
  const auto text = SaveText::Encode(*save, failure);
  if (!text) return std::nullopt;
  return Line(*text);
}

// The save text to the JSON it holds, exactly as stored, once it is known to read as a SaveData.
std::optional<Bytes> Decode(std::span<const std::uint8_t> input, std::string* failure) {
  const auto json = SaveText::DecodeToJson(AsText(input), failure);
  if (!json) return std::nullopt;
  if (const auto save = ReadJson<SaveData>(*json); !save) {
    *failure = "the text decodes, but not to a saved game: " + save.Error();
    return std::nullopt;
  }
  return Line(*json);
}

constexpr Command kCommands[] = {
    {"lzw-compress", "Compress bytes into the LZW stream of the stored save", &LZW::Compress},
    {"lzw-decompress", "Decompress an LZW stream of the stored save back into its bytes", &LZW::Decompress},
    {"encode", "Turn a saved game's JSON into the save text of the cloud node", &Encode},
    {"decode", "Turn the save text of a cloud node back into the saved game's JSON", &Decode},
};

bool WriteAll(std::FILE* out, const Bytes& data) {
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), out) != data.size()) return false;
  return std::fflush(out) == 0;
}

int Run(const Command& command) {
  StandardInput input;
  if (!input.Read(STDIN_FILENO)) {
    std::fprintf(stderr, "%s: cannot read standard input\n", command.name);
    return 1;
  }
  std::string failure;
  const std::optional<Bytes> output = command.run(input.Bytes(), &failure);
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
