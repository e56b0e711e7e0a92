// Item pictures: the small and large icon of every item from the image resources, looked up once per name
// (misses too), the rule of which item categories are illegal, and the refresh of the downloaded copy of
// every item's pictures from the content server.
#pragma once

#include <deque>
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
  // Pictures downloaded at once; the rest wait their turn, so a refresh of every item never takes all
  // of the server's connections from the start-up's own requests.
  static constexpr int MAX_DOWNLOADS = 4;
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

  // Pictures asked for and not yet arrived, and those still waiting to be asked for.
  static int DownloadsInFlight();
  static std::size_t DownloadsWaiting();

  // A name code that may become part of a file name: letters, digits, "-" and "_" only.
  static bool IsSafeNameCode(std::string_view nameCode);
  static std::string SmallFile(std::string_view nameCode);
  static std::string LargeFile(std::string_view nameCode);

 private:
  // The pictures of the run.
  // Kept by the downloads' answers as well, which may come after the run's part is gone.
  struct Downloads {
    struct Picture {
      std::string name;
      std::string path;
    };
    int inFlight = 0;
    std::deque<Picture> waiting;
  };
  struct RunPart {
    bool allItemsDownloaded = true;
    Cache _cache;
    std::shared_ptr<Downloads> downloads = std::make_shared<Downloads>();
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }

  static void CheckItem(const Item& item);
  static void Download(std::string name, std::string path);
  static void StartWaitingDownloads(const std::shared_ptr<Downloads>& downloads);
  Routine WaitForFiles(std::vector<std::string> names);
};
