// morvane-save: the saved-game codec on the command line. Every subcommand reads all of standard input,
// transforms it in memory and writes the result to standard output; input it cannot take gets one line
// on standard error and exit status 1, with nothing written to standard output.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "save/LZW.h"
#include "save/SaveText.h"
#include "story/records/Json.h"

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

// All of standard input: a file is mapped rather than copied, a pipe is read in chunks.
class Input {
 public:
  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input() {
    if (map_) munmap(map_, mapSize_);
  }

  bool Read(int fd) {
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
      const auto size = static_cast<std::size_t>(status.st_size);
      void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (map != MAP_FAILED) {
        map_ = map;
        mapSize_ = size;
        return true;
      }
    }
    std::size_t size = 0;
    std::size_t chunk = 1 << 16;
    for (;;) {
      owned_.resize(size + chunk);
      const ssize_t got = read(fd, owned_.data() + size, chunk);
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (got == 0) break;
      size += static_cast<std::size_t>(got);
      chunk = std::max<std::size_t>(chunk, size);
    }
    owned_.resize(size);
    return true;
  }

  std::span<const std::uint8_t> Bytes() const {
    if (map_) return {static_cast<const std::uint8_t*>(map_), mapSize_};
    return owned_;
  }

 private:
  std::vector<std::uint8_t> owned_;
  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
};

bool WriteAll(std::FILE* out, const Bytes& data) {
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), out) != data.size()) return false;
  return std::fflush(out) == 0;
}

int Run(const Command& command) {
  Input input;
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
