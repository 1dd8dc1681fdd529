// Names shared by the whole remote side: ports, languages and the internal
// error codes the message exchange raises itself.
#pragma once

enum ENUM_REMPORT { REMPORT_GPIB = 0, REMPORT_ETHERNET = 1, REMPORT_USBTMC = 2 };
enum ENUM_REMLANG { REMLANG_NATIVE = 0, REMLANG_4470 = 1, REMLANG_3458 = 2 };

// Internal codes (negative 16-bit) the engine reports or passes around.
enum : short {
    UERR_END_OF_MESSAGE = -32758,  // the line holds no further command; never reported
    UERR_SYNTAX = -32668,
    UERR_COMMAND_BUFFER_OVERFLOW = -32665,
    UERR_QUERY_INTERRUPTED = -32647,
    UERR_QUERY_UNTERMINATED = -32638,
    UERR_QUERY_DEADLOCK = -32637,
    UERR_QUERY_AFTER_INDEFINITE = -32636,
    UERR_QUEUE_OVERFLOW = -32633,
    UERR_SAVE_FAILED = -26672,
    UERR_UNDEFINED = -32768,
};
