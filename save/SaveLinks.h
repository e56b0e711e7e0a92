// How the saved game hears the story client: after every answer it stores the game, so the save always
// holds the state the server last sent. Part of linking a run (LinkGame).
#pragma once

void LinkSave();
