/*
 * Offers a page's call to the named object's components in turn until one takes it.
 */
#include "platform/page/PageMessages.h"

#include <fmt/format.h>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

bool PageMessages::Send(std::string_view objectName, std::string_view entryPoint, std::string_view argument) {
  if (GameObject* object = GameObject::Find(objectName)) {
    for (Component* component : object->GetComponents<Component>()) {
      auto* receiver = component->As<IPageMessageReceiver>();
      // A disabled component is never asked, and one that answers false passes the call on.
      if (receiver && component->enabled() && receiver->ReceivePageMessage(entryPoint, argument)) return true;
    }
  }
  Log::Warning(fmt::format("The page's call {}.{} reached nothing", objectName, entryPoint));
  return false;
}
