/*
 * Leads the instrument through its adjustment points and handles the stores that hold the
 * corrections. Entering remembers the terminals and requests the steps; choosing a point just
 * emits a request, and the point becomes current when onAdjustInfoResponse delivers its target,
 * limits, mode and range. That mode then selects the range table, the digits and the terminal
 * indicators. adjust() sends the target, and onActivityResponse turns the answer into a prompt and
 * completes the waiting command. Point 0 stands for no point, both in requests and as a neighbour.
 */
#include "primary/AdjustOperation.h"

#include "Errors.h"
#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "MeasurementIo.h"
#include "MathHelpers.h"
#include "MeasurementStatus.h"
#include "PromptEvent.h"
#include "QueuedType.h"
#include "language/Language.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "setup/AccessControl.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupOperation.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Kestrune {

namespace {

// What an activity code leads to: the text of the prompt, whether it stands without the progress
// text before it, and the result handed to the waiting command.
struct ACTIVITY_OUTCOME
{
    INTERNATIONAL_STRING text;
    bool isAlone;
    MRESULT result;
};

// The inguard's activity codes, in code order.
constexpr ACTIVITY_OUTCOME ACTIVITY_OUTCOMES[] = {
    {STR_ABORT_OPERATION, false, -31736},
    {STR_DONE, false, MR_OK},
    {STR_RESULT_FAILED, false, -31743},
    {STR_STORES_CORRUPT, true, -31742},
    {STR_ADJUST_FAILED_TO_WRITE_TO_STORES, false, -31741},
    {STR_ADJUST_FAILED_CERTIFIED_STORES_INACTIVE, false, -31734},
    {STR_ADJUST_FAILED_SIGNAL_OUTSIDE_LIMITS, false, -31739},
    {STR_ADJUST_FAILED_NOISY_SIGNAL, false, -31738},
    {STR_ADJUST_FAILED_BAD_TARGET, false, -31737},
    {STR_ADJUST_FAILED_CLEAR_STORES_FIRST, true, -31735},
    {STR_ADJUST_FAILED_MODEL_NOT_SUPORTED, true, -31740},
};
// Taken for codes outside the table, so that the waiting command still gets an answer.
constexpr ACTIVITY_OUTCOME UNKNOWN_ACTIVITY = {STR_RESULT_FAILED, false, -32768};

struct MODE_DIGITS
{
    uint16_t mode;
    uint8_t digits;
};

// A mode without an entry here falls back to the highest resolution of its range table in
// updateDisplayResolution.
constexpr MODE_DIGITS DIGITS_OF_MODES[] = {
    {AdjustOperation::DCV_MODE, 7},  {AdjustOperation::ACV_MODE, 6},         {AdjustOperation::DCI_MODE, 6},
    {AdjustOperation::ACI_MODE, 6},  {AdjustOperation::OHMS_MODE, 7},        {AdjustOperation::CAPACITANCE_MODE, 5},
    {AdjustOperation::COUNTER_MODE, 7},
};

// The field need not be terminated: the search ends at its size, so a full field is taken whole
// and a shorter one up to its first zero. "ABC" in a field of 8 gives three characters.
QString fixedText(char const* text, int size)
{
    return QString::fromLatin1(text, int(std::find(text, text + size, '\0') - text));
}

QString progressText()
{
    return language::translateToString(STR_ADJUST_IN_PROGRESS);
}

} // namespace

// The operation has a range table of its own for each mode. The secondary reading gets a second
// frequency table, so its resolution can differ from that of the counter mode.
AdjustOperation::AdjustOperation()
    : PrimaryOperation(FunctionManager::FN_ADJUST)
    , m_pDcvRanges(dcvAdjustmentRangeFactory())
    , m_pAcvRanges(acvRangeFactory())
    , m_pDciRanges(dciRangeFactory())
    , m_pAciRanges(aciRangeFactory())
    , m_pOhmsRanges(normalOhmsRangeFactory())
    , m_pCapacitanceRanges(capacitanceRangeFactory())
    , m_pCounterRanges(frequencyRangeFactory())
    , m_pSecondaryRanges(frequencyRangeFactory())
{
    // Qt can carry these types through queued connections only after they are registered.
    registerQueuedType<APPLY_CORRECTION>("AdjustOperation::APPLY_CORRECTION");
    registerQueuedType<ACTIVE_STORES>("AdjustOperation::ACTIVE_STORES");
    for (MODE_DIGITS const& entry : DIGITS_OF_MODES)
        m_modeToDigits.insert(entry.mode, entry.digits);
}

AdjustOperation::~AdjustOperation() = default;

AdjustOperation* AdjustOperation::instance()
{
    return fromManager<AdjustOperation>(FunctionManager::FN_ADJUST);
}

void AdjustOperation::initialize()
{
    m_pAccessControl = AccessControl::m_pInstance;
    PrimaryOperation::initialize();
    for (DevorizeRanges* pRanges : allRanges())
        pRanges->initialize(false);
    // The map borrows the tables that the members own. The secondary table is absent because no
    // mode selects it.
    m_modeToRanges = {{DCV_MODE, m_pDcvRanges.get()},   {ACV_MODE, m_pAcvRanges.get()},
                      {DCI_MODE, m_pDciRanges.get()},   {ACI_MODE, m_pAciRanges.get()},
                      {OHMS_MODE, m_pOhmsRanges.get()}, {CAPACITANCE_MODE, m_pCapacitanceRanges.get()},
                      {COUNTER_MODE, m_pCounterRanges.get()}};
    // Without an installed link or an I/O manager the operation stays unconnected to the
    // measurement path.
    if (auto link = MeasurementIoLinks::installed().adjustOperation; link != nullptr && m_pIoManager != nullptr)
        link(this, m_pIoManager);
    if (m_pFunctionManager != nullptr)
        connect(this, &AdjustOperation::adjustReady, m_pFunctionManager, &FunctionManager::onAdjustReadyAcknowledged);
}

QString AdjustOperation::remoteFunctionName() const
{
    return QStringLiteral("CAL");
}

MRESULT AdjustOperation::reconfigure(double, double)
{
    // Range and resolution follow from the adjustment point, so a request to configure them is
    // refused.
    return MR_OPERATION_UNAVAILABLE;
}

// Initialising and resetting walk this list, so a new table must be added here as well as to the
// map of modes.
std::array<DevorizeRanges*, 8> AdjustOperation::allRanges() const
{
    return {m_pDcvRanges.get(),  m_pAcvRanges.get(),         m_pDciRanges.get(),     m_pAciRanges.get(),
            m_pOhmsRanges.get(), m_pCapacitanceRanges.get(), m_pCounterRanges.get(), m_pSecondaryRanges.get()};
}

DevorizeRanges* AdjustOperation::modeRanges() const
{
    // Null before initialize() and for a mode without a table, such as NO_MODE; callers have to
    // check.
    return m_modeToRanges.value(m_mode, nullptr);
}

DevorizeRanges* AdjustOperation::rangingTables() const
{
    return modeRanges();
}

// ---------------------------------------------------------------- entering and leaving

void AdjustOperation::setEnabled()
{
    // Read before the base class enables the function, as afterwards entering could not be told
    // from a repeated call.
    const bool wasEnabled = isEnabled();
    // Only on entering: later the inputs hold the adjustment's own terminals.
    if (!wasEnabled && m_pInputsOperation != nullptr)
        m_savedTerminals = m_pInputsOperation->terminals();
    // The function indicator, the function change in its bracket, the user interface.
    PrimaryOperation::setEnabled();
    if (!wasEnabled) {
        // The ids of an earlier session no longer count: until a new list arrives, setStep refuses
        // every id as outside the limits.
        m_pointIds.clear();
        if (m_pGlobalSetupOperation != nullptr) {
            m_pGlobalSetupOperation->getCalInfo(0);
            m_pGlobalSetupOperation->getAdjustStepsList();
        }
    }
    refreshTerminals();
    clearHighVoltageWarning();
    setupRearBNC();
}

void AdjustOperation::setDisabled()
{
    {
        HardwareUpdate bracket(m_pFunctionManager);
        // Point 0 tells the inguard to leave the point, in a bracket of its own that closes before
        // the state below is cleared.
        emit adjustPointChanged(0);
    }
    m_isDefaultStep = true;
    // Cleared before the terminals are refreshed, since terminalsToIlluminate decides by the mode.
    m_mode = NO_MODE;
    refreshTerminals();
    clearHighVoltageWarning();
    // The function still counts as enabled here, so false is passed explicitly instead of going
    // through updateStoresLabel.
    emitStoresLabel(false);
    PrimaryOperation::setDisabled();
    restoreRearBNC();
}

void AdjustOperation::onExitAdjust()
{
    remoteReset();
    if (m_pFunctionManager != nullptr)
        m_pFunctionManager->setDcv();
    // The terminals come back after the change to DC volts, so that the steps of leaving cannot
    // overwrite them. A negative value means none were saved.
    if (m_pInputsOperation != nullptr && m_savedTerminals >= 0) {
        m_pInputsOperation->setTerminals(InputsOperation::INPUT_TYPE(m_savedTerminals));
        m_pInputsOperation->updateFrontPanelTerminals();
    }
}

void AdjustOperation::refreshTerminals()
{
    if (m_pInputsOperation != nullptr) {
        m_pInputsOperation->updateFrontPanelTerminals();
        m_pInputsOperation->updateUserInterface();
    }
}

void AdjustOperation::clearHighVoltageWarning()
{
    if (m_pGlobalSetupOperation != nullptr) {
        m_pGlobalSetupOperation->setHighVoltageWarning(false);
        m_pGlobalSetupOperation->updateUserInterface();
    }
}

// The rear BNC input stays neutral while a point is adjusted: every
// control bit and the threshold at zero.
void AdjustOperation::setupRearBNC()
{
    using Counter = Quarl::fgpio::FgpIoRearBncFrequencyCounter;
    m_rearBnc.setImpedance(Counter::FC_IMPEDANCE_HIGH);
    m_rearBnc.setBandwidthLimit(Counter::FC_BANDWIDTH_LIMIT_OFF);
    m_rearBnc.setCoupling(Counter::FC_COUPLING_AC);
    m_rearBnc.setThreshold(0.0);
}

void AdjustOperation::restoreRearBNC()
{
    m_rearBnc.setThreshold(5.0);
}

uint8_t AdjustOperation::terminalsToIlluminate(InputsOperation const*) const
{
    // The flag received with the point decides here, not the inputs operation passed in.
    if (!m_isInputFront)
        return RESET_ALL_INDICATORS;
    switch (m_mode) {
    case DCV_MODE:
    case ACV_MODE:
    case CAPACITANCE_MODE:
        return TWO_WIRE_VOLTAGE_INDICATORS;
    case DCI_MODE:
    case ACI_MODE:
        return TWO_WIRE_CURRENT_INDICATORS;
    case OHMS_MODE:
        return FOUR_WIRE_OHMS_INDICATORS;
    // The counter mode and the state without a point light no terminals.
    default:
        return RESET_ALL_INDICATORS;
    }
}

// ---------------------------------------------------------------- points

void AdjustOperation::onAdjustPointsListResponse(QVector<quint16> pointIds)
{
    // The list must be in place before adjustReady is emitted, because setStep accepts only the
    // ids it holds.
    if (pointIds != m_pointIds)
        m_pointIds = pointIds;
    {
        HardwareUpdate bracket(m_pFunctionManager);
        emit adjustPointChanged(0);
    }
    // Emitted after the bracket has closed; initialize() connects it to the function manager's
    // acknowledgement.
    emit adjustReady();
}

void AdjustOperation::onAdjustStepsListResponse(QVector<quint16> stepIds, QVector<QString> stepNames)
{
    if (stepIds != m_stepIds)
        m_stepIds = stepIds;
    if (stepNames != m_stepNames)
        m_stepNames = stepNames;
}

void AdjustOperation::setAdjustDefaultStep()
{
    // A point with a successor is selected again. Without one, as after a reset or on the last
    // point, the default point is taken.
    if (m_nextPoint != 0)
        selectPoint(m_currentPoint);
    else
        goToDefault();
    updateDisplay();
    emit certifiedAdjustmentReady();
}

void AdjustOperation::goToDefault()
{
    m_isSecondaryVisible = false;
    emit primaryReadingVisible(false);
    emit secondaryReadingVisible(false);
    const bool isFactory = m_pAccessControl != nullptr && m_pAccessControl->isFactoryAccessEnabled();
    // The access level is read on each call, so a changed level takes effect the next time the
    // default is chosen.
    m_defaultPoint = isFactory ? FACTORY_DEFAULT_POINT : USER_DEFAULT_POINT;
    // Only a change of point brings the range confirmation a remote entry
    // waits for; any other outcome ends that wait at once.
    const MRESULT result = setStep(m_defaultPoint);
    if (result != MR_PENDING && m_pFunctionManager != nullptr)
        m_pFunctionManager->setOperationComplete(QVariant::fromValue<short>(result), CommandAction::PENDING_RANGE_CHANGE);
}

// This is a request only: m_currentPoint keeps its value until the answer arrives in
// onAdjustInfoResponse.
void AdjustOperation::selectPoint(uint16_t id)
{
    HardwareUpdate bracket(m_pFunctionManager);
    emit adjustPointChanged(id);
}

MRESULT AdjustOperation::setStep(unsigned short id)
{
    // The old prompt and readings go first, even if the id is then refused or is already current.
    PromptEvent::clearPrompt();
    if (m_pPrimaryReading)
        m_pPrimaryReading->displayMeasurement(MeasurementStatus::scpiNan(), 0);
    if (m_isSecondaryVisible && m_pSecondaryReading)
        m_pSecondaryReading->displayMeasurement(MeasurementStatus::scpiNan(), 0);
    // Membership is tested before equality, so an id missing from the list is outside the limits
    // even if it is the current one.
    if (!m_pointIds.contains(id))
        return MR_OUTSIDE_LIMITS;
    if (id == m_currentPoint)
        return MR_NO_CHANGE;
    selectPoint(id);
    return MR_PENDING;
}

void AdjustOperation::nextStep()
{
    // Zero means that there is no neighbour, and the call does nothing. The result of setStep is
    // dropped here.
    if (m_nextPoint != 0)
        setStep(m_nextPoint);
}

void AdjustOperation::previousStep()
{
    if (m_previousPoint != 0)
        setStep(m_previousPoint);
}

void AdjustOperation::onAdjustInfoResponse(InGuardMessage::ADJUST_INFO info)
{
    // An answer for point 0 carries no point, and the stored one stays untouched.
    if (info.pointId == 0)
        return;
    m_target = info.target;
    m_targetMinimum = info.targetMinimum;
    m_targetMaximum = info.targetMaximum;
    // A repeated answer for the same point still renews the target, limits and neighbours. The
    // display is rebuilt only if something else, such as updateUserInterface, has set the flag.
    if (info.pointId != m_currentPoint) {
        m_currentPoint = info.pointId;
        m_isDisplayChanged = true;
    }
    m_previousPoint = info.previousPointId;
    m_nextPoint = info.nextPointId;
    m_pointName = fixedText(info.pointName, int(sizeof info.pointName));
    m_inputText = fixedText(info.inputText, int(sizeof info.inputText));
    m_mode = info.mode;
    m_inguardRangeIndex = info.rangeIndex;
    // Bit 0 marks the front input and bit 1 a default step, so flags of 3 mean both.
    m_isInputFront = (info.flags & 0x1u) != 0;
    m_isDefaultStep = (info.flags & 0x2u) != 0;
    // Must follow the mode and the front flag, from which terminalsToIlluminate picks the
    // indicators.
    refreshTerminals();
    if (m_isDisplayChanged) {
        // This clears m_isDisplayChanged, so the next answer for the same point passes the block
        // by.
        updateDisplay();
        // Equal limits fix the target: its editor is hidden.
        emit targetVisible(MathHelpers::approximatelyEqual(m_targetMinimum, m_targetMaximum));
        emit adjustInfoChanged();
        emit adjustStepInfoChanged(info);
    }
}

// ---------------------------------------------------------------- display

void AdjustOperation::updateDisplay()
{
    bool isPrimaryVisible = false;
    // A default step measures nothing: both readings are hidden and no ranges are active.
    if (m_isDefaultStep) {
        m_isSecondaryVisible = false;
        m_pActiveRanges = nullptr;
    } else {
        // The AC modes show the frequency as well. This is settled before updateDisplayResolution,
        // which uses it to choose between handing over one range table or two.
        m_isSecondaryVisible = m_mode == ACV_MODE || m_mode == ACI_MODE;
        updateDisplayResolution();
        isPrimaryVisible = true;
    }
    emit primaryReadingVisible(isPrimaryVisible);
    emit secondaryReadingVisible(m_isSecondaryVisible);
    m_isDisplayChanged = false;
}

void AdjustOperation::updateDisplayResolution()
{
    DevorizeRanges* pRanges = modeRanges();
    if (pRanges == nullptr)
        return;
    // The reading is created with the first point that needs it; later points just give it another
    // range table.
    if (!m_pPrimaryReading)
        m_pPrimaryReading.reset(FormattedReading::createPrimary(pRanges));
    m_pPrimaryReading->setRanges(pRanges);
    pRanges->setResolutionAsDigits(m_modeToDigits.value(m_mode, pRanges->highestResolutionAsDigits()));
    // A range index from the inguard is binding. Zero means that none was given, and the range is
    // then chosen to suit the target.
    if (m_inguardRangeIndex != 0) {
        // The inguard index has to be set first: the conversion takes no argument and works from
        // what the table holds.
        pRanges->setInguardIndex(uint8_t(m_inguardRangeIndex));
        pRanges->setDevorizeIndex(pRanges->inguardIndexToDevorizeIndex());
    } else {
        pRanges->devorizeAutoRange(m_target);
    }
    emit resolutionMenuItemChanged(pRanges->resolutionAsIndex());
    m_pActiveRanges = pRanges;
    if (!m_isSecondaryVisible) {
        handDisplayRangeToIoManager(pRanges);
    } else {
        if (!m_pSecondaryReading)
            m_pSecondaryReading.reset(FormattedReading::createSecondary(m_pSecondaryRanges.get()));
        m_pSecondaryRanges->setResolutionAsDigits(SECONDARY_DIGITS);
        handDisplayRangesToIoManager(pRanges);
    }
    // Comes last, when the I/O manager already has the new ranges.
    if (m_pFunctionManager != nullptr)
        emit m_pFunctionManager->resynchInguard();
}

void AdjustOperation::performPrimaryReadingUpdate(double value, uint8_t status)
{
    if (m_pPrimaryReading)
        m_pPrimaryReading->displayMeasurement(value, status);
}

void AdjustOperation::performSecondaryReadingUpdate(double value, uint8_t)
{
    // Readings that arrive while the secondary display is hidden are dropped.
    if (m_isSecondaryVisible && m_pSecondaryReading)
        m_pSecondaryReading->displayMeasurement(value, 0);
}

void AdjustOperation::updateUserInterface()
{
    emit primaryOperationChanged(FunctionManager::FN_ADJUST);
    // The readings are blanked with not-a-number until new measurements come in; a default step
    // shows none.
    if (!m_isDefaultStep) {
        if (m_pPrimaryReading)
            m_pPrimaryReading->displayMeasurement(MeasurementStatus::scpiNan(), 0);
        if (m_pSecondaryReading)
            m_pSecondaryReading->displayMeasurement(MeasurementStatus::scpiNan(), 0);
    }
    updateStoresLabel();
    // Makes the next point information rebuild the display even if the point is the same.
    m_isDisplayChanged = true;
}

// ---------------------------------------------------------------- target and adjusting

MRESULT AdjustOperation::setTarget(double target)
{
    // Not a number lies outside every interval, whatever the comparisons say.
    if (std::isnan(target))
        return MR_OUTSIDE_LIMITS;
    // A target equal to the present one is accepted without a signal and without a look at the
    // limits.
    if (MathHelpers::approximatelyEqual(target, m_target))
        return MR_OK;
    // The limits themselves are allowed: with 9.5 and 10.5 as limits, 10.5 is accepted.
    if (target < m_targetMinimum || target > m_targetMaximum)
        return MR_OUTSIDE_LIMITS;
    // The value is kept here and reaches the inguard when adjust() sends it.
    m_target = target;
    emit targetValueChanged(target);
    return MR_OK;
}

void AdjustOperation::postProgressPrompt()
{
    PromptEvent::postPrompt(progressText() + QLatin1Char(' ') + language::translateToString(STR_IN_PROGRESS), 0);
}

void AdjustOperation::adjust()
{
    // Posted before the signal, so that it cannot cover the outcome that onActivityResponse posts
    // later.
    postProgressPrompt();
    emit adjustValue(m_target);
}

void AdjustOperation::onClearCertifiedStores()
{
    // The front panel offers the key at every access level; only the factory
    // level may clear.
    if (m_pAccessControl == nullptr || !m_pAccessControl->isFactoryAccessEnabled()) {
        postError(AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED);
        return;
    }
    postProgressPrompt();
    // Held to the end of the method, so the signal is emitted inside the bracket.
    HardwareUpdate bracket(m_pFunctionManager);
    emit clearCertifiedStores();
}

void AdjustOperation::onCopyCertifiedStoresToBaseline()
{
    postProgressPrompt();
    HardwareUpdate bracket(m_pFunctionManager);
    emit copyCertifiedStoresToBaseline();
}

void AdjustOperation::onActivityResponse(int8_t response)
{
    // An answer that arrives after the function was left shows no prompt and completes no command.
    if (!isEnabled())
        return;
    // Negative codes and those from 11 upwards are unknown. Code 1 completes with MR_OK and the
    // progress text before its own, while code 3 shows its text alone and completes with -31742.
    const bool isKnown = response >= 0 && response < int8_t(std::size(ACTIVITY_OUTCOMES));
    ACTIVITY_OUTCOME const& outcome = isKnown ? ACTIVITY_OUTCOMES[response] : UNKNOWN_ACTIVITY;
    const QString text = language::translateToString(outcome.text);
    PromptEvent::postPrompt(outcome.isAlone ? text : progressText() + QLatin1Char(' ') + text, 0);
    // Completing the command with the outcome's result releases a remote caller waiting for the
    // activity.
    if (m_pFunctionManager != nullptr)
        m_pFunctionManager->setOperationComplete(QVariant::fromValue<short>(outcome.result),
                                                 CommandAction::PENDING_ADJUST_ACTIVITY);
}

// ---------------------------------------------------------------- stores and corrections

MRESULT AdjustOperation::setActiveStore(ACTIVE_STORES store)
{
    // Rejects numbers cast to the enumeration before they can be stored or sent.
    if (store != STORE_CERTIFIED && store != STORE_BASELINE)
        return MR_INV_PARAM;
    if (store == m_activeStore)
        return MR_NO_CHANGE;
    // Stored before the signal, so that receivers asking for the active store already see the new
    // one.
    m_activeStore = store;
    {
        HardwareUpdate bracket(m_pFunctionManager);
        emit activeStoreChanged(store);
    }
    // Follows the change because the label is worked out from the stored state. The bracket has
    // closed by then.
    updateStoresLabel();
    return MR_PENDING;
}

MRESULT AdjustOperation::setCorrectionApplication(APPLY_CORRECTION application)
{
    // Handled as in setActiveStore: check the value, store it, send it in a bracket, then renew
    // the label.
    if (application != CORRECTION_ON && application != CORRECTION_OFF)
        return MR_INV_PARAM;
    if (application == m_correctionApplication)
        return MR_NO_CHANGE;
    m_correctionApplication = application;
    {
        HardwareUpdate bracket(m_pFunctionManager);
        emit applyCalCorrectionChanged(application);
    }
    updateStoresLabel();
    return MR_PENDING;
}

INTERNATIONAL_STRING AdjustOperation::convertToStringEnum(ACTIVE_STORES store)
{
    // Values other than the baseline are named as the certified store.
    return store == STORE_BASELINE ? STR_ACTIVE_STORE_BASELINE : STR_ACTIVE_STORE_CERTIFIED;
}

INTERNATIONAL_STRING AdjustOperation::convertToStringEnum(APPLY_CORRECTION application)
{
    return application == CORRECTION_ON ? STR_SK_ON : STR_SK_OFF;
}

void AdjustOperation::updateStoresLabel()
{
    emitStoresLabel(isEnabled());
}

void AdjustOperation::emitStoresLabel(bool isEnabled)
{
    // Corrections switched off outrank the choice of store, and the baseline is shown whether or
    // not the function is enabled. The certified store is named only if the caller passes true;
    // otherwise the label is empty.
    if (!areCorrectionsApplied())
        emit adjustActiveStoreChanged(STR_CORRECTION_OFF);
    else if (isActiveStoreBaseLine())
        emit adjustActiveStoreChanged(STR_ACTIVE_STORE_BASELINE);
    else
        emit adjustActiveStoreChanged(isEnabled ? STR_ACTIVE_STORE_CERTIFIED : STR_NULL);
}

void AdjustOperation::refreshLanguageDependentText()
{
    emitStoresLabel(false);
}

// ---------------------------------------------------------------- calibration information

void AdjustOperation::onCalInfoResponse(InGuardMessage::CAL_INFO info)
{
    m_dumpItems = info.dumpItemCount;
    // The dates arrive as seconds since 1970 in UTC. Whether one counts as set is judged later, in
    // dateAsString.
    m_certifiedDate = QDateTime::fromTime_t(info.certifiedDate);
    m_baselineDate = QDateTime::fromTime_t(info.baselineDate);
    m_baselineCopyDate = QDateTime::fromTime_t(info.copyToBaselineDate);
    emit calInfoChanged();
}

void AdjustOperation::onTransferCalPointInfo(InGuardMessage::CAL_POINT_INFO point)
{
    // The point itself is the result of the waiting command, so nothing is stored here.
    if (m_pFunctionManager != nullptr)
        m_pFunctionManager->setOperationComplete(QVariant::fromValue(point), CommandAction::PENDING_CAL_POINT_INFO);
}

QString AdjustOperation::dateAsString(QDateTime const& date) const
{
    // A valid date may still mean that nothing was done: years before FIRST_VALID_YEAR are shown
    // as never.
    if (!date.isValid() || date.date().year() < FIRST_VALID_YEAR)
        return language::translateToString(STR_NEVER);
    DateAndTime const* pDateAndTime = DateAndTime::m_pInstance;
    // Without the date settings the ISO form is used.
    return pDateAndTime != nullptr ? pDateAndTime->formattedDate(date) : date.toString(Qt::ISODate);
}

QString AdjustOperation::getCertifiedDateAsString() const
{
    return dateAsString(m_certifiedDate);
}

QString AdjustOperation::getBaselineDateAsString() const
{
    return dateAsString(m_baselineDate);
}

QString AdjustOperation::getBaselineCopyDateAsString() const
{
    return dateAsString(m_baselineCopyDate);
}

// ---------------------------------------------------------------- defaults

void AdjustOperation::resetPoint()
{
    // Returns to the state without a point. With the neighbours at zero nextStep and previousStep
    // do nothing, and setAdjustDefaultStep goes to the default point. The display flag makes the
    // next point information draw afresh.
    m_isDefaultStep = true;
    m_isDisplayChanged = true;
    m_target = 0.0;
    m_mode = NO_MODE;
    m_isSecondaryVisible = false;
    m_previousPoint = 0;
    m_nextPoint = 0;
    m_currentPoint = 0;
}

void AdjustOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    resetPoint();
    // Set without a signal or a new label; setActiveStore is the way to change the store in
    // operation.
    m_activeStore = STORE_CERTIFIED;
    resetRangingDefaults(enableAutoRanging);
}

void AdjustOperation::remoteReset()
{
    // Unlike the power cycle defaults, this leaves the active store as it is.
    resetPoint();
    resetRangingDefaults(false);
}

void AdjustOperation::resetRangingDefaults(bool)
{
    // The argument is ignored: the tables are initialised with false whatever the caller asks for.
    for (DevorizeRanges* pRanges : allRanges())
        pRanges->initialize(false);
    // The readings exist only once a point has needed them.
    if (m_pPrimaryReading)
        m_pPrimaryReading->reset(false);
    if (m_pSecondaryReading)
        m_pSecondaryReading->reset(false);
    m_isDisplayChanged = true;
}

} // namespace Kestrune
