// A storage operation that could not be done: the database is unreachable or restarting, a disk is full,
// a statement was refused. Nothing of the operation was kept. The server answers 503 to it, which the
// client retries, so a database outage costs time and never a player, a save or a sign-in.
#pragma once

#include <stdexcept>
#include <string>

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
