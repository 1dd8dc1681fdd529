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

// The completion of a setter's code once it is known whether the table is
// the one in use.
void completeRangeRequest(short code, DevorizeRanges* pRanges, PrimaryOperation* pOperation, bool isActive)
{
    if (code == MR_PENDING) {
        if (pOperation != nullptr)
            pOperation->createAndPostRangeChangeRequest(pRanges);
        completeWith(MR_OK, isActive ? CommandAction::PENDING_RANGE_CHANGE : CommandAction::PENDING_IMMEDIATE);
    } else if (code == MR_OK && isActive) {
        pOperation->refreshResolutionParameters();
        completeWith(MR_OK, CommandAction::PENDING_OPERATION_COMPLETE);
    } else {
        completeWith(code, CommandAction::PENDING_IMMEDIATE);
    }
}

// The emulations' own requests count the enabled operation as active.
void completeInline(short code, DevorizeRanges* pRanges, PrimaryOperation* pOperation)
{
    completeRangeRequest(code, pRanges, pOperation, pOperation != nullptr && pOperation->isEnabled());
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

void RemoteRangeOrResolutionAction::setPendingAction(short code, DevorizeRanges* pRanges, REMOTE_FUNCTION function)
{
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(function);
    const bool isActive = pOperation != nullptr && RemoteHelpers::isActiveSetting(pRanges, pOperation, function);
    completeRangeRequest(code, pRanges, pOperation, isActive);
}

MRESULT RemoteAutoRangingRequestAction::execute()
{
    DevorizeRanges* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    short code = MR_AUTO_RANGING_NOT_SUPPORTED;
    if (pRanges != nullptr && !(m_isOn && isFourWireOhms(m_function) && isTrueOhmsActiveWithScan())) {
        code = pRanges->setInguardAutoRanging(m_isOn);
        // Only the table in use reaches the inguard.
        if (code == MR_PENDING && RemoteHelpers::nativeToRemoteEnumeration() != m_function)
            code = MR_OK;
    }
    setPendingAction(code, pRanges, m_function);
    return MR_OK;
}

MRESULT RemoteAutoRangingResponseAction::execute()
{
    DevorizeRanges const* pRanges = nullptr;
    if (m_function == REMOTE_FN_NONE) {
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
    DevorizeRanges* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    setPendingAction(pRanges != nullptr ? pRanges->setDefaultRange(false) : MR_NOT_SUPPORTED, pRanges, m_function);
    return MR_OK;
}

MRESULT RemotePresetRangeOrResolutionRequestAction::execute()
{
    DevorizeRanges* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    setPendingAction(pRanges != nullptr ? (pRanges->*m_preset)() : MR_NOT_SUPPORTED, pRanges, m_function);
    return MR_OK;
}

MRESULT RemoteRangeOrResolutionRequestAction::execute()
{
    DevorizeRanges* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    setPendingAction(pRanges != nullptr ? (pRanges->*m_setter)(m_value) : MR_NOT_SUPPORTED, pRanges, m_function);
    return MR_OK;
}

MRESULT RemoteRangeOrResolutionResponseAction::execute()
{
    DevorizeRanges const* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    const QVariant result = pRanges != nullptr ? QVariant::fromValue<double>((pRanges->*m_getter)())
                                               : QVariant::fromValue<short>(MR_NOT_SUPPORTED);
    FunctionManager::instance()->signalOperationCompletePending(result, PENDING_IMMEDIATE);
    return MR_OK;
}

MRESULT RemoteResolutionAsDigitsAction::execute()
{
    DevorizeRanges* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    setPendingAction(pRanges != nullptr ? pRanges->setResolutionAsDigits(m_digits) : MR_NOT_SUPPORTED, pRanges,
                     m_function);
    return MR_OK;
}

MRESULT RemoteResolutionDigitsQueryAction::execute()
{
    DevorizeRanges const* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    const QVariant result = pRanges != nullptr ? QVariant::fromValue<unsigned char>(pRanges->resolutionAsDigits())
                                               : QVariant::fromValue<short>(MR_NOT_SUPPORTED);
    FunctionManager::instance()->signalOperationCompletePending(result, PENDING_IMMEDIATE);
    return MR_OK;
}

MRESULT Remote3458ResPercentageAction::execute()
{
    DevorizeRanges* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    const short code = pRanges != nullptr
        ? pRanges->setResolutionFromValue(pRanges->rangeAsFactor() * m_percent / 100.0)
        : MR_NOT_SUPPORTED;
    completeInline(code, pRanges, RemoteHelpers::mapToPrimaryOperation(m_function));
    return MR_OK;
}

MRESULT RemoteCounterRangeAction::execute()
{
    DevorizeRanges* pRanges = RemoteHelpers::mapToPrimaryRanges(m_function);
    const short code = pRanges != nullptr ? pRanges->setRangeFromValue(m_range) : MR_NOT_SUPPORTED;
    completeInline(code, pRanges, RemoteHelpers::mapToPrimaryOperation(m_function));
    return MR_OK;
}

} // namespace Kestrune
