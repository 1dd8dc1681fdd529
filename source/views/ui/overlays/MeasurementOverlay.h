#pragma once

#include "MeasurementStatus.h"
#include "NumericUnit.h"

#include <QWidget>

class QLabel;

namespace CustomWidget {
class DigitalMeter;
}

namespace Kestrune {

// The reading page of the function overlay: the primary reading in the large
// meter with its unit at the right, the secondary reading on the line below.
// The texts arrive formatted through the UI manager's reading relays.
class MeasurementOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit MeasurementOverlay(QWidget* parent = nullptr);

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

private:
    CustomWidget::DigitalMeter* m_pPrimaryReading;
    QLabel* m_pPrimaryReadingUnits;
    CustomWidget::DigitalMeter* m_pSecondaryReading;
    QLabel* m_pSecondaryReadingUnits;
    bool m_isSecondaryVisible = false;
};

} // namespace Kestrune
