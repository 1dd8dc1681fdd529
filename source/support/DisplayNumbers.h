#pragma once

#include <QChar>
#include <QString>

// Numbers as the display writes them. Every number on screen carries the
// decimal separator of the display language (the default locale, which the
// language sets: a comma in French, German, Russian and Spanish). Only the
// memory counts carry a group separator.
namespace DisplayNumbers {

QChar decimalSeparator();
// A number written the C way ("12.5") with the display's separator; an
// exponent is written as the instrument writes it ("1.5e-06" as "1.5E-6").
QString localized(QString const& plainNumber);
// Fixed notation with that many decimals.
QString fixed(double value, int decimals);
// Exponent notation with that many decimals: 5.25000000E+2.
QString exponent(double value, int decimals);
// The shorter of fixed and exponent notation with at most that many
// significant digits: 0.25, 1E-5, 1.23457E+6.
QString significant(double value, int digits);
// A value the instrument holds in single precision (a chart's manual limit),
// as the decimal it reads: the shortest decimal that reads back as the same
// float (0.2, not the 0.200000003 of its binary value).
double asEnteredInSinglePrecision(double value);
// Such a value in fixed notation with that many decimals: -987.700000, not
// the -987.700012 of its binary value.
QString fixedInSinglePrecision(double value, int decimals);
// A count of readings, records or bytes grouped in thousands with the
// language's group separator: 2,080,063,488 in English.
QString groupedCount(quint64 count);

} // namespace DisplayNumbers
