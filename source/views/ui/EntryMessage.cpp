#include "EntryMessage.h"

#include "DisplayNumbers.h"
#include "Errors.h"
#include "PromptEvent.h"
#include "language/Language.h"

namespace Kestrune {

namespace EntryMessage {

namespace {

// GUI thread only: the popups and validators that refuse entries live there.
bool s_isShown = false;
bool s_isOutlastingEntry = false;
// The instruction the first message of an entry replaced, back when it goes.
INTERNATIONAL_STRING s_replacedPrompt = STR_NULL;

void restore()
{
    s_isShown = false;
    s_isOutlastingEntry = false;
    if (s_replacedPrompt != STR_NULL)
        PromptEvent::postPrompt(s_replacedPrompt, 0);
    else
        PromptEvent::clearPrompt();
    s_replacedPrompt = STR_NULL;
}

} // namespace

QString text(short code, QString const& limits)
{
    const QString error = toErrorString(code);
    return limits.isEmpty() ? error : QStringLiteral("%1 (%2)").arg(error, limits);
}

// The editor that a refusal closed checks its text once more as it loses
// the focus: the refusal stays as it was.
void show(short code, QString const& limits)
{
    if (s_isOutlastingEntry)
        return;
    if (!s_isShown)
        s_replacedPrompt = PromptEvent::standingPrompt();
    PromptEvent::postPrompt(text(code, limits), 0);
    s_isShown = true;
}

void clear()
{
    if (s_isOutlastingEntry)
        return;
    if (s_isShown)
        restore();
    else
        PromptEvent::clearPrompt();
}

void withdraw()
{
    if (s_isShown && !s_isOutlastingEntry)
        restore();
}

void outlastEntry()
{
    s_isOutlastingEntry = s_isShown;
}

bool isOutlastingEntry()
{
    return s_isOutlastingEntry;
}

void dismiss()
{
    if (s_isOutlastingEntry)
        restore();
}

QString limits(QString const& low, QString const& high)
{
    return QStringLiteral("%1 %2 %3").arg(low, language::translateToString(STR_TO), high);
}

QString limits(double low, double high)
{
    constexpr int LIMIT_DIGITS = 10;
    return limits(DisplayNumbers::significant(low, LIMIT_DIGITS), DisplayNumbers::significant(high, LIMIT_DIGITS));
}

QString singlePrecisionLimits(double low, double high)
{
    return limits(DisplayNumbers::asEnteredInSinglePrecision(low), DisplayNumbers::asEnteredInSinglePrecision(high));
}

} // namespace EntryMessage

} // namespace Kestrune
