// The rows of the three error tables (data in RemoteErrorTables.cpp).
#pragma once

#include "RemoteError.h"

#include <cstddef>

struct RemoteErrorRow
{
    short internalCode;
    int code;                   // SCPI number, 4470 number or 3458A bit weight
    EVENT_REGISTER_EVENTS event;
    int number3458;             // 3458A error number (3458A table only)
    const char* text;           // native text, or the 3458A message
};

struct RemoteErrorTable
{
    const RemoteErrorRow* rows;
    std::size_t count;
};

extern const RemoteErrorTable NATIVE_ERROR_ROWS;
extern const RemoteErrorTable EMULATE_4470_ERROR_ROWS;
extern const RemoteErrorTable EMULATE_3458_ERROR_ROWS;
