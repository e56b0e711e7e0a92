// All of standard input for the save tools: a file is mapped rather than copied, a pipe is read in chunks.
#pragma once

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <span>

class StandardInput {
 public:
  StandardInput() = default;
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;
  ~StandardInput() {
    if (map_) munmap(map_, mapSize_);
    std::free(owned_);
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
    // A pipe: read into a buffer that grows by doubling and is never zero-filled, so each byte is written
    // once, by the read; realloc moves a large buffer by remapping its pages, not by copying them.
    std::size_t chunk = 1 << 16;
    for (;;) {
      if (!Reserve(size_ + chunk)) return false;
      const ssize_t got = read(fd, owned_ + size_, chunk);
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (got == 0) break;
      size_ += static_cast<std::size_t>(got);
      chunk = std::max<std::size_t>(chunk, size_);
    }
    return true;
  }

  std::span<const std::uint8_t> Bytes() const {
    if (map_) return {static_cast<const std::uint8_t*>(map_), mapSize_};
    return {owned_, size_};
  }

 private:
  bool Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return true;
    capacity = std::max(capacity, capacity_ * 2);
    auto* grown = static_cast<std::uint8_t*>(std::realloc(owned_, capacity));
    if (!grown) return false;
    owned_ = grown;
    capacity_ = capacity;
    return true;
  }

  std::uint8_t* owned_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
};
