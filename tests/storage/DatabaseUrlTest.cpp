// Database addresses as the log shows them (no password) and as the server connects with them (its
// time limit and name added where the address leaves them out).
#include <gtest/gtest.h>

#include "server/storage/DatabaseUrl.h"

namespace {

TEST(DatabaseUrl, ThePasswordIsMaskedAndTheServersSettingsAdded) {
  struct Case {
    const char* url;
    const char* redacted;
    const char* connecting;
  };
  // The password appears before the host, in the query, and with an '@' inside it, where the mask
  // has to reach the last '@' or "ss" of "p@ss" would stay readable. Settings are joined with '?'
  // when the address has no query and with '&' when it has one. The row with connect_timeout=9
  // keeps its 9 and gains the application name alone.
  const Case cases[] = {
      {"postgresql://u:pw@db:5432/morvane", "postgresql://u:***@db:5432/morvane",
       "postgresql://u:pw@db:5432/morvane?connect_timeout=3&application_name=morvane-server"},
      {"postgres://u:p%40ss@db/morvane?sslmode=require", "postgres://u:***@db/morvane?sslmode=require",
       "postgres://u:p%40ss@db/morvane?sslmode=require&connect_timeout=3&application_name=morvane-server"},
      {"postgresql://u@db/morvane?password=pw&sslmode=verify-full",
       "postgresql://u@db/morvane?password=***&sslmode=verify-full",
       "postgresql://u@db/morvane?password=pw&sslmode=verify-full&connect_timeout=3&application_name=morvane-server"},
      {"postgresql:///morvane?host=/run/pg&connect_timeout=9", "postgresql:///morvane?host=/run/pg&connect_timeout=9",
       "postgresql:///morvane?host=/run/pg&connect_timeout=9&application_name=morvane-server"},
      {"postgresql://u:p@ss@db/morvane", "postgresql://u:***@db/morvane",
       "postgresql://u:p@ss@db/morvane?connect_timeout=3&application_name=morvane-server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_TRUE(DatabaseUrl::IsPostgres(c.url));
    EXPECT_EQ(DatabaseUrl::Redacted(c.url), c.redacted);
    // The connecting form keeps the password as written, escapes such as %40 included, so it must
    // not reach the log.
    EXPECT_EQ(DatabaseUrl::ForConnecting(c.url), c.connecting);
  }
  EXPECT_FALSE(DatabaseUrl::IsPostgres("mysql://u@db/morvane"));
  EXPECT_FALSE(DatabaseUrl::IsPostgres(""));
}

}  // namespace
