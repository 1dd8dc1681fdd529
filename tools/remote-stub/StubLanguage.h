// A stub command language for exercising the remote engine without the real
// parser. One command per call, ';' separated; every command run is logged.
#pragma once

#include "LanguageDispatcher.h"

#include <string>
#include <vector>

namespace stub {

// The stub's dispatcher, to register for any language.
const LanguageDispatcher& language();
// The commands run so far, in order, as typed (trimmed).
std::vector<std::string> commandLog();
void clearCommandLog();
// The bytes of BIG? n: 'A' to 'Z' repeated.
std::string bigBlockData(unsigned int n);

} // namespace stub
