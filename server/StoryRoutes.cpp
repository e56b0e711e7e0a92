/*
 * Turns the story posts into calls on the shared rules and writes their answers. A handler runs
 * the auth check, reads the posted state, parses an id where the path has one, and lets
 * context.rules work out the new state; a failure at one of these steps ends the request there.
 * The new state is serialised once, and that text goes to the player's row, into the reply body
 * and, after the answer, into context.answered, which Posted consults on a later post. Handlers
 * hold the context by reference, so it must outlive the server.
 */
#include "server/StoryRoutes.h"

#include <httplib.h>

#include <charconv>
#include <string_view>
#include <tuple>

#include "server/GuardedHttpServer.h"
#include "server/HttpReply.h"
#include "server/PlayerRows.h"
#include "server/ServerContext.h"
#include "server/StateBounds.h"
#include "story/records/Json.h"

namespace {

// The whole text has to be one decimal number: "12a", an empty text, a leading space or plus sign,
// and a value beyond 64 bits all give nullopt, while "-3" parses and is left for the rules to
// refuse.
std::optional<std::int64_t> ParseId(const std::string& text) {
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// The posted state of a story request (its client's last answer kept, else read from the body).
std::optional<State> Posted(ServerContext& context, const httplib::Request& request, httplib::Response& response) {
  return PlayerRows::ReadPosted(context.content.balance, request, response, &context.answered);
}

// Keeps an answered state for the post that brings it back, when its text reads back as itself and it
// is within bounds; once the answer is out, since the answer does not wait for it.
void KeepAnswered(ServerContext& context, bool readsBack, std::string stateJson, State state) {
  if (!readsBack) return;
  // The text and state are moved into the lambda because the handler's own locals are gone when it
  // runs; only the context is held by reference. It is mutable so that both can be moved on into
  // Keep.
  GuardedHttpServer::AfterAnswer([&context, json = std::move(stateJson), state = std::move(state)]() mutable {
    if (!StateBounds::Check(state, context.content.balance)) context.answered.Keep(std::move(json), std::move(state));
  });
}

// Answers a move after storing its state over the player's row (when the request holds his key).
void AnswerMove(ServerContext& context, const httplib::Request& request, httplib::Response& response, State state,
                const EventDef& event) {
  bool readsBack = false;
  std::string stateJson = WriteJson(state, readsBack);
  PlayerRows::StoreAnswer(*context.storage, request, state, stateJson);
  std::string body;
  // The fixed pieces below take 17 + 9 + 2 = 28 characters, so 32 spares a second allocation.
  body.reserve(stateJson.size() + event.eventJson.size() + 32);
  body += R"({"data":{"state":)";
  body += stateJson;
  body += R"(,"event":)";
  // The event's JSON is ready-made text in the content and is spliced in as it stands, so it has
  // to be one complete JSON value.
  body += event.eventJson;
  body += "}}";
  HttpReply::Json(response, std::move(body));
  // Comes last because it moves the text and the state away, and the lines above still read them.
  KeepAnswered(context, readsBack, std::move(stateJson), std::move(state));
}

// An answer `{"data":{"state":null,...}}` written without its state, with the state's JSON put in.
static_assert(std::get<0>(SelectVariantMessage::Fields()).name == "data" &&
                  std::get<0>(SelectVariantData::Fields()).name == "state",
              "the answer's state is its data's first member");
// For `{"data":{"state":null,"a":1}}` the copy resumes after 17 + 4 = 21 characters, at
// `,"a":1}}`. The state must really have been written as null: another value there would be cut at
// the wrong place, and a text shorter than 21 characters makes append throw.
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
                auto state = Posted(context, request, response);
                if (!state) return;
                const EventDef* event = nullptr;
                // Move changes the posted state in place and points event at the content's
                // definition; event may be dereferenced only when no fault came back.
                if (auto fault = context.rules.Move(*state, event)) {
                  return HttpReply::Error(response, fault->status, fault->message);
                }
                AnswerMove(context, request, response, std::move(*state), *event);
              }));

  server.Post(R"(/players/move/([^/]+))",
              Guarded([&context](const httplib::Request& request, httplib::Response& response) {
                if (!context.auth.Check(request, response)) return;
                auto state = Posted(context, request, response);
                if (!state) return;
                // The path pattern captures a single segment of any characters but a slash, so the
                // check that it is a number happens here.
                const auto id = ParseId(request.matches[1]);
                if (!id) return HttpReply::Error(response, 400, "the event id is not a number");
                const EventDef* event = nullptr;
                if (auto fault = context.rules.MoveTo(*state, *id, event)) {
                  return HttpReply::Error(response, fault->status, fault->message);
                }
                AnswerMove(context, request, response, std::move(*state), *event);
              }));

  server.Post(R"(/players/select_variant/([^/]+))",
              Guarded([&context](const httplib::Request& request, httplib::Response& response) {
                if (!context.auth.Check(request, response)) return;
                auto state = Posted(context, request, response);
                if (!state) return;
                const auto id = ParseId(request.matches[1]);
                if (!id) return HttpReply::Error(response, 400, "the variant id is not a number");
                // Anything but the exact text "true", a missing parameter included, plays without
                // karma.
                const bool useKarma = request.get_param_value("useKarma") == "true";
                SelectVariantMessage message;
                // Select writes through *message.data, so the optional needs a value before the
                // call.
                message.data.emplace();
                if (auto fault = context.rules.Select(std::move(*state), *id, useKarma, *message.data)) {
                  return HttpReply::Error(response, fault->status, fault->message);
                }
                // The state's JSON is written once, for the row and for the answer it leads.
                std::optional<State> answered = std::move(message.data->state);
                bool readsBack = false;
                std::string stateJson = WriteJson(*answered, readsBack);
                PlayerRows::StoreAnswer(*context.storage, request, *answered, stateJson);
                // With the state taken out, the message is written with null in its place, which
                // is what LeadWithState cuts away. This has to come before WriteJson(message).
                message.data->state.reset();
                HttpReply::Json(response, LeadWithState(stateJson, WriteJson(message)));
                KeepAnswered(context, readsBack, std::move(stateJson), std::move(*answered));
              }));
}

}  // namespace StoryRoutes
