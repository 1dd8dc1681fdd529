#ifndef NATIVE_LANGUAGE_H
#define NATIVE_LANGUAGE_H

// The native SCPI command set as a language of the message exchange: each
// command of a line is matched against the native table and dispatched.

namespace Parser {

// Registers the native set for language 0 (replacing whatever was there).
void registerNativeLanguage();

} // namespace Parser

#endif
