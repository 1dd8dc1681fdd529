#include "RemoteError.h"

#include "RemoteErrorTables.h"

#include <climits>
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

// The 4470 reports a failure its table has no row for as the row nearest to
// the native error's class (SCPI numbers from, to), so that it is queued.
// Rows are tried in order.
struct NearestRow
{
    int from;
    int to;
    short internalCode;
};

const NearestRow NEAREST_4470[] = {
    {-199, -100, -32668},    // command errors: the command error event
    {-200, -200, -31700},    // unavailable in this context: 1008
    {-221, -221, -31700},    // settings conflicts: 1008
    {-499, -400, -32647},    // query errors: the query error event
    {INT_MIN, -1, -31762},   // every other failure: 1013
};

short nearest4470Row(short internalCode)
{
    const ErrorMap::const_iterator native = NATIVE_ERRORS.find(internalCode);
    const int number = (native != NATIVE_ERRORS.end() ? native->second : NATIVE_ERRORS.at(UERR_UNDEFINED)).code();
    for (const NearestRow& row : NEAREST_4470) {
        if (number >= row.from && number <= row.to)
            return row.internalCode;
    }
    return 0;
}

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
    if (found != map.end())
        return found->second;
    // The 3458A's error register has no bit for a failure its table lacks:
    // the -32768 entry records nothing.
    if (language == REMLANG_NATIVE || language == REMLANG_3458)
        return map.at(UERR_UNDEFINED);
    return map.at(nearest4470Row(internalCode));
}
