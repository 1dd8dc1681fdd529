#pragma once

#include "SoftkeyItemBase.h"
#include "popups/PopupPicklist.h"

#include <QStringListModel>

namespace Kestrune {

// A setting of a few choices: its key shows the current choice as value; a
// press shows the choices at once in a small popup and on the soft keys,
// where a choice key or SELECT takes one and goes back a level.
class SoftkeyShowPicklistItem : public SoftkeyItemBase
{
    Q_OBJECT
public:
    SoftkeyShowPicklistItem(INTERNATIONAL_STRING label, int currentIndex, QList<INTERNATIONAL_STRING> labels);

    void setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager) override;
    void attachButton() override;
    void detachButton() override;
    void show() override;
    void cancel() override;
    void setPopupTitle(INTERNATIONAL_STRING title);
    int currentIndex() const { return m_currentIndex; }
    INTERNATIONAL_STRING value() const { return m_value; }
    CustomWidget::PopupPicklist* popup() { return &m_popup; }

signals:
    void valueTextChanged(INTERNATIONAL_STRING value);

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    void onSelect() override;
    void onValueChanged(int8_t pickIndex) override;
    void onLabelsListChanged(QList<INTERNATIONAL_STRING> list, int startIndex);
    void onAlternateKeytop(INTERNATIONAL_STRING labelId, int listCount);
    void onLanguageChanged() override;

private:
    void translateLabels();
    // The choice at index becomes current and its text the key's value.
    void choose(int index);

    CustomWidget::PopupPicklist m_popup;
    INTERNATIONAL_STRING m_title;
    int m_currentIndex;
    QList<INTERNATIONAL_STRING> m_labels;
    QStringListModel m_model;
    INTERNATIONAL_STRING m_value = STR_NULL;
};

} // namespace Kestrune
