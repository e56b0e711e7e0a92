// Tells the player that there is no connection: a pop-up shown when requests start failing with
// network errors and hidden on the first success. One instance for the whole run.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Run.h"

class InternetConnectionCheck : public Component {
 public:
  COMPONENT_CLONE(InternetConnectionCheck)

  static bool& hasInternet() { return Part().hasInternet; }
  static bool& initialized() { return Part().initialized; }

  GameObject* popUp = nullptr;  // set by the scene

  // Shows the pop-up on the change to offline, hides it on the change to online; repeats change nothing.
  void InternetStatusUpdate(bool status);

  void RemapReferences(const ObjectRemap& remap) override { remap.Map(popUp); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;

  struct RunPart {
    bool hasInternet = true;
    bool initialized = false;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
