// Persistent key-value preferences of the installation, as Unity's PlayerPrefs: a key holds either an
// integer or a string, and setting one kind replaces the other. Every write outlives the program (a crash,
// a kill) once it returns, or, in a store that keeps single writes for a moment (Flush), once that moment
// has passed; writes made together (WriteTogether) land at once and outlive a power cut too.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class IPrefs {
 public:
  virtual ~IPrefs() = default;

  // The stored integer, or `defaultValue` when the key is missing or holds a string.
  virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  // The stored string, or `defaultValue` when the key is missing or holds an integer.
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  // Sets `key` to the string `make` gives, asked for only when it is needed: when the write lands, or
  // when the key is read before that. A value written many times within a store's moment (Flush) is
  // then made once. `make` gives nothing to take the change back: the key holds what the store last
  // wrote. It is called at most once, under the store's lock, and must not throw. A store that writes
  // each change at once asks at once.
  virtual void SetStringWhenDue(std::string_view key, std::function<std::optional<std::string>()> make) {
    if (auto text = make()) SetString(key, *text);
  }
  // True when the key holds a value of either kind.
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  // Runs `writes` on this thread; their writes land together, synced to the disk: after a crash or a power
  // cut either all of them are there or none. A store that keeps every write on its own writes them one
  // by one.
  virtual void WriteTogether(const std::function<void()>& writes) { writes(); }

  // Single writes kept for a moment land now (before the program ends, say); a store that writes each
  // at once has none kept.
  virtual void Flush() {}
  // The frame loop's call at every frame: kept writes land once their moment has passed.
  virtual void FlushDue() {}
};
