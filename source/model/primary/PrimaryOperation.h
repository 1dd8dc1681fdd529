#pragma once

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "MResult.h"
#include "OperationBase.h"
#include "guardcrossing/InGuardMessage.h"
#include "language/InternationalString.h"
#include "OwnedView.h"
#include "primary/AcquisitionSettings.h"

#include <QList>
#include <QObject>

#include <cstdint>
#include <memory>

namespace Kestrune {

class AcquisitionAdapter;
class DevorizeRanges;
class ModelAdapterBase;
class FormattedReading;
class GlobalSetupOperation;
class InputImpedanceSettings;
class MathOperation;
class MeasurementIo;
class SecondaryOperation;
class Settings;
class TriggerOutput;

// Base of the fifteen measurement functions: enabling a function programs the
// inguard inside one hardware-update bracket; ranging, resolution and the
// reading display follow the function's range set. The function classes
// override the steps that differ.
class PrimaryOperation : public QObject, public OperationBase
{
    Q_OBJECT
public:
    ~PrimaryOperation() override;

    void initialize() override;
    void remoteReset() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    // The remote configure request; -1.0 in either argument means the default.
    virtual MRESULT reconfigure(double range, double resolution) = 0;
    virtual void restart();
    bool isLastOperation() const override;
    void setLastOperation() override;
    virtual Settings* settings();
    virtual QString remoteFunctionName() const = 0;
    bool isEnabled() const override { return m_isEnabled; }
    void setEnabled() override;
    void setDisabled() override;
    virtual InputImpedanceSettings* impedanceSettings() const;
    virtual TERMINAL_SENSING terminalSense() const;
    bool isTwoWireSense() const { return terminalSense() == TWO_WIRE; }
    bool isThreeWireSense() const { return terminalSense() == THREE_WIRE; }
    bool isFourWireSense() const { return terminalSense() == FOUR_WIRE; }
    // The front-panel terminal lamps (FrontPanelControl TI_ bits) to light.
    virtual uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const;
    virtual MRESULT setTerminalSense(TERMINAL_SENSING sensing);
    virtual FormattedReading* primaryReading() const = 0;
    virtual void performPrimaryReadingUpdate(double value, uint8_t rangeIndex);
    virtual FormattedReading* secondaryReading() const;
    virtual void performSecondaryReadingUpdate(double value, uint8_t rangeIndex);
    virtual DevorizeRanges* rangingTables() const = 0;
    virtual void resetRangingDefaults(bool enableAutoRanging);
    virtual void inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status);
    virtual void createAndPostRangeChangeRequest(DevorizeRanges* pRanges);
    // Keeps a range chosen (remotely or from the panel's list), as its list
    // shows it, in the settings file. One the file cannot keep is not taken:
    // the table goes back to before (the settings file says why), and false.
    bool keepChosenRange(DevorizeRanges* pRanges, DevorizeRanges const& before);
    virtual uint8_t resolutionAsIndex() const;
    virtual void refreshResolutionParameters();
    virtual void resolutionParametersChanged(DevorizeRanges* pRanges);
    virtual void refreshLanguageDependentText();
    virtual bool isInguardAutoRangingActive() const;
    virtual void checkForUnitOverride();
    virtual QList<INTERNATIONAL_STRING> const& resolutionLabelsList() const;
    virtual QList<INTERNATIONAL_STRING> const& rangeLabelsList() const;
    virtual void updateRangeLists(DevorizeRanges* pRanges);
    // The range at index of the panel's list, kept as keepChosenRange does
    // and asked of the inguard; false, with the list back on the range in
    // force, when refused.
    bool selectListedRange(DevorizeRanges* pRanges, int index);
    virtual void updateAutoRangingRanges(DevorizeRanges* pRanges);
    virtual void updateManualRanges(DevorizeRanges* pRanges);
    virtual void updateInGuardHardware();
    virtual void updateDevOrizeHardware();
    virtual void updateUserInterface();
    virtual void updateMeasurementHardwareRange(uint8_t inguardIndex);
    virtual void updateMeasurementRanges(DevorizeRanges* pRanges);
    virtual void updateRangeSoftKeys(DevorizeRanges* pRanges);
    virtual void updateTerminals(InputsOperation::INPUT_TYPE type);
    // Whether an inguard range status reports the range last requested of
    // the function in force (any status of it does after an auto-ranging
    // request).
    bool isAnswerToRangeRequest(uint8_t inguardIndex) const;

    int functionAsIndex() const { return m_function; }
    FunctionManager::FUNCTION functionAsEnumeration() const { return m_function; }
    AcquisitionSettings* acquisitionSettings() const { return m_pAcquisitionSettings.get(); }
    // The aperture-mode list over the acquisition settings, created on first use and owned.
    AcquisitionAdapter* acquisitionModel();
    DevorizeRanges* activeRanges() const { return m_pActiveRanges; }
    void refreshUserInterface() { updateUserInterface(); }
    void clearMathMeasurements();
    uint8_t inGuardIndexFromRanges(DevorizeRanges* pRanges) const;
    // The input terminals changed: the unit, the inguard and the terminals
    // shown follow.
    void checkSignalInputStatus(InputsOperation::INPUT_TYPE type);
    // Under remote control in the 4470A command set, whose defaults differ.
    static bool isIn4470Remote();

public slots:
    virtual void onRangeSelected(int index);
    virtual void onResolutionMenuItemSelected(int index);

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
    // keepChosenRange for the range at listIndex of the table's list.
    bool keepRange(DevorizeRanges* pRanges, int listIndex, DevorizeRanges const& before);
    // The manager's operation of the function as its own class; null
    // without a manager or for another class.
    template <class Operation>
    static Operation* fromManager(FunctionManager::FUNCTION fn)
    {
        FunctionManager* pManager = FunctionManager::m_pInstance;
        return pManager != nullptr ? qobject_cast<Operation*>(pManager->primaryOperation(fn)) : nullptr;
    }

    PrimaryOperation(FunctionManager::FUNCTION function, AcquisitionSettings::APERTURE_SETTINGS const& settings);

    // What enabling the function sends inside its bracket.
    virtual void programFunction();
    // A remote configure request as every function runs it: range and
    // resolution, then its settings and the other components back to their
    // defaults, and the whole configuration to the inguard when active.
    MRESULT configureRangeAndResolution(double range, double resolution);
    // The settings a configure request puts back to their defaults.
    virtual void resetConfiguredSettings();
    // The first steps of every function's screen refresh: the reading texts
    // and the settings shown beside every function.
    void refreshSharedUserInterface();
    // The I/O side formats remote readings with its own copy of the ranges.
    void handDisplayRangeToIoManager(DevorizeRanges* pRanges) const;
    // The same with the secondary reading's set beside the primary one.
    void handDisplayRangesToIoManager(DevorizeRanges* pPrimary) const;
    bool isRearInputSelected() const { return m_pInputsOperation != nullptr && m_pInputsOperation->isRear(); }

    MeasurementIo* m_pIoManager = nullptr;
    FunctionManager* m_pFunctionManager = nullptr;
    MathOperation* m_pMathOperation = nullptr;
    InputsOperation* m_pInputsOperation = nullptr;
    GlobalSetupOperation* m_pGlobalSetupOperation = nullptr;
    TriggerOutput* m_pTriggerOutput = nullptr;
    DevorizeRanges* m_pActiveRanges = nullptr;

private:
    void updatePendingTriggerSetup();
    MRESULT configureRanges(double range, double resolution);
    void trackRangeRequests();

    std::unique_ptr<AcquisitionSettings> m_pAcquisitionSettings;
    OwnedView<AcquisitionAdapter> m_pAcquisitionModel;
    FunctionManager::FUNCTION m_function;
    bool m_isEnabled = false;
    // The inguard range index last requested; 0 for inguard auto-ranging or
    // none since the function was enabled.
    uint8_t m_requestedInguardIndex = 0;

    // The primary operation enabled most recently: only it may darken the
    // function indicator it lit.
    inline static PrimaryOperation* m_pLastOperation = nullptr;
};

} // namespace Kestrune
