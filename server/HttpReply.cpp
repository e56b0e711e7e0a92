/*
 * Fills a response with a status and a JSON body, error text going through the JSON writer first.
 */
#include "server/HttpReply.h"

#include <fmt/format.h>
#include <httplib.h>

#include "platform/json/JsonWriter.h"

namespace HttpReply {

void Json(httplib::Response& response, std::string body, int status) {
  response.status = status;
  response.set_content(std::move(body), "application/json; charset=utf-8");
}

std::string Quote(std::string_view text) {
  JsonWriter writer;
  writer.String(text);
  return writer.Take();
}

void Error(httplib::Response& response, int status, std::string_view message) {
  // Quote brings its own quotation marks, so the format has none; fmt turns doubled braces into
  // one.
  Json(response, fmt::format(R"({{"status":{},"error":{}}})", status, Quote(message)), status);
}

}  // namespace HttpReply
