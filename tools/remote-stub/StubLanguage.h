// A stub command language for exercising the remote engine without the real
// parser. One command per call, ';' separated; every command run is logged.
#pragma once

#include "LanguageDispatcher.h"

#include <functional>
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

// A command a test adds in front of the stub's own (header upper case); it
// gets the parameter text and returns the handler's result. An empty
// handler removes it.
using ExtraCommand = std::function<short(const std::string& parameter)>;
void setExtraCommand(const std::string& header, ExtraCommand handler);
// What every query handler runs before it answers: 0 or the refusal.
short queryPreamble();

} // namespace stub
