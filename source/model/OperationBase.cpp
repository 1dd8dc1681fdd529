#include "OperationBase.h"

#include <array>

namespace Kestrune {

INTERNATIONAL_STRING OperationBase::convertToStringEnum(TERMINAL_SENSING sensing)
{
    switch (sensing) {
    case TWO_WIRE:
        return STR_WIRE_2;
    case THREE_WIRE:
        return STR_WIRE_3;
    default:
        return STR_WIRE_4;
    }
}

INTERNATIONAL_STRING OperationBase::convertToStringEnum(COUPLING coupling)
{
    return coupling == AC_COUPLING ? STR_SK_AC : STR_SK_DC;
}

INTERNATIONAL_STRING OperationBase::convertToStringEnum(IMPEDANCE_AND_COUPLING value)
{
    static constexpr std::array<INTERNATIONAL_STRING, 5> labels = {
        STR_DC_AUTO, STR_DC_OHMS_1_MEGA, STR_DC_OHMS_10_MEGA, STR_AC_OHMS_1_MEGA, STR_AC_OHMS_10_MEGA,
    };
    const auto index = static_cast<unsigned>(value);
    return index < labels.size() ? labels[index] : STR_NULL;
}

} // namespace Kestrune
