/*
 * Carries out remote requests for modes, input terminals and the self test on the operation
 * singletons. Each execute() makes its model call and hands the outcome to synchronize(), whose
 * first argument says what the request still waits for: nothing, an operation, a function change
 * or the self test. A refusal therefore normally travels in the code given to synchronize(), while
 * execute() itself returns MR_OK.
 */
#include "RemoteModeActions.h"

#include "FunctionManager.h"
#include "MathOperation.h"
#include "ViewHooks.h"
#include "primary/OhmsOperation.h"
#include "primary/PrimaryOperation.h"
#include "primary/SelfTestOperation.h"

namespace Kestrune {

// A function without a primary operation and an operation without acquisition settings both end as
// MR_NOT_SUPPORTED. The operation is used for its resolution only when settings were found, which
// implies that it is not null.
MRESULT RemoteApertureModeAction::execute()
{
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(m_function);
    AcquisitionSettings* pSettings = pOperation != nullptr ? pOperation->acquisitionSettings() : nullptr;
    const MRESULT code
        = pSettings != nullptr ? pSettings->setApertureMode(m_mode, pOperation->resolutionAsIndex()) : MR_NOT_SUPPORTED;
    synchronize(PENDING_OPERATION_COMPLETE, code);
    return MR_OK;
}

MRESULT RemoteOhmsModeAction::execute()
{
    synchronize(PENDING_OPERATION_COMPLETE, OhmsOperation::instance()->setMode(m_sensing, m_mode));
    return MR_OK;
}

// Makes the same model call as the base class and differs only in what it waits for: the function
// change, not the operation.
MRESULT RemoteOhmsTerminalSenseModeAction::execute()
{
    synchronize(PENDING_FUNCTION_CHANGE, OhmsOperation::instance()->setMode(m_sensing, m_mode));
    return MR_OK;
}

// Choice 2 depends on the scan calculation in force: with CALCULATION_RATIO it selects
// TERMINALS_SCAN_DIVISION, and a calculation not listed gives the deviation scan. A choice above 3
// completes at once with MR_FAILED and leaves the terminals alone.
MRESULT RemoteInputSelectionAction::execute()
{
    InputsOperation* pInputs = InputsOperation::instance();
    InputsOperation::INPUT_TYPE type = InputsOperation::TERMINALS_FRONT;
    switch (m_choice) {
    case 0:
        type = InputsOperation::TERMINALS_FRONT;
        break;
    case 1:
        type = InputsOperation::TERMINALS_REAR;
        break;
    case 2:
        switch (pInputs->scanCalculation()) {
        case InputsOperation::CALCULATION_DIFFERENCE:
            type = InputsOperation::TERMINALS_SCAN_DIFFERENCE;
            break;
        case InputsOperation::CALCULATION_RATIO:
            type = InputsOperation::TERMINALS_SCAN_DIVISION;
            break;
        default:
            type = InputsOperation::TERMINALS_SCAN_DEVIATION;
            break;
        }
        break;
    case 3:
        type = InputsOperation::TERMINALS_ISOLATED;
        break;
    default:
        synchronize(PENDING_IMMEDIATE, MR_FAILED);
        return MR_OK;
    }
    synchronize(PENDING_OPERATION_COMPLETE, pInputs->setTerminals(type));
    return MR_OK;
}

MRESULT Remote4470InputTerminalAction::execute()
{
    synchronize(PENDING_OPERATION_COMPLETE, InputsOperation::instance()->setTerminals(m_type));
    return MR_OK;
}

MRESULT RemoteInputTerminalQueryAction::execute()
{
    InputsOperation const* pInputs = InputsOperation::instance();
    // Front is asked for by itself and not taken as "not rear", since the terminals can also be
    // scanned or isolated.
    const bool isSelected = m_isRearAsked ? pInputs->isRear() : pInputs->isFront();
    synchronize(PENDING_IMMEDIATE, QVariant::fromValue<bool>(isSelected), MR_OK);
    return MR_OK;
}

MRESULT RemoteSelftestAction::execute()
{
    // The front panel shows the run as if it had been started there.
    if (QObject* pMenus = ViewHooks::instance(ViewHooks::MENU_MANAGER))
        QMetaObject::invokeMethod(pMenus, "onDiagnosticsSelected", Qt::DirectConnection);
    // The request is marked as waiting before the test is started, so the wait is in place by the
    // time the test can end.
    synchronize(PENDING_SELF_TEST);
    SelfTestOperation* pSelfTest = SelfTestOperation::instance();
    pSelfTest->setSelfTestType(SelfTestOperation::CUSTOMER_RUN_TEST);
    pSelfTest->setSelfTestLoopCount(1);
    // The inguard's list of steps may not be here yet, or may be old.
    pSelfTest->startSelfTestOnStepList();
    return MR_OK;
}

MRESULT RemoteCheckAcActiveAction::execute()
{
    const FunctionManager::FUNCTION active = FunctionManager::instance()->activePrimaryFunction();
    const bool isAc = active == FunctionManager::FN_ACV || active == FunctionManager::FN_ACI
        || active == FunctionManager::FN_ACI_SHUNT;
    synchronize(PENDING_IMMEDIATE, isAc ? MR_OK : MR_AC_FUNCTION_NOT_ACTIVE);
    return MR_OK;
}

// The count goes first: if the model refuses it with a negative code, the average type stays as it
// was. Unlike the other actions here, this one also returns the code.
MRESULT Remote4470RollingAverageAction::execute()
{
    MathOperation* pMath = MathOperation::instance();
    MRESULT code = pMath->setRollingAverageCount(m_count);
    if (code >= 0)
        code = pMath->setMathAverageType(MathOperation::ROLLING);
    synchronize(PENDING_OPERATION_COMPLETE, code);
    return code;
}

} // namespace Kestrune
