// What the route handlers of one reference server share: its options, the checked content, the
// story rules, the player store and the token check. Read-only after start, except the store.
#pragma once

#include <memory>
#include <string>

#include "server/Auth.h"
#include "server/Content.h"
#include "server/PlayerStore.h"
#include "server/ServerOptions.h"
#include "server/StoryRules.h"

struct ServerContext {
  ServerContext(ServerOptions options, Content content, std::unique_ptr<PlayerStore> store)
      : options(std::move(options)),
        storyDir(this->options.contentDir + "/story"),
        imagesDir(this->options.contentDir + "/game-images"),
        content(std::move(content)),
        rules(this->content, this->options.seed),
        store(std::move(store)),
        auth(this->options.token) {}

  ServerOptions options;
  std::string storyDir;
  std::string imagesDir;
  Content content;
  StoryRules rules;
  std::unique_ptr<PlayerStore> store;
  Auth auth;
};
