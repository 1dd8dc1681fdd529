#pragma once

#include "QueuedType.h"
#include "language/InternationalString.h"

#include <QMetaType>

namespace Kestrune {

// The interface shared by primary and secondary operations, so that the
// function manager can reset and switch both kinds alike.
class OperationBase
{
public:
    enum TERMINAL_SENSING { TWO_WIRE = 0, THREE_WIRE = 1, FOUR_WIRE = 2 };
    enum COUPLING { AC_COUPLING = 0, DC_COUPLING = 1 };
    enum IMPEDANCE_AND_COUPLING {
        DC_AUTO_IMPEDANCE = 0,
        DC_1_MEGAOHM = 1,
        DC_10_MEGAOHM = 2,
        AC_1_MEGAOHM = 3,
        AC_10_MEGAOHM = 4,
    };

    static constexpr bool ILLUMINATE_INDICATOR = true;
    static constexpr bool DARKEN_INDICATOR = false;
    static constexpr bool ENABLE_AUTO_RANGING = true;

    virtual ~OperationBase() = default;

    virtual void initialize() = 0;
    virtual void remoteReset() = 0;
    virtual void setPowerCycleDefaults(bool enableAutoRanging) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled() = 0;
    virtual void setDisabled() = 0;
    virtual bool isLastOperation() const = 0;
    virtual void setLastOperation() = 0;

    static INTERNATIONAL_STRING convertToStringEnum(TERMINAL_SENSING sensing);
    static INTERNATIONAL_STRING convertToStringEnum(COUPLING coupling);
    static INTERNATIONAL_STRING convertToStringEnum(IMPEDANCE_AND_COUPLING value);
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::OperationBase::TERMINAL_SENSING)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::OperationBase::IMPEDANCE_AND_COUPLING)
