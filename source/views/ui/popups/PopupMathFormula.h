#pragma once

#include <QWidget>

#include <memory>

namespace CustomWidget {

class Ui_PopupMathFormula;

// The one-line panel above the math grid that prints the formula applied.
class PopupMathFormula : public QWidget
{
    Q_OBJECT
public:
    explicit PopupMathFormula(QWidget* parent = nullptr);
    ~PopupMathFormula() override;

    QString title() const;
    QString formula() const;

private:
    std::unique_ptr<Ui_PopupMathFormula> m_pUi;
};

} // namespace CustomWidget
