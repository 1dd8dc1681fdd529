/*
 * Keeps a current choice in step between the popup's focus, the key's text and the stored index;
 * choose is where index and value change after construction. The labels are stored untranslated,
 * and the string model holds their translation for the popup. onSelect only reports the chosen row
 * and asks to go back, leaving the stored index to onValueChanged or onLabelsListChanged.
 */
#include "SoftkeyShowPicklistItem.h"

#include "MainScreen.h"
#include "language/Language.h"
#include "widgets/SoftkeyButton.h"

namespace Kestrune {

namespace {

// The popup stands above the soft keys, whose top row is 211.
constexpr int SOFTKEYS_TOP = 211;

} // namespace

SoftkeyShowPicklistItem::SoftkeyShowPicklistItem(INTERNATIONAL_STRING label, int currentIndex,
                                                 QList<INTERNATIONAL_STRING> labels)
    : SoftkeyItemBase(label)
    , m_popup(currentIndex)
    , m_title(label)
    , m_currentIndex(currentIndex)
    , m_labels(std::move(labels))
{
    // The model is filled first, so that the row choose focuses is already there.
    translateLabels();
    m_popup.initialize(&m_model);
    m_popup.setTitle(language::translateToString(m_title));
    choose(currentIndex);
}

void SoftkeyShowPicklistItem::translateLabels()
{
    m_model.setStringList(language::translateList(m_labels));
}

void SoftkeyShowPicklistItem::choose(int index)
{
    m_currentIndex = index;
    m_popup.setFocusToList(index);
    // Only an index within the labels changes the text: with three labels 0 to 2 do, while -1 or 3
    // leaves the last text on the key.
    if (index < 0 || index >= m_labels.size())
        return;
    m_value = m_labels.at(index);
    emit valueTextChanged(m_value);
}

void SoftkeyShowPicklistItem::setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager)
{
    button->setHilightable(false);
    // Set directly, since valueTextChanged is not connected to the button until attachButton.
    button->onValueTextChanged(m_value);
    SoftkeyItemBase::setupSoftButton(button, manager);
    m_popup.setParent(manager->parentView());
    // The popup's lower edge meets the soft keys: a height of 100 gives y = 111.
    m_popup.move(0, SOFTKEYS_TOP - m_popup.height());
    m_popup.resetSelection();
}

void SoftkeyShowPicklistItem::attachButton()
{
    SoftkeyItemBase::attachButton();
    if (button() != nullptr)
        keep(connect(this, &SoftkeyShowPicklistItem::valueTextChanged, button(),
                     &CustomWidget::SoftkeyButton::onValueTextChanged));
    // Sent again once connected, to bring the button up to a choice made while it was not
    // attached.
    emit valueTextChanged(m_value);
}

void SoftkeyShowPicklistItem::detachButton()
{
    // This goes out before the base detaches, while the connection to the button still stands.
    emit valueTextChanged(STR_NULL);
    SoftkeyItemBase::detachButton();
}

void SoftkeyShowPicklistItem::onAction(KeyIndexes const& keyIndex)
{
    if (m_popup.isVisible() || manager() == nullptr)
        return;
    // The copy carries the popup's active row as its value; the choice keys below get the press
    // unchanged, with the row beside it.
    KeyIndexes row = keyIndex;
    row.setValue(m_popup.activeRow());
    manager()->showFocusablePopup(row);
    manager()->showPopupMenu(keyIndex, m_popup.activeRow());
    show();
    m_popup.setFocusToList(m_popup.activeRow());
}

// Done goes back one level.
void SoftkeyShowPicklistItem::show()
{
    if (MainScreen* screen = MainScreen::instance())
        keep(connect(this, &SoftkeyItemBase::done, screen, &MainScreen::onBack));
    m_popup.show();
    m_popup.raise();
}

void SoftkeyShowPicklistItem::cancel()
{
    m_popup.hide();
}

void SoftkeyShowPicklistItem::onSelect()
{
    const int row = m_popup.selectedRow();
    m_popup.setFocusToList(row);
    emit valueChanged(row);
    emit done();
}

// Values outside the choices are ignored.
void SoftkeyShowPicklistItem::onValueChanged(int8_t pickIndex)
{
    if (pickIndex >= 0 && pickIndex < m_labels.size())
        choose(pickIndex);
}

void SoftkeyShowPicklistItem::onLabelsListChanged(QList<INTERNATIONAL_STRING> list, int startIndex)
{
    m_labels = std::move(list);
    translateLabels();
    choose(startIndex);
}

void SoftkeyShowPicklistItem::onAlternateKeytop(INTERNATIONAL_STRING labelId, int listCount)
{
    // With five labels a count of 5 changes nothing, while 4 puts labelId on the key. m_value is
    // untouched, so its next emission brings the choice's text back.
    if (listCount != m_labels.size())
        emit valueTextChanged(labelId);
}

void SoftkeyShowPicklistItem::setPopupTitle(INTERNATIONAL_STRING title)
{
    m_title = title;
    m_popup.setTitle(language::translateToString(title));
}

void SoftkeyShowPicklistItem::onLanguageChanged()
{
    onTranslate();
    m_popup.setTitle(language::translateToString(m_title));
    translateLabels();
    emit valueTextChanged(m_value);
}

} // namespace Kestrune
