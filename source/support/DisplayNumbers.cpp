/*
 * Formats numbers for the screen: QString::number or to_chars first writes them the C way,
 * whatever the language, and localized() then puts in the display's separator and exponent form.
 * Grouped counts go straight through QLocale.
 */
#include "DisplayNumbers.h"

#include <QLocale>

#include <charconv>
#include <cstdlib>
#include <iterator>

namespace DisplayNumbers {

QChar decimalSeparator()
{
    return QLocale().decimalPoint();
}

QString localized(QString const& plainNumber)
{
    QString text = plainNumber;
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text[point] = decimalSeparator();
    // Qt's exponent ("e+02") as the instrument writes it ("E+2").
    const int mark = text.indexOf(QLatin1Char('e'));
    if (mark < 0)
        return text;
    // toInt drops the leading zero and keeps the sign, which is written separately: "1.5e-06"
    // gives -6 and ends as "1.5E-6", or "1,5E-6" with a decimal comma.
    const int power = text.mid(mark + 1).toInt();
    return text.left(mark) + QStringLiteral("E%1%2").arg(power < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(std::abs(power));
}

double asEnteredInSinglePrecision(double value)
{
    char text[32];
    // The cast to float picks the overload that writes the shortest text for a float; reading that
    // text back as a double gives 0.2 rather than 0.200000003.
    const auto written = std::to_chars(std::begin(text), std::end(text), float(value));
    double decimal = value;
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, decimal);
    return decimal;
}

QString fixed(double value, int decimals)
{
    return localized(QString::number(value, 'f', decimals));
}

QString fixedInSinglePrecision(double value, int decimals)
{
    return fixed(asEnteredInSinglePrecision(value), decimals);
}

QString exponent(double value, int decimals)
{
    return localized(QString::number(value, 'e', decimals));
}

QString significant(double value, int digits)
{
    return localized(QString::number(value, 'g', digits));
}

QString groupedCount(quint64 count)
{
    // The default locale leaves group separators out, for the readings.
    QLocale locale;
    // Changes this copy only, so other numbers stay ungrouped.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(count);
}

} // namespace DisplayNumbers
