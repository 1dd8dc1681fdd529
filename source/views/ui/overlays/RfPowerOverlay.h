#pragma once

#include "FunctionManager.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"

#include <QWidget>

#include <memory>

namespace Kestrune {

class GlobalSetupOperation;
class ModelAdapterBase;
class PrimaryLimitIcons;
class SoftkeyManager;
class Ui_RfPowerOverlay;

// The RF power function's page of the main screen: the sensor's reading in
// the large meter with its unit and the primary limit icons.
class RfPowerOverlay : public QWidget
{
    Q_OBJECT
public:
    // The soft-key manager may be null.
    RfPowerOverlay(ModelAdapterBase* settings, SoftkeyManager* softkeyManager, QWidget* parent = nullptr);
    ~RfPowerOverlay() override;

    QString primaryReadingAsText() const;
    QString primaryReadingUnitAsText() const;

private slots:
    void onPrimaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status, QString valueString,
                                          Kestrune::NumericUnit unit);
    void onPrimaryFunction(Kestrune::FunctionManager::FUNCTION fn);

private:
    std::unique_ptr<Ui_RfPowerOverlay> m_pUi;
    GlobalSetupOperation* m_pGlobalSetup;
    PrimaryLimitIcons* m_pPrimaryLimits;
    FunctionManager::FUNCTION m_currentFunction = FunctionManager::FN_NONE;
};

} // namespace Kestrune
