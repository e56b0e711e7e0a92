// The words of the console's status rule during a sentence: the character's standing and term.
#pragma once

#include <string>

namespace ConsoleStatus {

// " Standing: Errand boy · Time left: 5 mo. " of the answer's figures while that answer is being told
// (its consequences, the page of what changed), else of the state shown; an answer of an earlier game
// never counts. An endless game reads the time served.
std::string Words();

}  // namespace ConsoleStatus
