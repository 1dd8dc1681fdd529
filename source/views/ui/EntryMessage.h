#pragma once

#include <QString>

namespace Kestrune {

// Why the value being entered is refused, on the prompt line. The message
// stays while the entry goes on and goes when the entry ends, whichever way
// it ends; a prompt line that holds no such message is left alone.
namespace EntryMessage {

// The error code's text, followed by the limits in parentheses when given.
QString text(short code, QString const& limits);
void show(short code, QString const& limits = QString());
// Clears the prompt line, whoever wrote it; after a message, the
// instruction that message replaced comes back.
void clear();
// The entry ended: its message goes.
void withdraw();
// Grows with every message shown, so a step can tell whether it showed one.
unsigned shownCount();
// The limits of a range for a message: "low to high" in the language in use.
QString limits(QString const& low, QString const& high);
// Numbers written as the display writes them, to ten significant digits.
QString limits(double low, double high);

} // namespace EntryMessage

} // namespace Kestrune
