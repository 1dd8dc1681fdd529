#include "RemoteError.h"

#include "RemoteErrorTables.h"

#include <map>

namespace {

using ErrorMap = std::map<short, RemoteError>;

ErrorMap buildMap(const RemoteErrorTable& table, bool is3458)
{
    ErrorMap map;
    for (std::size_t i = 0; i < table.count; ++i) {
        const RemoteErrorRow& row = table.rows[i];
        // A 3458A text is its error number, a comma and the quoted message.
        const std::string text = is3458
            ? std::to_string(row.number3458) + ",\"" + row.text + "\""
            : std::string(row.text);
        map.emplace(row.internalCode, RemoteError(row.code, text.c_str(), row.event));
    }
    return map;
}

const ErrorMap NATIVE_ERRORS = buildMap(NATIVE_ERROR_ROWS, false);
const ErrorMap EMULATE_4470_ERRORS = buildMap(EMULATE_4470_ERROR_ROWS, false);
const ErrorMap EMULATE_3458_ERRORS = buildMap(EMULATE_3458_ERROR_ROWS, true);

} // namespace

RemoteError::RemoteError(int code, const char* text, EVENT_REGISTER_EVENTS eventBits)
    : m_code(code), m_text(text ? text : ""), m_eventBits(eventBits)
{
}

RemoteError RemoteError::findItem(short internalCode, ENUM_REMLANG language)
{
    const ErrorMap& map = language == REMLANG_NATIVE ? NATIVE_ERRORS
                        : language == REMLANG_3458   ? EMULATE_3458_ERRORS
                                                     : EMULATE_4470_ERRORS;
    auto found = map.find(internalCode);
    return found != map.end() ? found->second : map.at(UERR_UNDEFINED);
}
