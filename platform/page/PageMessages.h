// Calls from the hosting page into the game, as Unity's SendMessage: the name of a scene object, the name
// of an entry point and one text. Only components that take page messages are reached, and each answers
// only to the entry points it names, so the page cannot call anything else.
#pragma once

#include <string_view>

class IPageMessageReceiver {
 public:
  virtual ~IPageMessageReceiver() = default;
  // Handles one entry point; false for a name it does not have.
  virtual bool ReceivePageMessage(std::string_view entryPoint, std::string_view argument) = 0;
};

namespace PageMessages {

// Delivers to the first active scene object of that name whose component has the entry point. False
// (and a warning logged) when nothing took it.
bool Send(std::string_view objectName, std::string_view entryPoint, std::string_view argument);

}  // namespace PageMessages
