/*
 * Declares the operation behind calibration adjustment: it caches what the inguard reports about
 * points, steps and stores, and holds the target and the display tables. The on... slots take in
 * replies and requests, the signals pass changes on, and the inline getters return the cached
 * members without asking the inguard. A getter is therefore only as recent as the last update of
 * its member, and a caller that needs fresh data should follow the matching signal instead of
 * polling.
 */
#pragma once

#include "FgpIoRearBncFrequencyCounter.h"
#include "QueuedType.h"
#include "guardcrossing/InGuardMessage.h"
#include "OwnedView.h"
#include "primary/PrimaryOperation.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>

#include <array>
#include <memory>

namespace Kestrune {

class AccessControl;
class AdjustmentGotoStepAdapter;
class CalibrationFactorySettingsAdapter;
class CalibrationManageStoresAdapter;
class CalibrationSelectionAdapter;
class CertifiedStoresAdjustmentAdapter;

// Calibration adjustment. The inguard owns the adjustment points, their
// targets and limits and the calibration stores; this side selects a point,
// takes the target, asks the inguard to adjust and shows what it answered.
// Points become current only when the inguard reports their information.
class AdjustOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    // ON is 0 and OFF is 1, so the raw value reads inverted as a bool. Test it with
    // areCorrectionsApplied() instead of converting it.
    enum APPLY_CORRECTION { CORRECTION_ON = 0, CORRECTION_OFF = 1 };
    Q_ENUM(APPLY_CORRECTION)
    enum ACTIVE_STORES { STORE_CERTIFIED = 0, STORE_BASELINE = 1 };
    Q_ENUM(ACTIVE_STORES)

    // The measurement mode word of a point's information.
    enum ADJUST_MODE : uint16_t {
        // The numbers have gaps (6, 7, 9 and 10 have no name here), and m_mode is a plain
        // uint16_t, so a switch or lookup on the mode must cope with a value outside this list.
        NO_MODE = 0,
        DCV_MODE = 1,
        ACV_MODE = 2,
        DCI_MODE = 3,
        ACI_MODE = 4,
        OHMS_MODE = 5,
        CAPACITANCE_MODE = 8,
        COUNTER_MODE = 11,
    };

    static constexpr uint16_t FACTORY_DEFAULT_POINT = 1;
    static constexpr uint16_t USER_DEFAULT_POINT = 201;
    static constexpr uint8_t SECONDARY_DIGITS = 5;
    // The store dates before this year were never set.
    static constexpr int FIRST_VALID_YEAR = 2001;
    static constexpr MRESULT MR_OPERATION_UNAVAILABLE = -31746;

    // Each indicator is one bit, so masks combine with OR: here 1 | 2 = 3. Input LO, bit 2, also
    // appears in the current mask, 2 | 4 = 6.
    static constexpr uint8_t TWO_WIRE_VOLTAGE_INDICATORS = 1 | 2; // input HI, input LO
    static constexpr uint8_t TWO_WIRE_CURRENT_INDICATORS = 2 | 4; // input LO, current HI
    // 1 + 2 + 8 + 16 = 27. Bit 4, the current HI terminal, is left out.
    static constexpr uint8_t FOUR_WIRE_OHMS_INDICATORS = 1 | 2 | 8 | 16;
    static constexpr uint8_t RESET_ALL_INDICATORS = 0;

    AdjustOperation();
    // Kept out of line because the adapter types are only forward declared here, and code that
    // destroys such objects needs their full definitions.
    ~AdjustOperation() override;

    static AdjustOperation* instance();

    void initialize() override;
    void remoteReset() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    MRESULT reconfigure(double range, double resolution) override;
    QString remoteFunctionName() const override;
    void setEnabled() override;
    void setDisabled() override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    // The caller gets a borrowed pointer: the unique_ptr keeps ownership, and the result is null
    // as long as no reading has been created.
    FormattedReading* primaryReading() const override { return m_pPrimaryReading.get(); }
    void performPrimaryReadingUpdate(double value, uint8_t status) override;
    FormattedReading* secondaryReading() const override { return m_pSecondaryReading.get(); }
    void performSecondaryReadingUpdate(double value, uint8_t status) override;
    DevorizeRanges* rangingTables() const override;
    void resetRangingDefaults(bool enableAutoRanging) override;
    // Deliberately empty, so a range acknowledgement changes no state in this operation.
    void inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const&) override {}
    // The empty body also keeps the base class version from running, so a generic hardware refresh
    // sends nothing from here.
    void updateInGuardHardware() override {}
    void refreshLanguageDependentText() override;
    void updateUserInterface() override;

    // A returned result is not proof that the point has changed. Wait for the point to be reported
    // before relying on getPoint(), getPointName() or mode().
    MRESULT setStep(unsigned short id);
    void nextStep();
    void previousStep();
    void setAdjustDefaultStep();
    void adjust();
    // Check the result before using target(): the call can report a failure, and the value passed
    // in need not be the one held afterwards.
    MRESULT setTarget(double target);
    double target() const { return m_target; }

    MRESULT setActiveStore(ACTIVE_STORES store);
    ACTIVE_STORES activeStore() const { return m_activeStore; }
    MRESULT setCorrectionApplication(APPLY_CORRECTION application);
    APPLY_CORRECTION correctionApplication() const { return m_correctionApplication; }
    bool areCorrectionsApplied() const { return m_correctionApplication == CORRECTION_ON; }
    bool isActiveStoreBaseLine() const { return m_activeStore == STORE_BASELINE; }
    static INTERNATIONAL_STRING convertToStringEnum(ACTIVE_STORES store);
    static INTERNATIONAL_STRING convertToStringEnum(APPLY_CORRECTION application);
    // The store annunciator text, emitted as adjustActiveStoreChanged.
    void updateStoresLabel();

    uint16_t getPoint() const { return m_currentPoint; }
    QString getPointName() const { return m_pointName; }
    QString getInputString() const { return m_inputText; }
    bool isInputFront() const { return m_isInputFront; }
    uint16_t mode() const { return m_mode; }
    // These three return references to members, whose contents change when a later list arrives.
    // Copy the vector to keep a snapshot; Qt shares the data, so the copy is cheap.
    QVector<quint16> const& pointIds() const { return m_pointIds; }
    QVector<quint16> const& stepIds() const { return m_stepIds; }
    QVector<QString> const& stepNames() const { return m_stepNames; }

    // An invalid date does not give 0: toTime_t() then returns uint(-1), that is 4294967295.
    uint getCertifiedDateAndTime() const { return m_certifiedDate.toTime_t(); }
    quint32 calibrationDumpItems() const { return m_dumpItems; }
    QString getCertifiedDateAsString() const;
    QString getBaselineDateAsString() const;
    QString getBaselineCopyDateAsString() const;

    CalibrationFactorySettingsAdapter* calibrationFactorySettingsModel();
    CalibrationSelectionAdapter* calibrationSelectionModel();
    CalibrationManageStoresAdapter* calibrationManageStoresModel();
    CertifiedStoresAdjustmentAdapter* certifiedStoresAdjustmentSettingsModel();
    AdjustmentGotoStepAdapter* adjustmentGotoStepModel();

public slots:
    void onAdjustPointsListResponse(QVector<quint16> pointIds);
    // Ids and names arrive in one call, so they should be stored together; replacing one vector
    // alone would pair names with the wrong steps.
    void onAdjustStepsListResponse(QVector<quint16> stepIds, QVector<QString> stepNames);
    // The argument type is written with its full namespace because Qt compares signatures and
    // looks up queued argument types by their spelled name. Keep the same spelling in signals and
    // slots.
    void onCalInfoResponse(Kestrune::InGuardMessage::CAL_INFO info);
    void onAdjustInfoResponse(Kestrune::InGuardMessage::ADJUST_INFO info);
    void onActivityResponse(int8_t response);
    void onTransferCalPointInfo(Kestrune::InGuardMessage::CAL_POINT_INFO point);
    void onClearCertifiedStores();
    void onCopyCertifiedStoresToBaseline();
    void onExitAdjust();

signals:
    void calInfoChanged();
    void adjustInfoChanged();
    void adjustReady();
    void adjustValue(double target);
    void adjustPointChanged(uint16_t step);
    void applyCalCorrectionChanged(Kestrune::AdjustOperation::APPLY_CORRECTION applyCorrections);
    void activeStoreChanged(Kestrune::AdjustOperation::ACTIVE_STORES activeStore);
    void clearCertifiedStores();
    void copyCertifiedStoresToBaseline();
    void primaryReadingVisible(bool isVisible);
    void secondaryReadingVisible(bool isVisible);
    void targetVisible(bool isVisible);
    void certifiedAdjustmentReady();
    void adjustActiveStoreChanged(INTERNATIONAL_STRING enumString);
    void adjustStepInfoChanged(Kestrune::InGuardMessage::ADJUST_INFO info);
    void targetValueChanged(double target);

private:
    void goToDefault();
    void updateDisplay();
    void updateDisplayResolution();
    void postProgressPrompt();
    void selectPoint(uint16_t id);
    void refreshTerminals();
    void clearHighVoltageWarning();
    void setupRearBNC();
    void restoreRearBNC();
    void resetPoint();
    void emitStoresLabel(bool isEnabled);
    DevorizeRanges* modeRanges() const;
    // Eight entries match the eight owned tables below: seven for measurement modes and one for
    // the secondary reading. A new table means changing this size too.
    std::array<DevorizeRanges*, 8> allRanges() const;
    QString dateAsString(QDateTime const& date) const;

    // Null until assigned, and as a raw pointer it is not deleted automatically, unlike the
    // unique_ptr members.
    AccessControl* m_pAccessControl = nullptr;
    Quarl::fgpio::FgpIoRearBncFrequencyCounter m_rearBnc;
    OwnedView<CalibrationFactorySettingsAdapter> m_pFactorySettingsAdapter;
    OwnedView<CalibrationSelectionAdapter> m_pSelectionAdapter;
    OwnedView<CalibrationManageStoresAdapter> m_pManageStoresAdapter;
    OwnedView<CertifiedStoresAdjustmentAdapter> m_pCertifiedStoresAdapter;
    OwnedView<AdjustmentGotoStepAdapter> m_pGotoStepAdapter;

    APPLY_CORRECTION m_correctionApplication = CORRECTION_ON;
    ACTIVE_STORES m_activeStore = STORE_CERTIFIED;
    QVector<quint16> m_pointIds;
    QVector<quint16> m_stepIds;
    QVector<QString> m_stepNames;
    quint32 m_dumpItems = 0;
    QDateTime m_certifiedDate;
    QDateTime m_baselineDate;
    QDateTime m_baselineCopyDate;
    // Starts at -1, which no uint8_t terminal mask can equal; 0 would be the same as
    // RESET_ALL_INDICATORS.
    int m_savedTerminals = -1;
    // Starts at the user default, 201, and not at the factory default, 1.
    uint16_t m_defaultPoint = USER_DEFAULT_POINT;
    uint16_t m_previousPoint = 0;
    uint16_t m_nextPoint = 0;
    bool m_isInputFront = false;
    bool m_isDefaultStep = true;
    uint16_t m_currentPoint = 0;
    QString m_pointName;
    QString m_inputText;
    uint16_t m_mode = NO_MODE;
    // Target and both limits start at 0.0, so before limits are filled in the allowed window is
    // the single value 0.0.
    double m_target = 0.0;
    double m_targetMinimum = 0.0;
    double m_targetMaximum = 0.0;

    // The tables are declared ahead of the map and the readings, so they are destroyed after them.
    // Keep this order, since those later members may still point at a table.
    std::unique_ptr<DevorizeRanges> m_pDcvRanges;
    std::unique_ptr<DevorizeRanges> m_pAcvRanges;
    std::unique_ptr<DevorizeRanges> m_pDciRanges;
    std::unique_ptr<DevorizeRanges> m_pAciRanges;
    std::unique_ptr<DevorizeRanges> m_pOhmsRanges;
    std::unique_ptr<DevorizeRanges> m_pCapacitanceRanges;
    std::unique_ptr<DevorizeRanges> m_pCounterRanges;
    std::unique_ptr<DevorizeRanges> m_pSecondaryRanges;
    // Holds raw pointers and owns none of them. QMap::value() gives nullptr for a mode without an
    // entry, while operator[] would insert a null one.
    QMap<uint16_t, DevorizeRanges*> m_modeToRanges;
    QMap<uint16_t, uint8_t> m_modeToDigits;
    std::unique_ptr<FormattedReading> m_pPrimaryReading;
    std::unique_ptr<FormattedReading> m_pSecondaryReading;
    bool m_isSecondaryVisible = false;
    bool m_isDisplayChanged = true;
    uint16_t m_inguardRangeIndex = 0;
};

} // namespace Kestrune

// Both enums are signal arguments, and Qt can queue a signal to another thread only if it knows
// each argument type.
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::AdjustOperation::APPLY_CORRECTION)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::AdjustOperation::ACTIVE_STORES)
