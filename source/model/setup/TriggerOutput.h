/*
 * Declares the rear trigger output as a singleton with two settings, event and polarity. Both
 * start unset, and initialize() gives them their defaults and fetches the function manager, so it
 * belongs before normal use. Setters report through MRESULT, and signals carry the new values to
 * other objects.
 */
#pragma once

#include "MResult.h"
#include "Singleton.h"
#include "FgpIoRearBncTriggerOutput.h"
#include "language/InternationalString.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Kestrune {

class FunctionManager;
class KeyIndexes;

// Which event drives the rear trigger output and with which polarity. Some
// events use the inguard's own trigger signal; for the others the devorize
// makes the pulses itself through the output's register.
class TriggerOutput : public QObject, public Quarl::Singleton<TriggerOutput>
{
    Q_OBJECT
public:
    enum TRIGGER_OUTPUT {
        // Lies outside the label table, so it converts to STR_NULL and the setter refuses it once
        // a real event is stored.
        TRIGGER_OUTPUT_UNSET = -1,
        OFF = 0,
        SIGNAL_ACQUIRED = 1,
        APERTURE_OPEN = 2,
        READING_COUNTS_COMPLETE = 3,
        ON_EVENT = 4,
        READING_COMPLETE = 5,
    };
    Q_ENUM(TRIGGER_OUTPUT)

    enum POLARITY { POLARITY_UNSET = -1, NEGATIVE = 0, POSITIVE = 1 };
    Q_ENUM(POLARITY)

    explicit TriggerOutput(QObject* parent = nullptr);
    ~TriggerOutput() override;

    void initialize();
    void setPowerCycleDefaults();
    void remoteReset();

    TRIGGER_OUTPUT triggerOutput() const { return m_triggerOutput; }
    // The enum value doubles as the row in triggerOutputAsList().
    int triggerOutputAsIndex() const { return m_triggerOutput; }
    POLARITY polarity() const { return m_polarity; }

    MRESULT setTriggerOutput(TRIGGER_OUTPUT output);
    MRESULT setPolarity(POLARITY polarity);

    MRESULT updateDevOrizeHardware();
    void updateInGuardHardware();
    void updateUserInterface();

    MRESULT generatePulse();
    MRESULT generateEvent();

    static QList<QString> triggerOutputAsList();
    static INTERNATIONAL_STRING convertToStringEnum(TRIGGER_OUTPUT output);
    static INTERNATIONAL_STRING convertToStringEnum(POLARITY polarity);

public slots:
    void onTogglePolarity(Kestrune::KeyIndexes const& indexes);

signals:
    // The enum is written with its full scope because moc records parameter types as text for
    // queued delivery to another thread.
    void triggerOutputChanged(Kestrune::TriggerOutput::TRIGGER_OUTPUT triggerOutput);
    void polarityStringChanged(INTERNATIONAL_STRING polarityValue);

private:
    MRESULT setSignalSource();
    MRESULT programPolarity();
    bool isDrivenByDevorize() const;

    // Null until initialize(), so users of the pointer have to test it.
    FunctionManager* m_pFunctionManager = nullptr;
    TRIGGER_OUTPUT m_triggerOutput = TRIGGER_OUTPUT_UNSET;
    POLARITY m_polarity = POLARITY_UNSET;
    Quarl::fgpio::FgpIoRearBncTriggerOutput m_port;
};

} // namespace Kestrune
