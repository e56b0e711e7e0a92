// Gives the localized text on its object one fixed argument set in the scene (a number of years, a
// price), so a caption such as "{0} years" needs no code of its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

enum class ArgType : std::int32_t { Int = 0, String = 1, Float = 2 };

class TextArgsInitilizer : public Component {
 public:
  COMPONENT_CLONE(TextArgsInitilizer)

  ArgType argType = ArgType::Int;
  std::int32_t intArg = 0;
  std::string stringArg;
  float floatArg = 0;

 protected:
  void OnEnable() override;
};
