/*
 * Each method here settles an event's name and its parameter list, then makes one LogEvent call on
 * the service that the adapter's id selects. The derived adapters override only the forms their
 * service takes differently; the rest fall through to the base. An adapter holds nothing but its
 * id, so its calls depend on no earlier one. Exceptions are not caught here: they pass to the
 * caller.
 */
#include "analytics/AnalyticsAdapter.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "platform/outside/OutsideServices.h"

// Looked up on each call and not kept, so building an adapter touches no service.
IAnalyticsService& AnalyticsAdapter::Service() const { return OutsideServices::Analytics(id_); }

std::string AnalyticsAdapter::CategoryName(const std::string& category, const std::string& name, bool withoutSpaces) {
  std::string joined = category + "_" + name;
  // Spaces go from both halves: "Big Case" and "Go On" give "BigCase_GoOn".
  if (withoutSpaces) std::erase(joined, ' ');
  return joined;
}

std::string AnalyticsAdapter::TextForm(const AnalyticsValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const double number = std::get<double>(value);
  // The bound keeps the cast within int64 and in the range where a double holds whole numbers
  // exactly. 3.0 gives "3"; 2.5 and 1e15 go on to fmt.
  if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(number));
  }
  // fmt writes the shortest text that reads back as the same number, whatever the locale.
  return fmt::format("{}", number);
}

void AnalyticsAdapter::SendEvent(const std::string& name) { Service().LogEvent(name, {}); }

void AnalyticsAdapter::SendEventSkipAmplitude(const std::string& name) { Service().LogEvent(name, {}); }

void AnalyticsAdapter::SendEvent(const std::string& name, double number) {
  Service().LogEvent(name, {{PARAM, number}});
}

void AnalyticsAdapter::SendEvent(const std::string& name, const std::string& text) {
  Service().LogEvent(name, {{PARAM, text}});
}

void AnalyticsAdapter::SendEventWithCategory(const std::string& name, const std::string& category) {
  Service().LogEvent(CategoryName(category, name, true), {});
}

void AnalyticsAdapter::SendEventWithCategory(const std::string& name, const std::string& category, double number) {
  // Spaces stay in this form, unlike the one without a number.
  Service().LogEvent(CategoryName(category, name, false), {{PARAM, number}});
}

void AnalyticsAdapter::SendEventWithParameters(const std::string& eventName,
                                               const std::map<std::string, AnalyticsValue>& parameters, bool) {
  // The flag goes unused here; AmplitudeAdapter is the one that acts on it.
  Service().LogEvent(eventName, AnalyticsParameters(parameters.begin(), parameters.end()));
}

void FirebaseAdapter::SendEventWithParameters(const std::string& eventName,
                                              const std::map<std::string, AnalyticsValue>& parameters, bool) {
  AnalyticsParameters texts;
  for (const auto& [key, value] : parameters) texts.emplace_back(key, TextForm(value));
  Service().LogEvent(eventName, texts);
}

void FacebookAdapter::SendEvent(const std::string& name) {
  IAnalyticsService& service = Service();
  // An event sent before initialisation is dropped, not held for later.
  if (service.IsInitialized()) service.LogEvent(name, {});
}

void AmplitudeAdapter::SendEventWithCategory(const std::string& name, const std::string& category) {
  Service().LogEvent(name, {{CATEGORY, category}});
}

void AmplitudeAdapter::SendEventWithCategory(const std::string& name, const std::string& category, double number) {
  Service().LogEvent(name, {{CATEGORY, category}, {PARAM, number}});
}

void AmplitudeAdapter::SendEventWithParameters(const std::string& eventName,
                                               const std::map<std::string, AnalyticsValue>& parameters,
                                               bool sendToAmplitude) {
  // The qualified name calls the base version directly; a plain call would come back to this
  // override without end.
  if (sendToAmplitude) AnalyticsAdapter::SendEventWithParameters(eventName, parameters, sendToAmplitude);
}
