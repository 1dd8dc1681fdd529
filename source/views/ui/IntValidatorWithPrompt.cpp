#include "IntValidatorWithPrompt.h"

#include "UiEditManager.h"

namespace Kestrune {

IntValidatorWithPrompt::IntValidatorWithPrompt(int bottom, int top, QObject* parent)
    : QIntValidator(bottom, top, parent)
{
}

QValidator::State IntValidatorWithPrompt::validate(QString& input, int& pos) const
{
    bool const isChecked = m_pEditManager->isEditEnabled() && !isNoEntry(input);
    // An unchecked text is tested as empty, which the base answers Intermediate.
    QString testable = isChecked ? testableString(input) : QString();
    State const state = QIntValidator::validate(testable, pos);
    showPromptFor(isChecked ? state : Acceptable);
    return state;
}

} // namespace Kestrune
