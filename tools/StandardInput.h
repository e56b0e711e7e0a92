// All of standard input for the save tools: a file is mapped rather than copied, a pipe is read in chunks.
#pragma once

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <span>
#include <vector>

class StandardInput {
 public:
  StandardInput() = default;
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;
  ~StandardInput() {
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
