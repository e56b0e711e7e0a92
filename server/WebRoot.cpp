#include "server/WebRoot.h"

#include <fmt/format.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <variant>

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
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += fmt::format("\\u{:04X}", static_cast<unsigned>(c));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A value as TOML writes it, of the kind it was read as.
std::string TomlValue(const Settings::Value& value) {
  struct Writer {
    std::string operator()(const std::string& text) const { return TomlString(text); }
    std::string operator()(std::int64_t number) const { return std::to_string(number); }
    std::string operator()(double number) const {
      std::string text = fmt::format("{}", number);
      return text.find_first_of(".eEn") == std::string::npos ? text + ".0" : text;
    }
    std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    std::string operator()(const std::vector<std::string>& items) const {
      std::string text = "[";
      for (const std::string& item : items) text += (text.size() > 1 ? ", " : "") + TomlString(item);
      return text + "]";
    }
  };
  return std::visit(Writer{}, value);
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
  // More settings for the page, read once: the operator's file, never anything the request says.
  auto extra = std::make_shared<Settings>();
  if (!options.webSettings.empty()) {
    if (auto problem = extra->LoadFile(options.webSettings)) return "--web-settings: " + problem->Text();
  }
  const std::string token = options.token;
  server.Get("/morvane-settings.toml", [token, extra](const httplib::Request& request, httplib::Response& response) {
    const std::string host = request.get_header_value("Host");
    if (!IsPlainHost(host)) {
      response.status = 400;
      return;
    }
    const std::string origin = "http://" + host;
    Settings settings;
    for (const std::string& key : extra->Keys()) settings.Set(key, *extra->Find(key));
    PointClientAtServer(settings, origin, origin);
    settings.Set("server.api_token", token);
    // Keys come sorted, so each table is written once (a key of two dots or more goes as a dotted key).
    std::string text, table;
    for (const std::string& key : settings.Keys()) {
      const size_t dot = key.find('.');
      if (dot == std::string::npos) continue;  // a top-level key would land in the table before it
      if (key.substr(0, dot) != table) {
        table = key.substr(0, dot);
        text += "[" + table + "]\n";
      }
      text += key.substr(dot + 1) + " = " + TomlValue(*settings.Find(key)) + "\n";
    }
    response.set_header("Cache-Control", "no-store");
    response.set_content(text, "application/toml");
  });
  if (!server.set_mount_point("/", options.webRoot)) return fmt::format("cannot serve {}", options.webRoot);
  return {};
}
