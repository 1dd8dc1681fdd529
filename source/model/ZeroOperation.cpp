#include "ZeroOperation.h"

#include "HardwareUpdate.h"
#include "PromptEvent.h"
#include "UiRangeHelpers.h"
#include "primary/PrimaryOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "language/Language.h"

namespace Kestrune {

namespace {

QString inProgressText()
{
    return language::translateToString(STR_ZEROING_IN_PROGRESS);
}

} // namespace

ZeroOperation::ZeroOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_ZERO)
{
}

ZeroOperation::~ZeroOperation() = default;

ZeroOperation* ZeroOperation::instance()
{
    return fromManager<ZeroOperation>(FunctionManager::SUB_FN_ZERO);
}

void ZeroOperation::initialize()
{
    SecondaryOperation::initialize();
    // Queued, so that the progress prompt is shown before the request goes out.
    connect(this, &ZeroOperation::zeroFunctionInitiation, this, &ZeroOperation::onZeroFunctionInitiated,
        Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
}

void ZeroOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    SecondaryOperation::setPowerCycleDefaults(enableAutoRanging);
    m_isZeroing.store(false);
}

void ZeroOperation::setEnabled()
{
    SecondaryOperation::setEnabled();
    m_isZeroing.store(false);
    m_inProgress = ZERO_NONE;
}

void ZeroOperation::setDisabled()
{
    // Leaving the zero operation abandons a zero that is still running.
    onAbortZeroFunctionRequested();
    SecondaryOperation::setDisabled();
}

bool ZeroOperation::isRfPowerActive() const
{
    return m_pFunctionManager != nullptr && m_pFunctionManager->activePrimaryFunction() == FunctionManager::FN_RF_POWER;
}

MRESULT ZeroOperation::request(REQUEST const& request)
{
    if (m_inProgress == request.type)
        return MR_OPERATION_BUSY;
    if (!isEnabled())
        return MR_OPERATION_UNAVAILABLE;
    const bool isZero = request.type == ZERO_RANGE || request.type == ZERO_FUNCTION;
    if (isZero) {
        PromptEvent::postPrompt(inProgressText(), 0);
        m_isZeroing.store(true);
    }
    m_inProgress = request.type;
    if (request.isBracketed) {
        HardwareUpdate bracket(m_pFunctionManager);
        emit(this->*request.signal)();
    } else {
        emit(this->*request.signal)();
    }
    return MR_PENDING;
}

MRESULT ZeroOperation::zeroActiveRange()
{
    return request({ZERO_RANGE, &ZeroOperation::zeroRangingRequested, true});
}

MRESULT ZeroOperation::zeroActiveFunction()
{
    return request({ZERO_FUNCTION, &ZeroOperation::zeroFunctionInitiation, false});
}

MRESULT ZeroOperation::clearZeroedRange()
{
    return request({CLEAR_RANGE, &ZeroOperation::clearRangeRequested, true});
}

MRESULT ZeroOperation::clearZeroedFunction()
{
    // The RF sensor keeps its own zero, outside the inguard's transactions:
    // no range confirmation follows, so the clear is done once it is sent.
    if (isRfPowerActive()) {
        const MRESULT result = request({CLEAR_FUNCTION, &ZeroOperation::rfPowerClearFunctionRequested, false});
        if (result == MR_PENDING)
            QMetaObject::invokeMethod(this, &ZeroOperation::onRfPowerClearSent, Qt::QueuedConnection);
        return result;
    }
    return request({CLEAR_FUNCTION, &ZeroOperation::clearFunctionRequested, true});
}

void ZeroOperation::onZeroFunctionInitiated()
{
    {
        HardwareUpdate bracket(m_pFunctionManager);
        emit zeroFunctionRequested();
    }
    if (isRfPowerActive())
        emit rfPowerZeroFunctionRequested();
}

void ZeroOperation::onAbortZeroFunctionRequested()
{
    if (!isEnabled() || !m_isZeroing.load())
        return;
    m_isZeroing.store(false);
    m_inProgress = ZERO_ABORT;
    emit resynchInguardOnZeroAbort();
}

// The progress prompt with the name of the range being zeroed.
QString ZeroOperation::inProgressTextWithRange(PrimaryOperation* pOperation)
{
    QString text = inProgressText();
    if (pOperation == nullptr)
        return text;
    UiRangeHelpers::LabelList const& labels = pOperation->rangeLabelsList();
    DevorizeRanges* pRanges = pOperation->rangingTables();
    if (labels.isEmpty() || pRanges == nullptr)
        return text;
    const INTERNATIONAL_STRING range =
        UiRangeHelpers::inguardIndexToRangeStringId(labels, pRanges, pRanges->inguardIndex());
    return text + QLatin1Char(' ') + language::translateToString(range);
}

void ZeroOperation::rangeChanged(PrimaryOperation* pOperation)
{
    switch (m_inProgress) {
    case ZERO_RANGE:
    case ZERO_FUNCTION:
        PromptEvent::postPrompt(inProgressTextWithRange(pOperation), 0);
        break;
    case CLEAR_RANGE:
        finishClearOrAbort(STR_ZEROING_RANGE_CLEARED, MR_OK);
        break;
    case CLEAR_FUNCTION:
        finishClearOrAbort(STR_ZEROING_FUNCTION_CLEARED, MR_OK);
        break;
    case ZERO_ABORT:
        finishClearOrAbort(STR_ZEROING_ABORTED, MR_OPERATION_ABORTED);
        break;
    case ZERO_NONE:
        break;
    }
}

void ZeroOperation::onRfPowerClearSent()
{
    if (m_inProgress == CLEAR_FUNCTION)
        finishClearOrAbort(STR_ZEROING_FUNCTION_CLEARED, MR_OK);
}

void ZeroOperation::finishClearOrAbort(INTERNATIONAL_STRING prompt, MRESULT result)
{
    PromptEvent::postPrompt(language::translateToString(prompt), RESULT_PROMPT_TIMEOUT_MS);
    m_inProgress = ZERO_NONE;
    emit m_pFunctionManager->zeroActionAcknowledged(result);
}

void ZeroOperation::onActivityResponse(int8_t response)
{
    if (m_isZeroing.load() && (response == INGUARD_ZERO_DONE || response == INGUARD_ZERO_FAILED))
        finishZero(response == INGUARD_ZERO_DONE);
}

void ZeroOperation::onRfPowerActivityResponse(int8_t response)
{
    if (m_isZeroing.load() && (response == RF_ZERO_DONE || response == RF_ZERO_FAILED))
        finishZero(response == RF_ZERO_DONE);
}

void ZeroOperation::finishZero(bool isDone)
{
    m_isZeroing.store(false);
    m_inProgress = ZERO_NONE;
    const QString outcome = language::translateToString(isDone ? STR_DONE : STR_RESULT_FAILED);
    // A failure stays on the display until something replaces it.
    PromptEvent::postPrompt(inProgressText() + QLatin1Char(' ') + outcome, isDone ? RESULT_PROMPT_TIMEOUT_MS : 0);
    emit m_pFunctionManager->zeroActionAcknowledged(isDone ? MR_OK : MR_ZERO_OPERATION_FAILED);
}

} // namespace Kestrune
