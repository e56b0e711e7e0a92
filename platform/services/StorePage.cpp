/*
 * Joins the configured host, the fixed path and the application id anew on each call; Open hands
 * the result to the platform.
 */
#include "platform/services/StorePage.h"

#include "platform/services/Services.h"

namespace StorePage {

std::string Url() {
  std::string host = Services::GetSettings().GetString(HOST_SETTING, DEFAULT_HOST);
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + PATH + "?id=" + APPLICATION_ID;
}

bool Open() { return Services::App().OpenURL(Url()); }

}  // namespace StorePage
