// The PostgreSQL server of a test process, from scripts/pg-scratch: the one a CTest fixture started for
// every test that needs it (MORVANE_TEST_POSTGRES names its state folder), or, for a test run by hand, one
// this process starts on first use and stops at its end. Each test takes a database of its own, so tests
// run side by side on one server. Where PostgreSQL cannot start, Available() is false and Why() says why.
#pragma once

#include <string>

class ScratchPostgres {
 public:
  static ScratchPostgres& Shared();
  ~ScratchPostgres();

  bool Available() const { return why_.empty(); }
  const std::string& Why() const { return why_; }

  // A fresh empty database and its address.
  std::string CreateDatabase(const std::string& name);
  void DropDatabase(const std::string& name);
  // Runs SQL on the server's own database "morvane" (as its owner, who may alter any database). The
  // output, or empty on failure.
  std::string Psql(const std::string& sql);

  // The script's folder of this server.
  const std::string& state() const { return state_; }
  static std::string Script();

 private:
  ScratchPostgres();
  std::string Run(const std::string& arguments, int* status = nullptr) const;

  std::string state_;
  std::string why_;
  bool owned_ = false;
};
