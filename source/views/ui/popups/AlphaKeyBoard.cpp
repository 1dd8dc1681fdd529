/*
 * Builds a text from a list of character keys and from keys typed on the keypad. The list has the
 * focus, and eventFilter sees its key presses first: they add characters, move the current key,
 * delete, or save. m_text holds the text being built and showText copies it to the line edit,
 * which can still show a text after m_text was cleared. Saving emits the line edit's text and then
 * empties both.
 */
#include "AlphaKeyBoard.h"

#include "FontRepository.h"
#include "UiHelpers.h"
#include "ui_AlphaKeyBoard.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace CustomWidget {

using Kestrune::FontRepository;
using Kestrune::UiHelpers;

namespace {

// 26 letters and 4 symbols make the 30 of KEY_COUNT, which the arrow keys use to wrap around; the
// two must change together.
const QString KEYS = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ-./_");
constexpr int KEY_SIZE = 25;

// Soft keys with other indexes are ignored.
enum SOFTKEY { CASE_SOFTKEY = 0, DONE_SOFTKEY = 4 };

// The keys that add their own character, whatever key is current in the list.
bool isNumberKey(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Minus || key == Qt::Key_Period
        || key == Qt::Key_E || key == Qt::Key_plusminus;
}

} // namespace

AlphaKeyBoard::AlphaKeyBoard(QWidget* parent)
    : QWidget(parent)
    , m_pUi(std::make_unique<Ui_AlphaKeyBoard>())
{
    m_pUi->setupUi(this);
    UiHelpers::setBackgroundColor(this, UiHelpers::getPopupColor());
    UiHelpers::setTextColor(this, Qt::white);
    setFont(FontRepository::labelFont());
    m_pUi->m_pTitle->setFont(FontRepository::picklistTitleFont());
    UiHelpers::setTextColor(m_pUi->m_pTitle, Qt::white);
    UiHelpers::setBackgroundColor(m_pUi->m_pTitle, UiHelpers::getPopupColor());

    QListWidget* keys = keyPad();
    QPalette palette = keys->palette();
    palette.setColor(QPalette::Base, UiHelpers::getPopupColor());
    palette.setColor(QPalette::Text, Qt::white);
    keys->setPalette(palette);
    for (QChar const key : KEYS) {
        // An item created with the list as its parent is added to that list, which then owns it.
        auto* item = new QListWidgetItem(QString(key), keys);
        item->setSizeHint(QSize(KEY_SIZE, KEY_SIZE));
        item->setFont(FontRepository::labelFont());
    }
}

AlphaKeyBoard::~AlphaKeyBoard() = default;

QLineEdit* AlphaKeyBoard::lineEdit() const
{
    return m_pUi->m_pLineEdit;
}

QListWidget* AlphaKeyBoard::keyPad() const
{
    return m_pUi->m_pKeyPadView;
}

// Empty for a number without a key, such as the -1 of a list with no current row; append then adds
// nothing.
QString AlphaKeyBoard::keyText(int key) const
{
    QListWidgetItem const* item = keyPad()->item(key);
    return item != nullptr ? item->text() : QString();
}

void AlphaKeyBoard::initialize(QString const& title)
{
    setTitle(title);
    // The list gets the key presses because it has the focus, so they are caught there and not in
    // this widget.
    keyPad()->installEventFilter(this);
    keyPad()->setFocus(Qt::OtherFocusReason);
}

void AlphaKeyBoard::setTitle(QString const& title)
{
    m_pUi->m_pTitle->setText(title);
}

QString AlphaKeyBoard::title() const
{
    return m_pUi->m_pTitle->text();
}

void AlphaKeyBoard::setSelection(int key)
{
    m_selectedKey = key;
    keyPad()->setCurrentRow(key);
}

void AlphaKeyBoard::resetSelection()
{
    m_selectedKey = 0;
    m_text.clear();
}

// Reads the row back from the list, which may have moved its current row without setSelection.
int AlphaKeyBoard::selection()
{
    m_selectedKey = keyPad()->currentRow();
    return m_selectedKey;
}

void AlphaKeyBoard::setLineEditText(QString const& text)
{
    m_text = text;
    showText();
}

void AlphaKeyBoard::showText()
{
    lineEdit()->setText(m_text);
    lineEdit()->setCursorPosition(m_text.size());
}

void AlphaKeyBoard::append(QString const& typed)
{
    // With 30 characters present, room is 2 and only the first two of a longer input are added. A
    // preset of 40 gives -8 and takes nothing more.
    const int room = MAXIMUM_TEXT_LENGTH - m_text.size();
    if (room <= 0)
        return;
    m_text += typed.left(room);
    showText();
}

void AlphaKeyBoard::onSelectRequested()
{
    append(keyText(keyPad()->currentRow()));
}

// A preset name is edited from its end.
void AlphaKeyBoard::onBackSpaceSelected()
{
    // After resetSelection m_text is empty while the line edit may still show a name; deleting
    // goes on from what is shown.
    if (m_text.isEmpty())
        m_text = lineEdit()->text();
    m_text.chop(1);
    showText();
}

void AlphaKeyBoard::onClearTextRequested()
{
    lineEdit()->clear();
    m_text.clear();
}

void AlphaKeyBoard::onSaveSelected()
{
    // The shown text is sent, so a name left in the field by resetSelection is saved too.
    emit saveSelectedString(lineEdit()->text());
    onClearTextRequested();
}

// The letters toggle between capitals and small letters; the symbols stay.
void AlphaKeyBoard::onAlphabetsCaseChanged()
{
    QListWidget* keys = keyPad();
    for (int key = 0; key < keys->count(); ++key) {
        QListWidgetItem* item = keys->item(key);
        const QString text = item->text();
        // Each key is one character: "q" lies in the range and becomes "Q", while "-" lies outside
        // it and toLower leaves it as it is. Select adds the key's current text, so the case shown
        // is the case added.
        const bool isSmallLetter = text >= QLatin1String("a") && text <= QLatin1String("z");
        item->setText(isSmallLetter ? text.toUpper() : text.toLower());
    }
}

void AlphaKeyBoard::onKeyboardSoftkeySelected(int keyIndex)
{
    if (keyIndex == CASE_SOFTKEY)
        onAlphabetsCaseChanged();
    else if (keyIndex == DONE_SOFTKEY)
        onSaveSelected();
}

bool AlphaKeyBoard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != keyPad() || !isVisible())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return filterKeyPress(event);
    if (event->type() == QEvent::InputMethod)
        append(static_cast<QInputMethodEvent*>(event)->commitString());
    return QWidget::eventFilter(watched, event);
}

// True keeps the key from the list; false lets the list handle it as well. Return adds the current
// key, whereas Enter saves the text.
bool AlphaKeyBoard::filterKeyPress(QEvent* event)
{
    // The arrow cases below count from m_selectedKey, so it must first match the list's current
    // row.
    selection();
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (isNumberKey(key)) {
        append(QKeySequence(key).toString(QKeySequence::NativeText));
        return false;
    }
    switch (key) {
    case Qt::Key_hyphen:
        append(QStringLiteral("-"));
        return false;
    case Qt::Key_Return:
        onSelectRequested();
        return false;
    case Qt::Key_Backspace:
        onBackSpaceSelected();
        return false;
    case Qt::Key_Clear:
        onClearTextRequested();
        return false;
    case Qt::Key_Enter:
        onSaveSelected();
        return true;
    case Qt::Key_Left:
        // Wraps around: Left on key 0 goes to 29, and Right on 29 goes to 0.
        setSelection(m_selectedKey > 0 ? m_selectedKey - 1 : KEY_COUNT - 1);
        return true;
    case Qt::Key_Right:
        setSelection(m_selectedKey < KEY_COUNT - 1 ? m_selectedKey + 1 : 0);
        return true;
    default:
        return false;
    }
}

} // namespace CustomWidget
