/*
 * Resolves the receiver named in a softkey row to a live QObject, or to the Qt meta object of its
 * class. The two functions switch over the same MenuReceiver values. The first asks the operation
 * singletons, and through them their setting adapters, at the moment of the call, so its answer
 * depends on what exists then. The second needs no instance and gives the class whose signals and
 * slots a row's method text has to match. A receiver added to one switch belongs in the other too.
 */
#include "MeasurementMenuReceivers.h"

#include "AnalyzeOperation.h"
#include "InputsOperation.h"
#include "MathOperation.h"
#include "MeasurementMenuTables.h"
#include "ZeroOperation.h"
#include "adapters/AnalyzeHistogramBinSetupAdapter.h"
#include "adapters/LimitsAdapter.h"
#include "adapters/MathSetupAdapter.h"
#include "adapters/TriggerEpochAdapters.h"
#include "adapters/TriggerExtendedSettingsAdapter.h"
#include "adapters/TriggerInitiateModeAdapter.h"
#include "adapters/TriggerSetupAdapter.h"
#include "adapters/TriggerSignalLevelAdapter.h"
#include "adapters/TriggerSummaryPopupAdapters.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/TriggerOutput.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

namespace {

// Takes the getter as a member pointer, so the null check on the operation is written once for the
// six trigger adapters. Member pointers don't convert on return type: a getter passed here must be
// declared as returning ModelAdapterBase*, not a derived adapter.
QObject* triggerAdapter(ModelAdapterBase* (TriggerSetupOperation::*model)())
{
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    return trigger != nullptr ? (trigger->*model)() : nullptr;
}

} // namespace

QObject* measurementMenuReceiver(MenuReceiver receiver)
{
    switch (receiver) {
    case MenuReceiver::TRIGGER_SUMMARY:
        return triggerAdapter(&TriggerSetupOperation::summaryTriggerModel);
    case MenuReceiver::TRIGGER_EXTENDED:
        return triggerAdapter(&TriggerSetupOperation::extendedTriggerModel);
    case MenuReceiver::TRIGGER_EXTERNAL_EDGE:
        return triggerAdapter(&TriggerSetupOperation::externalEdgeSettingsModel);
    case MenuReceiver::TRIGGER_SIGNAL_LEVEL:
        return triggerAdapter(&TriggerSetupOperation::signalLevelModel);
    case MenuReceiver::TRIGGER_INITIATE_MODE:
        return triggerAdapter(&TriggerSetupOperation::advancedTriggerInitiateModeModel);
    case MenuReceiver::TRIGGER_EPOCH:
        return triggerAdapter(&TriggerSetupOperation::epochStartStopModel);
    case MenuReceiver::INPUTS:
        return InputsOperation::instance();
    case MenuReceiver::ZERO:
        return ZeroOperation::instance();
    case MenuReceiver::TRIGGER_OUTPUT:
        // Read straight from the static pointer, so the result is null as long as that pointer is.
        return TriggerOutput::m_pInstance;
    case MenuReceiver::ANALYZE:
        return AnalyzeOperation::instance();
    // The adapter belongs to an operation that may not exist, so the operation is checked before
    // it is asked. Math and limits follow the same pattern.
    case MenuReceiver::HISTOGRAM_BIN: {
        AnalyzeOperation* analyze = AnalyzeOperation::instance();
        return analyze != nullptr ? analyze->histogramBinSetupModel() : nullptr;
    }
    case MenuReceiver::MATH_SETUP: {
        MathOperation* math = MathOperation::instance();
        return math != nullptr ? math->mathSetupModel() : nullptr;
    }
    case MenuReceiver::LIMITS: {
        GlobalSetupOperation* setup = GlobalSetupOperation::instance();
        return setup != nullptr ? setup->limitsSetupModel() : nullptr;
    }
    // Receivers of other areas, such as MEMORY_SETUP, end here and yield null.
    default:
        break;
    }
    return nullptr;
}

// Answers even while the operations are absent: for HISTOGRAM_BIN it returns the adapter's meta
// object when the lookup above would return null.
QMetaObject const* measurementMenuReceiverMetaObject(MenuReceiver receiver)
{
    switch (receiver) {
    case MenuReceiver::TRIGGER_SUMMARY:
        return &TriggerSetupAdapter::staticMetaObject;
    case MenuReceiver::TRIGGER_EXTENDED:
        return &TriggerExtendedSettingsAdapter::staticMetaObject;
    case MenuReceiver::TRIGGER_EXTERNAL_EDGE:
        return &TriggerSummaryExternalEdgeAdapter::staticMetaObject;
    case MenuReceiver::TRIGGER_SIGNAL_LEVEL:
        return &TriggerSignalLevelAdapter::staticMetaObject;
    case MenuReceiver::TRIGGER_INITIATE_MODE:
        return &TriggerInitiateModeAdapter::staticMetaObject;
    case MenuReceiver::TRIGGER_EPOCH:
        return &TriggerEpochStartStopAdapter::staticMetaObject;
    case MenuReceiver::INPUTS:
        return &InputsOperation::staticMetaObject;
    case MenuReceiver::ZERO:
        return &ZeroOperation::staticMetaObject;
    case MenuReceiver::TRIGGER_OUTPUT:
        return &TriggerOutput::staticMetaObject;
    case MenuReceiver::ANALYZE:
        return &AnalyzeOperation::staticMetaObject;
    case MenuReceiver::HISTOGRAM_BIN:
        return &AnalyzeHistogramBinSetupAdapter::staticMetaObject;
    case MenuReceiver::MATH_SETUP:
        return &MathSetupAdapter::staticMetaObject;
    case MenuReceiver::LIMITS:
        return &LimitsAdapter::staticMetaObject;
    default:
        break;
    }
    return nullptr;
}

} // namespace Kestrune
