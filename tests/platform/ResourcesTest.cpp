/*
 * Checks the two implementations of IResources. A typed suite fills ContentResources, which reads
 * a folder on disk, and MemoryResources, which holds what it is given, with the same files and
 * expects the same answers; ResourcesMaker hides how each is filled. The tests after it cover what
 * only a folder has: the choice between file types, links that lead outside, broken pictures,
 * remembered misses and the setting that moves the root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/services/ContentResources.h"
#include "platform/services/MemoryResources.h"
#include "platform/services/Settings.h"
#include "tests/platform/ServicesTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The smallest bytes that Texture reads as a picture: the PNG signature and an IHDR chunk.
std::string PngBytes(std::uint32_t width, std::uint32_t height) {
  std::string png("\x89PNG\r\n\x1A\n", 8);
  // The explicit lengths keep the zero bytes, at which a plain literal would end. The chunk length
  // 0x0D is 13: four bytes each for width and height, and the five added last.
  png += std::string("\0\0\0\x0D", 4) + "IHDR";
  for (const std::uint32_t v : {width, height}) {
    // PNG stores numbers with the highest byte first, so a width of 64 becomes 00 00 00 40.
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
  }
  // No checksum or image data follows, so these bytes serve to check names and sizes, not pixels.
  png += std::string("\x08\x06\0\0\0", 5);
  return png;
}

template <typename T>
struct ResourcesMaker;

template <>
struct ResourcesMaker<ContentResources> {
  // Must stay above resources, whose initialiser uses it.
  ScratchDir dir;
  ContentResources resources{dir / "content"};
  ResourcesMaker() {
    // A file beside the content folder that no resource path may reach.
    WriteWholeFile(dir / "secret.json", "{\"token\":\"outside\"}");
    // Makes the content folder exist even for a test that puts nothing in it.
    WriteWholeFile(dir / "content/.keep", "");
  }
  // `file` carries its extension, as it would on disk.
  void Put(const std::string& file, const std::string& content) { WriteWholeFile(dir / ("content/" + file), content); }
};

template <>
struct ResourcesMaker<MemoryResources> {
  MemoryResources resources;
  // Cuts the name at its last dot: "Items/knifeSMALL.png" becomes the texture "Items/knifeSMALL",
  // and any other extension is added as text. The name must have a dot, or substr throws, and a
  // .png must hold a readable picture, because the result is dereferenced at once.
  void Put(const std::string& file, const std::string& content) {
    const auto dot = file.rfind('.');
    const std::string path = file.substr(0, dot);
    if (file.substr(dot) == ".png") {
      auto texture = Texture::FromPng(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
      resources.AddTexture(path, *texture);
    } else {
      resources.AddText(path, content);
    }
  }
};

template <typename T>
class ResourcesContract : public ::testing::Test {
 protected:
  ResourcesMaker<T> maker;
  IResources& resources = maker.resources;
};

using ResourceKinds = ::testing::Types<ContentResources, MemoryResources>;
TYPED_TEST_SUITE(ResourcesContract, ResourceKinds);

TYPED_TEST(ResourcesContract, TextsAreFoundByPathWithoutExtension) {
  this->maker.Put("RU/letter.json", "{\"first\":[\"a\"]}");
  this->maker.Put("Localizations/ru.txt", "{\"key\":\"значение\"}");
  EXPECT_EQ(this->resources.LoadText("RU/letter"), "{\"first\":[\"a\"]}");
  EXPECT_EQ(this->resources.LoadText("Localizations/ru"), "{\"key\":\"значение\"}");
  EXPECT_FALSE(this->resources.LoadText("RU/missing").has_value());
  EXPECT_FALSE(this->resources.LoadText("RU/letter.json").has_value()) << "the extension is not part of the path";
}

TYPED_TEST(ResourcesContract, PicturesAreNamedSizedAndShared) {
  this->maker.Put("Items/knifeSMALL.png", PngBytes(64, 32));
  const auto texture = this->resources.LoadTexture("Items/knifeSMALL");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->name, "knifeSMALL");
  EXPECT_EQ(texture->width, 64);
  EXPECT_EQ(texture->height, 32);
  EXPECT_EQ(this->resources.LoadTexture("Items/knifeSMALL"), texture) << "loaded once, then shared";
  EXPECT_EQ(this->resources.LoadTexture("Items/spoonSMALL"), nullptr);
}

TYPED_TEST(ResourcesContract, FolderGivesItsOwnPicturesInNameOrder) {
  // The pictures are put out of order, so the sorted result cannot come from the order of adding.
  // The text, the picture in a subfolder and the folder that merely starts with the same letters
  // must stay out.
  this->maker.Put("Backgrounds/c.png", PngBytes(3, 3));
  this->maker.Put("Backgrounds/a.png", PngBytes(1, 1));
  this->maker.Put("Backgrounds/b.png", PngBytes(2, 2));
  this->maker.Put("Backgrounds/notes.txt", "not a picture");
  this->maker.Put("Backgrounds/old/z.png", PngBytes(9, 9));
  this->maker.Put("BackgroundsExtra/d.png", PngBytes(4, 4));
  std::vector<std::string> names;
  for (const auto& texture : this->resources.LoadAllTextures("Backgrounds")) names.push_back(texture->name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(this->resources.LoadAllTextures("Nowhere").empty());
}

TYPED_TEST(ResourcesContract, PathsOutsideTheContentFolderAreRefused) {
  // On disk "../secret" names the secret.json beside the content folder, so without the refusal
  // there would be a file to find. The others are absolute or empty, or hold an empty or dot part,
  // a backslash or a control character.
  const char* refused[] = {"../secret",  "RU/../../secret", "/etc/passwd", "",           "RU//letter",
                           "RU\\letter", "./secret",        "RU/",         "RU/let\nter"};
  for (const char* path : refused) {
    // A new capture for each path keeps an earlier path's warning from satisfying the check.
    ScopedLogCapture log;
    EXPECT_FALSE(this->resources.LoadText(path).has_value()) << path;
    EXPECT_EQ(this->resources.LoadTexture(path), nullptr) << path;
    EXPECT_TRUE(this->resources.LoadAllTextures(path).empty()) << path;
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Resource path refused")) << path;
  }
}

class ContentResourcesTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string root = dir / "content";
  ContentResources resources{root};
};

TEST_F(ContentResourcesTest, JsonComesBeforeTextAndTheMarkIsDropped) {
  // The file begins with the UTF-8 byte order mark, EF BB BF, and LoadText must return only what
  // follows it.
  WriteWholeFile(root + "/RU/GameDescriptions.json", "\xEF\xBB\xBF[\"json\"]");
  WriteWholeFile(root + "/RU/GameDescriptions.txt", "[\"txt\"]");
  EXPECT_EQ(resources.LoadText("RU/GameDescriptions"), "[\"json\"]");
}

TEST_F(ContentResourcesTest, LinksLeadingOutsideAreRefused) {
  WriteWholeFile(dir / "outside/secret.json", "{}");
  WriteWholeFile(dir / "outside/secret.png", PngBytes(1, 1));
  fs::create_directories(root);
  // The path "linked/secret" is well formed and both files exist, so only following the link shows
  // that it leads outside.
  fs::create_directory_symlink(dir / "outside", root + "/linked");
  ScopedLogCapture log;
  EXPECT_FALSE(resources.LoadText("linked/secret").has_value());
  EXPECT_EQ(resources.LoadTexture("linked/secret"), nullptr);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "outside the content folder"));
}

TEST_F(ContentResourcesTest, BrokenPictureIsNoneWithAWarning) {
  WriteWholeFile(root + "/Icons/karma.png", "GIF89a, not a PNG");
  ScopedLogCapture log;
  EXPECT_EQ(resources.LoadTexture("Icons/karma"), nullptr);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "Icons/karma is not a PNG picture"));
}

TEST_F(ContentResourcesTest, APictureFoundMissingIsNotLookedForAgainUntilTheNextRun) {
  // This miss is remembered by the resources object, so the file written next stays unseen through
  // it, while a new object finds it.
  EXPECT_EQ(resources.LoadTexture("Icons/none"), nullptr);
  WriteWholeFile(root + "/Icons/none.png", PngBytes(2, 3));
  EXPECT_EQ(resources.LoadTexture("Icons/none"), nullptr) << "the shipped folder is read as it was at the first look";
  const auto found = ContentResources(root).LoadTexture("Icons/none");
  ASSERT_NE(found, nullptr) << "the next run's resources look again";
  EXPECT_EQ(found->height, 3);
}

TEST(ContentResourcesRoot, SettingMovesTheRoot) {
  Settings settings;
  // With nothing set, the root is the folder fixed at compile time by the macro.
  EXPECT_EQ(ContentResources::RootFrom(settings), MORVANE_CONTENT_DIR);
  settings.Set(ContentResources::kRootSetting, std::string("/opt/morvane/content"));
  EXPECT_EQ(ContentResources::RootFrom(settings), "/opt/morvane/content");
}

}  // namespace
