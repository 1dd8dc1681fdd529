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
unsigned s_shownCount = 0;
// The instruction the first message of an entry replaced, back when it goes.
INTERNATIONAL_STRING s_replacedPrompt = STR_NULL;

void restore()
{
    s_isShown = false;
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

void show(short code, QString const& limits)
{
    if (!s_isShown)
        s_replacedPrompt = PromptEvent::standingPrompt();
    PromptEvent::postPrompt(text(code, limits), 0);
    s_isShown = true;
    ++s_shownCount;
}

void clear()
{
    if (s_isShown)
        restore();
    else
        PromptEvent::clearPrompt();
}

void withdraw()
{
    if (s_isShown)
        restore();
}

unsigned shownCount()
{
    return s_shownCount;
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

} // namespace EntryMessage

} // namespace Kestrune
