#pragma once

#include <QChar>
#include <QString>

// Numbers as the display writes them. Every number on screen carries the
// decimal separator of the display language (the default locale, which the
// language sets: a comma in French, German, Russian and Spanish), and none
// carries a group separator.
namespace DisplayNumbers {

QChar decimalSeparator();
// A number written the C way ("12.5", "1.5e-06") with the display's separator.
QString localized(QString const& plainNumber);
// Fixed notation with that many decimals.
QString fixed(double value, int decimals);
// At most that many significant digits, as QString::number's 'g' form.
QString significant(double value, int digits);

} // namespace DisplayNumbers
