// Scene 1, the menu.
#pragma once

void BuildMenuScene();
