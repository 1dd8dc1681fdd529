#pragma once

#include "OwnedView.h"
#include "primary/AcOperation.h"

namespace Kestrune {

class ModelAdapterBase;

// AC current. Like DC current its highest range depends on the model and, on
// the 6170A, on the terminals; current is never scanned.
class AciOperation : public AcOperation
{
    Q_OBJECT
public:
    // The rear input stops at the 2 A row, the front one at 30 A.
    static constexpr uint8_t REAR_MAXIMUM_INDEX = 15;
    static constexpr uint8_t FRONT_MAXIMUM_INDEX = 17;

    AciOperation();
    ~AciOperation() override;

    static AciOperation* instance();

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    QString remoteFunctionName() const override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    DevorizeRanges* rangingTables() const override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsList() const override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsListFromInputSource(bool isRear) const;
    void updateRangeLists(DevorizeRanges* pRanges) override;
    void updateInGuardHardware() override;
    void updateTerminals(InputsOperation::INPUT_TYPE type) override;

public slots:
    ModelAdapterBase* settingsAdapter() override;

signals:
    void aciInputRangeChanged(bool isRearInputSelected);

private:
    OwnedView<ModelAdapterBase> m_pSettingsAdapter;
    uint8_t m_defaultDevorizeIndex = 0;
    bool m_isRangeLimited = false;
};

} // namespace Kestrune
