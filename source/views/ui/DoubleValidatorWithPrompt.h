#pragma once

#include "ValidatorWithPrompt.h"

#include <QDoubleValidator>

#include <functional>
#include <utility>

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
    // Limits that may move while the editor is open (those in NPLC follow the
    // line frequency) are taken from the setting at every check.
    void followRange(std::function<std::pair<double, double>()> range) { m_range = std::move(range); }

private:
    void takeCurrentRange() const;

    bool m_isGlobalEditStateIgnored = false;
    std::function<std::pair<double, double>()> m_range;
};

} // namespace Kestrune
