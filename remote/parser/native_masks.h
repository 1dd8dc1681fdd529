#ifndef NATIVE_MASKS_H
#define NATIVE_MASKS_H

// The enable-mask commands of the native set (*ESE, *SRE, STATus ENABle):
// a whole number that fits the register, in effect at once, and the command
// ends in order with the instrument.

#include "RemoteStatus.h"
#include "native_dispatch.h"
#include "parser_errors.h"
#include "parser_extract.h"
#include "parser_services.h"

#include <limits>

namespace Parser {

template <typename Mask>
short setEnableMask(const NativeCall& call, int (RemoteStatus::*set)(Mask))
{
    unsigned int mask = 0;
    if (const short error = extractValue(call.params, &mask, 0))
        return error;
    if (mask > std::numeric_limits<Mask>::max())
        return PARSER_ERR_OUT_OF_RANGE;
    const short result = static_cast<short>((RemoteStatus::instance().*set)(static_cast<Mask>(mask)));
    if (result != 0)
        return result;
    return serializeOperation();
}

} // namespace Parser

#endif
