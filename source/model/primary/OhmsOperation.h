#pragma once

#include "KeyIndexes.h"
#include "OwnedView.h"
#include "primary/OhmsSenseGroup.h"
#include "primary/PrimaryOperation.h"

#include <array>
#include <memory>

namespace Kestrune {

class ModelAdapterBase;

// Resistance: 2-wire or 4-wire sensing, each with its own mode (normal,
// high-voltage and, 4-wire only, true ohms) and a current drive per mode,
// kept in two sense groups of which one is active; plus a reading filter and
// the aperture.
class OhmsOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    enum OHMS_FILTER : uint8_t { FILTER_OFF = 0, FILTER_ON = 1 };
    Q_ENUM(OHMS_FILTER)

    OhmsOperation();
    ~OhmsOperation() override;

    static OhmsOperation* instance();

    void setPowerCycleDefaults(bool enableAutoRanging) override;
    MRESULT reconfigure(double range, double resolution) override;
    QString remoteFunctionName() const override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    TERMINAL_SENSING terminalSense() const override;
    MRESULT setTerminalSense(TERMINAL_SENSING sensing) override;
    FormattedReading* primaryReading() const override;
    DevorizeRanges* rangingTables() const override;
    void inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status) override;
    void resolutionParametersChanged(DevorizeRanges* pRanges) override;
    QList<INTERNATIONAL_STRING> const& resolutionLabelsList() const override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsList() const override;
    void updateRangeLists(DevorizeRanges* pRanges) override;
    void updateInGuardHardware() override;
    void updateUserInterface() override;
    void updateTerminals(InputsOperation::INPUT_TYPE type) override;

    // The group of a sensing (any but 2-wire is the 4-wire one), its scanning
    // flag brought up to date.
    OhmsSenseGroup* senseGroup(TERMINAL_SENSING sensing) const;
    OhmsSenseGroup* activeSenseGroup() const { return m_pActiveGroup; }
    OhmsSenseGroup::OHMS_MODE mode() const { return m_pActiveGroup->mode(); }
    OhmsSenseGroup::OHMS_MODE mode(TERMINAL_SENSING sensing) const { return senseGroup(sensing)->mode(); }
    uint8_t modeAsIndex() const;
    bool isTrueOhms() const { return m_pActiveGroup->isTrueOhmsMode(); }
    bool isNormalOhms() const { return m_pActiveGroup->isNormalOhmsMode(); }
    bool isHivOhms() const { return m_pActiveGroup->isHiVOhmsMode(); }
    OhmsSenseGroup::OHMS_CURRENT_DRIVE currentDrive() const { return m_pActiveGroup->currentDrive(); }
    OhmsSenseGroup::OHMS_CURRENT_DRIVE currentDrive(TERMINAL_SENSING sensing) const
    {
        return senseGroup(sensing)->currentDrive();
    }
    bool isLowCurrentDrive() const { return m_pActiveGroup->isLowCurrentDrive(); }
    bool isActiveTerminalSense(OhmsSenseGroup const* pGroup) const;
    bool isActiveMode(bool isTwoWire) const;

    MRESULT setMode(OhmsSenseGroup::OHMS_MODE mode, bool force);
    MRESULT setMode(TERMINAL_SENSING sensing, OhmsSenseGroup::OHMS_MODE mode);
    MRESULT setCurrentDrive(OhmsSenseGroup* pGroup, OhmsSenseGroup::OHMS_CURRENT_DRIVE drive);
    MRESULT setCurrentDrive(OhmsSenseGroup::OHMS_CURRENT_DRIVE drive);
    MRESULT setCurrentDrive(TERMINAL_SENSING sensing, OhmsSenseGroup::OHMS_CURRENT_DRIVE drive);
    MRESULT toggleCurrentDrive(OhmsSenseGroup* pGroup, KeyIndexes const& keys);
    OHMS_FILTER filter() const { return m_filter; }
    MRESULT setFilter(OHMS_FILTER filter);

    QList<INTERNATIONAL_STRING> const& rangeLabelsListFromSense(TERMINAL_SENSING sensing,
        OhmsSenseGroup::OHMS_MODE mode) const;
    static QList<INTERNATIONAL_STRING> const& modeLabelsList();
    static INTERNATIONAL_STRING convertToStringEnum(OHMS_FILTER filter);

public slots:
    void onOhmsModeSelected(int index);
    void onOhmsToggleCurrentDrive(Kestrune::KeyIndexes const& keys);
    // The settings list, created on first use and owned.
    ModelAdapterBase* settingsAdapter();

signals:
    void ohmsMenuChanged(bool isTwoWire, bool isScanning, Kestrune::OhmsSenseGroup::OHMS_MODE mode);
    void ohmsModeChanged(Kestrune::OhmsSenseGroup::OHMS_MODE mode);
    void ohmsModeIndexChanged(int8_t index);
    void ohmsCurrentDriveChanged(Kestrune::OhmsSenseGroup::OHMS_CURRENT_DRIVE currentDrive);
    void ohmsCurrentDriveTextChanged(INTERNATIONAL_STRING currentDriveAsString);
    void ohmsFilterChanged(Kestrune::OhmsOperation::OHMS_FILTER filter);
    void terminalSenseSettingChanged(QString terminalSenseSettingAsString);
    void terminalSenseChanged(Kestrune::OperationBase::TERMINAL_SENSING terminalSense);
    void disableLoISoftkey(bool isDisabled);
    void rangeSenseChanged(QString rangeSense);

protected:
    void resetConfiguredSettings() override;

private:
    // A pick-list choice within a group; switching the group forces the mode.
    void selectOhmsMode(OhmsSenseGroup* pGroup, int choice);
    // The filter as the inguard gets it: true ohms filters by itself.
    OHMS_FILTER filterToSend() const;
    // The true-ohms reading that is not in use, kept in step with the one
    // that is; null outside true ohms.
    DevorizeRanges* idleTrueOhmsRanges() const;
    void updateRangeLabel(DevorizeRanges* pRanges);
    void refreshCurrentDriveSoftkey();

    enum RANGE_SET { TWO_WIRE_NORMAL, TWO_WIRE_HIGH_VOLTAGE, FOUR_WIRE_NORMAL, FOUR_WIRE_HIGH_VOLTAGE, TRUE_OHMS_SET,
        TRUE_OHMS_SCAN_SET, RANGE_SET_COUNT };
    std::array<std::unique_ptr<DevorizeRanges>, RANGE_SET_COUNT> m_ranges;
    std::array<std::unique_ptr<FormattedReading>, RANGE_SET_COUNT> m_readings;
    std::unique_ptr<TwoWireOhmsSenseGroup> m_pTwoWire;
    std::unique_ptr<FourWireOhmsSenseGroup> m_pFourWire;
    OhmsSenseGroup* m_pActiveGroup = nullptr;
    OHMS_FILTER m_filter = FILTER_OFF;
    OwnedView<ModelAdapterBase> m_pSettingsAdapter;
};

} // namespace Kestrune
