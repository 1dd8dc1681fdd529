/*
 * Carries out calibration, store, serial number and zero requests and decides when the waiting
 * sender gets its answer. An action checks the access level where one is needed, calls the model,
 * and either answers at once or names the event that has to arrive first. Values travel in a
 * QVariant under their own type and codes as short, which is how RemoteCalibrationView tells one
 * from the other. Apart from RemoteEnterAdjustmentAction, execute returns MR_OK even for a refused
 * request, since the refusal is in the answer.
 */
#include "RemoteCalibrationActions.h"

#include "FunctionManager.h"
#include "PromptEvent.h"
#include "ZeroOperation.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"
#include "setup/GlobalSetupOperation.h"

namespace Kestrune {

namespace {

bool hasAdjustmentAccess()
{
    // m_pInstance is read directly, so an AccessControl that does not exist counts as no access.
    AccessControl const* pAccess = AccessControl::m_pInstance;
    return pAccess != nullptr && pAccess->isAdjustmentAccessEnabled();
}

bool hasFactoryAccess()
{
    AccessControl const* pAccess = AccessControl::m_pInstance;
    return pAccess != nullptr && pAccess->isFactoryAccessEnabled();
}

// The explicit template argument keeps the variant's type at short, so a code cannot be mistaken
// for the qint64, unsigned or double values that queries answer with.
QVariant code(short result)
{
    return QVariant::fromValue<short>(result);
}

// Answers the sender at once.
void answer(QVariant const& result)
{
    FunctionManager::instance()->signalOperationCompletePending(result, CommandAction::PENDING_IMMEDIATE);
}

// Answers the sender with result once the acknowledgement of kind arrives.
void answerWith(CommandAction::PENDING_REMOTE_ACTION kind, QVariant const& result)
{
    FunctionManager::instance()->signalOperationCompletePending(result, kind);
}

// Without the access level an action needs, its sender is refused at once.
bool isRefused(bool hasAccess, short refusal)
{
    // A true return means the sender already has its answer, so the caller must leave without
    // touching the model or answering again.
    if (!hasAccess)
        answer(code(refusal));
    return !hasAccess;
}

// The point name and the input to apply are Latin-1 on the inguard; a
// controller gets them quoted, cut at the first NUL, in UTF-8.
QByteArray quoted(QString const& text)
{
    // The bytes are cut before they go to UTF-8: a text of AB, NUL, CD comes out as AB in quotes.
    QByteArray latin1 = text.toLatin1();
    const int end = latin1.indexOf('\0');
    if (end >= 0)
        latin1.truncate(end);
    return '"' + QString::fromLatin1(latin1).toUtf8() + '"';
}

} // namespace

MRESULT RemoteAdjustDefaultsAction::execute()
{
    FunctionManager::instance()->setRemoteAdjustDefaults();
    synchronize(PENDING_RANGE_CHANGE);
    return MR_OK;
}

MRESULT RemoteCalibrationActivationAction::execute()
{
    if (isRefused(hasFactoryAccess(), AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED))
        return MR_OK;
    AdjustOperation::instance()->setCorrectionApplication(m_on ? AdjustOperation::CORRECTION_ON
                                                               : AdjustOperation::CORRECTION_OFF);
    synchronize(PENDING_OPERATION_COMPLETE);
    return MR_OK;
}

MRESULT RemoteCalibrationActivationQueryAction::execute()
{
    answer(QVariant::fromValue(AdjustOperation::instance()->correctionApplication()));
    return MR_OK;
}

MRESULT RemoteCalibrationStoreAction::execute()
{
    if (isRefused(hasAdjustmentAccess(), AccessControl::MR_ADJUST_NOT_ACTIVATED))
        return MR_OK;
    const MRESULT result = AdjustOperation::instance()->setActiveStore(m_store);
    // Both accepted codes wait for operation complete, while any other code is final and answers
    // at once.
    if (result == MR_OK || result == MR_PENDING)
        answerWith(PENDING_OPERATION_COMPLETE, code(result));
    else
        answer(code(result));
    return MR_OK;
}

MRESULT RemoteCalibrationStoreDateAction::execute()
{
    answer(QVariant::fromValue<qint64>(AdjustOperation::instance()->getCertifiedDateAndTime()));
    return MR_OK;
}

MRESULT RemoteCalibrationStoreDumpAction::execute()
{
    const quint32 count = AdjustOperation::instance()->calibrationDumpItems();
    // Items count from 1: with 5 dump items, 1 to 5 pass while 0 and 6 are out of limits.
    if (m_item == 0 || m_item > count) {
        answer(code(MR_OUTSIDE_LIMITS));
        return MR_OK;
    }
    // The record the inguard sends replaces the result.
    synchronize(PENDING_CAL_POINT_INFO);
    // Asked for only after synchronize, so the wait is in place before the record can come back.
    GlobalSetupOperation::instance()->getCalInfo(m_item);
    return MR_OK;
}

MRESULT RemoteCalibrationStorePointAction::execute()
{
    if (isRefused(hasAdjustmentAccess(), AccessControl::MR_ADJUST_NOT_ACTIVATED))
        return MR_OK;
    const MRESULT result = AdjustOperation::instance()->setStep(m_point);
    // MR_OK is answered at once here, unlike in setting a store: only a pending step waits for a
    // range change.
    if (result == MR_PENDING)
        answerWith(PENDING_RANGE_CHANGE, code(result));
    else
        answer(code(result));
    return MR_OK;
}

MRESULT RemoteCalibrationStoreQueryAction::execute()
{
    // The store is read now, but its value is held back until operation complete arrives.
    answerWith(PENDING_OPERATION_COMPLETE, QVariant::fromValue(AdjustOperation::instance()->activeStore()));
    return MR_OK;
}

MRESULT RemoteCalibrationTargetDescriptionAction::execute()
{
    // A quoted text goes out as a QByteArray and a refusal as a short; textResult in the view
    // relies on that difference.
    if (hasAdjustmentAccess())
        answer(QVariant(quoted(AdjustOperation::instance()->getPointName())));
    else
        answer(code(AccessControl::MR_ADJUST_NOT_ACTIVATED));
    return MR_OK;
}

MRESULT RemoteCalibrationTargetInputQueryAction::execute()
{
    if (hasAdjustmentAccess())
        answer(QVariant(quoted(AdjustOperation::instance()->getInputString())));
    else
        answer(code(AccessControl::MR_ADJUST_NOT_ACTIVATED));
    return MR_OK;
}

MRESULT RemoteCalibrationTargetValueAction::execute()
{
    // setTarget runs only when access is granted, because the conditional evaluates just the
    // chosen side.
    answer(code(hasAdjustmentAccess() ? AdjustOperation::instance()->setTarget(m_target)
                                      : AccessControl::MR_ADJUST_NOT_ACTIVATED));
    return MR_OK;
}

MRESULT RemoteCalibrationTargetValueQueryAction::execute()
{
    if (hasAdjustmentAccess())
        answer(QVariant::fromValue<double>(AdjustOperation::instance()->target()));
    else
        answer(code(AccessControl::MR_ADJUST_NOT_ACTIVATED));
    return MR_OK;
}

MRESULT RemoteCalibrationTriggerAction::execute()
{
    if (isRefused(hasAdjustmentAccess(), AccessControl::MR_ADJUST_NOT_ACTIVATED))
        return MR_OK;
    // The inguard's activity response replaces the result.
    synchronize(PENDING_ADJUST_ACTIVITY);
    AdjustOperation::instance()->adjust();
    return MR_OK;
}

MRESULT RemoteClearCalibrationStoresAction::execute()
{
    if (isRefused(hasFactoryAccess(), AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED))
        return MR_OK;
    synchronize(PENDING_ADJUST_ACTIVITY);
    AdjustOperation::instance()->onClearCertifiedStores();
    return MR_OK;
}

MRESULT RemoteCopyToBaseCalibrationStoreAction::execute()
{
    if (isRefused(hasAdjustmentAccess(), AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED))
        return MR_OK;
    synchronize(PENDING_ADJUST_ACTIVITY);
    AdjustOperation::instance()->onCopyCertifiedStoresToBaseline();
    return MR_OK;
}

MRESULT RemoteCountCalibrationStoresAction::execute()
{
    answer(QVariant::fromValue<unsigned int>(AdjustOperation::instance()->calibrationDumpItems()));
    return MR_OK;
}

MRESULT RemoteSetSerialNumberAction::execute()
{
    if (isRefused(hasFactoryAccess(), AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED))
        return MR_OK;
    const short result = Capabilities::instance()->setSerialNumber(m_serialNumber);
    if (isSuccess(result))
        answerWith(PENDING_OPERATION_COMPLETE, code(result));
    else
        answer(code(result));
    return MR_OK;
}

MRESULT RemoteZeroAction::execute()
{
    FunctionManager* pFunctions = FunctionManager::instance();
    // This code stands when the active function does not allow zeroing, in which case the zero
    // operation is not touched.
    MRESULT result = ZeroOperation::MR_OPERATION_UNAVAILABLE;
    if (FunctionManager::isZeroingAllowed(pFunctions->activePrimaryFunction())) {
        pFunctions->setZeroOperation();
        ZeroOperation* pZero = ZeroOperation::instance();
        if (m_action == ZERO)
            result = m_selector == 0 ? pZero->zeroActiveRange() : pZero->zeroActiveFunction();
        else
            result = m_selector == 0 ? pZero->clearZeroedRange() : pZero->clearZeroedFunction();
    }
    // The zero acknowledgement's code becomes the result.
    synchronize(PENDING_ZERO, result);
    return MR_OK;
}

// Changing passcodes can take several runs. The first finds access on, calls resetAdjust, sets
// m_isLeavingFirst and ends busy. Once access is off, runs stay busy while FN_ADJUST is still the
// active function; the next run after that calls setAdjust with the new passcode.
MRESULT RemoteEnterAdjustmentAction::execute()
{
    FunctionManager* pFunctions = FunctionManager::instance();
    const bool isLeaving = m_passcode.isEmpty();
    FunctionManager::ADJUST_ENTRY entry;
    if (isLeaving) {
        entry = pFunctions->resetAdjust();
    } else if (hasAdjustmentAccess()) {
        // Leave first; this action runs again once the previous function is back.
        entry = pFunctions->resetAdjust();
        // Replaces the result of resetAdjust, so this run ends busy below and sends no answer for
        // the leaving step.
        entry.functionChangeResult = MR_OPERATION_BUSY;
        m_isLeavingFirst = true;
    } else if (m_isLeavingFirst && pFunctions->activePrimaryFunction() == FunctionManager::FN_ADJUST) {
        // The way out of adjustment is not complete yet.
        return MR_OPERATION_BUSY;
    } else {
        entry = pFunctions->setAdjust(m_passcode);
    }

    // Must come before any answer: the sender keeps waiting for the run that finishes the change.
    if (entry.functionChangeResult == MR_OPERATION_BUSY)
        return MR_OPERATION_BUSY;
    if (entry.functionChangeResult < 0) {
        answer(code(entry.functionChangeResult));
        return entry.functionChangeResult;
    }

    // Leaving and a refused passcode both clear the prompt; only an accepted passcode posts one.
    if (!isLeaving && isSuccess(entry.accessResult))
        PromptEvent::postPrompt(entry.isFactoryAccessEnabled ? STR_REMOTE_FACTORY_SETTINGS_ENABLED
                                                             : STR_REMOTE_CALIBRATION_SETTINGS_ENABLED,
                                0);
    else
        PromptEvent::clearPrompt();

    // Only a change of function brings the acknowledgement; a refused
    // passcode or an entry that changed nothing answers at once.
    if (entry.functionChangeResult == MR_PENDING)
        answerWith(isLeaving ? PENDING_FUNCTION_CHANGE : PENDING_ADJUST_READY, code(entry.accessResult));
    else
        answer(code(entry.accessResult));
    // The two results part here: the sender is given the access result, the caller of execute gets
    // the function change.
    return entry.functionChangeResult;
}

} // namespace Kestrune
