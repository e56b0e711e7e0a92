/*
 * Guards the current store behind a mutex. Database() hands out a copy of the shared pointer, so a
 * caller keeps its store alive across a switch.
 */
#include "save/DatabaseHandler.h"

#include "platform/services/Services.h"
#include "save/FileDatabase.h"
#include "save/FireDatabase.h"

std::shared_ptr<IDatabase> DatabaseHandler::Database() {
  RunPart& part = Part();
  const std::lock_guard lock(part.databaseMutex);
  return part.database;
}

void DatabaseHandler::Database(std::shared_ptr<IDatabase> database) {
  RunPart& part = Part();
  const std::lock_guard lock(part.databaseMutex);
  part.database = std::move(database);
}

std::string DatabaseHandler::SaveNode() {
  if (Services::App().IsDevelopmentEnvironment()) return "Saves/dev";
  // With no user id the result ends in a slash, and FireDatabase::IsNode then refuses it.
  return "Saves/" + static_cast<std::string>(userId());
}

void DatabaseHandler::SwitchToFile() { Database(std::make_shared<FileDatabase>()); }

void DatabaseHandler::Awake() { Database(std::make_shared<FireDatabase>()); }
