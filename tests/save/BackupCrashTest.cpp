// A crash in the middle of a save must leave a backup that loads: a child process writes the backup to
// the real preference store as fast as it can and is killed without warning, again and again, each time
// a while after its first save is done.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/services/Services.h"
#include "platform/services/SqlitePrefs.h"
#include "save/SaveManager.h"
#include "story/records/Json.h"

namespace {

TEST(SaveBackupCrash, AKilledSaveLeavesTheLastBackupReadable) {
  ScopedServices services;
  const auto dir = std::filesystem::temp_directory_path() / ("morvane-backup-crash-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "prefs.sqlite").string();
  // A previous game's backup is there before the first crash.
  Services::InstallPrefs(std::make_shared<SqlitePrefs>(path));
  SaveManager::data() = SaveData{};
  SaveManager::data()->state = State{};
  SaveManager::data()->years = -1;
  SaveManager::data()->state->money = -1;
  SaveManager::data()->state->firstNameCode = std::string(200000, 'x');
  SaveManager::SaveBackup();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(saved[0]);
      Services::InstallPrefs(std::make_shared<SqlitePrefs>(path));
      SaveManager::data() = SaveData{};
      // Big enough that a write takes a while; each save carries its own number in several places.
      State state;
      state.firstNameCode = std::string(200000, 'x');
      for (int n = 0;; ++n) {
        state.money = n;
        SaveManager::data()->state = state;
        SaveManager::data()->years = n;
        SaveManager::SaveBackup();
        if (n == 0) ::close(saved[1]);  // the first save is done
      }
    }
    ::close(saved[1]);
    // However slow the machine, the kill comes after the child's first save, in one of the later ones.
    pollfd done{saved[0], POLLIN, 0};
    EXPECT_EQ(::poll(&done, 1, 60'000), 1) << "the child's first save did not end";
    ::close(saved[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 37 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    Services::InstallPrefs(std::make_shared<SqlitePrefs>(path));
    const auto backup = SaveManager::GetBackupSave();
    ASSERT_TRUE(backup.has_value()) << "the backup does not load after a crash";
    ASSERT_TRUE(backup->state.has_value());
    EXPECT_EQ(backup->state->money, backup->years) << "a backup made of two saves";
    EXPECT_GE(backup->years, 0) << "the killed child's finished save was lost";
    EXPECT_EQ(backup->state->firstNameCode->size(), 200000u);
  }
  SaveManager::data().reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
