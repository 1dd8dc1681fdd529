#pragma once

#include "FunctionManager.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"

#include <QModelIndex>
#include <QWidget>

#include <memory>

namespace Kestrune {

class GlobalSetupOperation;
class ModelAdapterBase;
class PrimaryLimitIcons;
class SoftkeyManager;
class Ui_RfPowerOverlay;

// The RF power function's page of the main screen: the sensor's reading in
// the large meter with its unit, the primary limit icons, and under them a
// strip of the RF power settings that the soft keys walk.
class RfPowerOverlay : public QWidget
{
    Q_OBJECT
public:
    // The soft-key manager may be null.
    RfPowerOverlay(ModelAdapterBase* settings, SoftkeyManager* softkeyManager, QWidget* parent = nullptr);
    ~RfPowerOverlay() override;

    QString primaryReadingAsText() const;
    QString primaryReadingUnitAsText() const;
    // The focus goes back to the strip's row chosen last, reopening its menu.
    void updateAfterBack();

private slots:
    void onPrimaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status, QString valueString,
                                          Kestrune::NumericUnit unit);
    void onPrimaryFunction(Kestrune::FunctionManager::FUNCTION fn);
    void onMenuSelectionChanged(QModelIndex const& index);
    void onEditEnded(bool isBeginEdit);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUpStrip(ModelAdapterBase* settings);

    std::unique_ptr<Ui_RfPowerOverlay> m_pUi;
    GlobalSetupOperation* m_pGlobalSetup;
    PrimaryLimitIcons* m_pPrimaryLimits;
    FunctionManager::FUNCTION m_currentFunction = FunctionManager::FN_NONE;
    // The strip's row that last had the focus while the page was shown.
    int m_selectedRow = 0;
};

} // namespace Kestrune
