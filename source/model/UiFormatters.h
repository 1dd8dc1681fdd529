#pragma once

#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "primary/ranges/Resolution.h"

#include <QChar>
#include <QString>

#include <cstdint>

// The texts that the digital meter, charts and settings tables show for a
// reading: fixed notation, the user's decimal point, decimals grouped in
// threes, and placeholders for readings that are not numbers.
namespace Kestrune::UiFormatters {

extern const QChar SPACE_SYMBOL;
extern const QString SPACE_STR;
extern const QString SECOND_;
extern const QString ZERO_SECONDS;

// c, the decimal point, then decimals copies of c.
QString formatAsMeasurementPlaceHolder(QChar c, uint8_t decimals, QChar const& decimalPoint);
// The placeholder with en dashes: no reading yet.
QString formatMeasurementAsUnknown(uint8_t decimals, QChar const& decimalPoint);
QString formatMeasurementAsZero(uint8_t decimals, QChar const& decimalPoint);

// Groups the decimals in threes: 1.2345678 becomes 1.234 567 8.
QString mergeSpacesIntoFormattedValue(QString const& text, uint8_t decimals, QChar const& decimalPoint);

// The digital meter's number. The status is not re-evaluated; an infinite
// status receives the dash placeholder as its text.
QString spacedFormattedMeasurementString(MeasurementStatus& status, double value, Resolution const& resolution,
    NumericUnit const& unit, QChar const& decimalPoint);

// Number and prefixed unit.
QString formatMeasurementString(double value, NumericUnit const& unit, uint8_t extraDecimals,
    Resolution const& resolution, QChar const& decimalPoint);
// Number and a given unit text (chart axes).
QString formatMeasurementString(double value, uint8_t decimals, QString const& unitText, QChar const& decimalPoint);

QString inputDelayAsFormattedString(double seconds);

} // namespace Kestrune::UiFormatters
