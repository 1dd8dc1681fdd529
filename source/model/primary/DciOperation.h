#pragma once

#include "primary/PrimaryOperation.h"

#include <memory>

namespace Kestrune {

// DC current. Its highest range depends on the model and, on the 6170A, on
// the terminals: the rear input stops at 2.02 A.
class DciOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    // The 2.02 A row: the highest one the rear terminals carry, and the
    // default range of the 4470A command set.
    static constexpr uint8_t REAR_MAXIMUM_INDEX = 15;
    static constexpr uint8_t FRONT_MAXIMUM_INDEX = 17;

    DciOperation();
    ~DciOperation() override;

    static DciOperation* instance();

    void initialize() override;
    MRESULT reconfigure(double range, double resolution) override;
    QString remoteFunctionName() const override;
    FormattedReading* primaryReading() const override { return m_pPrimaryReading.get(); }
    DevorizeRanges* rangingTables() const override;
    QList<INTERNATIONAL_STRING> const& resolutionLabelsList() const override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsList() const override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsListFromInputSource(bool isRear) const;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    void updateInGuardHardware() override;
    void updateRangeLists(DevorizeRanges* pRanges) override;
    void updateTerminals(InputsOperation::INPUT_TYPE type) override;

signals:
    void dciInputRangeChanged(bool isRearInputSelected);

private:
    std::unique_ptr<DevorizeRanges> m_pRanges;
    std::unique_ptr<FormattedReading> m_pPrimaryReading;
    uint8_t m_defaultDevorizeIndex = 0;
    bool m_is6170A = false;
};

} // namespace Kestrune
