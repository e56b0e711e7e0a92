/*
 * Turns resource paths without an extension into files under one root folder and reads them as
 * text or PNG textures. Each load first checks the form of the path, then Locate adds the
 * extension and confirms that the real file lies under the root. Textures go through two caches
 * under one mutex, one for loaded pictures and one for paths that Locate could not resolve, while
 * texts are read anew each time. Loading a folder lists its names and sends each through the
 * single-texture path, so both ways share the same objects.
 */
#include "platform/services/ContentResources.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/services/DiskFiles.h"
#include "platform/services/Settings.h"

namespace fs = std::filesystem;

namespace {

// "ui/icons/star" gives "star"; a path without a slash comes back whole. The result is a view into
// the argument.
std::string_view LastPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool Refuse(std::string_view path) {
  if (IResources::IsValidPath(path)) return false;
  Log::Warning(fmt::format("Resource path refused: {}", path));
  return true;
}

}  // namespace

ContentResources::ContentResources(std::string root) : root_(std::move(root)) {
  std::error_code ec;
  // Links in the root are resolved because Locate compares this prefix with fully resolved file
  // paths; a root reached through a link would otherwise match none of its own files.
  canonicalRoot_ = fs::weakly_canonical(fs::absolute(root_, ec), ec).string();
  while (canonicalRoot_.size() > 1 && canonicalRoot_.back() == '/') canonicalRoot_.pop_back();
}

std::string ContentResources::BuiltInRoot() { return MORVANE_CONTENT_DIR; }

std::string ContentResources::RootFrom(const Settings& settings) {
  return settings.GetString(kRootSetting, BuiltInRoot());
}

std::string ContentResources::Locate(std::string_view path, std::string_view extension) const {
  std::error_code ec;
  const fs::path candidate = fs::path(root_) / fmt::format("{}{}", path, extension);
  if (!fs::is_regular_file(candidate, ec)) return {};
  // The path itself is clean, so only a link inside the content folder could lead out of it.
  const std::string real = fs::canonical(candidate, ec).string();
  // The added slash makes the prefix end at a folder boundary: with the root /srv/content, a file
  // in /srv/content-old does not pass.
  if (ec || !real.starts_with(canonicalRoot_ + "/")) {
    Log::Warning(fmt::format("Resource {} leads outside the content folder", path));
    return {};
  }
  return real;
}

std::optional<std::string> ContentResources::LoadText(std::string_view path) const {
  if (Refuse(path)) return std::nullopt;
  // The .json file wins when both exist. If it exists but cannot be read, the search ends there
  // and the .txt file is not tried.
  for (const std::string_view extension : {".json", ".txt"}) {
    const std::string file = Locate(path, extension);
    if (file.empty()) continue;
    // The byte-order mark is dropped by the read.
    auto text = DiskFiles().ReadAllText(file);
    if (!text) {
      Log::Warning(fmt::format("Resource {} could not be read", path));
      return std::nullopt;
    }
    return text;
  }
  return std::nullopt;
}

// The mutex is held only around the caches, not during disk reads and decoding, so a slow picture
// does not block other threads. Two threads may therefore decode the same picture at once.
std::shared_ptr<const Texture> ContentResources::LoadTexture(std::string_view path) const {
  if (Refuse(path)) return nullptr;
  {
    std::lock_guard lock(mutex_);
    if (const auto it = textures_.find(path); it != textures_.end()) return it->second;
    if (missingTextures_.contains(path)) return nullptr;
  }
  const std::string file = Locate(path, ".png");
  if (file.empty()) {
    std::lock_guard lock(mutex_);
    // Only a path that Locate rejects is remembered as missing. A file that fails to read or
    // decode is tried again, with a warning, on the next call.
    missingTextures_.emplace(path);
    return nullptr;
  }
  auto bytes = DiskFiles().ReadAllBytes(file);
  if (!bytes) {
    Log::Warning(fmt::format("Resource {} could not be read", path));
    return nullptr;
  }
  auto texture = Texture::FromPng(std::move(*bytes), std::string(LastPart(path)));
  if (!texture) {
    Log::Warning(fmt::format("Resource {} is not a PNG picture", path));
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  // Another thread may have loaded it meanwhile; keep the first so everyone shares one object.
  const auto [it, inserted] =
      textures_.try_emplace(std::string(path), std::make_shared<const Texture>(std::move(*texture)));
  // When another thread was first, this is its texture and the one decoded here is dropped.
  return it->second;
}

std::vector<std::shared_ptr<const Texture>> ContentResources::LoadAllTextures(std::string_view folder) const {
  std::vector<std::shared_ptr<const Texture>> textures;
  if (Refuse(folder)) return textures;
  std::error_code ec;
  std::vector<std::string> names;
  // Subfolders are not entered. A folder that cannot be opened sets `ec`, so the loop does not run
  // and the result is empty.
  for (fs::directory_iterator it(fs::path(root_) / folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    if (file.extension() == ".png") names.push_back(file.stem().string());
  }
  // Directory order is unspecified, so sorting makes the result repeatable. The order is by bytes:
  // "frame10" comes before "frame2".
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    // Pictures that fail to load are left out, so the result can be shorter than the list of
    // names.
    if (auto texture = LoadTexture(fmt::format("{}/{}", folder, name))) textures.push_back(std::move(texture));
  }
  return textures;
}
