// A remote error as the active language reports it, and the three tables
// that turn an internal code into one.
#pragma once

#include "RemoteTypes.h"

#include <string>

// Standard event status events (bit values in StatusRegisters.h).
enum EVENT_REGISTER_EVENTS {
    EVENT_NONE = 0, EVENT_POWER_ON, EVENT_COMMAND_ERROR, EVENT_EXECUTION_ERROR,
    EVENT_DEVICE_ERROR, EVENT_QUERY_ERROR, EVENT_OPERATION_COMPLETE
};

class RemoteError
{
public:
    RemoteError() = default;
    RemoteError(int code, const char* text, EVENT_REGISTER_EVENTS eventBits);

    // Native: the SCPI number; 4470: its error number (0: not queued);
    // 3458A: the error-register bit weight (0: nothing recorded).
    int code() const { return m_code; }
    std::string text() const { return m_text; }
    void setText(const std::string& text) { m_text = text; }
    EVENT_REGISTER_EVENTS eventBits() const { return m_eventBits; }

    // The entry of language's table for internalCode. A code the native or
    // the 3458A table lacks takes its -32768 entry (the 3458A's records
    // nothing); one the 4470 table lacks takes its entry nearest to the
    // native error's class. Language 0 is native, 2 the 3458A, any other
    // value the 4470.
    static RemoteError findItem(short internalCode, ENUM_REMLANG language);

private:
    int m_code = 0;
    std::string m_text;
    EVENT_REGISTER_EVENTS m_eventBits = EVENT_NONE;
};
