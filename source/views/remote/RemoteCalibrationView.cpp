/*
 * Serves remote calibration commands by creating an action, handing it to RemoteManager and
 * blocking until the answer is back. Commands that set something return the code from
 * checkAndWaitOnAction; queries get a QVariant from requestActionAndWait, test its stored type,
 * and either convert the value or pass it to variantToErrorCode. Output arguments are therefore
 * written only on success, except for the flag of trigger. Reads of the stores are wrapped in
 * inInstrumentSetup, which selects instrument setup before the query and, where that changed the
 * function, sends a restore action after it.
 */
#include "RemoteCalibrationView.h"

#include "RemoteActions.h"
#include "RemoteCalibrationActions.h"
#include "RemoteManager.h"
#include "RemoteRestoreFunctionAction.h"
#include "RemoteSubFunctionAction.h"
#include "guardcrossing/GuardCrossingPort.h"
#include "queue/QueryResponse.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"

#include <cstring>
#include <ctime>
#include <limits>

namespace Kestrune {

namespace {

// A date as the store-date queries give it: "YYYY-MM-DD","HH:MM:SS" in local
// time; empty when the time has no local form.
std::string storeDateText(std::time_t seconds)
{
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share one static buffer
    // between threads.
    if (localtime_r(&seconds, &local) == nullptr)
        return std::string();
    char text[32];
    // A four-digit year needs 12 + 1 + 10 = 23 characters plus the NUL, which fits; strftime
    // returns 0 when the result does not fit, and the text is then empty.
    const std::size_t length = std::strftime(text, sizeof text, "\"%Y-%m-%d\",\"%H:%M:%S\"", &local);
    return std::string(text, length);
}

// Builds one record as quoted name, value, figure and, when the time converts, the two quoted date
// fields; without a date the line simply ends earlier.
std::string dumpLine(InGuardMessage::CAL_POINT_INFO const& point)
{
    // strnlen stops at the end of the array, so a name that fills it without a NUL is not read
    // past.
    const std::size_t nameLength = strnlen(point.text, sizeof point.text);
    float figure = 0;
    static_assert(sizeof figure == sizeof point.words[0], "the figure is a single-precision word");
    // Copies the bits rather than converting the number: the word 0x3F800000 becomes 1.0, not
    // about a billion.
    std::memcpy(&figure, &point.words[0], sizeof figure);
    std::string line = '"' + std::string(point.text, nameLength) + "\"," + QueryResponse::toNR3(point.value, 7)
        + ',' + QueryResponse::toNR3(figure, 3);
    const std::string date = storeDateText(std::time_t(point.words[1]));
    if (!date.empty())
        line += ',' + date;
    return line;
}

} // namespace

RemoteCalibrationView::RemoteCalibrationView(RemoteManager* pManager)
    : m_pManager(pManager)
{
}

RemoteCalibrationView::~RemoteCalibrationView() = default;

template <class Query>
short RemoteCalibrationView::inInstrumentSetup(Query query)
{
    // MR_NO_CHANGE means setup was already selected, so nothing is restored; any other code, an
    // error included, still runs the query and sends the restore.
    const short selected = m_pManager->checkAndWaitOnAction(new RemoteSubFunctionAction(REMOTE_FN_INSTRUMENT_SETUP));
    const short result = query();
    if (selected != MR_NO_CHANGE)
        m_pManager->sendActionAndAssertComplete(new RemoteRestoreFunctionAction);
    return result;
}

short RemoteCalibrationView::textResult(std::string& text, CommandAction* pAction)
{
    const QVariant answer = m_pManager->requestActionAndWait(pAction);
    // An answer that is not a QByteArray is a code, such as a refused access, and text keeps its
    // old content.
    if (answer.userType() != QMetaType::QByteArray)
        return RemoteHelpers::variantToErrorCode(answer);
    text = answer.toByteArray().toStdString();
    return MR_OK;
}

short RemoteCalibrationView::enterAdjust(std::string const& passcode)
{
    const short result = m_pManager->checkAndWaitOnAction(new RemoteEnterAdjustmentAction(passcode));
    // Defaults are set only once the entry has gone through; from there on the caller sees the
    // result of setting them.
    if (result < 0)
        return result;
    return setAdjustDefaults();
}

short RemoteCalibrationView::setAdjustDefaults()
{
    return m_pManager->checkAndWaitOnAction(new RemoteAdjustDefaultsAction);
}

short RemoteCalibrationView::leaveAdjust()
{
    return m_pManager->checkAndWaitOnAction(new RemoteEnterAdjustmentAction(std::string()));
}

short RemoteCalibrationView::setSerialNumber(std::string const& serialNumber)
{
    return m_pManager->checkAndWaitOnAction(new RemoteSetSerialNumberAction(serialNumber));
}

short RemoteCalibrationView::clearAll()
{
    return m_pManager->checkAndWaitOnAction(new RemoteClearCalibrationStoresAction);
}

short RemoteCalibrationView::activateCorrections(bool on)
{
    return m_pManager->checkAndWaitOnAction(new RemoteCalibrationActivationAction(on));
}

short RemoteCalibrationView::areCorrectionsActive(bool& on)
{
    const QVariant answer = m_pManager->requestActionAndWait(new RemoteCalibrationActivationQueryAction);
    // The exact enum type is what the query action stores; an int holding the same number would be
    // taken for an error.
    if (answer.userType() != qMetaTypeId<AdjustOperation::APPLY_CORRECTION>())
        return RemoteHelpers::variantToErrorCode(answer);
    on = answer.value<AdjustOperation::APPLY_CORRECTION>() == AdjustOperation::CORRECTION_ON;
    return MR_OK;
}

short RemoteCalibrationView::setStore(unsigned char index)
{
    const auto store = AdjustOperation::ACTIVE_STORES(RemoteHelpers::mapIndexToActiveStores(index));
    return m_pManager->checkAndWaitOnAction(new RemoteCalibrationStoreAction(store));
}

short RemoteCalibrationView::store(std::string& text)
{
    return inInstrumentSetup([&] {
        const QVariant answer = m_pManager->requestActionAndWait(new RemoteCalibrationStoreQueryAction);
        if (answer.userType() != qMetaTypeId<AdjustOperation::ACTIVE_STORES>())
            return RemoteHelpers::variantToErrorCode(answer);
        text = RemoteHelpers::mapActiveStoresToString(answer.value<AdjustOperation::ACTIVE_STORES>());
        // The cast makes both returns short, as a lambda with a deduced return type needs.
        return short(MR_OK);
    });
}

short RemoteCalibrationView::copyBaseLine()
{
    return m_pManager->checkAndWaitOnAction(new RemoteCopyToBaseCalibrationStoreAction);
}

// A point number beyond 16 bits would select another point.
short RemoteCalibrationView::setAdjustmentPoint(unsigned int point)
{
    // For example, 65537 cut to 16 bits would be point 1.
    if (point > std::numeric_limits<unsigned short>::max())
        return MR_OUTSIDE_LIMITS;
    return m_pManager->checkAndWaitOnAction(new RemoteCalibrationStorePointAction(static_cast<unsigned short>(point)));
}

short RemoteCalibrationView::targetValue(std::string& text)
{
    const QVariant answer = m_pManager->requestActionAndWait(new RemoteCalibrationTargetValueQueryAction);
    if (answer.userType() != qMetaTypeId<double>())
        return RemoteHelpers::variantToErrorCode(answer);
    text = QueryResponse::toNR3(answer.toDouble(), 7);
    return MR_OK;
}

short RemoteCalibrationView::setTargetValue(double target)
{
    return m_pManager->checkAndWaitOnAction(new RemoteCalibrationTargetValueAction(target));
}

short RemoteCalibrationView::trigger(bool& failed)
{
    const short result = m_pManager->checkAndWaitOnAction(new RemoteCalibrationTriggerAction);
    // Any negative code counts as failed, whether the adjustment went wrong or was never started;
    // the returned code tells which.
    failed = result < 0;
    return result;
}

short RemoteCalibrationView::zero(unsigned char selector)
{
    return m_pManager->checkAndWaitOnAction(new RemoteZeroAction(RemoteZeroAction::ZERO, selector));
}

short RemoteCalibrationView::clearZero(unsigned char selector)
{
    return m_pManager->checkAndWaitOnAction(new RemoteZeroAction(RemoteZeroAction::CLEAR_ZERO, selector));
}

std::string RemoteCalibrationView::accessLevelAsString()
{
    // Waits for earlier actions first, so a passcode entered just before is already reflected in
    // the level.
    m_pManager->waitOnOperationCompletion();
    if (RemoteManager::isFactoryAccessEnabled())
        return "FACT";
    if (RemoteManager::isAdjustmentAccessEnabled())
        return "USER";
    return "NONE";
}

std::string RemoteCalibrationView::serialNumberAsString()
{
    const QVariant answer = m_pManager->requestActionAndWait(new RemoteQueryAction<QString>([] {
        // Runs inside the action's execute, and gives an empty string when Capabilities does not
        // exist.
        Capabilities const* pCapabilities = Capabilities::m_pInstance;
        return pCapabilities != nullptr ? pCapabilities->serialNumber() : QString();
    }));
    return answer.toString().toStdString();
}

short RemoteCalibrationView::totalPointCount(unsigned int& count)
{
    return inInstrumentSetup([&] {
        const QVariant answer = m_pManager->requestActionAndWait(new RemoteCountCalibrationStoresAction);
        if (answer.userType() != qMetaTypeId<unsigned int>())
            return RemoteHelpers::variantToErrorCode(answer);
        count = static_cast<unsigned short>(answer.toUInt());
        return short(MR_OK);
    });
}

short RemoteCalibrationView::dumpCorrectionData(std::string& text, unsigned int item)
{
    return inInstrumentSetup([&] {
        const QVariant answer = m_pManager->requestActionAndWait(new RemoteCalibrationStoreDumpAction(item));
        // An item out of range is refused by the action and comes back as a code, which ends up
        // here.
        if (answer.userType() != qMetaTypeId<InGuardMessage::CAL_POINT_INFO>())
            return RemoteHelpers::variantToErrorCode(answer);
        text = dumpLine(answer.value<InGuardMessage::CAL_POINT_INFO>());
        return short(MR_OK);
    });
}

short RemoteCalibrationView::adjustmentDate(std::string& text)
{
    return inInstrumentSetup([&] {
        const QVariant answer = m_pManager->requestActionAndWait(new RemoteCalibrationStoreDateAction);
        if (answer.userType() != qMetaTypeId<qint64>())
            return RemoteHelpers::variantToErrorCode(answer);
        // A time with no local form gives an empty text together with MR_OK.
        text = storeDateText(std::time_t(answer.value<qint64>()));
        return short(MR_OK);
    });
}

short RemoteCalibrationView::targetDescription(std::string& text)
{
    return textResult(text, new RemoteCalibrationTargetDescriptionAction);
}

short RemoteCalibrationView::inputDescription(std::string& text)
{
    return textResult(text, new RemoteCalibrationTargetInputQueryAction);
}

} // namespace Kestrune
