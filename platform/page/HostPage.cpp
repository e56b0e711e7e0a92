/*
 * Turns down each script with a fixed reason, evaluating nothing.
 */
#include "platform/page/IHostPage.h"

std::optional<std::string> NoHostPage::Evaluate(std::string_view) { return std::string("no hosting page"); }
