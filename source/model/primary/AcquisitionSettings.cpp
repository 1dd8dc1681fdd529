/*
 * Keeps the integration time of a function in seconds and in power-line cycles, together with the
 * mode that decides where it comes from. The automatic modes read it from the table row of the
 * resolution index, while entries in either unit meet in setManualTime, which switches to manual.
 * A changed time is stored first and goes out through apertureChanged inside a hardware bracket if
 * the owner is enabled; otherwise it is just kept. The line frequency is one static value, so a
 * change of it reaches every instance, but a stored m_nplc follows when it is next calculated.
 */
#include "primary/AcquisitionSettings.h"

#include "HardwareUpdate.h"
#include "MathHelpers.h"
#include "language/Language.h"
#include "primary/PrimaryOperation.h"
#include "setup/RemotePorts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Kestrune {

namespace {

constexpr double LINE_FREQUENCY_50HZ = 50.0;
constexpr double LINE_FREQUENCY_60HZ = 60.0;
// Compared strictly: 49.6 Hz still counts as 50 Hz, 49.5 Hz does not.
constexpr double LINE_FREQUENCY_TOLERANCE = 0.5;
constexpr double EPSILON = std::numeric_limits<double>::epsilon();

// Long apertures are held to the millisecond, short ones to 100 ns.
constexpr double LONG_APERTURE = 2.0;
constexpr double LONG_APERTURE_RESOLUTION = 0.001;
constexpr double SHORT_APERTURE_RESOLUTION = 1e-7;

// The inguard's aperture steps.
constexpr double NANOSECONDS_PER_SECOND = 1e9;
constexpr double SHORT_APERTURE_STEP_NS = 200.0;
constexpr double LONG_APERTURE_STEP_NS = 1e6;

constexpr int NPLC_DECIMALS = 2;

// One row applies from lowestSeconds upwards; the seconds are multiplied by scale and shown with
// that many decimals before the prefixed unit.
struct ApertureTextForm
{
    double lowestSeconds;
    double scale;
    int decimals;
    char const* prefix;
};

// Tried in order; the last one takes everything below a microsecond.
const std::array<ApertureTextForm, 5> APERTURE_TEXT_FORMS = {{
    {2.0, 1.0, 3, ""},
    {1.0, 1.0, 7, ""},
    {1e-3, 1e3, 4, "m"},
    {1e-6, 1e6, 1, "\u03bc"},
    {0.0, 1e9, 0, "n"},
}};

// Indexed by the value of APERTURE_MODE, so the order here must follow that enumeration.
const std::array<INTERNATIONAL_STRING, 3> APERTURE_MODE_LABELS = {STR_SK_AUTO, STR_AUTO_FAST, STR_SK_MANUAL};

double recalculateApertureResolution(double apertureTime)
{
    // Exactly 2 s already counts as long and is held to the millisecond.
    bool const isLong = !(apertureTime < LONG_APERTURE);
    return MathHelpers::limitResolution(
        apertureTime, isLong ? LONG_APERTURE_RESOLUTION : SHORT_APERTURE_RESOLUTION);
}

// The nearest whole step, halves away from zero.
double roundToStep(double seconds, double stepNanoseconds)
{
    // With 200 ns steps, 1.00000013 s is 5000000.65 steps, which rounds to 5000001 and gives
    // 1.0000002 s.
    return std::round(seconds * NANOSECONDS_PER_SECOND / stepNanoseconds) * stepNanoseconds
        / NANOSECONDS_PER_SECOND;
}

// Both limits belong to the interval. Not a number fails the comparisons and so counts as outside.
bool isWithin(double value, double minimum, double maximum)
{
    return value >= minimum && value <= maximum;
}

} // namespace

AcquisitionSettings::APERTURE_SETTINGS::APERTURE_SETTINGS(
    double minimum, double maximum, double defaultTime, std::vector<AUTO_APERTURE_TIMES> times)
    : minimumApertureTime(minimum)
    , maximumApertureTime(maximum)
    , defaultApertureTime(defaultTime)
    , autoApertureTimes(std::move(times))
{
}

AcquisitionSettings::AcquisitionSettings(PrimaryOperation* pOwner)
    : AcquisitionSettings(pOwner, APERTURE_SETTINGS())
{
}

// The mode starts as AUTO and m_nplc as zero; the cycles match the aperture once recalculate() or
// one of the setters has run.
AcquisitionSettings::AcquisitionSettings(PrimaryOperation* pOwner, APERTURE_SETTINGS const& settings)
    : Settings(pOwner)
    , m_apertureTime(settings.defaultApertureTime)
    , m_settings(settings)
{
}

AcquisitionSettings::~AcquisitionSettings() = default;

AcquisitionSettings* AcquisitionSettings::acquisitionSettingsFactory(
    PrimaryOperation* pOwner, APERTURE_SETTINGS const& settings)
{
    return new AcquisitionSettings(pOwner, settings);
}

void AcquisitionSettings::setPowerCycleDefaults()
{
    // Under a remote emulation every function resets to the fast automatic
    // aperture.
    RemotePorts const* pPorts = RemotePorts::m_pInstance;
    // Without a function manager or remote ports there can be no emulation, and the plain
    // automatic mode is chosen.
    const bool isEmulating = m_pFunctionManager != nullptr && m_pFunctionManager->isInRemote() && pPorts != nullptr
        && pPorts->isEmulationActive();
    m_mode = isEmulating ? AUTO_FAST : AUTO;
    // The table is not consulted here, as no resolution index is at hand. The default time holds
    // until a refresh or updateHardware with an index replaces it.
    m_apertureTime = defaultApertureTime();
    recalculate();
}

void AcquisitionSettings::updateUserInterface()
{
    emit apertureAnnunciatorChanged();
}

void AcquisitionSettings::updateHardware()
{
    emit apertureChanged(m_apertureTime);
}

void AcquisitionSettings::updateHardware(uint8_t resolutionIndex)
{
    // The automatic modes look their time up again for this index, while manual sends the stored
    // one. An index beyond the table throws before anything is emitted.
    if (m_mode == AUTO)
        m_apertureTime = autoApertureTime(resolutionIndex);
    else if (m_mode == AUTO_FAST)
        m_apertureTime = autoFastApertureTime(resolutionIndex);
    emit apertureChanged(m_apertureTime);
}

double AcquisitionSettings::nplc() const
{
    return toPlc(m_apertureTime, m_lineFrequency);
}

double AcquisitionSettings::minimumNplc() const
{
    return toPlc(minimumApertureTime(), m_lineFrequency);
}

double AcquisitionSettings::maximumNplc() const
{
    return toPlc(maximumApertureTime(), m_lineFrequency);
}

double AcquisitionSettings::defaultNplc() const
{
    // The default in cycles comes from the automatic table and not from defaultApertureTime().
    // Without an owner the first row serves, so the table must not be empty.
    uint8_t const index = m_pOwner != nullptr ? m_pOwner->resolutionAsIndex() : 0;
    return toPlc(autoApertureTime(index), m_lineFrequency);
}

bool AcquisitionSettings::islineFrequency50Hz()
{
    return std::fabs(m_lineFrequency - LINE_FREQUENCY_50HZ) < LINE_FREQUENCY_TOLERANCE;
}

MRESULT AcquisitionSettings::setLineFrequencyTo50Hz()
{
    // The member is static, so this holds for all functions at once. Apertures already stored are
    // neither changed nor sent again here.
    m_lineFrequency = LINE_FREQUENCY_50HZ;
    return MR_OK;
}

MRESULT AcquisitionSettings::setLineFrequencyTo60Hz()
{
    m_lineFrequency = LINE_FREQUENCY_60HZ;
    return MR_OK;
}

double AcquisitionSettings::resolved(double tableTime) const
{
    // The marker is an exact constant copied from the table, so comparing with == is sound. One
    // cycle becomes about 16.67 ms at 60 Hz and 20 ms at 50 Hz, if the function's limits allow it.
    return tableTime == ONE_POWER_LINE_CYCLE ? toApertureTime(1.0) : tableTime;
}

double AcquisitionSettings::autoApertureTime(uint8_t resolutionIndex) const
{
    return resolved(m_settings.autoApertureTimes.at(resolutionIndex).autoTime);
}

double AcquisitionSettings::autoFastApertureTime(uint8_t resolutionIndex) const
{
    return resolved(m_settings.autoApertureTimes.at(resolutionIndex).autoFastTime);
}

double AcquisitionSettings::toApertureTime(double nplc) const
{
    // Clamped in cycles before the conversion: with limits of 0 to 10 s at 60 Hz the range is 0 to
    // 600, so 700 cycles give 10 s.
    double const clamped = std::clamp(nplc, minimumNplc(), maximumNplc());
    return recalculateApertureResolution(clamped / m_lineFrequency);
}

MRESULT AcquisitionSettings::setAutoIntegrationTime(uint8_t resolutionIndex)
{
    // A mode already in force returns before the table is read. After a change of resolution,
    // refreshAllAutoAcquisitionTimes is the call that fetches the new time.
    if (m_mode == AUTO)
        return MR_NO_CHANGE;
    m_mode = AUTO;
    return refreshAutoIntegrationTime(resolutionIndex);
}

MRESULT AcquisitionSettings::setAutoFastIntegrationTime(uint8_t resolutionIndex)
{
    if (m_mode == AUTO_FAST)
        return MR_NO_CHANGE;
    m_mode = AUTO_FAST;
    return refreshAutoFastIntegrationTime(resolutionIndex);
}

MRESULT AcquisitionSettings::setManualIntegrationTime()
{
    // The aperture in force stays: the user edits it from there.
    if (m_mode == MANUAL)
        return MR_NO_CHANGE;
    m_mode = MANUAL;
    return MR_OK;
}

MRESULT AcquisitionSettings::setApertureMode(APERTURE_MODE mode, uint8_t resolutionIndex)
{
    switch (mode) {
    case AUTO:
        return setAutoIntegrationTime(resolutionIndex);
    case AUTO_FAST:
        return setAutoFastIntegrationTime(resolutionIndex);
    case MANUAL:
        return setManualIntegrationTime();
    }
    // Reached by a number cast to the enumeration that matches none of its values.
    return MR_INV_PARAM;
}

MRESULT AcquisitionSettings::refreshAllAutoAcquisitionTimes(uint8_t resolutionIndex)
{
    switch (m_mode) {
    case AUTO:
        return refreshAutoIntegrationTime(resolutionIndex);
    case AUTO_FAST:
        return refreshAutoFastIntegrationTime(resolutionIndex);
    case MANUAL:
        // A manual time does not depend on the resolution.
        break;
    }
    return MR_NO_CHANGE;
}

MRESULT AcquisitionSettings::refreshAutoIntegrationTime(uint8_t resolutionIndex)
{
    return refreshAutomaticTime(autoApertureTime(resolutionIndex));
}

MRESULT AcquisitionSettings::refreshAutoFastIntegrationTime(uint8_t resolutionIndex)
{
    return refreshAutomaticTime(autoFastApertureTime(resolutionIndex));
}

MRESULT AcquisitionSettings::refreshAutomaticTime(double apertureTime)
{
    if (MathHelpers::approximatelyEqual(apertureTime, m_apertureTime))
        return MR_NO_CHANGE;
    // Both units are stored before anything is emitted, because sendApertureTime and emitTexts
    // read the members.
    m_apertureTime = apertureTime;
    m_nplc = toPlc(apertureTime, m_lineFrequency);
    // A function that is not enabled keeps the time for later and sends nothing.
    if (!isOwnerActive())
        return MR_OK;
    MRESULT const result = sendApertureTime();
    emitTexts();
    return result;
}

MRESULT AcquisitionSettings::setNplc(double nplc)
{
    double const apertureTime = MathHelpers::limitResolution(nplc / m_lineFrequency, minimumApertureTime());
    // An equal value counts as unchanged in manual mode alone; from an automatic mode it still has
    // to switch to manual. The limits are checked on the cycles as entered, and these are also
    // what is kept for display.
    return setManualTime(m_mode == MANUAL && MathHelpers::approximatelyEqual(nplc, m_nplc),
        isWithin(nplc, minimumNplc(), maximumNplc()), apertureTime, nplc);
}

MRESULT AcquisitionSettings::setApertureTime(double apertureTime)
{
    double const adjusted = adjustApertureTimeToResolution(apertureTime);
    // The entry itself is checked against the limits: the adjusted time is already clamped and
    // would pass even for a refused entry.
    return setManualTime(m_mode == MANUAL && MathHelpers::approximatelyEqual(apertureTime, m_apertureTime),
        isWithin(apertureTime, minimumApertureTime(), maximumApertureTime()), adjusted,
        toPlc(adjusted, m_lineFrequency));
}

MRESULT AcquisitionSettings::setManualTime(bool isUnchanged, bool isWithinLimits, double apertureTime, double nplc)
{
    MRESULT result = MR_NO_CHANGE;
    // An unchanged entry is reported as such before the limits are looked at. A refused one leaves
    // mode, aperture and cycles as they were.
    if (!isUnchanged && !isWithinLimits) {
        result = MR_OUTSIDE_LIMITS;
    } else if (!isUnchanged) {
        m_mode = MANUAL;
        m_apertureTime = apertureTime;
        m_nplc = nplc;
        result = isOwnerActive() ? sendApertureTime() : MR_OK;
    }
    // A refused entry puts the valid texts back into the popup.
    if (isOwnerActive())
        emitTexts();
    return result;
}

MRESULT AcquisitionSettings::sendApertureTime()
{
    {
        // The inner block closes the bracket before the annunciator is told and MR_PENDING is
        // returned.
        HardwareUpdate bracket(m_pFunctionManager);
        emit apertureChanged(m_apertureTime);
    }
    emit apertureAnnunciatorChanged();
    return MR_PENDING;
}

void AcquisitionSettings::emitTexts()
{
    emit nplcTextChanged(nplcAsFormattedString());
    emit apertureTextChanged(apertureAsFormattedString());
}

double AcquisitionSettings::adjustApertureTimeToResolution(double apertureTime) const
{
    double adjusted = apertureTime;
    // Only the functions listed here are held to a step. The others, and settings without an
    // owner, are merely clamped.
    switch (m_pOwner != nullptr ? m_pOwner->functionAsEnumeration() : FunctionManager::FN_NONE) {
    case FunctionManager::FN_DCV:
    case FunctionManager::FN_DCI:
    case FunctionManager::FN_DCI_SHUNT:
    case FunctionManager::FN_OHMS:
    case FunctionManager::FN_PRT:
    case FunctionManager::FN_THERMOCOUPLE:
        // Below 2 s the step is 200 ns, from there on 1 ms: 2.0004 s is 2000.4 steps and becomes 2
        // s.
        adjusted = roundToStep(
            apertureTime, apertureTime < LONG_APERTURE ? SHORT_APERTURE_STEP_NS : LONG_APERTURE_STEP_NS);
        break;
    case FunctionManager::FN_DIGITIZE:
        // Digitizing keeps the 200 ns step for long apertures too.
        adjusted = roundToStep(apertureTime, SHORT_APERTURE_STEP_NS);
        break;
    default:
        break;
    }
    // Clamped last, since rounding can carry a time past a limit that does not lie on a step.
    return std::clamp(adjusted, minimumApertureTime(), maximumApertureTime());
}

bool AcquisitionSettings::isOwnerActive() const
{
    return m_pOwner != nullptr && m_pOwner->isEnabled();
}

void AcquisitionSettings::recalculate()
{
    m_nplc = toPlc(m_apertureTime, m_lineFrequency);
}

QString AcquisitionSettings::apertureAsFormattedString() const
{
    // The epsilon lets a time a rounding error below a threshold still take the larger unit. It
    // serves the choice of row and is not part of the number shown.
    double const seconds = m_apertureTime + EPSILON;
    // The search leaves out the last row, so finding nothing yields that row and the result can be
    // dereferenced. 0.0166667 s matches the 1e-3 row and reads 16.6667 ms.
    auto const form = std::find_if(APERTURE_TEXT_FORMS.begin(), APERTURE_TEXT_FORMS.end() - 1,
        [seconds](ApertureTextForm const& candidate) { return seconds >= candidate.lowestSeconds; });
    return QStringLiteral("%L1 %2s")
        .arg(m_apertureTime * form->scale, 0, 'f', form->decimals)
        .arg(QString::fromUtf8(form->prefix));
}

QString AcquisitionSettings::nplcAsFormattedString() const
{
    return QStringLiteral("%L1 %2").arg(m_nplc, 0, 'f', NPLC_DECIMALS).arg(language::translateToString(STR_PLC));
}

INTERNATIONAL_STRING AcquisitionSettings::convertToStringEnum(APERTURE_MODE mode)
{
    // A value beyond the labels gives STR_NULL instead of reading past the array.
    return mode < APERTURE_MODE_LABELS.size() ? APERTURE_MODE_LABELS[mode] : STR_NULL;
}

} // namespace Kestrune
