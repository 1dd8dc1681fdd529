#include "DoubleValidatorWithPrompt.h"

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
    QString testable = testableString(input);
    State const state = QDoubleValidator::validate(testable, pos);
    showPromptFor(state);
    return state;
}

bool DoubleValidatorWithPrompt::isGlobalEditEnabled() const
{
    return m_isGlobalEditStateIgnored || m_pEditManager->isEditEnabled();
}

} // namespace Kestrune
