// What the route handlers of one reference server share: its options, the checked content, the
// story rules, the storage, the token check and the story's last answers. Read-only after start,
// except the storage and the answers.
#pragma once

#include <memory>
#include <string>

#include "server/AnsweredStates.h"
#include "server/Auth.h"
#include "server/Content.h"
#include "server/ServerOptions.h"
#include "server/StoryRules.h"
#include "server/storage/Storage.h"

struct ServerContext {
  ServerContext(ServerOptions options, Content content, std::unique_ptr<Storage> storage)
      : options(std::move(options)),
        storyDir(this->options.contentDir + "/story"),
        imagesDir(this->options.contentDir + "/game-images"),
        content(std::move(content)),
        rules(this->content, this->options.seed),
        storage(std::move(storage)),
        auth(this->options.token) {}

  ServerOptions options;
  std::string storyDir;
  std::string imagesDir;
  Content content;
  StoryRules rules;
  std::unique_ptr<Storage> storage;
  Auth auth;
  AnsweredStates answered;
};
