#include "UiFormatters.h"

#include "DisplayNumbers.h"
#include "MathHelpers.h"

#include <cmath>

namespace Kestrune::UiFormatters {

const QChar SPACE_SYMBOL(0x0020);
const QString SPACE_STR(SPACE_SYMBOL);
const QString SECOND_ = QStringLiteral("s");
const QString ZERO_SECONDS = QStringLiteral("0 s");

namespace {

const QChar EN_DASH(0x2013);
constexpr int DIGIT_GROUP = 3;
constexpr double LONGEST_CENTISECOND_DELAY = 10.0;

// The text of a reading that is not an ordinary number; an infinite one shows
// the dash placeholder.
QString statusText(MeasurementStatus& status, uint8_t decimals, QChar const& decimalPoint)
{
    if (status.isInfinite())
        status.updateInfiniteErrorText(formatMeasurementAsUnknown(decimals, decimalPoint));
    return status.translateToString();
}

double inUnitsOfPrefix(double value, NumericUnit const& unit)
{
    return value / std::pow(10.0, unit.prefixAsExponent());
}

} // namespace

QString formatAsMeasurementPlaceHolder(QChar c, uint8_t decimals, QChar const& decimalPoint)
{
    return QString(c) + decimalPoint + QString(decimals, c);
}

QString formatMeasurementAsUnknown(uint8_t decimals, QChar const& decimalPoint)
{
    return formatAsMeasurementPlaceHolder(EN_DASH, decimals, decimalPoint);
}

QString formatMeasurementAsZero(uint8_t decimals, QChar const& decimalPoint)
{
    return formatAsMeasurementPlaceHolder(QLatin1Char('0'), decimals, decimalPoint);
}

QString mergeSpacesIntoFormattedValue(QString const& text, uint8_t decimals, QChar const& decimalPoint)
{
    int const point = text.indexOf(decimalPoint);
    if (decimals <= DIGIT_GROUP || point < 0)
        return text;
    int const groups = (decimals + 2) / DIGIT_GROUP - 1;
    QString result = text.left(point + 1);
    int position = point + 1;
    for (int group = 0; group < groups; ++group, position += DIGIT_GROUP)
        result += text.mid(position, DIGIT_GROUP) + SPACE_SYMBOL;
    return result + text.mid(position);
}

QString spacedFormattedMeasurementString(MeasurementStatus& status, double value, Resolution const& resolution,
    NumericUnit const& unit, QChar const& decimalPoint)
{
    uint8_t const decimals = resolution.decimalPlaces();
    if (status.isValid()) {
        QString const number = QStringLiteral("%L1").arg(inUnitsOfPrefix(value, unit), 0, 'f', decimals);
        return mergeSpacesIntoFormattedValue(number, decimals, decimalPoint);
    }
    if (status.isInfinite())
        return mergeSpacesIntoFormattedValue(statusText(status, decimals, decimalPoint), decimals, decimalPoint);
    return status.translateToString();
}

QString formatMeasurementString(double value, NumericUnit const& unit, uint8_t extraDecimals,
    Resolution const& resolution, QChar const& decimalPoint)
{
    MeasurementStatus status(value);
    if (!status.isValid())
        return statusText(status, resolution.decimalPlaces(), decimalPoint);
    QString number = QString::number(inUnitsOfPrefix(value, unit), 'f', resolution.decimalPlaces() + extraDecimals);
    number.replace(QLatin1Char('.'), decimalPoint);
    if (unit.isEngineering())
        return number + unit.asPrefixedExponentString() + SPACE_STR + unit.asString();
    return number + SPACE_STR + unit.asPrefixedString();
}

QString formatMeasurementString(double value, uint8_t decimals, QString const& unitText, QChar const& decimalPoint)
{
    MeasurementStatus status(value);
    if (!status.isValid())
        return statusText(status, decimals, decimalPoint);
    return QStringLiteral("%L1").arg(value, 0, 'f', decimals) + SPACE_STR + unitText;
}

QString inputDelayAsFormattedString(double seconds)
{
    if (MathHelpers::approximatelyZero(seconds))
        return ZERO_SECONDS;
    if (!(seconds > 0.0))
        return QString();
    double const wholeSeconds = std::floor(seconds);
    if (wholeSeconds < 1.0) {
        long long const milliseconds = std::llround(seconds * 1000.0);
        return milliseconds >= 1 ? QStringLiteral("%1 ms").arg(milliseconds) : QString();
    }
    // Up to ten seconds in hundredths, longer delays (of any length) in tenths.
    int const decimals = wholeSeconds <= LONGEST_CENTISECOND_DELAY ? 2 : 1;
    long long const scale = decimals == 2 ? 100 : 10;
    long long const steps = std::llround(seconds * double(scale));
    return QStringLiteral("%1%2%3 %4")
        .arg(steps / scale)
        .arg(DisplayNumbers::decimalSeparator())
        .arg(steps % scale, decimals, 10, QLatin1Char('0'))
        .arg(SECOND_);
}

} // namespace Kestrune::UiFormatters
