#pragma once

#include <QString>

namespace Kestrune {

// Why the value being entered is refused, on the prompt line. The message
// stays while the entry goes on and goes when the entry ends, unless the
// refusal itself ended it: then it stays until the user moves on (the next
// key, or another page). A prompt line that holds no such message is left
// alone.
namespace EntryMessage {

// The error code's text, followed by the limits in parentheses when given.
QString text(short code, QString const& limits);
void show(short code, QString const& limits = QString());
// Clears the prompt line, whoever wrote it; after a message, the
// instruction that message replaced comes back.
void clear();
// The entry ended: its message goes, unless it outlasts the entry.
void withdraw();
// The entry ends with the refusal on show: the message outlasts it, and
// nothing the closing editor checks replaces it.
void outlastEntry();
bool isOutlastingEntry();
// The user moved on: a message that outlasted its entry goes.
void dismiss();
// The limits of a range for a message: "low to high" in the language in use.
QString limits(QString const& low, QString const& high);
// Numbers written as the display writes them, to ten significant digits.
QString limits(double low, double high);
// The limits of a value held in single precision, with the digits the float
// holds: 0.08888889, not 0.088888887.
QString singlePrecisionLimits(double low, double high);

} // namespace EntryMessage

} // namespace Kestrune
