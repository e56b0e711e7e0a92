// The menu's one-time pages: the rating page and the endless mode's introduction, and the controller
// that opens them as the menu starts.
#pragma once

class GameObject;
class InfoPagesController;

namespace menuscene {

InfoPagesController* BuildInfoPages(GameObject* canvas);

}  // namespace menuscene
