/*
 * Gives catalog tables their common painting and text entry, tuned by a DelegateStyle. paint
 * checks its input and hands the cell to paintCell, for which the field helpers here are building
 * blocks. An entry runs from createEditor through setEditorData, which empties the field, to
 * Return or Enter in eventFilter, which leads the view to setModelData and so to commit. Soft keys
 * reach an open entry through m_pEditor, which is kept only if the style asks for it.
 */
#include "CatalogDelegateBase.h"

#include "DelegatePainting.h"
#include "EntryMessage.h"
#include "ModelAdapterBase.h"
#include "UiHelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>

namespace CustomWidget {

namespace {

// Shared by every catalog delegate: loaded by the first, released by the last.
SharedImages& arrowImages()
{
    // Created on first use. The order of the paths must match ARROW_IMAGE, whose values index
    // them.
    static SharedImages images(
        {QStringLiteral(":/assets_480x272/Arrow_navigation.png"), QStringLiteral(":/assets_480x272/greyed_ARROW.png")});
    return images;
}

enum ARROW_IMAGE { ARROW = 0, GREYED_ARROW };

// A unit from a soft key follows a value of at least two digits that does
// not start the field.
const QString EDIT_FIELD_VALUE = QStringLiteral(": ");
const QRegularExpression LINEEDIT_REG_EXP(QStringLiteral("[0-9][0-9]"));

} // namespace

CatalogDelegateBase::CatalogDelegateBase(DelegateStyle const& style)
    : m_style(style)
    , m_arrows(arrowImages())
{
}

CatalogDelegateBase::~CatalogDelegateBase() = default;

void CatalogDelegateBase::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    // Without the arrow images the cell is not painted at all.
    if (!areImagesLoaded() || painter == nullptr || !index.isValid() || index.model() == nullptr)
        return;
    painter->save();
    // paintCell may change pen and font freely, as the painter's state is saved around it.
    paintCell(painter, option, index);
    painter->restore();
}

QSize CatalogDelegateBase::sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the name column is widened.
    if (index.column() == 0)
        size.rwidth() += m_style.nameWidthExtra;
    return size;
}

bool CatalogDelegateBase::areImagesLoaded() const
{
    return arrowImages().isLoaded();
}

void CatalogDelegateBase::drawArrow(QPainter* painter, QRect const& area, QPen const& pen) const
{
    // The pen's colour decides whether a row counts as greyed, and the style must allow the greyed
    // arrow; otherwise the normal one is drawn.
    const bool isGreyed = m_style.hasGreyedArrow && DelegatePainting::isGreyed(pen);
    painter->drawPixmap(area, arrowImages().at(isGreyed ? GREYED_ARROW : ARROW));
}

// Leaves the pen set to the row's foreground, so the caller can go on to draw the value with it.
void CatalogDelegateBase::startValueField(QPainter* painter, QStyleOptionViewItem const& option,
                                          QModelIndex const& index, QRect const& arrowArea) const
{
    DelegatePainting::fillBackground(painter, option.rect, index);
    const QPen pen = DelegatePainting::foregroundPen(index);
    painter->setPen(pen);
    if (index.data(Qt::DecorationRole).toBool())
        drawArrow(painter, arrowArea, pen);
}

void CatalogDelegateBase::paintSelectableNameField(QPainter* painter, QStyleOptionViewItem const& option,
                                                   QModelIndex const& index) const
{
    painter->setPen(DelegatePainting::foregroundPen(index));
    // Fitted before the highlight is measured, so the yellow box matches the text that is really
    // drawn.
    const QString text = DelegatePainting::fitted(painter, index.data().toString(), option.rect.width());
    if (option.state & QStyle::State_Selected)
        painter->fillRect(Kestrune::UiHelpers::textPositionAndSizeArrow(text, *painter, option.rect),
                          Kestrune::UiHelpers::getQuarlYellowBrush());
    DelegatePainting::drawText(painter, option.rect, Qt::AlignRight, text);
}

void CatalogDelegateBase::paintArrowField(QPainter* painter, QStyleOptionViewItem const& option,
                                          QModelIndex const& index) const
{
    const QPen pen = DelegatePainting::foregroundPen(index);
    painter->setPen(pen);
    const QRect cell = option.rect;
    // Both corners belong to the rectangle: in a cell starting at 0, the arrow fills columns 5 to
    // 21, 17 pixels wide.
    if (index.data(Qt::DecorationRole).toBool())
        drawArrow(painter, QRect(QPoint(cell.left() + 5, cell.top()), QPoint(cell.left() + 21, cell.bottom())), pen);
}

QWidget* CatalogDelegateBase::createEditor(QWidget* parent, QStyleOptionViewItem const& option,
                                           QModelIndex const& index) const
{
    const bool isLight = m_style.isLightByEditRole && index.data(Qt::EditRole).toBool();
    QLineEdit* editor = Kestrune::UiHelpers::editorFactory(index, parent, isLight);
    editor->setObjectName(QString::fromLatin1(m_style.objectName));
    // writeEntryWith and setSoftkeyTextToLineEdit do nothing unless an editor is remembered.
    if (m_style.remembersEditor)
        m_pEditor = editor;
    m_lineEditFocus.installOn(editor);
    if (m_style.isPlacedWhenCreated)
        editor->setGeometry(option.rect);
    return editor;
}

// Every edit starts from an empty field.
void CatalogDelegateBase::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    // A model that reports a change during setData makes the view call this for the open editor.
    // Without the flag, the text being committed would be cleared.
    if (lineEdit == nullptr || m_isCommitting)
        return;
    const bool isLight = index.data(Qt::EditRole).toBool();
    // A light width of 0 means none is set, and the normal width applies.
    lineEdit->setFixedWidth(isLight && m_style.lightWidth > 0 ? m_style.lightWidth : m_style.width);
    lineEdit->clear();
    if (m_style.hasPasswordEcho && index.data(Kestrune::LineEditPasswordRole).toBool())
        lineEdit->setEchoMode(QLineEdit::Password);
}

// The adapter checks and applies the text.
void CatalogDelegateBase::setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (lineEdit == nullptr || model == nullptr)
        return;
    commit(model, index, lineEdit->text());
    // The entry is over, so later soft keys must not reach this editor.
    m_pEditor = nullptr;
}

// Commits the typed text with a soft key's text added, so "10" and " ms" arrive as "10 ms". The
// field itself is not changed, and the editor stays remembered.
void CatalogDelegateBase::writeEntryWith(QString const& text, QAbstractItemModel* model,
                                         QModelIndex const& index) const
{
    if (!m_pEditor.isNull() && model != nullptr)
        commit(model, index, m_pEditor->text() + text);
}

void CatalogDelegateBase::commit(QAbstractItemModel* model, QModelIndex const& index, QString const& text) const
{
    // Set only around setData, the time in which the model may call back into setEditorData.
    m_isCommitting = true;
    const bool isAccepted = model->setData(index, text, Qt::EditRole);
    m_isCommitting = false;
    // The user reads why until the next key.
    if (!isAccepted)
        Kestrune::EntryMessage::outlastEntry();
}

bool CatalogDelegateBase::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (editor == nullptr || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QStyledItemDelegate::eventFilter(object, event);
    // Commit comes first, while the editor still holds the text; closing it lets the view dispose
    // of it. Returning true keeps the key from being handled a second time.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    return true;
}

void CatalogDelegateBase::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                                               QModelIndex const&) const
{
    editor->setGeometry(option.rect);
}

void CatalogDelegateBase::setSoftkeyTextToLineEdit(QString const& text, bool append)
{
    if (m_pEditor.isNull() || !append)
        return;
    const QString current = m_pEditor->text();
    // The last pair of digits must start at position 2 or later: ": 10" matches at 2 and takes the
    // unit, "10" matches at 0 and does not. Without a match the result is -1 and the text stays.
    const int lastMatch = current.lastIndexOf(LINEEDIT_REG_EXP);
    if (lastMatch >= EDIT_FIELD_VALUE.size())
        m_pEditor->setText(current + text);
}

} // namespace CustomWidget
