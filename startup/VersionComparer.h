// The version gate: an application whose version, read as its joined digits ("1.1.2" is 112), is below the
// remote minimum shows its update notice (this component's own object) and loading stops there.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine/Component.h"

class VersionComparer : public Component {
 public:
  COMPONENT_CLONE(VersionComparer)

  void CheckVersion(std::int64_t critical);

  // The version text without its dots, read as a decimal number; none when that is not a number.
  static std::optional<std::int64_t> VersionNumber(std::string_view version);
};
