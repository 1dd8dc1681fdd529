#pragma once

#include <QLocale>
#include <QString>
#include <QValidator>

namespace Kestrune {

class UiEditManager;

// What the validators of the popups' editors share: the part of the input
// they check, and the error prompt that tells the user while the text is not
// acceptable.
class ValidatorWithPrompt
{
public:
    void setErrorPrompt(short errorPrompt) { m_errorPrompt = errorPrompt; }
    // The text from the last occurrence of the delimiter on is not checked,
    // so a value may be followed by its unit.
    void setIgnoreAnnotationDelimiter(QString const& delimiter) { m_annotationDelimiter = delimiter; }
    QString testableString(QString const& input) const;

protected:
    ValidatorWithPrompt();
    ~ValidatorWithPrompt() = default;

    // Numbers are read the way the panel types them and the popups convert
    // them: a point before the decimals, whatever the system's locale.
    static QLocale numberLocale();
    // An empty field or a single blank is no entry to complain about.
    static bool isNoEntry(QString const& input);
    // The limits, "low to high", follow the error text; empty: none shown.
    void showPromptFor(QValidator::State state, QString const& limits = QString()) const;

    UiEditManager* m_pEditManager;

private:
    QString m_annotationDelimiter;
    short m_errorPrompt;
};

} // namespace Kestrune
