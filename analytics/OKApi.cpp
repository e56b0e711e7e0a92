/*
 * Queues the invitation check through OKCore and writes the page's answer to the debug log.
 */
#include "analytics/OKApi.h"

#include "analytics/OKCore.h"
#include "platform/log/Log.h"

void OKApi::Check() {
  OKCore* core = OKCore::Ins();
  if (!core) {
    Log::Warning("No bridge to the page: the invitation check is not made");
    return;
  }
  core->EnqueueRequest(kCheckRequest, [](std::string result) { Log::Debug(result); });
}
