#pragma once

#include "SoftkeyPopupItem.h"
#include "popups/AlphaKeyBoard.h"

namespace Kestrune {

// The key behind the on-screen keyboard: opens it over the adapter that asked
// for a text and hands the finished text to that adapter.
class SoftkeyShowKeyboardItem : public SoftkeyPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowKeyboardItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter,
                            SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, INTERNATIONAL_STRING title,
                            int entryIndex);

    void initialize() override;
    void setKeyboardTitles(QString const& title, QString const& editorText);
    virtual void showItem(ModelAdapterBase* adapter);
    void show() override;
    void cancel() override;
    CustomWidget::AlphaKeyBoard* keyboard() { return &m_keyboard; }

signals:
    void keyboardSoftkeySelected(int index);
    void saveSelectedString(QString valueString);

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    void onSetSelectedString(QString const& text);
    // Hands the text on and closes the keyboard.
    void onSaveSelected(QString const& text);

private:
    void establishConnections();

    CustomWidget::AlphaKeyBoard m_keyboard;
    INTERNATIONAL_STRING m_title;
    QString m_editorText;
};

} // namespace Kestrune
