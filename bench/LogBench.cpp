#include <benchmark/benchmark.h>

#include "platform/log/Log.h"

// Redaction runs on every log line; it must stay cheap with a few registered secrets.
static void BM_LogRedact(benchmark::State& state) {
  Log::RegisterSecret("0123456789abcdef0123456789abcdef");
  const std::string line = "GET /players/42/state answered 200 in 12 ms";
  for (auto _ : state) benchmark::DoNotOptimize(Log::Redact(line));
}
BENCHMARK(BM_LogRedact);
