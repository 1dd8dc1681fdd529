#pragma once

#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "primary/ranges/Resolution.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace Kestrune {

class DevorizeRanges;
class MathOperation;

// One reading as the display shows it.
struct Reading
{
    double value = MeasurementStatus::scpiNan();
    QString text;
    MeasurementStatus status;
    NumericUnit unit;
};

// Turns the readings of one display line (the primary or the secondary
// reading of a function) into text, status and unit: it picks the range to
// show (the inguard's, its own auto-ranging, or a math range) and formats the
// value with that range's resolution. GUI thread only.
class FormattedReading : public QObject
{
    Q_OBJECT
public:
    FormattedReading();
    explicit FormattedReading(DevorizeRanges* pRanges);
    ~FormattedReading() override;

    // The caller owns the result; its signal is relayed by the UI manager.
    static FormattedReading* createPrimary(DevorizeRanges* pRanges);
    static FormattedReading* createSecondary(DevorizeRanges* pRanges);

    void reset(bool enableAutoRanging);
    void setRanges(DevorizeRanges* pRanges);
    void setScanRatio(bool isScanRatio);
    void setMathAndScanRatio(bool isScanRatio);
    void setDefaultMathRanges();

    void displayMeasurement(double value, uint8_t devorizeIndex);
    void redisplayMeasurement();

    Reading asFormattedReading(double value, uint8_t devorizeIndex);
    Reading asFormattedReading(double value);
    QString asFormattedString(double value);
    // In a unit type other than the readings' (a reference level in dBm
    // beside readings relative to it in dB).
    QString asFormattedString(double value, NumericUnit::UNIT_TYPE unitType);
    QString asFormattedStringWithUnits(double value);

    double measurement() const { return m_value; }
    DevorizeRanges* ranges() const { return m_pRanges; }
    DevorizeRanges* activeRanges() const { return m_pActiveRanges; }

signals:
    void formattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status, QString valueString,
        Kestrune::NumericUnit unit);

private:
    void clearMeasurement();
    void refreshActiveDisplayRanges();
    void evaluateMathRange(double value);
    // The resolution of the active range, and the unit, that value is
    // written with.
    Resolution resolutionFor(double value, NumericUnit& unit) const;

    MathOperation* m_pMath;
    DevorizeRanges* m_pRanges = nullptr;
    DevorizeRanges* m_pActiveRanges = nullptr;
    std::unique_ptr<DevorizeRanges> m_pMathEngineeringRanges;
    std::unique_ptr<DevorizeRanges> m_pMathPercentageRanges;
    std::unique_ptr<DevorizeRanges> m_pMathDbRanges;
    double m_value = MeasurementStatus::scpiNan();
    MeasurementStatus m_status;
    bool m_isScanRatio = false;
    bool m_isMathScaling = false;
    bool m_isMathUnits = false;
};

} // namespace Kestrune
