// The real resources: files under the content folder shipped with the application. Pictures are cached
// for the run, and so is a picture found missing (the folder ships with the program and does not change
// while it runs); a path that would leave the folder (through "..", an absolute path or a link) is refused.
#pragma once

#include <map>
#include <mutex>
#include <set>

#include "platform/services/IResources.h"

class Settings;

class ContentResources : public IResources {
 public:
  // The setting that moves the content folder away from the one the build knows.
  static constexpr const char* kRootSetting = "content.dir";

  explicit ContentResources(std::string root = BuiltInRoot());

  std::optional<std::string> LoadText(std::string_view path) const override;
  std::shared_ptr<const Texture> LoadTexture(std::string_view path) const override;
  std::vector<std::shared_ptr<const Texture>> LoadAllTextures(std::string_view folder) const override;

  const std::string& Root() const { return root_; }
  // The content folder of the source tree the program was built from.
  static std::string BuiltInRoot();
  // The "content.dir" setting when present, else the built-in folder.
  static std::string RootFrom(const Settings& settings);

 private:
  // The file for `path` + `extension` when it exists inside the root; empty otherwise.
  std::string Locate(std::string_view path, std::string_view extension) const;

  std::string root_;
  std::string canonicalRoot_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures_;
  mutable std::set<std::string, std::less<>> missingTextures_;
};
