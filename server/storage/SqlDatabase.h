// What the server's storage needs of a SQL database: statements with numbered parameters ($1, $2, ...)
// run inside one transaction that commits as a whole or not at all. SQLite and PostgreSQL each
// implement it; the storage's rules are written once above it, in SQL both understand.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// A statement parameter: SQL NULL, an integer or a text. Texts are borrowed for the call only.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string_view>;

struct SqlRow {
  std::vector<std::optional<std::string>> columns;

  bool IsNull(std::size_t column) const { return !columns.at(column).has_value(); }
  const std::string& Text(std::size_t column) const;
  // Throws StorageError when the column does not hold an integer.
  std::int64_t Int(std::size_t column) const;
};

class SqlTransaction {
 public:
  virtual ~SqlTransaction() = default;

  // Runs one statement and gives its rows (those of a RETURNING clause too).
  virtual std::vector<SqlRow> Query(std::string_view sql, std::initializer_list<SqlValue> parameters = {}) = 0;
  // Runs one statement and gives the number of rows it inserted, changed or deleted.
  virtual std::int64_t Execute(std::string_view sql, std::initializer_list<SqlValue> parameters = {}) = 0;

  // The first row, or nothing.
  std::optional<SqlRow> QueryRow(std::string_view sql, std::initializer_list<SqlValue> parameters = {}) {
    auto rows = Query(sql, parameters);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
  }
};

class SqlDatabase {
 public:
  enum class Kind { Sqlite, Postgres };

  virtual ~SqlDatabase() = default;
  virtual Kind kind() const = 0;

  // Runs `work` as one transaction: committed when it returns, rolled back when it throws. `work` may run
  // again when the database lost the connection before anything was committed, so it must do nothing
  // outside the transaction but compute. Throws StorageError when the database cannot do the work.
  virtual void Transact(const std::function<void(SqlTransaction&)>& work) = 0;

  // The same, for work that gives a value.
  template <class Work>
  auto InTransaction(Work&& work) -> decltype(work(std::declval<SqlTransaction&>())) {
    using Value = decltype(work(std::declval<SqlTransaction&>()));
    if constexpr (std::is_void_v<Value>) {
      Transact([&](SqlTransaction& transaction) { work(transaction); });
    } else {
      std::optional<Value> value;
      Transact([&](SqlTransaction& transaction) { value.emplace(work(transaction)); });
      return std::move(*value);
    }
  }
};
