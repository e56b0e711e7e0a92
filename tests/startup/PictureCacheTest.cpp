/*
 * Checks how pictures reach the game: item icons and backgrounds are looked up once and kept,
 * backgrounds cross-fade through an overlay image, and newer item pictures are downloaded to disk.
 * Resources, files and HTTP all come from the fixture's services, with small hand-made PNG headers
 * as pictures. The download tests script the server, put the versions already held into the
 * preferences, call CheckItems and then run frames, because requests, answers and the wait for
 * files need time to pass. The download counters and the finished flag are static, so tests that
 * wait for the flag clear it first.
 */
#include "tests/startup/StartupFixture.h"

#include "platform/http/FakeHttp.h"
#include "platform/ui/Image.h"
#include "startup/BackgroundsDownloader.h"

namespace {

// The smallest valid PNG header with a size: enough for Texture::FromPng.
std::vector<std::uint8_t> Png(int width, int height) {
  std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (int value : {width, height}) {
    // Writes each size as four bytes, highest first: 320 becomes 0, 0, 1, 64.
    for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xff));
  }
  for (std::uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(b);
  return bytes;
}

// The name comes back as texture->name, which is how the tests tell one picture from another.
Texture Picture(const std::string& name) { return *Texture::FromPng(Png(4, 4), name); }

class PictureCacheTest : public StartupFixture {};

TEST_F(PictureCacheTest, IllegalCategories) {
  for (const char* cat : {"weapon", "alcohol", "narco", "other_illegal"})
    EXPECT_FALSE(ItemsManager::CheckIsLegal(cat)) << cat;
  // The match is exact: a capital letter or a trailing space makes a different category, and an
  // unknown or empty one counts as legal.
  for (const char* cat : {"", "food", "Narco", "narco ", "tools"}) EXPECT_TRUE(ItemsManager::CheckIsLegal(cat)) << cat;
}

// Counts the resource lookups, to show that a miss is not looked up twice.
class CountingResources : public MemoryResources {
 public:
  // Mutable because LoadTexture is const and still has to count.
  mutable int lookups = 0;
  std::shared_ptr<const Texture> LoadTexture(std::string_view path) const override {
    // Counted before the base class looks, so a path that has no texture counts too.
    ++lookups;
    return MemoryResources::LoadTexture(path);
  }
};

TEST_F(PictureCacheTest, IconsAreLookedUpOnceMissesIncluded) {
  auto resources = std::make_shared<CountingResources>();
  resources->AddTexture("Items/spoonSMALL", Picture("spoonSMALL"));
  resources->AddTexture("Items/spoonLARGE", Picture("spoonLARGE"));
  // Replaces the fixture's resources, while the local pointer stays at hand for reading the count.
  Services::InstallResources(resources);

  const auto small = ItemsManager::LoadSmall("spoon");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->texture->name, "spoonSMALL");
  // Compares pointers, so the second call must return the very same sprite, not an equal one.
  EXPECT_EQ(ItemsManager::LoadSmall("spoon"), small);
  EXPECT_NE(ItemsManager::LoadLarge("spoon"), nullptr);
  // One lookup for the small icon and one for the large; the repeated small one added none.
  EXPECT_EQ(resources->lookups, 2);

  EXPECT_EQ(ItemsManager::LoadSmall("ghost"), nullptr);
  EXPECT_EQ(ItemsManager::LoadSmall("ghost"), nullptr);
  EXPECT_EQ(resources->lookups, 3) << "the second miss comes from the cache";
}

// A scene with a background image, an overlay for the fade and three known pictures: the default,
// yard and cell. The caches are left unfilled, so each test chooses when that happens.
class BGSwitchTest : public PictureCacheTest {
 protected:
  BGSwitch* bg = nullptr;
  Image* background = nullptr;
  Image* overlay = nullptr;

  BGSwitchTest() {
    services.resources().AddTexture("Backgrounds/" + BGSwitch::DEFAULT_BACKGROUND,
                                    Picture(BGSwitch::DEFAULT_BACKGROUND));
    services.resources().AddTexture("Backgrounds/yard", Picture("yard"));
    services.resources().AddTexture("Backgrounds/cell", Picture("cell"));
    GameObject* scene = GameObject::Create("GameCanvas");
    bg = scene->AddComponent<BGSwitch>();
    background = GameObject::Create("BG", scene)->AddComponent<Image>();
    overlay = GameObject::Create("Fade", scene)->AddComponent<Image>();
    // Fully transparent at first, so any later alpha above zero comes from a fade.
    overlay->color = Color{1, 1, 1, 0};
    bg->BG = background;
    bg->fade = overlay;
    // Half a second is the measure for the RunFor steps of the cross-fade test.
    bg->fadeTime = 0.5f;
  }
  // Tests set the sprite to null and look for nothing here to prove that a call did not draw
  // again.
  std::string Shown() const { return background->sprite ? background->sprite->texture->name : "nothing"; }
};

TEST_F(BGSwitchTest, CacheAllFillsEveryBackgroundOnce) {
  EXPECT_FALSE(BGSwitch::allCached());
  // Adding the downloader is enough to fill the cache; the test never calls CacheAll itself.
  root->AddComponent<BackgroundsDownloader>();
  EXPECT_TRUE(BGSwitch::allCached());
  // The three are the default, yard and cell from the fixture's constructor.
  EXPECT_EQ(BGSwitch::cachedLocations().size(), 3u);
  EXPECT_TRUE(BGSwitch::cachedLocations().contains("yard"));
}

TEST_F(BGSwitchTest, SameLocationDoesNothingAndUnknownOnesShowTheDefault) {
  BGSwitch::CacheAll();
  bg->ChangeBackground("yard", true);
  EXPECT_EQ(Shown(), "yard");

  // Emptied by hand: if the next call drew yard again, Shown would say so.
  background->sprite = nullptr;
  bg->ChangeBackground("yard", false);
  EXPECT_EQ(Shown(), "nothing") << "the location already shown is not shown again, whatever the animation flag";
  // False asks for an animated change, so a tween would be running if the location had not been
  // recognised as the current one.
  EXPECT_EQ(Tween::ActiveCount(), 0);

  bg->ChangeBackground("nowhere", true);
  EXPECT_EQ(Shown(), BGSwitch::DEFAULT_BACKGROUND);
  background->sprite = nullptr;
  // A repeated unknown name also counts as the location already shown, so the default is not drawn
  // a second time.
  bg->ChangeBackground("nowhere", true);
  EXPECT_EQ(Shown(), "nothing");
}

TEST_F(BGSwitchTest, ChangeCrossFadesOnTheOverlay) {
  BGSwitch::CacheAll();
  bg->ChangeBackground("yard", true);
  // The new picture goes onto the overlay first, while the background keeps yard until the fade is
  // over.
  bg->ChangeBackground("cell", false);
  EXPECT_EQ(Shown(), "yard");
  ASSERT_NE(overlay->sprite, nullptr);
  EXPECT_EQ(overlay->sprite->texture->name, "cell");
  RunFor(0.3);
  // After 0.3 of 0.5 seconds the fade is well under way. The low bound leaves room for the shape
  // of the curve and the length of a frame.
  EXPECT_GT(overlay->color.a, 0.2f);
  EXPECT_EQ(Shown(), "yard");
  RunFor(0.4);
  // By 0.7 seconds the fade has ended: the background has taken over cell and the overlay is
  // transparent again, ready for the next change.
  EXPECT_EQ(Shown(), "cell");
  EXPECT_FLOAT_EQ(overlay->color.a, 0.0f);
}

TEST_F(BGSwitchTest, ChangeFadeShowsTheTunedTime) {
  auto* label = GameObject::Create("FadeTime", root)->AddComponent<Text>();
  bg->fadeTimeText = label;
  bg->ChangeFade(0.75f);
  EXPECT_FLOAT_EQ(bg->fadeTime, 0.75f);
  EXPECT_EQ(label->text, "0.75 s");
}

TEST_F(PictureCacheTest, DownloadedBackgroundBecomesAPicture) {
  // The bgPath constant brings its own separators, so the file names can be joined straight on.
  const std::string dir = services.paths().persistentDataPath() + BackgroundsDownloader::bgPath;
  const auto png = Png(320, 200);
  services.files().WriteAllBytes(dir + "yard.png", png);
  services.files().WriteAllText(dir + "broken.png", "not a picture");
  const auto sprite = BackgroundsDownloader::LoadBackground("yard");
  ASSERT_NE(sprite, nullptr);
  // The size is read from the stored header, not from any fixed background size.
  EXPECT_EQ(sprite->width, 320);
  EXPECT_EQ(sprite->height, 200);
  // A file that is no picture gives null just as an absent one does, so a caller cannot tell the
  // two apart.
  EXPECT_EQ(BackgroundsDownloader::LoadBackground("broken"), nullptr);
  EXPECT_EQ(BackgroundsDownloader::LoadBackground("missing"), nullptr);
  EXPECT_EQ(BackgroundsDownloader::LoadBackground("../yard"), nullptr);
}

// The item picture refresh against a scripted game server and content server.
class CheckItemsTest : public PictureCacheTest {
 protected:
  static constexpr const char* kApi = "http://api.test";
  ItemsManager* items = nullptr;

  CheckItemsTest() {
    services.settings().Set("server.api_url", std::string(kApi));
    services.settings().Set("server.content_url", std::string(kApi) + "/content");
    // Requests takes its addresses from the settings at this call, so both must be set before it.
    Requests::LoadAddresses();
    root->AddComponent<Requests>();
    items = root->AddComponent<ItemsManager>();
  }
  // The addresses live in Requests beyond one test, so they are loaded again after the settings
  // are put back; otherwise the next test would still use these.
  ~CheckItemsTest() override {
    services.settings().Set("server.api_url", std::string());
    services.settings().Set("server.content_url", std::string());
    Requests::LoadAddresses();
  }
  void ServeItems(const std::string& list) {
    // The list is captured by value because the handler runs long after this function has
    // returned.
    services.http().SetHandler([list](const HttpRequest& request) {
      if (request.url.find("/items/all") != std::string::npos) return FakeHttp::Answer(200, list);
      if (request.url.find("/uploads/game-images/") != std::string::npos) {
        return FakeHttp::Answer(200, std::string("\x89PNG", 4));
      }
      return FakeHttp::Answer(404);
    });
  }
  int ImageRequests() const {
    int n = 0;
    // Adds one for each request whose address contains the image path, since the comparison counts
    // as 0 or 1.
    for (const auto& r : services.http().Sent()) n += r.url.find("/uploads/game-images/") != std::string::npos;
    return n;
  }
  bool Stored(const std::string& file) const {
    return services.files().Exists(services.paths().persistentDataPath() + "/" + file);
  }
};

TEST_F(CheckItemsTest, DownloadsOnlyItemsWithANewerVersion) {
  ServeItems(R"({"data":[{"nameCode":"spoon","updatedAt":5},{"nameCode":"cup","updatedAt":9},)"
             R"({"nameCode":"fork","updatedAt":4},{"nameCode":"../evil","updatedAt":1}]})");
  // The version held is stored as text under the item's name code followed by updated.
  services.prefs().SetString("spoonupdated", "5");
  services.prefs().SetString("cupupdated", "8");
  services.prefs().SetString("forkupdated", "4");
  // The spoon's files are already here from an earlier run; of the fork's only its small one is left.
  services.files().WriteAllText(ItemsManager::SmallFile("spoon"), "x");
  services.files().WriteAllText(ItemsManager::LargeFile("spoon"), "x");
  services.files().WriteAllText(ItemsManager::SmallFile("fork"), "x");
  // The flag is static, so it is cleared here to make sure the true at the end comes from this
  // run.
  ItemsManager::allItemsDownloaded() = false;

  items->CheckItems();
  RunFor(0.5);
  // The cup gives two requests because 9 is newer than 8. The fork gives the other two: its
  // version is equal, but one missing file brings both sizes again.
  EXPECT_EQ(ImageRequests(), 4) << "the spoon's stored version equals its updatedAt and both its files are here; "
                                   "the fork's missing copy is fetched again; unsafe names are refused";
  for (const char* file : {"cupSMALL.png", "cupLARGE.png", "forkLARGE.png"}) EXPECT_TRUE(Stored(file)) << file;
  EXPECT_EQ(services.prefs().GetString("cupupdated"), "9");
  EXPECT_TRUE(ItemsManager::allItemsDownloaded());
  const auto sent = services.http().Sent();
  // The server's name differs from the local one: cup_large.png is stored as cupLARGE.png.
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                          [](const HttpRequest& r) { return r.url.ends_with("/uploads/game-images/cup_large.png"); }));
}

TEST_F(CheckItemsTest, WaitsForEveryFileAndRecordsTheVersionAtTheStart) {
  services.http().SetHandler([](const HttpRequest& request) {
    if (request.url.find("/items/all") != std::string::npos) {
      return FakeHttp::Answer(200, R"({"data":[{"nameCode":"cup","updatedAt":3},{"nameCode":"key","updatedAt":4}]})");
    }
    // Every picture request fails, so the only files that can turn up are those the test writes
    // itself.
    return FakeHttp::Answer(500);
  });
  ItemsManager::allItemsDownloaded() = false;
  items->CheckItems();
  RunFor(1.0);
  // A version recorded this early does not prove that the files are there, which is why the
  // presence of both files is checked as well.
  EXPECT_EQ(services.prefs().GetString("cupupdated"), "3") << "recorded when the downloads start";
  EXPECT_FALSE(ItemsManager::allItemsDownloaded()) << "still waiting for files that never came";
  // The wait looks at the disk, not at the answers: with three of the four files present it goes
  // on, and the fourth ends it.
  services.files().WriteAllText(ItemsManager::SmallFile("cup"), "x");
  services.files().WriteAllText(ItemsManager::LargeFile("cup"), "x");
  services.files().WriteAllText(ItemsManager::LargeFile("key"), "x");
  RunFor(0.2);
  EXPECT_FALSE(ItemsManager::allItemsDownloaded());
  services.files().WriteAllText(ItemsManager::SmallFile("key"), "x");
  RunFor(0.2);
  EXPECT_TRUE(ItemsManager::allItemsDownloaded());
}

// Twenty pictures to refresh: a few are asked for at once and the rest follow as answers come, so the
// start-up's own requests are never queued behind the whole burst.
TEST_F(CheckItemsTest, OnlyAFewPicturesAreDownloadedAtOnce) {
  std::string list = R"({"data":[)";
  for (int i = 0; i < 10; ++i)
    list += (i ? "," : "") + std::string(R"({"nameCode":"item)") + std::to_string(i) + R"(","updatedAt":2})";
  ServeItems(list + "]}");
  items->CheckItems();
  int most = 0;
  for (int frame = 0; frame < 120; ++frame) {
    // One frame at a time, so the number in flight is sampled after each and a peak between two
    // longer runs is not missed.
    Frames(1);
    most = std::max(most, ItemsManager::DownloadsInFlight());
  }
  EXPECT_LE(most, ItemsManager::MAX_DOWNLOADS);
  // Without this the upper limit would also hold if nothing had been downloaded at all.
  EXPECT_GT(most, 0);
  // Ten items without a stored version, each with a small and a large picture.
  EXPECT_EQ(ImageRequests(), 20);
  EXPECT_EQ(ItemsManager::DownloadsWaiting(), 0u);
  EXPECT_EQ(ItemsManager::DownloadsInFlight(), 0);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Stored("item" + std::to_string(i) + "SMALL.png")) << i;
}

}  // namespace
