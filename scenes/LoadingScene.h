// The loading scene (scene 0): the start-up components with the progress bar, the version label and the
// update notice, and the managers that live for the whole run (server client with its connectivity
// pop-up, scene switch with its curtain and loading indicator, dialog, main-thread queue, analytics,
// forced saves).
#pragma once

// Builds the scene into the engine's current scene.
void BuildLoadingScene();
