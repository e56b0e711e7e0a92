// Holds the save-node store in use (the cloud from the start, the preferences once the game service
// refuses sign-in) and the signed-in cloud user, and names that user's save node.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Run.h"
#include "save/IDatabase.h"

class DatabaseHandler : public Component {
 public:
  // A text that the sign-in's completion may write from a worker thread while the main thread reads it.
  class SharedText {
   public:
    SharedText& operator=(std::string value) {
      const std::lock_guard lock(mutex_);
      value_ = std::move(value);
      return *this;
    }
    operator std::string() const {
      const std::lock_guard lock(mutex_);
      return value_;
    }
    bool empty() const {
      const std::lock_guard lock(mutex_);
      return value_.empty();
    }

   private:
    mutable std::mutex mutex_;
    std::string value_;
  };

  // The signed-in cloud user's id; empty while nobody is signed in.
  static SharedText& userId() { return Part().userId; }

  // The store in use; null before the handler's object is created.
  static std::shared_ptr<IDatabase> Database();
  static void Database(std::shared_ptr<IDatabase> database);

  // "Saves/" + the user id ("Saves/" alone without one); "Saves/dev" in the development environment.
  static std::string SaveNode();

  // From now on the saves live in the preferences (for the rest of the run).
  static void SwitchToFile();

 protected:
  void Awake() override;

 private:
  struct RunPart {
    SharedText userId;
    std::mutex databaseMutex;
    std::shared_ptr<IDatabase> database;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
