// A store of save nodes: the cloud database or the device's preferences behind one interface. Every
// operation is asynchronous and reports a failure by faulting its task; a missing node is no failure
// (reads give null, HasData false). Nothing here logs or retries.
#pragma once

#include <optional>
#include <string>

#include "save/Task.h"
#include "story/records/Json.h"

class IDatabase {
 public:
  virtual ~IDatabase() = default;

  // Typed write: the record's JSON becomes the node's value.
  template <WireRecord T>
  Task<> PostData(const std::string& endnode, const T& data) {
    return PostJson(endnode, WriteJson(data));
  }
  // Text write of the save text.
  virtual Task<> PostDataRaw(const std::string& endnode, const std::string& data) = 0;
  // Typed read: null when the node holds nothing; a value that does not read as T faults the task.
  template <WireRecord T>
  Task<std::optional<T>> GetData(const std::string& endNode) {
    Task<std::optional<T>> result;
    GetJson(endNode).ContinueWith([result](const Task<std::optional<std::string>>& read) {
      if (read.IsFaulted()) return result.SetError(read.Error());
      if (!read.Result()) return result.SetResult(std::nullopt);
      auto parsed = ReadJson<T>(*read.Result());
      if (!parsed) return result.SetError(parsed.Error());
      result.SetResult(std::move(parsed).Value());
    });
    return result;
  }
  // Text read: the save text, or null when there is none.
  virtual Task<std::optional<std::string>> GetRawData(const std::string& endNode) = 0;
  virtual Task<bool> HasData(const std::string& endNode) = 0;

 protected:
  // The JSON text written by a typed write, and read back for a typed read (null: nothing stored).
  virtual Task<> PostJson(const std::string& endnode, const std::string& json) = 0;
  virtual Task<std::optional<std::string>> GetJson(const std::string& endNode) = 0;
};
