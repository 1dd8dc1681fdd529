#ifndef PARSER_ERRORS_H
#define PARSER_ERRORS_H

// Internal error codes the native handlers return beside the parser's own
// (scpi_types.h) and the engine's (RemoteTypes.h); the error tables turn them
// into remote errors.
enum : short {
    PARSER_ERR_UNAVAILABLE = -31746,        // -200 operation unavailable in this context
    PARSER_ERR_NOT_ETHERNET = -31702,       // -221 only available on the Ethernet port
    PARSER_ERR_OUT_OF_RANGE = -31762,       // -222
    PARSER_ERR_EMPTY_NV = -31706,           // -250 empty NV constant
    PARSER_ERR_PUD_PROTECTED = -32622,      // -203
    PARSER_ERR_NOT_REAL = -32648,           // -120 unexpected real value
    PARSER_ERR_STRING_TOO_LONG = -32662,    // -150 longer than the handler takes
};

#endif
