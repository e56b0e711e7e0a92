/*
 * Turns the field chosen by argType into a one-element argument list for the LocalizationText on
 * the same object each time it is enabled; without one it does nothing.
 */
#include "startup/TextArgsInitilizer.h"

#include "platform/engine/GameObject.h"
#include "startup/LocalizationText.h"

void TextArgsInitilizer::OnEnable() {
  auto* localized = GetComponent<LocalizationText>();
  if (!localized) return;
  switch (argType) {
    case ArgType::Int:
      localized->SetData(LocalizationArgs{std::int64_t{intArg}});
      break;
    case ArgType::String:
      localized->SetData(LocalizationArgs{stringArg});
      break;
    case ArgType::Float:
      localized->SetData(LocalizationArgs{floatArg});
      break;
    default:
      break;
  }
}
