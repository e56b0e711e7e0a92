#include "server/StoryRoutes.h"

#include <httplib.h>

#include <charconv>

#include "server/HttpReply.h"
#include "server/ServerContext.h"
#include "story/records/Json.h"

namespace {

std::optional<std::int64_t> ParseId(const std::string& text) {
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// The posted state, or a 400 answer when it cannot be read.
std::optional<State> ReadState(const httplib::Request& request, httplib::Response& response) {
  Result<State> state = ReadJson<State>(request.body);
  if (!state) {
    HttpReply::Error(response, 400, "the posted state cannot be read: " + state.Error());
    return std::nullopt;
  }
  return std::move(state).Value();
}

void AnswerMove(httplib::Response& response, const State& state, const EventDef& event) {
  std::string body = R"({"data":{"state":)";
  body.reserve(64 * 1024);
  WriteJson(state, body);
  body += R"(,"event":)";
  body += event.eventJson;
  body += "}}";
  HttpReply::Json(response, std::move(body));
}

}  // namespace

namespace StoryRoutes {

void Register(httplib::Server& server, ServerContext& context) {
  server.Post("/players/move", [&context](const httplib::Request& request, httplib::Response& response) {
    if (!context.auth.Check(request, response)) return;
    auto state = ReadState(request, response);
    if (!state) return;
    const EventDef* event = nullptr;
    if (auto fault = context.rules.Move(*state, event)) {
      return HttpReply::Error(response, fault->status, fault->message);
    }
    AnswerMove(response, *state, *event);
    context.recorder.Remember(std::move(*state));
  });

  server.Post(R"(/players/move/([^/]+))", [&context](const httplib::Request& request, httplib::Response& response) {
    if (!context.auth.Check(request, response)) return;
    auto state = ReadState(request, response);
    if (!state) return;
    const auto id = ParseId(request.matches[1]);
    if (!id) return HttpReply::Error(response, 400, "the event id is not a number");
    const EventDef* event = nullptr;
    if (auto fault = context.rules.MoveTo(*state, *id, event)) {
      return HttpReply::Error(response, fault->status, fault->message);
    }
    AnswerMove(response, *state, *event);
    context.recorder.Remember(std::move(*state));
  });

  server.Post(R"(/players/select_variant/([^/]+))",
              [&context](const httplib::Request& request, httplib::Response& response) {
                if (!context.auth.Check(request, response)) return;
                auto state = ReadState(request, response);
                if (!state) return;
                const auto id = ParseId(request.matches[1]);
                if (!id) return HttpReply::Error(response, 400, "the variant id is not a number");
                const bool useKarma = request.get_param_value("useKarma") == "true";
                SelectVariantMessage message;
                message.data.emplace();
                if (auto fault = context.rules.Select(std::move(*state), *id, useKarma, *message.data)) {
                  return HttpReply::Error(response, fault->status, fault->message);
                }
                std::string body;
                body.reserve(64 * 1024);
                WriteJson(message, body);
                HttpReply::Json(response, std::move(body));
                context.recorder.Remember(std::move(*message.data->state));
              });
}

}  // namespace StoryRoutes
