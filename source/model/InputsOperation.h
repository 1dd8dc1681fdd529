/*
 * Keeps the selected input terminals with the choice before them, the scan calculation, the
 * external guard and one DELAY_SETTING each for the front and rear inputs. The inline getters
 * answer from these fields, and the short terminal setters go through setTerminals(), so a rule
 * placed there covers front, rear, isolated and return-to-last requests alike. The private delay
 * helpers take the setting and its signal as arguments, which lets one body serve both inputs. A
 * new object starts on the front terminals with the guard off and both delays automatic.
 */
#pragma once

#include "KeyIndexes.h"
#include "MResult.h"
#include "SecondaryOperation.h"
#include "language/InternationalString.h"
#include "OwnedView.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Kestrune {

class ModelAdapterBase;

class FrontPanelControl;

// The input terminals (front, rear, the front/rear scans and the special
// inputs), external guarding and the settling delays of the front and rear
// inputs. The active function decides which terminals it accepts; the I/O
// side relays the change signals to the inguard.
class InputsOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    // The values leave the class as plain numbers through terminalsAsIndex(), so renumbering them
    // changes what users of the index see. The scan kinds take 2 to 4, between the rear terminals
    // and the isolated state.
    enum INPUT_TYPE {
        TERMINALS_FRONT = 0,
        TERMINALS_REAR = 1,
        TERMINALS_SCAN_DIFFERENCE = 2,
        TERMINALS_SCAN_DIVISION = 3,
        TERMINALS_SCAN_DEVIATION = 4,
        TERMINALS_ISOLATED = 5,
        TERMINALS_REAR_BNC = 6,
        TERMINALS_EXTERNAL_PORT = 7,
    };
    Q_ENUM(INPUT_TYPE)
    enum SCAN_CALCULATION { CALCULATION_DIFFERENCE = 0, CALCULATION_RATIO = 1, CALCULATION_DEVIATION = 2 };
    // A terminal value cannot be cast to this enum: TERMINALS_SCAN_DIFFERENCE is 2, and 2 here is
    // CALCULATION_DEVIATION. The step between the two goes through
    // scanCalculationFromTerminalSetting().
    Q_ENUM(SCAN_CALCULATION)
    enum GUARD { GUARD_OFF = 0, GUARD_ON = 1 };
    Q_ENUM(GUARD)
    enum INPUT_DELAY { DELAY_AUTOMATIC = 0, DELAY_MANUAL = 1 };
    Q_ENUM(INPUT_DELAY)

    // The delay sent while the delay state is automatic.
    static constexpr double AUTOMATIC_DELAY = -1.0;
    static constexpr double DEFAULT_DELAY = 0.1;
    // In the seconds that setFrontDelayPeriod() and setRearDelay() take, so the limit is a little
    // over 18 hours.
    static constexpr double MAXIMUM_DELAY = 65000.0;

    InputsOperation();
    ~InputsOperation() override;

    static InputsOperation* instance();

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    void updateInGuardHardware() override;
    void updateUserInterface() override;
    void refreshLanguageDependentText() override;

    INPUT_TYPE terminals() const { return m_terminals; }
    int terminalsAsIndex() const { return m_terminals; }
    INPUT_TYPE previousTerminals() const { return m_previousTerminals; }
    bool isFront() const { return m_terminals == TERMINALS_FRONT; }
    // Not the opposite of isFront(): for TERMINALS_REAR_BNC, TERMINALS_ISOLATED and the scans both
    // are false.
    bool isRear() const { return m_terminals == TERMINALS_REAR; }
    bool isPrevFront() const { return m_previousTerminals == TERMINALS_FRONT; }
    bool isPrevRear() const { return m_previousTerminals == TERMINALS_REAR; }
    bool isScan() const { return isScanRequest(m_terminals); }
    // Static, so a requested value can be classified before it is stored; isScan() applies the
    // same test to the current terminals.
    static bool isScanRequest(INPUT_TYPE terminals);
    bool isRatio() const;
    bool isExtended() const;
    bool isRoutingDisabled() const;
    SCAN_CALCULATION scanCalculation() const { return m_scanCalculation; }
    static SCAN_CALCULATION scanCalculationFromTerminalSetting(INPUT_TYPE terminals);
    GUARD externalGuarding() const { return m_guard; }
    bool isExternalGuardingEnabled() const { return m_guard == GUARD_ON; }
    INPUT_DELAY frontDelayState() const { return m_frontDelay.state; }
    bool isFrontDelayAutomatic() const { return m_frontDelay.state == DELAY_AUTOMATIC; }
    // Gives the stored period in the automatic state too, so read it together with
    // frontDelayState().
    double frontDelayPeriod() const { return m_frontDelay.period; }
    INPUT_DELAY rearDelayState() const { return m_rearDelay.state; }
    bool isRearDelayAutomatic() const { return m_rearDelay.state == DELAY_AUTOMATIC; }
    double rearDelay() const { return m_rearDelay.period; }
    bool isHardwareUpdateDeferred() const { return m_isHardwareUpdateDeferred; }

    static INTERNATIONAL_STRING convertToStringEnum(INPUT_TYPE terminals);
    static INTERNATIONAL_STRING convertToStringEnum(GUARD guard);
    static INTERNATIONAL_STRING guardAsStringIndex(GUARD guard) { return convertToStringEnum(guard); }
    static QString guardingToString(GUARD guard);
    static INTERNATIONAL_STRING convertToStringEnum(INPUT_DELAY state);

    MRESULT setTerminals(INPUT_TYPE terminals);
    MRESULT setFront() { return setTerminals(TERMINALS_FRONT); }
    MRESULT setRear() { return setTerminals(TERMINALS_REAR); }
    MRESULT disableRouting() { return setTerminals(TERMINALS_ISOLATED); }
    // The previous terminals are passed by value, so the request stays intact even if
    // m_previousTerminals is overwritten while it is carried out.
    MRESULT setTerminalsToLastSetting() { return setTerminals(m_previousTerminals); }
    MRESULT validateTerminalRequest(INPUT_TYPE terminals) const;
    MRESULT setScanCalculation(SCAN_CALCULATION calculation);
    MRESULT setExternalGuarding(GUARD guard);
    MRESULT setFrontDelayPeriod(double seconds);
    MRESULT setRearDelay(double seconds);
    MRESULT setFrontDelayState(INPUT_DELAY state);
    MRESULT setRearDelayState(INPUT_DELAY state);
    // Setters store without telling the inguard until the next hardware refresh.
    void deferUpdates() { m_isHardwareUpdateDeferred = true; }
    // For a function that does not scan: back to the last terminals, a scan
    // becoming the front terminals. The inguard hears of it with the next
    // updateInGuardHardware().
    void selectTerminalsWithoutScan();
    void updateFrontPanelTerminals();

    // The setup screens, each made on first use and kept.
    ModelAdapterBase* terminalInputsModel();
    ModelAdapterBase* frontDelayInputsModel();
    ModelAdapterBase* rearDelayInputsModel();
    ModelAdapterBase* outputSignalSettingsModel();

public slots:
    void onToggleExternalGuard(Kestrune::KeyIndexes const& keys);

signals:
    void inputsChanged(Kestrune::InputsOperation::INPUT_TYPE inputs);
    void terminalsIndexChanged(int index);
    void scanRatioChanged(bool isActive);
    void externalGuardingChanged(Kestrune::InputsOperation::GUARD guarding);
    void terminalsChanged(Kestrune::InputsOperation::INPUT_TYPE terminals);
    void externalGuardSettingChanged(QString const& extGuardAsString);
    void terminalsSettingChanged(QString const& terminalsAsString);
    void externalGuardToggleChanged(INTERNATIONAL_STRING extGuard);
    // This signal and rearInputDelayChanged() must keep the void(double) shape of DelaySignal, or
    // they can no longer be handed to the delay helpers.
    void frontInputDelayChanged(double delay);
    void rearInputDelayChanged(double delay);

private:
    // State and period are separate fields, so the automatic state can hide a period without
    // erasing it. With the defaults sent() gives -1.0 although period is 0.1; with DELAY_MANUAL
    // and a period of 2.5 it gives 2.5.
    struct DELAY_SETTING {
        INPUT_DELAY state = DELAY_AUTOMATIC;
        double period = DEFAULT_DELAY;
        // The delay the inguard is given.
        double sent() const { return state == DELAY_AUTOMATIC ? AUTOMATIC_DELAY : period; }
    };
    using DelaySignal = void (InputsOperation::*)(double);

    MRESULT postTerminalRequest();
    // The setting and the signal must belong to the same input, m_frontDelay with
    // frontInputDelayChanged() and m_rearDelay with rearInputDelayChanged(). Both signals have one
    // type, so the compiler accepts a mixed pair.
    MRESULT setDelayPeriod(DELAY_SETTING& delay, double seconds, DelaySignal signal);
    MRESULT setDelayState(DELAY_SETTING& delay, INPUT_DELAY state, DelaySignal signal);
    MRESULT sendDelay(DELAY_SETTING const& delay, DelaySignal signal);

    FrontPanelControl* m_pFrontPanelManager = nullptr;
    OwnedView<ModelAdapterBase> m_pTerminalInputsModel;
    OwnedView<ModelAdapterBase> m_pFrontDelayInputsModel;
    OwnedView<ModelAdapterBase> m_pRearDelayInputsModel;
    OwnedView<ModelAdapterBase> m_pOutputSignalSettingsModel;
    INPUT_TYPE m_terminals = TERMINALS_FRONT;
    GUARD m_guard = GUARD_OFF;
    INPUT_TYPE m_previousTerminals = TERMINALS_FRONT;
    SCAN_CALCULATION m_scanCalculation = CALCULATION_DIFFERENCE;
    DELAY_SETTING m_frontDelay;
    DELAY_SETTING m_rearDelay;
    // Starts true, so settings made before the first hardware refresh are only stored.
    bool m_isHardwareUpdateDeferred = true;
};

} // namespace Kestrune
