// The seam between the parser thread and a command language. Each language
// (native SCPI, 4470A, 3458A) registers one LanguageDispatcher with
// Uregister_language; the parser thread selects the active language's entry
// before every command, so a language switch takes effect at the next one.
#pragma once

#include "RemoteTypes.h"

#include <string>

struct LanguageDispatcher
{
    void* context;

    // Required. Parses and runs the next command of the line at *cursor and
    // moves *cursor past it (and past its ';'). resetTree asks for a parse
    // from the root of the command tree (first command of a line). Returns
    // the handler's result (0 or more), a negative error code (the rest of
    // the line is then dropped and the code reported), or
    // UERR_END_OF_MESSAGE when the line holds no further command.
    short (*runNext)(void* context, const char** cursor, bool resetTree);

    // Optional. Rewrites a whole line before it is parsed (the 3458A line
    // formatter). Called once per line: 0 and the line in *rewritten, or a
    // negative code that refuses the line. The result must fit the line
    // buffer, otherwise the line is refused as too long.
    short (*rewriteLine)(void* context, const char* line, std::string* rewritten);

    // Optional. The last command line seen, which the 3458A error texts
    // insert in place of their '%'.
    std::string (*lastCommand)(void* context);

    // Optional. The command a device trigger stands for in this language's
    // program; null: "*TRG".
    const char* triggerCommand = nullptr;
};

// Registers dispatcher for language (null removes it). The dispatcher must
// outlive its registration.
void Uregister_language(ENUM_REMLANG language, const LanguageDispatcher* dispatcher);
// The dispatcher registered for language, or null.
const LanguageDispatcher* Ulanguage_dispatcher(ENUM_REMLANG language);
