#pragma once

#include "ValidatorWithPrompt.h"

#include <QIntValidator>

namespace Kestrune {

// A whole number within [bottom, top]. Only text typed during an edit is
// checked; anything else answers Intermediate, so Return commits nothing. An
// empty field in an edit clears the error prompt; outside an edit the prompt
// is left alone.
class IntValidatorWithPrompt : public QIntValidator, public ValidatorWithPrompt
{
    Q_OBJECT
public:
    IntValidatorWithPrompt(int bottom, int top, QObject* parent);

    QValidator::State validate(QString& input, int& pos) const override;
};

} // namespace Kestrune
