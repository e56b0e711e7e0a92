/*
 * Holds the disk and the in-memory implementation of IFiles to one contract, by running the same
 * typed tests against both. Separate tests then cover what belongs to one of them: temporary
 * files, file identity, rights and exact times on disk, and a simulated full disk in memory. Disk
 * tests work in a scratch folder, and a file size limit forces real writes to fail. Failures are
 * expected as return values together with errors in the captured log, so many tests look at both.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/gameservice/HttpGameService.h"
#include "platform/log/Log.h"
#include "platform/services/DiskFiles.h"
#include "platform/services/FixedPaths.h"
#include "platform/services/MemoryFiles.h"
#include "platform/services/Services.h"
#include "platform/services/Ticks.h"
#include "tests/platform/ServicesTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Supplies the root folder that suits each implementation. It is only declared here, so adding a
// kind to the list below without a specialisation does not compile.
template <typename T>
struct FilesMaker;

// Holds the scratch folder as a member, so it exists for as long as the test's fixture does.
template <>
struct FilesMaker<DiskFiles> {
  ScratchDir dir;
  std::string Root() const { return dir.path(); }
};

// A fixed root is enough: each test has its own MemoryFiles, so equal paths in two tests do not
// meet.
template <>
struct FilesMaker<MemoryFiles> {
  std::string Root() const { return "/memory/persistent"; }
};

// The order of the members matters: root is initialised by calling maker, which therefore has to
// be constructed before it.
template <typename T>
class FilesContract : public ::testing::Test {
 protected:
  FilesMaker<T> maker;
  T files;
  std::string root = maker.Root();
  std::string At(std::string_view name) const { return root + "/" + std::string(name); }
};

using FilesKinds = ::testing::Types<DiskFiles, MemoryFiles>;
// Each TYPED_TEST below is run once per kind. The fixture is a template there, which is why its
// members are reached through this->.
TYPED_TEST_SUITE(FilesContract, FilesKinds);

// All 256 values, from 255 down to 0, so zero bytes, line ends and bytes that are not valid text
// take part. Starting at 255 also matters to the stream test, where that byte could be mistaken
// for the end.
std::vector<std::uint8_t> EveryByte() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(255 - i));
  return bytes;
}

TYPED_TEST(FilesContract, WholeFilesRoundTripAndReplace) {
  IFiles& files = this->files;
  const std::string cache = this->At("stateCache.json");
  // A missing file gives no value at all, which differs from the empty value an empty file gives
  // further down.
  EXPECT_FALSE(files.ReadAllText(cache).has_value());
  EXPECT_FALSE(files.ReadAllBytes(cache).has_value());
  EXPECT_FALSE(files.Exists(cache));

  ASSERT_TRUE(files.WriteAllText(cache, "{\"money\":1000,\"name\":\"Ровень\"}"));
  EXPECT_TRUE(files.Exists(cache));
  EXPECT_EQ(files.ReadAllText(cache), "{\"money\":1000,\"name\":\"Ровень\"}");
  // A shorter text replaces the whole file: nothing of the longer one is left behind.
  ASSERT_TRUE(files.WriteAllText(cache, "{}"));
  EXPECT_EQ(files.ReadAllText(cache), "{}");

  const std::string picture = this->At("deep/er/letter.png");
  ASSERT_TRUE(files.WriteAllBytes(picture, EveryByte())) << "missing folders are created";
  EXPECT_EQ(files.ReadAllBytes(picture), EveryByte());
  ASSERT_TRUE(files.WriteAllBytes(picture, {}));
  EXPECT_EQ(files.ReadAllBytes(picture), std::vector<std::uint8_t>{});

  const std::string copy = this->At("fetched/spoonSMALL.png");
  const std::vector<std::uint8_t> bytes = EveryByte();
  ASSERT_TRUE(files.WriteFetchedBytes(copy, bytes));
  // Writes a view of the first three bytes over the 256 already there, so the result must be
  // exactly 255, 254, 253 with no old tail.
  ASSERT_TRUE(files.WriteFetchedBytes(copy, {bytes.data(), 3}));
  EXPECT_EQ(files.ReadAllBytes(copy), (std::vector<std::uint8_t>{255, 254, 253}));
}

TYPED_TEST(FilesContract, OverwriteReplacesTheWholeFileAndMakesItsFolders) {
  IFiles& files = this->files;
  const std::string cache = this->At("cache/stateCache.json");
  ASSERT_TRUE(files.OverwriteText(cache, "{\"money\":1000,\"inventory\":[]}"));
  ASSERT_TRUE(files.OverwriteText(cache, "{}"));
  EXPECT_EQ(files.ReadAllText(cache), "{}") << "nothing of the longer text is left";
  ASSERT_TRUE(files.OverwriteText(cache, ""));
  EXPECT_EQ(files.ReadAllText(cache), "");
  // Follows on from the empty file and grows: 11 characters, another 11, then 14. The shrinking
  // cases come before it.
  for (const char* text : {"{\"money\":2}", "{\"money\":3}", "{\"money\":1000}"}) {
    ASSERT_TRUE(files.OverwriteText(cache, text));
    EXPECT_EQ(files.ReadAllText(cache), text) << "a text as long or longer";
  }
}

// A kept file reads and writes what its path holds, whatever is done to the path between its uses.
TYPED_TEST(FilesContract, AKeptFileReadsAndWritesWhatItsPathHolds) {
  IFiles& files = this->files;
  const std::string cache = this->At("cache/stateCache.json");
  // Keeping a path needs no file there; the first write makes the file and its folder.
  const std::unique_ptr<IKeptFile> kept = files.Keep(cache);
  EXPECT_FALSE(kept->Read().has_value()) << "nothing there yet";
  // Nothing at the path is not the same as an empty text.
  EXPECT_FALSE(kept->Holds(""));
  // The steps run in order, each on the state the one before it left. They mix writes through the
  // kept file with overwriting, replacing and deleting by path, because a handle held open could
  // otherwise go on using a file that is no longer at that path.
  const struct {
    const char* what;
    std::function<bool()> change;
  } steps[] = {
      {"written, its folder made", [&] { return kept->Overwrite("{\"money\":1000,\"inventory\":[]}"); }},
      {"written shorter", [&] { return kept->Overwrite("{\"money\":2}"); }},
      {"overwritten in place by another", [&] { return files.OverwriteText(cache, "{\"money\":3}"); }},
      {"written again", [&] { return kept->Overwrite("{\"money\":4}"); }},
      {"replaced whole by another", [&] { return files.WriteAllText(cache, "{\"money\":55}"); }},
      {"written after the replacement", [&] { return kept->Overwrite("{\"money\":6}"); }},
      {"given a byte-order mark", [&] { return files.WriteAllText(cache, "\xEF\xBB\xBF{\"money\":6}"); }},
      {"deleted", [&] { return files.Delete(cache); }},
      {"written where it was deleted", [&] { return kept->Overwrite("{\"money\":8}"); }},
      {"written empty", [&] { return kept->Overwrite(""); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(step.change());
    const std::optional<std::string> atPath = files.ReadAllText(cache);
    EXPECT_EQ(kept->Read(), atPath);
    // Compares with the text as read, so after the byte-order mark step {"money":6} counts as held
    // although the file has three more bytes. After the deletion there is no value to equal, so
    // even "" is not held; after the last step it is.
    for (std::string_view text : {"{\"money\":6}", "{\"money\":4}", "{\"money\":55}", "{\"money\":8}", ""}) {
      EXPECT_EQ(kept->Holds(text), atPath == text) << text;
    }
  }
  ScopedLogCapture log;
  // Keeping a folder hands back an object all the same; it is reading and writing through it that
  // fail.
  const std::unique_ptr<IKeptFile> folder = files.Keep(this->root);
  EXPECT_FALSE(folder->Read().has_value());
  EXPECT_FALSE(folder->Overwrite("x")) << "a folder is not overwritten";
  EXPECT_TRUE(log->Contains(LogLevel::Error, this->root));
}

TYPED_TEST(FilesContract, TextDropsTheByteOrderMarkBytesKeepIt) {
  IFiles& files = this->files;
  const std::string pack = this->At("ru.json");
  ASSERT_TRUE(files.WriteAllText(pack, "\xEF\xBB\xBF{\"a\":\"b\"}"));
  EXPECT_EQ(files.ReadAllText(pack), "{\"a\":\"b\"}");
  // Three bytes of mark and nine of text. The mark is left out when read as text but is still in
  // the file.
  EXPECT_EQ(files.ReadAllBytes(pack)->size(), 12u);
}

TYPED_TEST(FilesContract, FoldersAreNotFiles) {
  IFiles& files = this->files;
  const std::string folder = this->At("backgrounds");
  // Creates both levels with one call, so the folder itself exists for the checks that follow.
  ASSERT_TRUE(files.CreateDirectory(folder + "/nested"));
  EXPECT_TRUE(files.CreateDirectory(folder)) << "an existing folder is fine";
  EXPECT_FALSE(files.Exists(folder));
  EXPECT_FALSE(files.ReadAllText(folder).has_value());
  EXPECT_EQ(files.OpenRead(folder), nullptr);
  EXPECT_FALSE(files.GetLastWriteTimeUtc(folder).has_value());
  EXPECT_FALSE(files.Delete(folder)) << "Delete removes files only";

  ScopedLogCapture log;
  const std::string file = this->At("a.tmp");
  ASSERT_TRUE(files.WriteAllText(file, "x"));
  // The call succeeds on an existing folder, as shown above, but not on an existing file of that
  // name.
  EXPECT_FALSE(files.CreateDirectory(file)) << "a file is in the way";
  EXPECT_FALSE(files.WriteAllText(folder, "x")) << "a folder is in the way";
  EXPECT_TRUE(log->Contains(LogLevel::Error, folder));
}

TYPED_TEST(FilesContract, DeleteLeavesNoFile) {
  IFiles& files = this->files;
  const std::string staging = this->At("b.tmp");
  // The result says that no file is left, not that one was removed; a folder at the path is the
  // case that fails.
  EXPECT_TRUE(files.Delete(staging)) << "nothing to delete is no failure";
  ASSERT_TRUE(files.WriteAllText(staging, "codes"));
  EXPECT_TRUE(files.Delete(staging));
  EXPECT_FALSE(files.Exists(staging));
  EXPECT_FALSE(files.ReadAllBytes(staging).has_value());
}

TYPED_TEST(FilesContract, LastWriteTimeIsTheWriteMoment) {
  IFiles& files = this->files;
  const std::string pack = this->At("en.json");
  EXPECT_FALSE(files.GetLastWriteTimeUtc(pack).has_value());
  // The clock is read on both sides of the write, so the file's time must fall between the two,
  // give or take the slack allowed below.
  const auto before = DateTimeTicks::UtcNow();
  ASSERT_TRUE(files.WriteAllText(pack, "{}"));
  const auto after = DateTimeTicks::UtcNow();
  const auto written = files.GetLastWriteTimeUtc(pack);
  ASSERT_TRUE(written.has_value());
  // File times come from a coarser clock, so allow a second either way; a wrong epoch or unit is years off.
  EXPECT_GE(*written, before - DateTimeTicks::kTicksPerSecond);
  EXPECT_LE(*written, after + DateTimeTicks::kTicksPerSecond);
}

TYPED_TEST(FilesContract, StreamsWriteAndReadBytes) {
  IFiles& files = this->files;
  const std::string staging = this->At("b.tmp");
  EXPECT_EQ(files.OpenRead(staging), nullptr);
  ASSERT_TRUE(files.WriteAllText(staging, "a much longer earlier content"));
  {
    // The block closes the stream before the file is read back; until then bytes may still sit in
    // its buffer.
    auto out = files.OpenWrite(staging);
    ASSERT_NE(out, nullptr);
    for (const auto byte : EveryByte()) out->put(static_cast<char>(byte));
  }
  EXPECT_EQ(files.ReadAllBytes(staging), EveryByte()) << "opening for writing replaces the content";

  auto in = files.OpenRead(staging);
  ASSERT_NE(in, nullptr);
  std::vector<std::uint8_t> read;
  // The value is kept as an int until it has been compared with the end mark. Narrowed to a signed
  // char first, the leading byte 255 would equal -1 and end the loop at once.
  for (int c = in->get(); c != std::char_traits<char>::eof(); c = in->get())
    read.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(read, EveryByte());
}

class DiskFilesTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  DiskFiles files;

  // Directory iteration has no fixed order, so the names are sorted to compare with a plain list.
  // Folders are listed by name but not entered.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DiskFilesTest, WritesLeaveNoTemporaryFiles) {
  // The first round writes an empty text and the last 4000 characters. A temporary file left by
  // any of the fifteen writes would show up in the listing.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(files.WriteAllText(dir / "stateCache.json", std::string(1000 * i, 's')));
    ASSERT_TRUE(files.WriteAllBytes(dir / "letter.png", EveryByte()));
    ASSERT_TRUE(files.WriteFetchedBytes(dir / "spoonSMALL.png", EveryByte()));
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"letter.png", "spoonSMALL.png", "stateCache.json"}));
}

TEST_F(DiskFilesTest, AWholeReadGetsEveryByteWhateverSizeTheFileSaysItHas) {
  // Larger than one read, and read as text too.
  std::vector<std::uint8_t> big;
  // 204807 bytes, seven past a round size, so the last read is a partial one. The pattern repeats
  // every 251 bytes, out of step with power-of-two blocks, so a skipped or repeated block shows.
  // It begins 0, 31, 62, which is no byte-order mark, so the text read must return the same bytes.
  for (size_t i = 0; i < 200 * 1024 + 7; ++i) big.push_back(static_cast<std::uint8_t>(i * 31 % 251));
  ASSERT_TRUE(files.WriteAllBytes(dir / "big.png", big));
  EXPECT_EQ(files.ReadAllBytes(dir / "big.png"), big);
  EXPECT_EQ(files.ReadAllText(dir / "big.png"), std::string(big.begin(), big.end()));
  // A file of /proc says it holds nothing and yet has lines to read.
  const auto status = files.ReadAllText("/proc/self/status");
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->starts_with("Name:")) << *status;
  EXPECT_EQ(status->back(), '\n');
}

TEST_F(DiskFilesTest, FailedWriteKeepsTheOldFile) {
  const std::string save = dir / "stateCache.json";
  ASSERT_TRUE(files.WriteAllText(save, "old state"));
  {
    ScopedLogCapture log;
    // Caps file size at 64 KiB while 1 MiB is written, so the write fails after it has begun. The
    // cap ends with this block, before the old content is read back.
    FileSizeLimit full(64 * 1024);
    EXPECT_FALSE(files.WriteAllText(save, std::string(1024 * 1024, 'n')));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Could not write " + save));
  }
  EXPECT_EQ(files.ReadAllText(save), "old state");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"stateCache.json"})) << "the temporary file is removed";

  ASSERT_TRUE(files.WriteAllText(dir / "plain", "x"));
  // A plain file stands where a folder is needed. The write must fail without replacing that file
  // by a folder.
  EXPECT_FALSE(files.WriteAllText(dir / "plain/under-a-file.json", "x"));
  EXPECT_EQ(files.ReadAllText(dir / "plain"), "x");
}

TEST_F(DiskFilesTest, LastWriteTimeReadsTheFileTimeExactly) {
  const std::string pack = dir / "ru.json";
  ASSERT_TRUE(files.WriteAllText(pack, "{}"));
  // 2020-01-01 00:00:00.1234567 UTC.
  const timespec times[2] = {{1577836800, 123456700}, {1577836800, 123456700}};
  ASSERT_EQ(utimensat(AT_FDCWD, pack.c_str(), times, 0), 0);
  // Ticks are 100 ns long and count from the year 1. 1577836800 s make 15778368000000000 ticks,
  // plus 621355968000000000 up to 1970, plus 123456700 / 100 = 1234567 for the fraction. A detour
  // through floating-point seconds would lose the last digits.
  EXPECT_EQ(files.GetLastWriteTimeUtc(pack), 637134336001234567);
}

TEST(MemoryFilesTest, FullDiskFailsWritesAndKeepsFiles) {
  MemoryFiles files;
  ASSERT_TRUE(files.WriteAllText("/memory/cache/stateCache.json", "old state"));
  // From here writes and opening for writing fail, while reading goes on as before.
  files.SetDiskFull(true);
  {
    ScopedLogCapture log;
    EXPECT_FALSE(files.WriteAllText("/memory/cache/stateCache.json", "new state"));
    EXPECT_FALSE(files.WriteAllBytes("/memory/cache/letter.png", EveryByte()));
    EXPECT_EQ(files.OpenWrite("/memory/cache/b.tmp"), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error), 3u);
  }
  EXPECT_EQ(files.ReadAllText("/memory/cache/stateCache.json"), "old state");
  // The refused writes leave no empty entries behind: neither letter.png nor b.tmp is listed.
  EXPECT_EQ(files.Paths(), std::vector<std::string>{"/memory/cache/stateCache.json"});

  files.SetDiskFull(false);
  EXPECT_TRUE(files.WriteAllText("/memory/cache//./stateCache.json", "new state"));
  EXPECT_EQ(files.ReadAllText("/memory/cache/stateCache.json"), "new state") << "paths are compared normalised";
}

TEST(MemoryFilesTest, FileTimeCanBeSet) {
  MemoryFiles files;
  ASSERT_TRUE(files.WriteAllText("/memory/persistent/ru.json", "{}"));
  // The time given replaces the one set by the write, so a test can make a file as old as it
  // needs.
  files.SetLastWriteTimeUtc("/memory/persistent/ru.json", 637134336000000000);
  EXPECT_EQ(files.GetLastWriteTimeUtc("/memory/persistent/ru.json"), 637134336000000000);
}

}  // namespace

// Repeats the replacing and the failed write with a DiskFiles constructed with a folder, here the
// one that holds the cache. The last of the three states must outlive the failure, which logs
// exactly one error.
TEST_F(DiskFilesTest, ScratchFilesAreReplacedAtomicallyWithoutBeingSynced) {
  DiskFiles scratch(dir.path());
  const std::string cache = dir / "stateCache.json";
  ScopedLogCapture log;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(scratch.WriteAllText(cache, "state " + std::to_string(i)));
  EXPECT_EQ(scratch.ReadAllText(cache), "state 2");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"stateCache.json"}));
  {
    FileSizeLimit full(64 * 1024);
    EXPECT_FALSE(scratch.WriteAllText(cache, std::string(1024 * 1024, 'n')));
  }
  EXPECT_EQ(scratch.ReadAllText(cache), "state 2");
  EXPECT_EQ(log->Count(LogLevel::Error), 1u);
}

TEST_F(DiskFilesTest, OverwriteKeepsTheFileItselfAndFailsLoudly) {
  const std::string cache = dir / "stateCache.json";
  // Kept before the file exists, and used only after the first writer has created it and failed on
  // it once.
  const std::unique_ptr<IKeptFile> kept = files.Keep(cache);
  // Both ways of overwriting go through the same checks, one after the other on the same file.
  const std::pair<const char*, std::function<bool(std::string_view)>> writers[] = {
      {"by its path", [&](std::string_view text) { return files.OverwriteText(cache, text); }},
      {"kept open", [&](std::string_view text) { return kept->Overwrite(text); }},
  };
  for (const auto& [how, write] : writers) {
    SCOPED_TRACE(how);
    // The second writer starts from whatever the first one's failed write left behind, and has to
    // succeed on it.
    ASSERT_TRUE(write("state 1"));
    struct stat before {};
    ASSERT_EQ(::stat(cache.c_str(), &before), 0);
    ASSERT_TRUE(write("state 2"));
    struct stat after {};
    ASSERT_EQ(::stat(cache.c_str(), &after), 0);
    // The inode number names the file itself. Writing a temporary file and renaming it over the
    // path would give a new number; overwriting in place keeps the old one.
    EXPECT_EQ(before.st_ino, after.st_ino) << "no new file is made per write";
    EXPECT_EQ(Listing(), (std::vector<std::string>{"stateCache.json"}));
    ScopedLogCapture log;
    {
      FileSizeLimit full(64 * 1024);
      EXPECT_FALSE(write(std::string(1024 * 1024, 'n')));
    }
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Could not write " + cache));
  }
  EXPECT_FALSE(files.OverwriteText(dir.path(), "x")) << "a folder is not overwritten";
}

namespace {

// The mask keeps the nine permission bits and drops the file type. A path that cannot be looked up
// gives 0, which the test below uses to show that a file is not there yet.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST_F(DiskFilesTest, SecretsAreReadableByTheirOwnerOnlyEvenWhereAnOpenFileWas) {
  const std::string secret = dir / "game-service-device";
  ASSERT_TRUE(files.WriteAllText(secret, "0123456789abcdef"));
  // Opens the file to other readers first, so the secret write has to narrow the rights of an
  // existing file and not just create a new one with the right mode.
  ASSERT_TRUE(::chmod(secret.c_str(), 0644) == 0);
  ASSERT_TRUE(files.WriteSecretText(secret, "fedcba9876543210"));
  EXPECT_EQ(ModeOf(secret), 0600u);
  EXPECT_EQ(files.ReadAllText(secret), "fedcba9876543210");
  EXPECT_EQ(ModeOf(dir / "plain.txt"), 0u);
  ASSERT_TRUE(files.WriteAllText(dir / "plain.txt", "x"));
  // 0044 is the read bit of the group and of others; at least one of the two must be set.
  EXPECT_NE(ModeOf(dir / "plain.txt") & 0044, 0u) << "other files keep the usual rights";
}

// The game service's device id signs the player in: an id left by an earlier version in a file others
// may read is rewritten as the owner's alone.
TEST_F(DiskFilesTest, TheDeviceIdThatSignsThePlayerInIsTheOwnersAlone) {
  // The installed services are shared by the whole process, so the current set is put aside here
  // and put back in the last line for the tests that follow.
  const Services::Set before = Services::Current();
  Services::InstallFiles(std::make_shared<DiskFiles>());
  Services::InstallPaths(std::make_shared<FixedPaths>(dir.path(), dir.path()));
  const std::string file = dir / HttpGameService::kDeviceFile;
  // The first call makes the id and its file. The call after the chmod must return the same id,
  // since a new one would sign in a different player, and must also take the rights back to the
  // owner alone.
  const std::string made = HttpGameService::DeviceId();
  EXPECT_EQ(ModeOf(file), 0600u);
  ASSERT_TRUE(::chmod(file.c_str(), 0644) == 0);
  EXPECT_EQ(HttpGameService::DeviceId(), made);
  EXPECT_EQ(ModeOf(file), 0600u);
  Services::InstallAll(before);
}

}  // namespace
