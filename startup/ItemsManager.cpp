/*
 * Serves item icons from the resources through a cache, and keeps downloaded copies of them
 * current in the persistent folder. CheckItems walks the items; for each, CheckItem compares the
 * stored version with the server's and queues two downloads when the copy is behind or missing.
 * StartWaitingDownloads lets the queue through a few at a time, while WaitForFiles polls until the
 * files of the listed names exist.
 */
#include "startup/ItemsManager.h"

#include <charconv>

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "story/client/Requests.h"
#include "story/records/Records.h"
#include "story/rules/Figures.h"

namespace {

// The version last recorded for a key, or 0 when there is none. The text must be a number to its
// last character: "17" gives 17, "17a" gives 0. An existing key whose text is empty is read as an
// integer preference instead.
std::int64_t StoredVersion(const std::string& key) {
  IPrefs& prefs = Services::Prefs();
  if (!prefs.HasKey(key)) return 0;
  const std::string text = prefs.GetString(key);
  if (text.empty()) return prefs.GetInt(key, 0);
  std::int64_t value = 0;
  const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && at == text.data() + text.size() ? value : 0;
}

}  // namespace

// The code "axe" looks up the resource "Items/axeSMALL".
std::shared_ptr<Sprite> ItemsManager::LoadSmall(std::string_view nameCode) {
  return LoadByName(std::string(nameCode) + "SMALL");
}

std::shared_ptr<Sprite> ItemsManager::LoadLarge(std::string_view nameCode) {
  return LoadByName(std::string(nameCode) + "LARGE");
}

std::shared_ptr<Sprite> ItemsManager::LoadByName(std::string_view name) {
  Cache& cache = _cache();
  if (const auto found = cache.find(name); found != cache.end()) return found->second;
  std::shared_ptr<Sprite> sprite;
  if (auto texture = Services::Resources().LoadTexture("Items/" + std::string(name))) {
    sprite = Sprite::Create(std::move(texture), std::string(name));
  }
  cache.emplace(std::string(name), sprite);
  return sprite;
}

bool ItemsManager::CheckIsLegal(std::string_view cat) { return !Rules::IsIllegalCategory(cat); }

bool ItemsManager::IsSafeNameCode(std::string_view nameCode) {
  if (nameCode.empty() || nameCode.size() > 128) return false;
  for (const char c : nameCode) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

// The code goes into the path as it is, so it must have passed IsSafeNameCode first.
std::string ItemsManager::SmallFile(std::string_view nameCode) {
  return Services::Paths().persistentDataPath() + "/" + std::string(nameCode) + "SMALL.png";
}

std::string ItemsManager::LargeFile(std::string_view nameCode) {
  return Services::Paths().persistentDataPath() + "/" + std::string(nameCode) + "LARGE.png";
}

void ItemsManager::CheckItems() {
  StartCoroutine(
      Requests::ForEachItem([](const Item& item, float) { CheckItem(item); },
                            [this](const std::vector<std::string>& names) { StartCoroutine(WaitForFiles(names)); }));
}

void ItemsManager::CheckItem(const Item& item) {
  // A missing code becomes the empty one, which the check below refuses.
  const std::string nameCode = item.nameCode.value_or("");
  // The name code comes from the server and becomes a file name: anything but a plain name is refused.
  if (!IsSafeNameCode(nameCode)) {
    Log::Warning("Item pictures of \"" + nameCode + "\" are not downloaded: not a plain name");
    return;
  }
  const std::string key = nameCode + updatedKey;
  // A copy missing despite its version (lost, or removed by hand) is fetched again: the wait for the files
  // would otherwise never end.
  if (StoredVersion(key) >= item.updatedAt && Services::Files().Exists(LargeFile(nameCode)) &&
      Services::Files().Exists(SmallFile(nameCode))) {
    return;
  }
  // For the code "axe" the server is asked for "axe_large" and the answer is kept as axeLARGE.png.
  Download(nameCode + "_large", LargeFile(nameCode));
  Download(nameCode + "_small", SmallFile(nameCode));
  // Recorded when the downloads start: a failed one is not tried again until the server has a newer one.
  Services::Prefs().SetString(key, std::to_string(item.updatedAt));
}

void ItemsManager::Download(std::string name, std::string path) {
  const std::shared_ptr<Downloads>& downloads = Part().downloads;
  downloads->waiting.push_back({std::move(name), std::move(path)});
  StartWaitingDownloads(downloads);
}

// Fills the free slots from the front of the queue. Each answer, good or bad, gives its slot back
// and calls this again: with six waiting and none in flight, four start and the fifth goes out on
// the first answer.
void ItemsManager::StartWaitingDownloads(const std::shared_ptr<Downloads>& downloads) {
  while (downloads->inFlight < MAX_DOWNLOADS && !downloads->waiting.empty()) {
    Downloads::Picture next = std::move(downloads->waiting.front());
    downloads->waiting.pop_front();
    // Counted and off the queue before the request, so an answer arriving inside the call finds
    // both right.
    ++downloads->inFlight;
    Requests::GetImage(next.name, next.path, [downloads](bool) {
      --downloads->inFlight;
      StartWaitingDownloads(downloads);
    });
  }
}

int ItemsManager::DownloadsInFlight() { return Part().downloads->inFlight; }
std::size_t ItemsManager::DownloadsWaiting() { return Part().downloads->waiting.size(); }

// Takes the names by value, since the coroutine goes on after its caller returns. Names that
// CheckItem refused are skipped: no download was started for them.
Routine ItemsManager::WaitForFiles(std::vector<std::string> names) {
  for (const std::string& name : names) {
    if (!IsSafeNameCode(name)) continue;
    const std::string small = SmallFile(name);
    const std::string large = LargeFile(name);
    while (!Services::Files().Exists(small)) co_await NextFrame();
    while (!Services::Files().Exists(large)) co_await NextFrame();
  }
  allItemsDownloaded() = true;
}
