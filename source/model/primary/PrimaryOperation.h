#pragma once

#include "FunctionManager.h"
#include "MResult.h"
#include "OperationBase.h"
#include "language/InternationalString.h"

#include <QList>
#include <QObject>

#include <cstdint>

namespace Kestrune {

class InputsOperation;
class Settings;

// Base of the fifteen measurement functions: enabling a function programs the
// inguard inside one hardware-update bracket; the function classes override
// the steps that differ.
class PrimaryOperation : public QObject, public OperationBase
{
    Q_OBJECT
public:
    ~PrimaryOperation() override;

    void initialize() override;
    void remoteReset() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    bool isLastOperation() const override;
    void setLastOperation() override;
    virtual Settings* settings();
    bool isEnabled() const override { return m_isEnabled; }
    void setEnabled() override;
    void setDisabled() override;
    virtual TERMINAL_SENSING terminalSense() const;
    bool isTwoWireSense() const { return terminalSense() == TWO_WIRE; }
    bool isThreeWireSense() const { return terminalSense() == THREE_WIRE; }
    bool isFourWireSense() const { return terminalSense() == FOUR_WIRE; }
    // The front-panel terminal lamps (FrontPanelManager TI_ bits) to light.
    virtual uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const;
    virtual MRESULT setTerminalSense(TERMINAL_SENSING sensing);
    virtual void refreshLanguageDependentText();
    virtual void updateInGuardHardware();
    virtual void updateDevOrizeHardware();
    virtual void updateUserInterface();
    virtual void updateMeasurementHardwareRange(uint8_t inguardIndex);

    int functionAsIndex() const { return m_function; }
    FunctionManager::FUNCTION functionAsEnumeration() const { return m_function; }
    void refreshUserInterface() { updateUserInterface(); }

signals:
    void primaryInGuardFunctionChanged(Kestrune::FunctionManager::FUNCTION fn);
    void primaryOperationChanged(Kestrune::FunctionManager::FUNCTION fn);
    void rangeChanged(INTERNATIONAL_STRING rangeId);
    void selectedRangeChanged(int8_t widgetlistIndex);
    void labelsListChanged(QList<INTERNATIONAL_STRING> rangeList, int listIndex);
    void inguardRangesChangeRequested(uint8_t rangeIndex);
    void resolutionMenuItemChanged(uint8_t resolutionIndex);
    void zeroStatusChanged(uint8_t rangeStatus);
    void stimulusCurrentFullScaleVoltageStatusChanged(uint8_t stimulusCurrentIndex, uint8_t fullScaleVoltageIndex);
    void highSpeed(bool enable, bool is16bit, bool isLittleEndian);

protected:
    explicit PrimaryOperation(FunctionManager::FUNCTION function);

    FunctionManager* m_pFunctionManager = nullptr;

private:
    FunctionManager::FUNCTION m_function;
    bool m_isEnabled = false;

    // The primary operation enabled most recently: only it may darken the
    // function indicator it lit.
    inline static PrimaryOperation* m_pLastOperation = nullptr;
};

} // namespace Kestrune
