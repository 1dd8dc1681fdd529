#include "IntValidatorWithPrompt.h"

#include "EntryMessage.h"
#include "UiEditManager.h"

namespace Kestrune {

IntValidatorWithPrompt::IntValidatorWithPrompt(int bottom, int top, QObject* parent)
    : QIntValidator(bottom, top, parent)
{
    setLocale(numberLocale());
}

QValidator::State IntValidatorWithPrompt::validate(QString& input, int& pos) const
{
    bool const isEditing = m_pEditManager->isEditEnabled();
    bool const isChecked = isEditing && !isNoEntry(input);
    // An unchecked text is tested as empty, which the base answers Intermediate.
    QString testable = isChecked ? testableString(input) : QString();
    State const state = QIntValidator::validate(testable, pos);
    // Outside an edit the prompt line belongs to whoever wrote it: refilling
    // a field must not erase another screen's message.
    if (isEditing)
        showPromptFor(isChecked ? state : Acceptable, EntryMessage::limits(bottom(), top()));
    return state;
}

} // namespace Kestrune
