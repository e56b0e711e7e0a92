// The analytics collector of the reference server: POST "/analytics/batch" with the API token takes a
// batch {"events": [{"installation", "service", "event", "params", "time"}, ...]} into the storage, and
// the report that `morvane-server analytics-report` prints from what is stored.
#pragma once

#include <cstddef>
#include <string>

namespace httplib {
class Server;
}  // namespace httplib
struct ServerContext;
class AnalyticsStore;

namespace AnalyticsRoutes {

inline constexpr const char* PATH = "/analytics/batch";
// More events in one batch answer 413, as a body past the server's size limit does.
inline constexpr std::size_t kMaxBatchEvents = 1000;
inline constexpr std::size_t kMaxNameLength = 128;
inline constexpr std::size_t kMaxParamsLength = 4096;

void Register(httplib::Server& server, ServerContext& context);

// Events per name and the funnel from the loading to an ended sentence, for one service's events; the
// funnel counts installations that reached each step. Throws StorageError.
std::string Report(AnalyticsStore& store, const std::string& service);

}  // namespace AnalyticsRoutes
