#include "native_language.h"

#include "LanguageDispatcher.h"
#include "native_dispatch.h"
#include "parser_language.h"

namespace Parser {
namespace {

const LanguageDispatcher NATIVE = {nullptr, runNextOf<&SCPI_NativeTable, dispatch_6170_commands>,
                                   nullptr, nullptr};

} // namespace

void registerNativeLanguage()
{
    Uregister_language(REMLANG_NATIVE, &NATIVE);
}

} // namespace Parser
