#include "server/WebRoot.h"

#include <fmt/format.h>
#include <httplib.h>

#include <filesystem>

#include "platform/services/Settings.h"
#include "server/ClientAddresses.h"
#include "server/ServerOptions.h"

namespace {

// A Host header as browsers send it: a name or address and a port, nothing that could bend the text.
bool IsPlainHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  for (const char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

std::string TomlString(const std::string& value) {
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string WebRoot::Register(httplib::Server& server, const ServerOptions& options) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::path(options.webRoot) / "index.html", error)) {
    return fmt::format("no web page in {} (index.html is missing; `make web` builds it)", options.webRoot);
  }
  server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
  server.set_file_extension_and_mimetype_mapping("ttf", "font/ttf");
  const std::string token = options.token;
  server.Get("/morvane-settings.toml", [token](const httplib::Request& request, httplib::Response& response) {
    const std::string host = request.get_header_value("Host");
    if (!IsPlainHost(host)) {
      response.status = 400;
      return;
    }
    const std::string origin = "http://" + host;
    Settings settings;
    PointClientAtServer(settings, origin, origin);
    settings.Set("server.api_token", token);
    // Keys come sorted, so each table is written once.
    std::string text, table;
    for (const std::string& key : settings.Keys()) {
      const size_t dot = key.find('.');
      if (key.substr(0, dot) != table) {
        table = key.substr(0, dot);
        text += "[" + table + "]\n";
      }
      text += key.substr(dot + 1) + " = " + TomlString(settings.GetString(key)) + "\n";
    }
    response.set_header("Cache-Control", "no-store");
    response.set_content(text, "application/toml");
  });
  if (!server.set_mount_point("/", options.webRoot)) return fmt::format("cannot serve {}", options.webRoot);
  return {};
}
