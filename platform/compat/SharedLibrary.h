// A shared library opened when it is first needed instead of at the program's start. Sound and speech
// bring some twenty libraries each of their own, and the dynamic loader would map and bind them all in
// every run, a headless one or `--version` too.
#pragma once

#include <string>

class SharedLibrary {
 public:
  // The library by its file name (its soname); when it cannot be opened, `Opened()` is false and
  // `Error()` tells why.
  explicit SharedLibrary(const char* file);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Opened() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

  // The function `name` of the library, declared as `Function` is; null (and `Error()` set) when the
  // library is not open or lacks it.
  template <typename Function>
  Function* Find(const char* name) {
    return reinterpret_cast<Function*>(Symbol(name));
  }

 private:
  void* Symbol(const char* name);

  void* handle_ = nullptr;
  std::string error_;
};
