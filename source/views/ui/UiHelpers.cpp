/*
 * Supplies the views with shared colours, brushes, palette changes, text rectangles and a line
 * editor for model items. The palette helpers copy a widget's palette, change some roles and set
 * it back, leaving the other roles as they were. The rectangle helpers measure text with the
 * painter's current font, so the font has to be set before they are called.
 */
#include "UiHelpers.h"

#include "MainScreen.h"
#include "setup/LookAndFeel.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QModelIndex>
#include <QPainter>
#include <QSizePolicy>
#include <QValidator>

namespace Kestrune {

int displayColorScheme()
{
    // Falls back to scheme 0 while no LookAndFeel exists, so colours can be asked for before it is
    // created and after it is destroyed.
    LookAndFeel const* pLook = LookAndFeel::m_pInstance;
    return pLook != nullptr ? pLook->colorSchemeAsIndex() : 0;
}

namespace {

void editPalette(QWidget* widget, QColor const& window, QColor const& base, QColor const* text,
                 QColor const& foreground)
{
    // Without this a plain child widget does not paint its Window colour and the parent shows
    // through.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    if (text != nullptr)
        palette.setColor(QPalette::Text, *text);
    // Written last, so it wins over the Text colour if that is the widget's foreground role.
    palette.setColor(widget->foregroundRole(), foreground);
    widget->setPalette(palette);
}

int textWidth(QString const& text, QPainter const& painter)
{
    return painter.fontMetrics().horizontalAdvance(text);
}

} // namespace

bool isInsideMainScreen(QWidget const* widget)
{
    // Starts at the widget itself, so the main screen counts as inside; a null widget gives false.
    for (QWidget const* ancestor = widget; ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<MainScreen const*>(ancestor) != nullptr)
            return true;
    }
    return false;
}

bool isSimulatorButton(QWidget const* widget)
{
    // Starts at the parent, so a widget's own class name is not tested. Matching on the name's
    // text also accepts namespaced or longer names and needs no header of the class.
    for (QObject const* parent = widget != nullptr ? widget->parent() : nullptr; parent != nullptr;
         parent = parent->parent()) {
        if (QString::fromLatin1(parent->metaObject()->className()).contains(QLatin1String("KestruneSimulator")))
            return true;
    }
    return false;
}

QColor UiHelpers::getQuarlYellowColor()
{
    return QColor(255, 194, 14);
}

QColor UiHelpers::getErrorColor()
{
    return QColor(255, 140, 0);
}

QColor UiHelpers::getPopupColor()
{
    // Scheme 1 is lighter by 20 in each channel; every other index gets the darker blue.
    return displayColorScheme() == 1 ? QColor(83, 113, 239) : QColor(63, 93, 219);
}

// The brushes are plain values: they hold no resources that would have to go
// before the application object.
QBrush const& UiHelpers::getQuarlYellowBrush()
{
    static const QBrush brush(getQuarlYellowColor());
    return brush;
}

QBrush const& UiHelpers::getWhiteBrush()
{
    static const QBrush brush(QColor(255, 255, 255));
    return brush;
}

QBrush const& UiHelpers::getBlackBrush()
{
    static const QBrush brush(QColor(0, 0, 0));
    return brush;
}

void UiHelpers::setBlackOnGray(QWidget* widget)
{
    // The null leaves the Text role as it was, unlike the two setters below.
    editPalette(widget, Qt::lightGray, Qt::lightGray, nullptr, Qt::black);
}

void UiHelpers::setBlackOnWhite(QWidget* widget)
{
    const QColor black(Qt::black);
    editPalette(widget, Qt::white, Qt::white, &black, black);
}

void UiHelpers::setWhiteOnBlack(QWidget* widget)
{
    const QColor white(Qt::white);
    editPalette(widget, Qt::black, Qt::black, &white, white);
}

void UiHelpers::setBackgroundColor(QWidget* widget, QColor const& colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    // Uses the widget's own background role, which need not be Window, the role editPalette sets.
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
}

void UiHelpers::setTextColor(QWidget* widget, QColor const& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->foregroundRole(), colour);
    widget->setPalette(palette);
}

void UiHelpers::retainSize(QWidget* widget)
{
    if (widget == nullptr)
        return;
    QSizePolicy policy = widget->sizePolicy();
    // A hidden widget then keeps its place in the layout, so its neighbours do not move when it
    // comes and goes.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

QRect UiHelpers::textPositionAndSize(QString const& text, QPainter const& painter, QRect const& rect)
{
    // QRect counts both corner points, so its width is one more than the text's: left 10 and a
    // text of 30 give 10 to 40, width 31.
    return QRect(QPoint(rect.left(), rect.top()), QPoint(rect.left() + textWidth(text, painter), rect.bottom()));
}

QRect UiHelpers::textPositionAndSizeWithRightAlignment(QString const& text, QPainter const& painter, QRect const& rect)
{
    const int width = textWidth(text, painter);
    // In a rect from 0 to 99, a text of 30 lies at 69 to 99. A text of 120 does not fit and starts
    // at the left instead, running past the rect to 120.
    if (rect.right() - rect.left() - width > 0)
        return QRect(QPoint(rect.right() - width, rect.top()), QPoint(rect.right(), rect.bottom()));
    return QRect(QPoint(rect.left(), rect.top()), QPoint(rect.left() + width, rect.bottom()));
}

QRect UiHelpers::textPositionAndSizeArrow(QString const& text, QPainter const& painter, QRect const& rect)
{
    const int width = textWidth(text, painter);
    // Here the right edge stays fixed: in a rect from 0 to 99, a text of 120 gives 0 to 99, cut to
    // the rect where the function above would overrun it.
    const int left = rect.left() + qMax(rect.right() - rect.left() - width, 0);
    return QRect(QPoint(left, rect.top()), QPoint(rect.right(), rect.bottom()));
}

QLineEdit* UiHelpers::editorFactory(QModelIndex const& index, QWidget* parent, bool isLight)
{
    auto* editor = new QLineEdit(parent);
    const QVariant validator = index.data(USER_VALIDATION_ROLE);
    // The line edit does not take ownership of the validator, which therefore has to outlive the
    // editor or be deleted by its owner.
    if (validator.isValid())
        editor->setValidator(qvariant_cast<QValidator*>(validator));

    int maxLength = DEFAULT_EDIT_LENGTH;
    const QVariant mask = index.data(USER_MASK_ROLE);
    if (mask.isValid()) {
        const QString inputMask = mask.toString();
        editor->setInputMask(inputMask);
        // The length is that of the mask without its blank-character suffix.
        const int separator = inputMask.lastIndexOf(QLatin1Char(';'));
        // For the mask "999.999;_" the last semicolon is at index 7, so the length is 7. A mask
        // without one keeps the default length.
        if (separator > 0)
            maxLength = separator;
    }
    editor->setMaxLength(maxLength);

    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, isLight ? Qt::white : Qt::black);
    palette.setColor(QPalette::Text, isLight ? Qt::black : Qt::white);
    editor->setPalette(palette);
    editor->setAutoFillBackground(true);
    editor->setFrame(false);
    editor->setAcceptDrops(false);
    editor->setMouseTracking(false);
    editor->setCursorPosition(0);
    editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    editor->setReadOnly(false);
    return editor;
}

} // namespace Kestrune
