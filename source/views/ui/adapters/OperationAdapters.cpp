// The setting adapters that the operations hand to the menus. The operations
// declare the accessors; they are defined here, with the adapters they make,
// so the model does not link against the UI. An accessor that is virtual or
// invokable stays with its operation: the operation's meta-object or virtual
// table refers to it.
#include "CreateOnFirstUse.h"
#include "MathOperation.h"
#include "adapters/CounterSettingsAdapter.h"
#include "adapters/DigitizeAdapter.h"
#include "adapters/MathReferenceAdapter.h"
#include "adapters/MathSetupAdapter.h"
#include "adapters/RfPowerSettingsAdapter.h"
#include "primary/CounterOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/RfPowerOperation.h"

namespace Kestrune {

ModelAdapterBase* CounterOperation::settingsAdapter()
{
    return createOnFirstUse(m_pSettingsAdapter, nullptr);
}

RfPowerSettingsAdapter* RfPowerOperation::settingsAdapter()
{
    return createOnFirstUse(m_pSettingsAdapter);
}

MathSetupAdapter* MathOperation::mathSetupModel()
{
    return createOnFirstUse(m_pMathSetupModel, nullptr);
}

MathReferenceAdapter* MathOperation::mathReferenceModel()
{
    return createOnFirstUse(m_pMathReferenceModel, nullptr);
}

DigitizeAdapter* DigitizeOperation::digitizeMeasureModel()
{
    return createOnFirstUse(m_pMeasureModel, nullptr);
}

} // namespace Kestrune
