#include "DoubleValidatorWithPrompt.h"

#include "EntryMessage.h"
#include "UiEditManager.h"

namespace Kestrune {

DoubleValidatorWithPrompt::DoubleValidatorWithPrompt(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{
    setNotation(QDoubleValidator::ScientificNotation);
    setLocale(numberLocale());
}

QValidator::State DoubleValidatorWithPrompt::validate(QString& input, int& pos) const
{
    // An empty field is acceptable so that Return can commit it.
    if (!isGlobalEditEnabled() || isNoEntry(input))
        return Acceptable;
    takeCurrentRange();
    QString testable = testableString(input);
    State state = QDoubleValidator::validate(testable, pos);
    // A minus sign that the range cannot take stays in the field, so the
    // entry is refused as typed rather than taken without its sign.
    if (state == Invalid && bottom() >= 0.0 && testable.startsWith(QLatin1Char('-'))) {
        QString magnitude = testable.mid(1);
        int magnitudePos = magnitude.size();
        if (QDoubleValidator::validate(magnitude, magnitudePos) != Invalid)
            state = Intermediate;
    }
    showPromptFor(state, EntryMessage::limits(bottom(), top()));
    return state;
}

// The editor checks through a const validator; the range it holds is only a
// copy of the setting's, brought up to date here.
void DoubleValidatorWithPrompt::takeCurrentRange() const
{
    if (!m_range)
        return;
    const auto [low, high] = m_range();
    if (low != bottom() || high != top())
        const_cast<DoubleValidatorWithPrompt*>(this)->setRange(low, high, decimals());
}

bool DoubleValidatorWithPrompt::isGlobalEditEnabled() const
{
    return m_isGlobalEditStateIgnored || m_pEditManager->isEditEnabled();
}

} // namespace Kestrune
