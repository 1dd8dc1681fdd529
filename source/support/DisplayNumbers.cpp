#include "DisplayNumbers.h"

#include <QLocale>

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
    return text;
}

QString fixed(double value, int decimals)
{
    return localized(QString::number(value, 'f', decimals));
}

QString significant(double value, int digits)
{
    return localized(QString::number(value, 'g', digits));
}

} // namespace DisplayNumbers
