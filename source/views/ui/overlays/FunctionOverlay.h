#pragma once

#include "FunctionManager.h"

#include <QWidget>

class QStackedWidget;

namespace Kestrune {

class MeasurementOverlay;

// The main screen's page for every function but RF power: the function stack
// (0 readings, 1 trend, 2 histogram, 3 digitizer, 4 adjustment) over the
// status stack (0 status grid, 1 statistics). The reading page is built here;
// the other pages join their stacks at their indexes as they are built.
class FunctionOverlay : public QWidget
{
    Q_OBJECT
public:
    enum FUNCTION_PAGE { READINGS_PAGE = 0, TREND_PAGE = 1, HISTOGRAM_PAGE = 2, DIGITIZER_PAGE = 3, ADJUST_PAGE = 4 };

    explicit FunctionOverlay(QWidget* parent = nullptr);

    void initialize();
    void showGenericFunction();
    void showDigitize();
    void showAdjust();
    int currentFunctionOverlayIndex() const;
    bool isAdjustOverlayActive() const;
    MeasurementOverlay* measurementOverlay() const { return m_pMeasurementOverlay; }

    QString primaryReadingAsText(FunctionManager::FUNCTION fn) const;
    QString primaryReadingUnitAsText(FunctionManager::FUNCTION fn) const;
    QString secondaryReadingAsText(FunctionManager::FUNCTION fn) const;
    QString secondaryReadingUnitAsText(FunctionManager::FUNCTION fn) const;

private:
    void showStatus(bool isShown);

    QStackedWidget* m_pStackedWidgetOverlay;
    QStackedWidget* m_pStackedWidgetStatus;
    MeasurementOverlay* m_pMeasurementOverlay = nullptr;
};

} // namespace Kestrune
