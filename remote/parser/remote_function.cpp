/*
 * Maps a function code to its enumerator's name through a switch generated from the code list.
 */
#include "remote_function.h"

const char* RemoteFunctionName(int code)
{
#define REMOTE_FUNCTION_CASE(name, value) \
    case value:                           \
        return #name;
    switch (code) {
        REMOTE_FUNCTION_CODES(REMOTE_FUNCTION_CASE)
    }
#undef REMOTE_FUNCTION_CASE
    return nullptr;
}
