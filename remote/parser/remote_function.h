#ifndef REMOTE_FUNCTION_CODES_H
#define REMOTE_FUNCTION_CODES_H

// The remote function code every function command carries from its handler
// into the remote views: which measurement function (or function-like
// setting) a shared handler works on.

#define REMOTE_FUNCTION_CODES(X)       \
    X(REMOTE_FN_NONE, -1)              \
    X(REMOTE_FN_DCV, 0)                \
    X(REMOTE_FN_ACV, 1)                \
    X(REMOTE_FN_DCI, 2)                \
    X(REMOTE_FN_ACI, 3)                \
    X(REMOTE_FN_DCI_SHUNT, 4)          \
    X(REMOTE_FN_ACI_SHUNT, 5)          \
    X(REMOTE_FN_TWO_WIRE_OHMS, 6)      \
    X(REMOTE_FN_FOUR_WIRE_OHMS, 7)     \
    X(REMOTE_FN_DIGITIZE_VOLTAGE, 8)   \
    X(REMOTE_FN_DIGITIZE_CURRENT, 9)   \
    X(REMOTE_FN_CAPACITANCE, 10)       \
    X(REMOTE_FN_FREQUENCY, 11)         \
    X(REMOTE_FN_PERIOD, 12)            \
    X(REMOTE_FN_THERMOCOUPLE, 13)      \
    X(REMOTE_FN_TWO_WIRE_PRT, 14)      \
    X(REMOTE_FN_THREE_WIRE_PRT, 15)    \
    X(REMOTE_FN_FOUR_WIRE_PRT, 16)     \
    X(REMOTE_FN_RF_POWER, 17)          \
    X(REMOTE_FN_COUNTER_ACV, 18)       \
    X(REMOTE_FN_COUNTER_ACI, 19)       \
    X(REMOTE_FN_SELF_TEST, 20)         \
    X(REMOTE_FN_NORMAL_OHMS, 21)       \
    X(REMOTE_FN_HIV_OHMS, 22)          \
    X(REMOTE_FN_TRUE_OHMS, 23)         \
    X(REMOTE_FN_PRT, 24)               \
    X(REMOTE_FN_INSTRUMENT_SETUP, 25)  \
    X(REMOTE_FN_MATH, 26)

#define REMOTE_FUNCTION_ENUMERATOR(name, code) name = code,
enum REMOTE_FUNCTION : int { REMOTE_FUNCTION_CODES(REMOTE_FUNCTION_ENUMERATOR) };
#undef REMOTE_FUNCTION_ENUMERATOR

// The enumerator's name ("REMOTE_FN_DCV"), or null for a code outside the list.
const char* RemoteFunctionName(int code);

#endif
