#include "server/StoryRoutes.h"

#include <httplib.h>

#include <charconv>
#include <string_view>
#include <tuple>

#include "server/HttpReply.h"
#include "server/PlayerRows.h"
#include "server/ServerContext.h"
#include "story/records/Json.h"

namespace {

std::optional<std::int64_t> ParseId(const std::string& text) {
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Answers a move after storing its state over the player's row (when the request holds his key).
void AnswerMove(ServerContext& context, const httplib::Request& request, httplib::Response& response,
                const State& state, const EventDef& event) {
  const std::string stateJson = WriteJson(state);
  PlayerRows::StoreAnswer(*context.storage, request, state, stateJson);
  std::string body;
  body.reserve(stateJson.size() + event.eventJson.size() + 32);
  body += R"({"data":{"state":)";
  body += stateJson;
  body += R"(,"event":)";
  body += event.eventJson;
  body += "}}";
  HttpReply::Json(response, std::move(body));
}

// An answer `{"data":{"state":null,...}}` written without its state, with the state's JSON put in.
static_assert(std::get<0>(SelectVariantMessage::Fields()).name == "data" &&
                  std::get<0>(SelectVariantData::Fields()).name == "state",
              "the answer's state is its data's first member");
std::string LeadWithState(const std::string& stateJson, const std::string& withoutState) {
  constexpr std::string_view kLead = R"({"data":{"state":)";
  constexpr std::string_view kNull = "null";
  std::string body;
  body.reserve(stateJson.size() + withoutState.size());
  body += kLead;
  body += stateJson;
  body.append(withoutState, kLead.size() + kNull.size());
  return body;
}

}  // namespace

namespace StoryRoutes {

void Register(httplib::Server& server, ServerContext& context) {
  using PlayerRows::Guarded;
  server.Post("/players/move", Guarded([&context](const httplib::Request& request, httplib::Response& response) {
                if (!context.auth.Check(request, response)) return;
                auto state = PlayerRows::ReadPosted(context.content.balance, request, response);
                if (!state) return;
                const EventDef* event = nullptr;
                if (auto fault = context.rules.Move(*state, event)) {
                  return HttpReply::Error(response, fault->status, fault->message);
                }
                AnswerMove(context, request, response, *state, *event);
              }));

  server.Post(R"(/players/move/([^/]+))",
              Guarded([&context](const httplib::Request& request, httplib::Response& response) {
                if (!context.auth.Check(request, response)) return;
                auto state = PlayerRows::ReadPosted(context.content.balance, request, response);
                if (!state) return;
                const auto id = ParseId(request.matches[1]);
                if (!id) return HttpReply::Error(response, 400, "the event id is not a number");
                const EventDef* event = nullptr;
                if (auto fault = context.rules.MoveTo(*state, *id, event)) {
                  return HttpReply::Error(response, fault->status, fault->message);
                }
                AnswerMove(context, request, response, *state, *event);
              }));

  server.Post(R"(/players/select_variant/([^/]+))",
              Guarded([&context](const httplib::Request& request, httplib::Response& response) {
                if (!context.auth.Check(request, response)) return;
                auto state = PlayerRows::ReadPosted(context.content.balance, request, response);
                if (!state) return;
                const auto id = ParseId(request.matches[1]);
                if (!id) return HttpReply::Error(response, 400, "the variant id is not a number");
                const bool useKarma = request.get_param_value("useKarma") == "true";
                SelectVariantMessage message;
                message.data.emplace();
                if (auto fault = context.rules.Select(std::move(*state), *id, useKarma, *message.data)) {
                  return HttpReply::Error(response, fault->status, fault->message);
                }
                // The state's JSON is written once, for the row and for the answer it leads.
                const std::optional<State> answered = std::move(message.data->state);
                const std::string stateJson = WriteJson(*answered);
                PlayerRows::StoreAnswer(*context.storage, request, *answered, stateJson);
                message.data->state.reset();
                HttpReply::Json(response, LeadWithState(stateJson, WriteJson(message)));
              }));
}

}  // namespace StoryRoutes
