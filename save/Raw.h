// The wrapper that carries a text into the cloud database: a node holding the save text T is the
// object {"data": T}.
#pragma once

#include <string>
#include <utility>

#include "story/records/Fields.h"

struct Raw {
  OptionalText data;

  Raw() = default;
  explicit Raw(std::string text) : data(std::move(text)) {}

  MORVANE_FIELDS(Raw, data)
};
