// Story requests per second of the reference server on loopback, with a realistic late-game state
// as the body, against a bare cpp-httplib server that answers the same body with "hello": the
// difference is what the story rules and the state's JSON cost. One keep-alive connection each.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "server/Content.h"
#include "server/storage/Storage.h"
#include "server/ReferenceServer.h"
#include "server/StoryRules.h"
#include "story/records/Json.h"

namespace {

// A character some years into the endless mode, with the inventory, quests and story variables
// that such a game gathers (about 20 KB of JSON).
State RealisticState(const Content& content) {
  StoryRules rules(content, 17);
  State state;
  rules.NewCharacter("infinite", "1", 0, state);
  for (int turn = 0; turn < 150 && state.status == "alive"; ++turn) {
    const EventDef* event = nullptr;
    if (rules.Move(state, event)) break;
    SelectVariantData data;
    if (rules.Select(state, (*event->event.variants).back().id, false, data)) break;
    state = std::move(*data.state);
  }
  for (int i = 0; i < 150; ++i) {
    state.inventory->push_back(content.items[static_cast<std::size_t>(i) % content.items.size()].item);
  }
  state.status = "alive";
  state.currentEvent = -1;
  state.nextEvents->clear();
  return state;
}

struct Servers {
  ReferenceServer reference{[] {
    ServerOptions options = ServerOptions::InProcess();
    options.threads = 8;
    return options;
  }()};
  httplib::Server hello;
  std::thread helloThread;
  int helloPort = 0;
  std::string moveBody;
  std::string selectBody;
  std::string selectPath;

  Servers() {
    if (const std::string error = reference.Start(); !error.empty()) throw std::runtime_error(error);
    hello.set_tcp_nodelay(true);
    hello.new_task_queue = [] { return new httplib::ThreadPool(8); };
    hello.Post("/hello", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("hello", "text/plain");
    });
    helloPort = hello.bind_to_any_port("127.0.0.1");
    helloThread = std::thread([this] { hello.listen_after_bind(); });
    while (!hello.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const Content& content = *reference.StoryContent();
    State state = RealisticState(content);
    moveBody = WriteJson(state);
    StoryRules rules(content, 17);
    const EventDef* event = nullptr;
    rules.Move(state, event);
    selectBody = WriteJson(state);
    selectPath = "/players/select_variant/" + std::to_string(event->event.variants->front().id);
  }
  ~Servers() {
    hello.stop();
    helloThread.join();
    reference.Stop();
  }
};

Servers& Shared() {
  static Servers servers;
  return servers;
}

void Run(benchmark::State& st, int port, const std::string& path, const std::string& body, bool authorized) {
  httplib::Client client("127.0.0.1", port);
  client.set_tcp_nodelay(true);
  client.set_keep_alive(true);
  httplib::Headers headers;
  if (authorized) headers.emplace("Authorization", Shared().reference.Options().token);
  for (auto _ : st) {
    auto answer = client.Post(path.c_str(), headers, body, "application/json");
    if (!answer || answer->status != 200) {
      st.SkipWithError("request failed");
      break;
    }
    benchmark::DoNotOptimize(answer->body.data());
  }
  st.SetItemsProcessed(st.iterations());
  st.counters["body_bytes"] = benchmark::Counter(static_cast<double>(body.size()), benchmark::Counter::kAvgThreads);
}

void BM_HelloServer(benchmark::State& st) { Run(st, Shared().helloPort, "/hello", Shared().moveBody, false); }
void BM_StoryMove(benchmark::State& st) {
  Run(st, Shared().reference.StoryPort(), "/players/move", Shared().moveBody, true);
}
void BM_StorySelect(benchmark::State& st) {
  Run(st, Shared().reference.StoryPort(), Shared().selectPath, Shared().selectBody, true);
}

// One connection, then eight at once (the servers' pools have eight threads each).
BENCHMARK(BM_HelloServer)->UseRealTime()->MinTime(1.0)->Threads(1)->Threads(8);
BENCHMARK(BM_StoryMove)->UseRealTime()->MinTime(1.0)->Threads(1)->Threads(8);
BENCHMARK(BM_StorySelect)->UseRealTime()->MinTime(1.0)->Threads(1)->Threads(8);

// Moves of players the server keeps on disk: what storing each answer costs. One player per thread;
// with the row's key (argument 1) every answer is written to the row before it goes out, without it
// (argument 0) the same answer is only given, which is the peer of the same run.
struct StoredPlayers {
  std::filesystem::path dataDir = std::filesystem::temp_directory_path() /
                                  ("morvane-bench-players-" + std::to_string(::getpid()));
  ReferenceServer reference{[this] {
    ServerOptions options = ServerOptions::InProcess();
    options.threads = 8;
    options.dataDir = dataDir.string();
    return options;
  }()};
  struct Player {
    std::string body;
    std::string key;
  };
  std::vector<Player> players;

  StoredPlayers() {
    if (const std::string error = reference.Start(); !error.empty()) throw std::runtime_error(error);
    httplib::Client client("127.0.0.1", reference.ApiPort());
    const httplib::Headers token{{"Authorization", reference.Options().token}};
    for (int i = 0; i < 8; ++i) {
      auto created = client.Get("/players/createstate?crimeCategory=lite", token);
      if (!created || created->status != 200) throw std::runtime_error("no player created");
      State state = *ReadJson<StateData>(created->body)->data;
      state.status = "alive";
      players.push_back({WriteJson(state), created->get_header_value("X-Player-Key")});
    }
  }
  ~StoredPlayers() {
    reference.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }
};

void BM_StoryMoveStoredPlayer(benchmark::State& st) {
  static StoredPlayers stored;
  const StoredPlayers::Player& player = stored.players[static_cast<std::size_t>(st.thread_index())];
  httplib::Client client("127.0.0.1", stored.reference.StoryPort());
  client.set_tcp_nodelay(true);
  client.set_keep_alive(true);
  httplib::Headers headers{{"Authorization", stored.reference.Options().token}};
  if (st.range(0) == 1) headers.emplace("X-Player-Key", player.key);
  for (auto _ : st) {
    auto answer = client.Post("/players/move", headers, player.body, "application/json");
    if (!answer || answer->status != 200) {
      st.SkipWithError("request failed");
      break;
    }
    benchmark::DoNotOptimize(answer->body.data());
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_StoryMoveStoredPlayer)->ArgName("stored")->Arg(0)->Arg(1)->UseRealTime()->MinTime(1.0)->Threads(1)->Threads(8);

// The rules alone, without HTTP: parse the state, answer, write the envelope.
void BM_StorySelectRulesOnly(benchmark::State& st) {
  const Content& content = *Shared().reference.StoryContent();
  StoryRules rules(content, 17);
  const std::string& body = Shared().selectBody;
  const std::int64_t variant = std::stoll(Shared().selectPath.substr(Shared().selectPath.rfind('/') + 1));
  std::string out;
  for (auto _ : st) {
    Result<State> state = ReadJson<State>(body);
    SelectVariantMessage message;
    message.data.emplace();
    rules.Select(std::move(state).Value(), variant, false, *message.data);
    out.clear();
    WriteJson(message, out);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_StorySelectRulesOnly);

}  // namespace

namespace {

void BM_StoryMoveRulesOnly(benchmark::State& st) {
  const Content& content = *Shared().reference.StoryContent();
  StoryRules rules(content, 17);
  const std::string& body = Shared().moveBody;
  std::string out;
  for (auto _ : st) {
    Result<State> state = ReadJson<State>(body);
    const EventDef* event = nullptr;
    rules.Move(*state, event);
    out.clear();
    WriteJson(*state, out);
    out += event->eventJson;
    benchmark::DoNotOptimize(out.data());
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_StoryMoveRulesOnly);

void BM_StateReadOnly(benchmark::State& st) {
  const std::string& body = Shared().moveBody;
  for (auto _ : st) {
    Result<State> state = ReadJson<State>(body);
    benchmark::DoNotOptimize(state.Ok());
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_StateReadOnly);

}  // namespace

namespace {

// Writes of players' rows on disk, alone: what each stored story answer pays. One player per thread,
// on one store, as the server's threads share it.
void BM_PlayerStoreWrite(benchmark::State& st) {
  struct Shared {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("morvane-bench-store-" + std::to_string(::getpid()));
    std::unique_ptr<Storage> store;
    std::vector<PlayerStore::Created> players;
    Shared() {
      std::filesystem::create_directories(folder);
      StorageOptions options;
      options.dataDir = folder.string();
      auto opened = Storage::Open(options);
      if (!opened) throw std::runtime_error(opened.Error());
      store = std::move(opened).Value();
      for (int i = 0; i < 16; ++i) players.push_back(store->Create([](std::int64_t) { return std::string(3000, 's'); }));
    }
    ~Shared() {
      store.reset();
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  };
  static Shared shared;
  const PlayerStore::Created& player = shared.players[static_cast<std::size_t>(st.thread_index())];
  const std::string state(3000, 's');
  for (auto _ : st) {
    if (shared.store->Save(player.id, player.key, state) != PlayerStore::Write::Written) {
      st.SkipWithError("not written");
      break;
    }
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_PlayerStoreWrite)->UseRealTime()->Threads(1)->Threads(8);

}  // namespace
