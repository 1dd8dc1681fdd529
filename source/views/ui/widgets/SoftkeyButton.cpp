/*
 * Paints a soft key from a shared face image and up to two lines of text. The setters split
 * translated strings into m_line1 and m_line2 and keep flags for value, highlight and disabled
 * state; paintEvent chooses the layout and pens from these alone. setLabel and setValue do not
 * repaint by themselves, while the slots and clear do.
 */
#include "SoftkeyButton.h"

#include "FontRepository.h"
#include "UiHelpers.h"
#include "language/Language.h"

#include <QPainter>
#include <QStyleOptionButton>

using Kestrune::FontRepository;
using Kestrune::UiHelpers;

namespace CustomWidget {

namespace {

constexpr int IDLE_FACE = 0;
constexpr int PRESSED_FACE = 1;
// A one-line label sits a little below the middle of the key.
constexpr int SINGLE_LINE_BAND_BELOW_MIDDLE = 14;
// The face's rim takes 3 pixels on each side: a text is fitted clear of it.
constexpr int TEXT_MARGIN = 4;

SharedImages& faces()
{
    static SharedImages images({QString(), QStringLiteral(":/assets_480x272/SoftkeyPressed.png")});
    return images;
}

// The face set follows the colour scheme in force when the first key loads it.
SharedImages& facesForScheme()
{
    SharedImages& images = faces();
    // setPaths requires that no user exists, so only a key built while the faces are unloaded sets
    // the paths. This runs before the User in the constructor loads them; a scheme change takes
    // effect once all keys are gone and a new one is made.
    if (!images.isLoaded())
        images.setPaths({SoftkeyButton::idleImagePath(Kestrune::displayColorScheme()),
                         QStringLiteral(":/assets_480x272/SoftkeyPressed.png")});
    return images;
}

} // namespace

// Both constants are pens for text, in spite of their names.
QPen const SoftkeyButton::NORMAL_BRUSH(Qt::black);
QPen const SoftkeyButton::HILIGHT_BRUSH(UiHelpers::getQuarlYellowColor());

SoftkeyButton::SoftkeyButton(QWidget* parent)
    : QPushButton(parent)
    , m_faces(facesForScheme())
{
}

SoftkeyButton::~SoftkeyButton() = default;

QString SoftkeyButton::idleImagePath(int colorScheme)
{
    // Any scheme other than 1 gets the face of scheme 0.
    return colorScheme == 1 ? QStringLiteral(":/assets_480x272/SoftkeyIdle_1.png")
                            : QStringLiteral(":/assets_480x272/SoftkeyIdle_0.png");
}

void SoftkeyButton::setLabel(INTERNATIONAL_STRING id)
{
    const QStringList parts = language::translateToString(id).split(QLatin1Char('|'));
    if (parts.isEmpty())
        return;
    m_line1 = parts.at(0);
    // A bar splits a label in two: "A|B" fills both lines and replaces a value shown before. A
    // label without a bar leaves m_line2 and m_isValueShown as they are, so a value set earlier
    // stays beneath it.
    if (parts.size() >= 2) {
        m_line2 = parts.at(1);
        m_isValueShown = false;
    }
}

void SoftkeyButton::setValue(INTERNATIONAL_STRING id)
{
    // A value has a single line, so "A|B" becomes "A B" here. STR_NULL turns the value layout off.
    m_line2 = language::translateToString(id).replace(QLatin1Char('|'), QLatin1Char(' '));
    m_isValueShown = id != STR_NULL;
}

void SoftkeyButton::onLabelTextChanged(INTERNATIONAL_STRING labelId)
{
    setLabel(labelId);
    update();
}

void SoftkeyButton::onValueTextChanged(INTERNATIONAL_STRING valueId)
{
    setValue(valueId);
    update();
}

void SoftkeyButton::setHilightable(bool isHilightable)
{
    if (isHilightable == m_isHilightable)
        return;
    m_isHilightable = isHilightable;
    if (!isHilightable) {
        // Allowing highlights again does not bring the old one back; it has to be set anew.
        m_isLabelHilighted = false;
        update();
    }
}

void SoftkeyButton::onLabelHilightChanged(bool isHilighted)
{
    if (!m_isHilightable)
        return;
    m_isLabelHilighted = isHilighted;
    update();
}

void SoftkeyButton::setButtonHilighted(bool isHilighted)
{
    // Unlike onLabelHilightChanged, this does not ask m_isHilightable.
    m_isLabelHilighted = isHilighted;
    update();
}

void SoftkeyButton::setButtonDisabled(bool isDisabled)
{
    // paintEvent reads this flag and not isEnabled(), so a key disabled in another way keeps its
    // text.
    m_isDisabled = isDisabled;
    setDisabled(isDisabled);
    update();
}

void SoftkeyButton::clear()
{
    setLabel(STR_NULL);
    // The value comes second because it overwrites m_line2 whatever the label left there, and
    // clears m_isValueShown.
    setValue(STR_NULL);
    update();
}

void SoftkeyButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect area = option.rect;

    QPainter painter(this);
    painter.save();
    painter.setFont(FontRepository::softkeyFont());
    painter.setWindow(area);
    painter.setRenderHint(QPainter::Antialiasing);

    QPixmap const& face = faces().at(isDown() ? PRESSED_FACE : IDLE_FACE);
    if (!face.isNull())
        painter.drawPixmap(area, face);
    else
        painter.fillRect(area, Qt::black);

    const QFontMetrics metrics = painter.fontMetrics();
    // A key 80 pixels wide leaves 72 for text. Longer lines lose their middle, so their start and
    // end stay readable.
    const int textWidth = area.width() - 2 * TEXT_MARGIN;
    const QString line1 = metrics.elidedText(m_line1, Qt::ElideMiddle, textWidth);
    const QString line2 = metrics.elidedText(m_line2, Qt::ElideMiddle, textWidth);
    // A disabled key shows its bare face, and so does a key without a first line, even if it has a
    // value.
    if (!m_isDisabled && !line1.isEmpty()) {
        const int height = area.height();
        const int middle = area.top() + height / 2;
        QPen const& labelPen = m_isLabelHilighted ? HILIGHT_BRUSH : NORMAL_BRUSH;
        // The label takes the upper half and the value the lower. With top 0 and height 50, middle
        // is 25 and the bands are rows 0 to 24 and 25 to 49; the - 1 is there because QRect
        // includes its corner points. The highlight flag has no effect in this layout.
        if (m_isValueShown) {
            painter.setPen(NORMAL_BRUSH);
            painter.drawText(QRect(QPoint(area.left(), area.top()), QPoint(area.right(), middle - 1)),
                             Qt::AlignCenter, line1);
            painter.setPen(HILIGHT_BRUSH);
            painter.drawText(QRect(QPoint(area.left(), middle), QPoint(area.right(), middle + height / 2 - 1)),
                             Qt::AlignCenter, line2);
        } else if (line2.isEmpty()) {
            painter.setPen(labelPen);
            // With top 0 and height 50 this band ends at row 25 + 14 = 39.
            painter.drawText(
                QRect(QPoint(area.left(), area.top()), QPoint(area.right(), middle + SINGLE_LINE_BAND_BELOW_MIDDLE)),
                Qt::AlignCenter, line1);
        } else {
            painter.setPen(labelPen);
            painter.drawText(area, Qt::AlignCenter, line1 + QLatin1Char('\n') + line2);
        }
    }
    painter.restore();
}

} // namespace CustomWidget
