#pragma once

#include "FunctionManager.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "language/InternationalString.h"

#include <QWidget>

#include <memory>

namespace Kestrune {

class Ui_MeasurementOverlay;
class GlobalSetupOperation;
class PrimaryFunctionStatus;
class PrimaryLimitIcons;

// The reading page of the function overlay: the primary reading in the large
// meter with its unit at the right (or, under math and scan ratio, the
// exponent over the bare unit), the secondary reading on the line below, the
// primary limit icons and the high-voltage warning. The texts arrive
// formatted through the UI manager's reading relays.
class MeasurementOverlay : public QWidget
{
    Q_OBJECT
public:
    enum UNITS_PAGE { PRIMARY_UNITS_PAGE = 0, MATH_UNITS_PAGE = 1 };

    explicit MeasurementOverlay(PrimaryFunctionStatus* status = nullptr, QWidget* parent = nullptr);
    ~MeasurementOverlay() override;

    void initialize();

    QString primaryReadingAsText() const;
    QString primaryReadingUnitAsText() const;
    QString secondaryReadingAsText() const;
    QString secondaryReadingUnitAsText() const;

private slots:
    void onPrimaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status, QString valueString,
                                          Kestrune::NumericUnit unit);
    void onSecondaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status,
                                            QString valueString, Kestrune::NumericUnit unit);
    void onSecondaryReadingVisible(bool isVisible);
    void onPrimaryFunction(Kestrune::FunctionManager::FUNCTION fn);
    void onGlobalLimitsStatusChanged(INTERNATIONAL_STRING limits);
    void onHighVoltageWarning(bool isVisible);
    void onScanRatioActivationChanged(bool isActive);
    void onMathActivationChanged(bool isActive);

private:
    void setEngineeringView();

    std::unique_ptr<Ui_MeasurementOverlay> m_pUi;
    FunctionManager* m_pFunctionManager;
    GlobalSetupOperation* m_pGlobalSetup;
    PrimaryFunctionStatus* m_pStatus;
    PrimaryLimitIcons* m_pPrimaryLimits;
    FunctionManager::FUNCTION m_currentFunction = FunctionManager::FN_NONE;
    bool m_isScanRatioActive = false;
    bool m_isMathActive = false;
    bool m_isSecondaryVisible = false;
};

} // namespace Kestrune
