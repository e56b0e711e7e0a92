// The game scene (scene 2): the background, the status panel with its forward button, every window
// of a turn, the end pages and the small panels around them, built in code on the portrait canvas and
// wired to the turn controller.
#pragma once

// Builds the scene into the engine's current scene. The root is built inactive, wired, then switched
// on, so that every component wakes with its references in place.
void BuildGameScene();
