#pragma once

#include "QueuedType.h"
#include "RemoteError.h"
#include "StatusRegisters.h"

#include <QMetaType>

namespace Kestrune {

// Registers the types that the remote side's queued signals and action
// results carry, under their full names and as the signals spell them inside
// the namespace ("AcSettings::SECONDARY_TYPE"), so that a queued connection
// made by name finds them too.
void registerRemoteMetaTypes();

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(::EVENT_REGISTER_EVENTS)
KESTRUNE_DECLARE_QUEUED_TYPE(::STATUS_REGISTER_EVENTS)
