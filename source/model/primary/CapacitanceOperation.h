#pragma once

#include "KeyIndexes.h"
#include "primary/PrimaryOperation.h"

#include <memory>

namespace Kestrune {

// Capacitance (6170A only). The low current drive ("LoI") moves the usable
// ranges to the large capacitances: the inguard numbers them from 1 mF then,
// and the drive always travels with a range request.
class CapacitanceOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    // Lowest selectable row and inguard offset of each drive.
    static constexpr uint8_t NORMAL_DRIVE_LOWEST_INDEX = 6;
    static constexpr uint8_t LOW_DRIVE_LOWEST_INDEX = 12;
    static constexpr uint8_t LOW_DRIVE_INGUARD_OFFSET = 6;

    CapacitanceOperation();
    ~CapacitanceOperation() override;

    static CapacitanceOperation* instance();

    void setPowerCycleDefaults(bool enableAutoRanging) override;
    MRESULT reconfigure(double range, double resolution) override;
    QString remoteFunctionName() const override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    FormattedReading* primaryReading() const override { return m_pPrimaryReading.get(); }
    DevorizeRanges* rangingTables() const override { return m_pRanges.get(); }
    void refreshLanguageDependentText() override;
    QList<INTERNATIONAL_STRING> const& resolutionLabelsList() const override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsList() const override;
    void updateRangeLists(DevorizeRanges* pRanges) override;
    void updateInGuardHardware() override;
    void updateMeasurementHardwareRange(uint8_t inguardIndex) override;
    void updateMeasurementRanges(DevorizeRanges* pRanges) override;

    bool isLowCurrentDrive() const { return m_isLowCurrentDrive; }
    MRESULT setLowCurrentDrive(bool isLowCurrentDrive);
    static QList<INTERNATIONAL_STRING> const& rangeLabelsFromDriveCurrent(bool isLowCurrentDrive);
    // Pick-list entries (1 nF to 100 µF) that only normal drive offers.
    static bool isLoIRangeSelectable(int index);
    void refreshCurrentDriveLabel();

public slots:
    void onRangeSelected(int index) override;
    void onToggleCurrentDrive(Kestrune::KeyIndexes const& keys);

signals:
    void capacitanceMenuChanged(bool isLowCurrentDrive);
    void capacitanceCurrentDriveChanged(bool isLowCurrentDrive);
    void capacitanceCurrentDriveLabelChanged(INTERNATIONAL_STRING currentDrive);
    void disableLoISoftkey(bool isDisabled);

private:
    // Applies the range window of the drive when a drive change marked it.
    void refreshRangingLimits(DevorizeRanges* pRanges);
    // The offset and window of the drive; returns the lowest selectable row.
    uint8_t applyDriveWindow(DevorizeRanges* pRanges) const;
    // A manual range below the window moves to its lowest row.
    static void selectWithinWindow(DevorizeRanges* pRanges, uint8_t devorizeIndex, uint8_t lowest);
    void refreshLoISoftkey(int listIndex);
    // Back to normal drive with its limits due.
    void resetDrive();

    std::unique_ptr<DevorizeRanges> m_pRanges;
    std::unique_ptr<FormattedReading> m_pPrimaryReading;
    bool m_isLowCurrentDrive = false;
    bool m_areLimitsDue = false;
};

} // namespace Kestrune
