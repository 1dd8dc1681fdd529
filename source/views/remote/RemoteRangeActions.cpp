/*
 * Applies remote range, resolution and auto-ranging requests to the range table of a measurement
 * function. The requests wrap their change in a callable; setPendingAction, or completeInline for
 * the two emulation requests, finds the table and operation, and completeRangeChange makes the
 * change and picks from its code what the sender waits for. The queries only read the table and
 * complete at once. Results reach the sender through the function manager's signal, so execute()
 * returns MR_OK even when the change was refused.
 */
#include "RemoteRangeActions.h"

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "primary/OhmsOperation.h"
#include "primary/PrimaryOperation.h"
#include "primary/ranges/DevorizeRanges.h"

namespace Kestrune {
namespace {

void completeWith(short result, CommandAction::PENDING_REMOTE_ACTION kind)
{
    FunctionManager::instance()->signalOperationCompletePending(QVariant::fromValue<short>(result), kind);
}

// The completion of a change of a table once it is known whether the table
// is the one in use.
void completeRangeChange(DevorizeRanges* pRanges, PrimaryOperation* pOperation, bool isActive,
                         RemoteRangeOrResolutionAction::Change const& change)
{
    // A function without a table must still be completed, since the sender is waiting for an
    // answer.
    if (pRanges == nullptr) {
        completeWith(MR_NOT_SUPPORTED, CommandAction::PENDING_IMMEDIATE);
        return;
    }
    // The change edits the table in place, so the former state has to be copied first for
    // keepChosenRange.
    const DevorizeRanges before(*pRanges);
    short code = change(*pRanges);
    // Only a pending change is offered for keeping. If that fails, the new code skips the range
    // request below and ends in the last branch.
    if (code == MR_PENDING && pOperation != nullptr && !pOperation->keepChosenRange(pRanges, before))
        code = MR_SAVE_FAILED;
    if (code == MR_PENDING) {
        // The operation gets the request whether or not the table is in use; isActive decides only
        // what the sender waits for.
        if (pOperation != nullptr)
            pOperation->createAndPostRangeChangeRequest(pRanges);
        completeWith(MR_OK, isActive ? CommandAction::PENDING_RANGE_CHANGE : CommandAction::PENDING_IMMEDIATE);
    } else if (code == MR_OK && isActive) {
        // pOperation needs no check: both callers set isActive only for a non-null operation.
        pOperation->refreshResolutionParameters();
        completeWith(MR_OK, CommandAction::PENDING_OPERATION_COMPLETE);
    } else {
        // Refusals and failed saves end here, and so does MR_OK for a table not in use.
        completeWith(code, CommandAction::PENDING_IMMEDIATE);
    }
}

// The emulations' own requests count the enabled operation as active.
void completeInline(REMOTE_FUNCTION function, RemoteRangeOrResolutionAction::Change const& change)
{
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(function);
    completeRangeChange(RemoteHelpers::mapToPrimaryRanges(function), pOperation,
                        pOperation != nullptr && pOperation->isEnabled(), change);
}

bool isFourWireOhms(REMOTE_FUNCTION function)
{
    return function == REMOTE_FN_FOUR_WIRE_OHMS || function == REMOTE_FN_TRUE_OHMS;
}

} // namespace

bool RemoteRangeOrResolutionAction::isTrueOhmsActiveWithScan()
{
    OhmsOperation const* pOhms = OhmsOperation::instance();
    InputsOperation const* pInputs = InputsOperation::instance();
    return pOhms != nullptr && pInputs != nullptr && pOhms->isTrueOhms() && pInputs->isScan();
}

void RemoteRangeOrResolutionAction::setPendingAction(REMOTE_FUNCTION function, Change const& change)
{
    DevorizeRanges* pRanges = RemoteHelpers::mapToPrimaryRanges(function);
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(function);
    const bool isActive = pOperation != nullptr && RemoteHelpers::isActiveSetting(pRanges, pOperation, function);
    completeRangeChange(pRanges, pOperation, isActive, change);
}

MRESULT RemoteAutoRangingRequestAction::execute()
{
    // Tested ahead of setPendingAction, which would answer a missing table with MR_NOT_SUPPORTED
    // instead. Turning auto-ranging off is not refused for the scan.
    if (RemoteHelpers::mapToPrimaryRanges(m_function) == nullptr
        || (m_isOn && isFourWireOhms(m_function) && isTrueOhmsActiveWithScan())) {
        completeWith(MR_AUTO_RANGING_NOT_SUPPORTED, PENDING_IMMEDIATE);
        return MR_OK;
    }
    setPendingAction(m_function, [this](DevorizeRanges& ranges) {
        // Replacing MR_PENDING by MR_OK makes completeRangeChange skip both keepChosenRange and
        // the range request.
        const short code = ranges.setInguardAutoRanging(m_isOn);
        // Only the table in use reaches the inguard.
        return code == MR_PENDING && RemoteHelpers::nativeToRemoteEnumeration() != m_function ? short(MR_OK) : code;
    });
    return MR_OK;
}

MRESULT RemoteAutoRangingResponseAction::execute()
{
    DevorizeRanges const* pRanges = nullptr;
    if (m_function == REMOTE_FN_NONE) {
        // Without an active operation the table stays null and the answer is false, not an error.
        FunctionManager const* pFunctions = FunctionManager::instance();
        if (PrimaryOperation const* pActive = pFunctions->activePrimaryOperation())
            pRanges = pActive->rangingTables();
    } else {
        pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    }
    const bool isOn
        = pRanges != nullptr && pRanges->isInguardAutoRangingSupported() && pRanges->isInguardAutoRangingActive();
    FunctionManager::instance()->signalOperationCompletePending(QVariant::fromValue<bool>(isOn),
                                                                 PENDING_IMMEDIATE);
    return MR_OK;
}

MRESULT RemoteDefaultRangeRequestAction::execute()
{
    setPendingAction(m_function, [](DevorizeRanges& ranges) { return ranges.setDefaultRange(false); });
    return MR_OK;
}

MRESULT RemotePresetRangeOrResolutionRequestAction::execute()
{
    // The preset is a member pointer, so one action class serves them all.
    setPendingAction(m_function, [this](DevorizeRanges& ranges) { return (ranges.*m_preset)(); });
    return MR_OK;
}

MRESULT RemoteRangeOrResolutionRequestAction::execute()
{
    setPendingAction(m_function, [this](DevorizeRanges& ranges) { return (ranges.*m_setter)(m_value); });
    return MR_OK;
}

MRESULT RemoteRangeOrResolutionResponseAction::execute()
{
    DevorizeRanges const* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    // The variant's type tells the outcomes apart: a double is the value, a short is an error
    // code.
    const QVariant result = pRanges != nullptr ? QVariant::fromValue<double>((pRanges->*m_getter)())
                                               : QVariant::fromValue<short>(MR_NOT_SUPPORTED);
    FunctionManager::instance()->signalOperationCompletePending(result, PENDING_IMMEDIATE);
    return MR_OK;
}

MRESULT RemoteResolutionAsDigitsAction::execute()
{
    setPendingAction(m_function, [this](DevorizeRanges& ranges) { return ranges.setResolutionAsDigits(m_digits); });
    return MR_OK;
}

MRESULT RemoteResolutionDigitsQueryAction::execute()
{
    DevorizeRanges const* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    // As above, the digits travel as unsigned char so that they differ in type from the short
    // error code.
    const QVariant result = pRanges != nullptr ? QVariant::fromValue<unsigned char>(pRanges->resolutionAsDigits())
                                               : QVariant::fromValue<short>(MR_NOT_SUPPORTED);
    FunctionManager::instance()->signalOperationCompletePending(result, PENDING_IMMEDIATE);
    return MR_OK;
}

MRESULT Remote3458ResPercentageAction::execute()
{
    completeInline(m_function, [this](DevorizeRanges& ranges) {
        // The percentage becomes an absolute resolution: a range factor of 10 with 0.01 percent
        // gives 10 * 0.01 / 100 = 0.001.
        return ranges.setResolutionFromValue(ranges.rangeAsFactor() * m_percent / 100.0);
    });
    return MR_OK;
}

MRESULT RemoteCounterRangeAction::execute()
{
    completeInline(m_function, [this](DevorizeRanges& ranges) { return ranges.setRangeFromValue(m_range); });
    return MR_OK;
}

} // namespace Kestrune
