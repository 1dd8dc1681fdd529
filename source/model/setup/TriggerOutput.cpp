/*
 * Keeps the chosen trigger event and pulse polarity and passes them on by two routes: register
 * writes through m_port and Qt signals to listeners. The setters refuse a repeated or unknown
 * value, store a good one, then write the register and emit. The update methods send the stored
 * state again without changing it. Which side makes the pulses follows from the event alone, and
 * the pulse methods depend on that choice.
 */
#include "setup/TriggerOutput.h"

#include "FunctionManager.h"
#include "HardwareUpdate.h"
#include "KeyIndexes.h"
#include "QueuedType.h"
#include "language/Language.h"

#include <array>
#include <optional>

namespace Kestrune {

namespace {

using Port = Quarl::fgpio::FgpIoRearBncTriggerOutput;

// Indexed by the enum value, so the order must match TRIGGER_OUTPUT: ON_EVENT is 4 and finds the
// fifth label. The size also sets the upper limit in isValid().
constexpr std::array<INTERNATIONAL_STRING, 6> OUTPUT_LABELS = {
    STR_TRIGGER_OUT_OFF,
    STR_TRIGGER_OUT_SIGNAL_ACQUIRED,
    STR_TRIGGER_OUT_APERTURE_OPEN,
    STR_TRIGGER_OUT_READING_COUNTS_COMPLETE,
    STR_TRIGGER_OUT_ON_EVENT,
    STR_TRIGGER_OUT_READING_COMPLETE,
};

bool isValid(TriggerOutput::TRIGGER_OUTPUT output)
{
    // The sign is tested first, so TRIGGER_OUTPUT_UNSET (-1) fails before the cast to an unsigned
    // type.
    return output >= 0 && std::size_t(output) < OUTPUT_LABELS.size();
}

} // namespace

TriggerOutput::TriggerOutput(QObject* parent)
    : QObject(parent)
{
    // The I/O manager receives the change signal queued on its own thread.
    registerQueuedType<TRIGGER_OUTPUT>();
}

TriggerOutput::~TriggerOutput() = default;

void TriggerOutput::initialize()
{
    m_pFunctionManager = FunctionManager::instance();
    setPowerCycleDefaults();
}

void TriggerOutput::setPowerCycleDefaults()
{
    // Only the fields change here. Nothing is emitted or written to the register until an update
    // method runs.
    m_triggerOutput = SIGNAL_ACQUIRED;
    m_polarity = NEGATIVE;
}

void TriggerOutput::remoteReset()
{
    setPowerCycleDefaults();
}

bool TriggerOutput::isDrivenByDevorize() const
{
    // With OFF the source is the devorize as well, so the inguard's signal does not reach the
    // output.
    return m_triggerOutput == OFF || m_triggerOutput == ON_EVENT;
}

MRESULT TriggerOutput::setSignalSource()
{
    return m_port.setInguardSource(isDrivenByDevorize() ? Port::TO_DEVORIZE_PULSES : Port::TO_INGUARD_SIGNAL);
}

MRESULT TriggerOutput::programPolarity()
{
    return m_port.setPulsePolarity(m_polarity != NEGATIVE ? Port::TO_POLARITY_POSITIVE : Port::TO_POLARITY_NEGATIVE);
}

MRESULT TriggerOutput::setTriggerOutput(TRIGGER_OUTPUT output)
{
    if (output == m_triggerOutput)
        return MR_NO_CHANGE;
    if (!isValid(output))
        return MR_INV_PARAM;
    m_triggerOutput = output;
    // The setting stands even when the register refuses it; the next
    // hardware update programs it again.
    setSignalSource();
    // The optional lets the bracket outlive the if block, so it is still open during the emit
    // below and closes on return. Before initialize() there is no manager and the signal goes out
    // without one.
    std::optional<HardwareUpdate> bracket;
    if (m_pFunctionManager != nullptr)
        bracket.emplace(m_pFunctionManager);
    emit triggerOutputChanged(m_triggerOutput);
    return MR_PENDING;
}

MRESULT TriggerOutput::setPolarity(POLARITY polarity)
{
    if (polarity == m_polarity)
        return MR_NO_CHANGE;
    // Only two polarities exist; any other value would show one label and
    // program the other.
    if (polarity != NEGATIVE && polarity != POSITIVE)
        return MR_INV_PARAM;
    m_polarity = polarity;
    emit polarityStringChanged(convertToStringEnum(m_polarity));
    programPolarity();
    return MR_PENDING;
}

void TriggerOutput::onTogglePolarity(KeyIndexes const&)
{
    // An unset polarity becomes NEGATIVE, because anything but NEGATIVE toggles to it.
    setPolarity(m_polarity == NEGATIVE ? POSITIVE : NEGATIVE);
}

MRESULT TriggerOutput::updateDevOrizeHardware()
{
    setSignalSource();
    return programPolarity();
}

void TriggerOutput::updateInGuardHardware()
{
    // Emits even though nothing changed, so that receivers get the current setting again.
    emit triggerOutputChanged(m_triggerOutput);
}

void TriggerOutput::updateUserInterface()
{
    emit polarityStringChanged(convertToStringEnum(m_polarity));
}

MRESULT TriggerOutput::generatePulse()
{
    if (isDrivenByDevorize())
        return m_port.generateOutputPulse();
    const MRESULT switched = m_port.setInguardSource(Port::TO_DEVORIZE_PULSES);
    // If the source cannot be switched, no pulse is attempted and the caller gets the error of the
    // switch.
    if (!isSuccess(switched))
        return switched;
    const MRESULT pulse = m_port.generateOutputPulse();
    if (isSuccess(pulse))
        m_port.setInguardSource(Port::TO_INGUARD_SIGNAL);
    return pulse;
}

MRESULT TriggerOutput::generateEvent()
{
    // With any other setting an event is not an error; it just makes no pulse.
    return m_triggerOutput == ON_EVENT ? m_port.generateOutputPulse() : MR_NO_CHANGE;
}

QList<QString> TriggerOutput::triggerOutputAsList()
{
    // List positions equal the enum values, so a chosen row can be used as a TRIGGER_OUTPUT.
    return language::translateList(QList<INTERNATIONAL_STRING>(OUTPUT_LABELS.begin(), OUTPUT_LABELS.end()));
}

INTERNATIONAL_STRING TriggerOutput::convertToStringEnum(TRIGGER_OUTPUT output)
{
    return isValid(output) ? OUTPUT_LABELS[std::size_t(output)] : STR_NULL;
}

INTERNATIONAL_STRING TriggerOutput::convertToStringEnum(POLARITY polarity)
{
    return polarity == POSITIVE ? STR_TRIGGER_OUT_POLARITY_POS : STR_TRIGGER_OUT_POLARITY_NEG;
}

} // namespace Kestrune
