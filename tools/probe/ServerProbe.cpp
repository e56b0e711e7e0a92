// morvane-server-probe: drives a running game server the way a hostile or careless client would, and
// measures what a well-behaved one meets meanwhile. Used by bench/server_load.sh, bench/server_soak.sh
// and the standalone hostile-request test.
//   slow      --port P [--sockets 500] [--seconds 10]  sockets trickling a head that never ends, while
//                                                      fresh requests are timed
//   fresh     --port P [--seconds 10]                  fresh requests timed (run it beside wrk)
//   malformed --port P [--token T] [--rounds 1]        the malformed set; exit 1 when the server fails
//   state     --port P --token T                       a fresh player's state, for a load generator's body
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tools/probe/MalformedSet.h"
#include "tools/probe/Probe.h"

int main(int argc, char** argv) {
  CLI::App cli{"Drives a running morvane-server with slow, fresh and malformed requests"};
  cli.require_subcommand(1);
  Probe::Target target;
  int sockets = 500;
  double seconds = 10;
  int rounds = 1;
  std::string token;
  for (CLI::App* command :
       {cli.add_subcommand("slow", "Slow sockets beside timed fresh requests"),
        cli.add_subcommand("fresh", "Timed fresh requests"), cli.add_subcommand("malformed", "The malformed set"),
        cli.add_subcommand("state", "Prints a fresh player's state")}) {
    command->add_option("--port", target.port, "Port of the server")->required();
    command->add_option("--host", target.host, "Address of the server (IPv4)");
    const bool timed = command->get_name() == "slow" || command->get_name() == "fresh";
    if (timed) command->add_option("--seconds", seconds, "How long to run");
    if (command->get_name() == "slow") command->add_option("--sockets", sockets, "Slow sockets kept open");
    if (!timed) command->add_option("--token", token, "API token of the server");
    if (command->get_name() == "malformed") {
      command->add_option("--rounds", rounds, "Times the whole set is sent");
    }
  }
  CLI11_PARSE(cli, argc, argv);
  const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));

  if (cli.got_subcommand("state")) {
    const std::string state = Probe::FreshState(target, token);
    std::printf("%s\n", state.c_str());
    return state == "{}" ? 1 : 0;
  }
  if (cli.got_subcommand("malformed")) {
    bool good = true;
    for (int round = 0; round < rounds; ++round) good = Probe::SendMalformedSet(target, token, round == 0) && good;
    return good ? 0 : 1;
  }
  std::atomic<bool> stop{false};
  Probe::SlowStats slow;
  std::thread trickle;
  if (cli.got_subcommand("slow")) {
    trickle = std::thread([&] { slow = Probe::KeepSlowSockets(target, sockets, stop); });
    // Let every slow socket connect before the timing starts.
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  const Probe::Timings timings = Probe::TimeFreshRequests(target, duration);
  stop = true;
  if (trickle.joinable()) trickle.join();
  std::printf(
      "{\"requests\":%zu,\"failed\":%zu,\"p50_ms\":%.2f,\"p99_ms\":%.2f,\"max_ms\":%.2f,\"slow_sockets\":%d,"
      "\"slow_connected\":%zu,\"slow_closed_by_server\":%zu}\n",
      timings.samples.size(), timings.failed, timings.Percentile(50), timings.Percentile(99), timings.Percentile(100),
      cli.got_subcommand("slow") ? sockets : 0, slow.connected, slow.closedByServer);
  return timings.failed == 0 ? 0 : 1;
}
