// The address of a PostgreSQL database as the settings give it ("postgresql://user:password@host:port/db
// ?param=value", the form libpq reads), and what the server does with it: adds its own connection
// settings where the address leaves them out, and keeps the password out of every log line.
#pragma once

#include <string>

namespace DatabaseUrl {

bool IsPostgres(const std::string& url);
// The address with connect_timeout and application_name added unless it sets them.
std::string ForConnecting(const std::string& url);
// The address without its password, for the log.
std::string Redacted(const std::string& url);
// Registers the password (as written and percent-decoded) with the log, which then masks it.
void RegisterSecrets(const std::string& url);

}  // namespace DatabaseUrl
