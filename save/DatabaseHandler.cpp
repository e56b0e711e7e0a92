#include "save/DatabaseHandler.h"

#include "platform/services/Services.h"
#include "save/FileDatabase.h"
#include "save/FireDatabase.h"

std::shared_ptr<IDatabase> DatabaseHandler::Database() {
  const std::lock_guard lock(databaseMutex_);
  return database_;
}

void DatabaseHandler::Database(std::shared_ptr<IDatabase> database) {
  const std::lock_guard lock(databaseMutex_);
  database_ = std::move(database);
}

std::string DatabaseHandler::SaveNode() {
  if (Services::App().IsDevelopmentEnvironment()) return "Saves/dev";
  return "Saves/" + static_cast<std::string>(userId);
}

void DatabaseHandler::SwitchToFile() { Database(std::make_shared<FileDatabase>()); }

void DatabaseHandler::Awake() { Database(std::make_shared<FireDatabase>()); }
