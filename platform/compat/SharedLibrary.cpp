#include "platform/compat/SharedLibrary.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char* file) {
  // Bound at once and kept to itself: a missing function shows here, not at its first call. Never
  // unmapped: speech and sound leave threads and exit handlers of their own running in its code, and
  // those outlive the object that opened it when the program ends.
  handle_ = ::dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle_) {
    const char* why = ::dlerror();
    error_ = why ? why : std::string(file) + " cannot be opened";
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) {
  if (!handle_) return nullptr;
  ::dlerror();
  void* symbol = ::dlsym(handle_, name);
  if (!symbol) {
    const char* why = ::dlerror();
    error_ = why ? why : std::string(name) + " not found";
  }
  return symbol;
}
