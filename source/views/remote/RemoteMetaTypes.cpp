/*
 * Makes the value types that the remote side's queued signals and action results carry known to Qt
 * by name. One function runs down a flat list and hands each type to registerQueuedType() together
 * with the spelling a signal declaration uses. Qt copies the arguments of a queued call and needs
 * their registered types to do so, which is why the list has to be registered before connections
 * by name rely on it. The operation and settings headers are included because a type nested in a
 * class can be named only with that class's full definition.
 */
#include "RemoteMetaTypes.h"

#include "FunctionManager.h"
#include "IoManager.h"
#include "MResult.h"
#include "MathOperation.h"
#include "InputsOperation.h"
#include "OperationBase.h"
#include "QueuedType.h"
#include "RemoteHelpers.h"
#include "RemoteManager.h"
#include "primary/AcSettings.h"
#include "primary/AcquisitionSettings.h"
#include "primary/CounterOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/OhmsOperation.h"
#include "primary/OhmsSenseGroup.h"
#include "primary/PrtOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/ThermocoupleOperation.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/MemorySetupOperation.h"
#include "setup/ShuntData.h"
#include "setup/ShuntPropertyList.h"
#include "setup/TriggerOutput.h"
#include "setup/TriggerSettings.h"
#include "setup/TriggerSetupOperation.h"

#include <string>

namespace Kestrune {

// The name is the type as written here, inside the namespace; its own name
// is registered with it.
#define KESTRUNE_REMOTE_META_TYPE(T) registerQueuedType<T>(#T)

// The order of the entries does not matter. A type that a new queued signal carries needs an entry
// of its own here: without one a queued connection made by name fails at run time, while the
// compiler reports nothing.
void registerRemoteMetaTypes()
{
    registerQueuedType<MRESULT>("MRESULT");
    registerQueuedType<std::string>("std::string");
    registerQueuedType<uint32_t>("uint32_t");
    KESTRUNE_REMOTE_META_TYPE(REMOTE_FUNCTION);
    KESTRUNE_REMOTE_META_TYPE(CONDITION_REGISTER_EVENTS);
    // The two global types are written out because the macro would keep the leading colons in the
    // name, and "::EVENT_REGISTER_EVENTS" would not match a signal that spells the type without
    // them.
    registerQueuedType<::EVENT_REGISTER_EVENTS>("EVENT_REGISTER_EVENTS");
    registerQueuedType<::STATUS_REGISTER_EVENTS>("STATUS_REGISTER_EVENTS");
    KESTRUNE_REMOTE_META_TYPE(AcDcDifferenceInfo);
    KESTRUNE_REMOTE_META_TYPE(ShuntData);
    // Names are matched as text, so a nested type goes in with its class but without the outer
    // namespace: this entry gives "AcSettings::AC_BANDWIDTH". A signal that wrote AC_BANDWIDTH
    // alone would not find it.
    KESTRUNE_REMOTE_META_TYPE(AcSettings::AC_BANDWIDTH);
    KESTRUNE_REMOTE_META_TYPE(AcSettings::PEAK_TO_PEAK_METHOD);
    KESTRUNE_REMOTE_META_TYPE(AcSettings::SECONDARY_TYPE);
    KESTRUNE_REMOTE_META_TYPE(AcquisitionSettings::APERTURE_MODE);
    KESTRUNE_REMOTE_META_TYPE(CounterOperation::COUNTER_ZIN);
    KESTRUNE_REMOTE_META_TYPE(CounterOperation::FC_BANDWIDTH_LIMIT);
    KESTRUNE_REMOTE_META_TYPE(CounterOperation::FC_INPUT_PATH);
    KESTRUNE_REMOTE_META_TYPE(CounterOperation::FREQUENCY_COUNTER_GATE_TIME);
    KESTRUNE_REMOTE_META_TYPE(DigitizeOperation::DIGITIZE_AMPS_Z_AND_COUPLING);
    KESTRUNE_REMOTE_META_TYPE(DigitizeOperation::LOW_PASS_FILTER);
    KESTRUNE_REMOTE_META_TYPE(FunctionManager::ADJUST_ENTRY);
    KESTRUNE_REMOTE_META_TYPE(GlobalSetupOperation::LINE_FREQUENCY);
    KESTRUNE_REMOTE_META_TYPE(GlobalSetupOperation::STORE_READINGS_TO);
    KESTRUNE_REMOTE_META_TYPE(InputImpedanceSettings::INPUT_Z);
    KESTRUNE_REMOTE_META_TYPE(InputsOperation::INPUT_TYPE);
    KESTRUNE_REMOTE_META_TYPE(InputsOperation::SCAN_CALCULATION);
    KESTRUNE_REMOTE_META_TYPE(IoManager::SYSTEM_TEMPERATURE);
    KESTRUNE_REMOTE_META_TYPE(LookAndFeel::COLOR_SCHEME);
    KESTRUNE_REMOTE_META_TYPE(MathOperation::MATH_AVERAGE_TYPE);
    KESTRUNE_REMOTE_META_TYPE(MathOperation::MATH_REFERENCE_TYPE);
    KESTRUNE_REMOTE_META_TYPE(MemorySetupOperation::TIMESTAMP_MODE);
    KESTRUNE_REMOTE_META_TYPE(OhmsOperation::OHMS_FILTER);
    KESTRUNE_REMOTE_META_TYPE(OhmsSenseGroup::OHMS_MODE);
    KESTRUNE_REMOTE_META_TYPE(OperationBase::IMPEDANCE_AND_COUPLING);
    KESTRUNE_REMOTE_META_TYPE(OperationBase::TERMINAL_SENSING);
    KESTRUNE_REMOTE_META_TYPE(PrtOperation::PROBE_RESISTANCE);
    KESTRUNE_REMOTE_META_TYPE(RfPowerOperation::RF_POWER_READING_MODE);
    KESTRUNE_REMOTE_META_TYPE(RfPowerOperation::RF_POWER_UNITS);
    KESTRUNE_REMOTE_META_TYPE(ShuntPropertyList::SORT_SHUNT);
    KESTRUNE_REMOTE_META_TYPE(ThermocoupleOperation::SECONDARY_READING_STATE);
    KESTRUNE_REMOTE_META_TYPE(TriggerOutput::POLARITY);
    KESTRUNE_REMOTE_META_TYPE(TriggerOutput::TRIGGER_OUTPUT);
    KESTRUNE_REMOTE_META_TYPE(TriggerSettings::EVENT_SOURCE);
    KESTRUNE_REMOTE_META_TYPE(TriggerSettings::TRIGGER_DELAY);
    KESTRUNE_REMOTE_META_TYPE(TriggerSettings::TRIGGER_LAYER);
    KESTRUNE_REMOTE_META_TYPE(TriggerSetupOperation::EXTERNAL_EDGE);
    KESTRUNE_REMOTE_META_TYPE(TriggerSetupOperation::FILTER_SETTINGS);
    KESTRUNE_REMOTE_META_TYPE(TriggerSetupOperation::INITIATE_CONTINUOUS_MODE);
    KESTRUNE_REMOTE_META_TYPE(TriggerSetupOperation::INITIATE_MODE);
    KESTRUNE_REMOTE_META_TYPE(TriggerSetupOperation::LIVE_TRIGGER_EVENT);
    KESTRUNE_REMOTE_META_TYPE(TriggerSetupOperation::SLOPE_SETTINGS);
}

#undef KESTRUNE_REMOTE_META_TYPE

} // namespace Kestrune
