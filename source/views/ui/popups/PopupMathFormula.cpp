/*
 * Shows a fixed formula text in a form, and hands the form's title and formula back as strings.
 */
#include "PopupMathFormula.h"

#include "ui_PopupMathFormula.h"

namespace CustomWidget {

PopupMathFormula::PopupMathFormula(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_PopupMathFormula>())
{
    m_pUi->setupUi(this);
    m_pUi->m_pFormula_NR->setFont(QFont(QStringLiteral("Times"), 10));
    m_pUi->m_pFormula_NR->setText(QStringLiteral("(mx-c)/z"));
}

// Defined here because deleting the form needs its complete type, which the header only declares.
PopupMathFormula::~PopupMathFormula() = default;

QString PopupMathFormula::title() const
{
    return m_pUi->m_pMathSetupLabel->text();
}

QString PopupMathFormula::formula() const
{
    return m_pUi->m_pFormula_NR->text();
}

} // namespace CustomWidget
