// The services of the game in a page, installed once before any game code runs: local storage for the
// preferences, the IndexedDB-backed folders for files, the packed content, fetch for HTTP, the page's
// facts and the hosting page itself. The settings come from the text the page fetched beside the module.
#pragma once

void InstallWebServices();
