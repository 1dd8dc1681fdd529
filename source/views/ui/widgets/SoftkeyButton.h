#pragma once

#include "SharedImages.h"
#include "language/InternationalString.h"

#include <QPen>
#include <QPushButton>
#include <QString>

namespace CustomWidget {

// One of the five soft keys: a face image (idle or pressed) with a label, a
// label and the value of its setting, or a label in two parts.
class SoftkeyButton : public QPushButton
{
    Q_OBJECT
public:
    static QPen const NORMAL_BRUSH;
    static QPen const HILIGHT_BRUSH;

    explicit SoftkeyButton(QWidget* parent = nullptr);
    ~SoftkeyButton() override;

    void setLabel(INTERNATIONAL_STRING id);
    void setValue(INTERNATIONAL_STRING id);
    void setHilightable(bool isHilightable);
    bool isHilightable() const { return m_isHilightable; }
    void setButtonHilighted(bool isHilighted);
    bool isLabelHilighted() const { return m_isLabelHilighted; }
    void setButtonDisabled(bool isDisabled);
    bool isButtonDisabled() const { return m_isDisabled; }
    bool isValueShown() const { return m_isValueShown; }
    QString line1() const { return m_line1; }
    QString line2() const { return m_line2; }
    void clear();

    // The idle face of a display colour scheme.
    static QString idleImagePath(int colorScheme);

public slots:
    void onLabelTextChanged(INTERNATIONAL_STRING labelId);
    void onValueTextChanged(INTERNATIONAL_STRING valueId);
    void onLabelHilightChanged(bool isHilighted);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isLabelHilighted = false;
    bool m_isHilightable = true;
    bool m_isDisabled = false;
    bool m_isValueShown = true;
    QString m_line1;
    QString m_line2;
    SharedImages::User m_faces;
};

} // namespace CustomWidget
