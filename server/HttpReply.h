// Small helpers for the server's answers: JSON bodies and error bodies of one shape.
#pragma once

#include <string>
#include <string_view>

namespace httplib {
struct Response;
}  // namespace httplib

namespace HttpReply {

void Json(httplib::Response& response, std::string body, int status = 200);
// {"status": 400, "error": "..."}
void Error(httplib::Response& response, int status, std::string_view message);
std::string Quote(std::string_view text);  // a JSON string literal

}  // namespace HttpReply
