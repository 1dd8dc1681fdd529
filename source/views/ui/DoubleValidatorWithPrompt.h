#pragma once

#include "ValidatorWithPrompt.h"

#include <QDoubleValidator>

namespace Kestrune {

// A number in scientific notation within [bottom, top] with at most the given
// decimals. Outside an edit any text passes untouched, so the popups can show
// their values freely.
class DoubleValidatorWithPrompt : public QDoubleValidator, public ValidatorWithPrompt
{
    Q_OBJECT
public:
    DoubleValidatorWithPrompt(double bottom, double top, int decimals, QObject* parent);

    QValidator::State validate(QString& input, int& pos) const override;

    // For editors that are open for entry without a popup edit.
    void setIgnoreGlobalEditState(bool isIgnored) { m_isGlobalEditStateIgnored = isIgnored; }
    bool isGlobalEditEnabled() const;

private:
    bool m_isGlobalEditStateIgnored = false;
};

} // namespace Kestrune
