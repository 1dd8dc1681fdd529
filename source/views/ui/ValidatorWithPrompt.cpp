/*
 * Trims an input to the part that is checked, supplies the locale for reading numbers, and shows
 * or clears the entry message according to the validation state.
 */
#include "ValidatorWithPrompt.h"

#include "EntryMessage.h"
#include "MResult.h"
#include "UiEditManager.h"

namespace Kestrune {

ValidatorWithPrompt::ValidatorWithPrompt()
    : m_pEditManager(UiEditManager::instance())
    , m_errorPrompt(MR_INV_PARAM)
{
}

// With a blank as delimiter, "12.5 V" gives "12.5".
QString ValidatorWithPrompt::testableString(QString const& input) const
{
    if (m_annotationDelimiter.isEmpty())
        return input;
    // Without the delimiter, left(-1) is the whole input.
    return input.left(input.lastIndexOf(m_annotationDelimiter));
}

QLocale ValidatorWithPrompt::numberLocale()
{
    QLocale c = QLocale::c();
    // Without this option "1,000" would be read as 1000.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    return c;
}

bool ValidatorWithPrompt::isNoEntry(QString const& input)
{
    return input.isEmpty() || input == QLatin1String(" ");
}

void ValidatorWithPrompt::showPromptFor(QValidator::State state, QString const& limits) const
{
    if (state == QValidator::Acceptable)
        EntryMessage::clear();
    else
        EntryMessage::show(m_errorPrompt, limits);
}

} // namespace Kestrune
