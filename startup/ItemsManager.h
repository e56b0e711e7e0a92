// Item pictures: the small and large icon of every item from the image resources, looked up once per name
// (misses too), the rule of which item categories are illegal, and the refresh of the downloaded copy of
// every item's pictures from the content server.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Run.h"
#include "platform/graphics/Texture.h"

struct Item;

class ItemsManager : public Component {
 public:
  COMPONENT_CLONE(ItemsManager)

  static inline const std::string updatedKey = "updated";
  static bool& allItemsDownloaded() { return Part().allItemsDownloaded; }
  // By resource name; a lookup that found nothing is kept as nothing.
  using Cache = std::map<std::string, std::shared_ptr<Sprite>, std::less<>>;
  static Cache& _cache() { return Part()._cache; }

  static std::shared_ptr<Sprite> LoadSmall(std::string_view nameCode);
  static std::shared_ptr<Sprite> LoadLarge(std::string_view nameCode);
  static std::shared_ptr<Sprite> LoadByName(std::string_view name);
  // False for "weapon", "alcohol", "narco" and "other_illegal"; true for every other category.
  static bool CheckIsLegal(std::string_view cat);

  // Starts the refresh of the downloaded pictures.
  void CheckItems();

  // A name code that may become part of a file name: letters, digits, "-" and "_" only.
  static bool IsSafeNameCode(std::string_view nameCode);
  static std::string SmallFile(std::string_view nameCode);
  static std::string LargeFile(std::string_view nameCode);

 private:
  // The pictures of the run.
  struct RunPart {
    bool allItemsDownloaded = true;
    Cache _cache;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }

  static void CheckItem(const Item& item);
  Routine WaitForFiles(std::vector<std::string> names);
};
