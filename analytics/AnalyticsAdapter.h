// How the game's event operations become one analytics service's calls. The base builds them as the
// services with category-prefixed names do (AppMetrica's way: "Param" for the one value, the parameters as
// given); each service's adapter changes what its service does differently.
#pragma once

#include <map>
#include <string>

#include "platform/analytics/IAnalyticsService.h"

class AnalyticsAdapter {
 public:
  explicit AnalyticsAdapter(AnalyticsServiceId id) : id_(id) {}
  virtual ~AnalyticsAdapter() = default;

  AnalyticsServiceId id() const { return id_; }
  IAnalyticsService& Service() const;

  virtual void SendEvent(const std::string& name);
  virtual void SendEventSkipAmplitude(const std::string& name);
  virtual void SendEvent(const std::string& name, double number);
  virtual void SendEvent(const std::string& name, const std::string& text);
  virtual void SendEventWithCategory(const std::string& name, const std::string& category);
  virtual void SendEventWithCategory(const std::string& name, const std::string& category, double number);
  virtual void SendEventWithParameters(const std::string& eventName,
                                       const std::map<std::string, AnalyticsValue>& parameters, bool sendToAmplitude);

  // category + "_" + name, with every space taken out when `withoutSpaces`.
  static std::string CategoryName(const std::string& category, const std::string& name, bool withoutSpaces);
  // A value's text form: a whole number without a fraction ("3"), others in their shortest exact form.
  static std::string TextForm(const AnalyticsValue& value);

 protected:
  static constexpr const char* PARAM = "Param";
  static constexpr const char* CATEGORY = "Category";

 private:
  AnalyticsServiceId id_;
};

// Firebase Analytics: the parameters of a table all go as texts.
class FirebaseAdapter : public AnalyticsAdapter {
 public:
  FirebaseAdapter() : AnalyticsAdapter(AnalyticsServiceId::Firebase) {}
  void SendEventWithParameters(const std::string& eventName, const std::map<std::string, AnalyticsValue>& parameters,
                               bool sendToAmplitude) override;
};

// Yandex AppMetrica: the base's calls as they are.
class AppMetricaAdapter : public AnalyticsAdapter {
 public:
  AppMetricaAdapter() : AnalyticsAdapter(AnalyticsServiceId::AppMetrica) {}
};

// Facebook app events, with no value to sum: a bare event only once the SDK reports it is initialised.
class FacebookAdapter : public AnalyticsAdapter {
 public:
  FacebookAdapter() : AnalyticsAdapter(AnalyticsServiceId::Facebook) {}
  void SendEvent(const std::string& name) override;
};

// Amplitude: skipped where the game says so, and names without the category, which comes as a property.
class AmplitudeAdapter : public AnalyticsAdapter {
 public:
  AmplitudeAdapter() : AnalyticsAdapter(AnalyticsServiceId::Amplitude) {}
  void SendEventSkipAmplitude(const std::string& name) override {}
  void SendEventWithCategory(const std::string& name, const std::string& category) override;
  void SendEventWithCategory(const std::string& name, const std::string& category, double number) override;
  void SendEventWithParameters(const std::string& eventName, const std::map<std::string, AnalyticsValue>& parameters,
                               bool sendToAmplitude) override;
};
