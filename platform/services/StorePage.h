// The game's page in the app store: the store's host (the setting "store.host"), the path of an app's
// details and the game's application id. The rating page, the settings window and the letters open it.
#pragma once

#include <string>

namespace StorePage {

inline constexpr const char* HOST_SETTING = "store.host";
inline constexpr const char* DEFAULT_HOST = "https://play.google.com";
inline constexpr const char* PATH = "/store/apps/details";
inline constexpr const char* APPLICATION_ID = "com.Kelvragames.Morvane";

// "<host>/store/apps/details?id=com.Kelvragames.Morvane"; a trailing "/" of the host is dropped.
std::string Url();
// Opens the page in the device's browser or store; false when the platform refused the address.
bool Open();

}  // namespace StorePage
