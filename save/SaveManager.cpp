#include "save/SaveManager.h"

void SaveManager::SaveState(const State&, bool) {}
void SaveManager::ReportEvent(const Event&) {}
void SaveManager::ReportStartValues(std::int32_t, std::int32_t) {}
