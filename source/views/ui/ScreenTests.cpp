/*
 * Builds six test pixmaps and shows them one at a time in a splash window laid over the screen,
 * and reports key names for the keyboard test. Both tests are driven by an event filter on the
 * application: eventFilter hands key presses to onKeyPress, which steps or stops the patterns or
 * emits the key's name. Two flags select the test, and starting one clears the flag of the other.
 * setupDisplayTests has to run before startDisplayTest, since showPattern shows nothing while the
 * list is empty.
 */
#include "ScreenTests.h"

#include "FrontPanelManager.h"
#include "PromptEvent.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <array>

namespace Kestrune {

namespace {

constexpr int SQUARE_SIZE = 80;
// Six by six squares, those below the screen clipped.
constexpr int SQUARE_COUNT = 6;
constexpr int BAR_COUNT = 16;
// Bar 0 covers x 15 to 42 and bar 15 covers 435 to 462. Pitch and width are equal, so neighbours
// touch without a gap.
constexpr int BAR_LEFT = 15;
constexpr int BAR_PITCH = 28;
constexpr int BAR_WIDTH = 28;

struct BarRow
{
    // Both rows of pixels are included: 10 to 89 is 80 pixels high, and 5 pixels stay free before
    // the next row at 95.
    int top;
    int bottom;
};
constexpr std::array<BarRow, 3> BAR_ROWS{{{10, 89}, {95, 174}, {180, 259}}};

constexpr std::array<Qt::GlobalColor, BAR_COUNT> COLOUR_BARS{
    Qt::white,    Qt::gray,       Qt::yellow,      Qt::cyan,     Qt::magenta,   Qt::blue,
    Qt::green,    Qt::red,        Qt::darkGray,    Qt::darkYellow, Qt::darkCyan, Qt::darkMagenta,
    Qt::darkBlue, Qt::darkGreen,  Qt::darkRed,     Qt::black};

// Rectangles drawn as the screen's painter does: solid fill, one-pixel black
// outline, the corners inclusive.
void fillRect(QPainter& painter, int left, int top, int right, int bottom, QColor const& colour)
{
    painter.setBrush(colour);
    // The one-pixel pen adds a pixel to each dimension, so the plain difference reaches the
    // inclusive corner: 15 to 42 passes 27 and paints 28.
    painter.drawRect(left, top, right - left, bottom - top);
}

QPixmap solidPattern(QSize size, Qt::GlobalColor colour)
{
    // A new QPixmap has undefined content. No fill is needed here because the rectangle covers
    // every pixel, its outline leaving a black frame.
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    fillRect(painter, 0, 0, size.width() - 1, size.height() - 1, colour);
    return pixmap;
}

QPixmap checkerboard(QSize size, int phase)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    for (int column = 0; column < SQUARE_COUNT; ++column) {
        for (int row = 0; row < SQUARE_COUNT; ++row) {
            // Phase 0 makes the top left square black and phase 1 turns every square over, so the
            // two boards together show each square in both colours.
            const bool isBlack = (column + row + phase) % 2 == 0;
            painter.setBrush(isBlack ? Qt::black : Qt::white);
            painter.drawRect(column * SQUARE_SIZE, row * SQUARE_SIZE, SQUARE_SIZE, SQUARE_SIZE);
        }
    }
    return pixmap;
}

int greyLevel(int bar)
{
    // The division is done in double: as integers, bar / 15 would be 0 for every bar but the last.
    // Bar 0 gives 0 and bar 15 gives 255.
    return static_cast<int>(static_cast<double>(bar) / (BAR_COUNT - 1) * 255);
}

QPixmap colourBars(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    for (int bar = 0; bar < BAR_COUNT; ++bar) {
        const int left = BAR_LEFT + BAR_PITCH * bar;
        const int right = left + BAR_WIDTH - 1;
        const int rising = greyLevel(bar);
        // The bottom row mirrors the middle one: under bar 0 the middle is black and the bottom
        // white.
        const int falling = 255 - rising;
        fillRect(painter, left, BAR_ROWS[0].top, right, BAR_ROWS[0].bottom, COLOUR_BARS[bar]);
        fillRect(painter, left, BAR_ROWS[1].top, right, BAR_ROWS[1].bottom, QColor(rising, rising, rising));
        fillRect(painter, left, BAR_ROWS[2].top, right, BAR_ROWS[2].bottom, QColor(falling, falling, falling));
    }
    return pixmap;
}

} // namespace

ScreenTests::ScreenTests(QWidget* screen)
    : QObject(screen)
    , m_pScreen(screen)
{
    // A filter on the application sees events before their target does, whichever widget has the
    // focus.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void ScreenTests::setupDisplayTests()
{
    const QSize size = m_pScreen->size();
    // The order here is the order of stepping. The size is read once, so a resized screen needs
    // another call.
    m_patterns = {solidPattern(size, Qt::red), solidPattern(size, Qt::green), solidPattern(size, Qt::blue),
                  checkerboard(size, 0),       checkerboard(size, 1),       colourBars(size)};
    m_patternIndex = 0;
}

void ScreenTests::startDisplayTest()
{
    m_isDisplayTestActive = true;
    m_isKeyboardTestActive = false;
    showPattern(0);
}

void ScreenTests::nextDisplayTest()
{
    // Stops at the last pattern instead of wrapping: from index 5 of 6, min(6, 5) shows 5 again.
    if (m_isDisplayTestActive && !m_patterns.isEmpty())
        showPattern(std::min(m_patternIndex + 1, int(m_patterns.size()) - 1));
}

void ScreenTests::previousDisplayTest()
{
    if (m_isDisplayTestActive && !m_patterns.isEmpty())
        showPattern(std::max(m_patternIndex - 1, 0));
}

void ScreenTests::stopDisplayTest()
{
    // The patterns are kept, so the test can start again without another setup.
    m_isDisplayTestActive = false;
    m_displayTestScreen.close();
}

// Painted at once with a synchronous repaint: running the event loop from
// here would let further keys in while this one is still handled.
void ScreenTests::displayTest(QPixmap const& pixmap)
{
    // Comes before setGeometry because setPixmap itself resizes and moves the splash.
    m_displayTestScreen.setPixmap(pixmap);
    // A splash centres itself on the display's screen, which under a window
    // system is larger than the instrument's window: it goes over the window.
    m_displayTestScreen.setGeometry(QRect(m_pScreen->mapToGlobal(QPoint(0, 0)), m_pScreen->size()));
    m_displayTestScreen.show();
    m_displayTestScreen.raise();
    m_displayTestScreen.repaint();
}

void ScreenTests::startKeyboardTest()
{
    m_isKeyboardTestActive = true;
    m_isDisplayTestActive = false;
}

void ScreenTests::showPattern(int index)
{
    m_patternIndex = index;
    // startDisplayTest passes 0 without looking at the list, so this check keeps at() in range
    // when it is empty.
    if (index < m_patterns.size())
        displayTest(m_patterns.at(index));
}

bool ScreenTests::eventFilter(QObject* watched, QEvent* event)
{
    if ((!m_isDisplayTestActive && !m_isKeyboardTestActive) || !m_pScreen->isVisible())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return onKeyPress(static_cast<QKeyEvent*>(event)->key());
    case QEvent::InputMethod:
        if (!m_isKeyboardTestActive)
            return false;
        // Input methods deliver text without a key press, so the committed text stands in for the
        // key name.
        emit selfTestKeyChanged(static_cast<QInputMethodEvent*>(event)->commitString());
        return true;
    default:
        return false;
    }
}

bool ScreenTests::onKeyPress(int key)
{
    if (m_isDisplayTestActive) {
        if (key == Qt::Key_Left)
            previousDisplayTest();
        else if (key == Qt::Key_Right)
            nextDisplayTest();
        else
            stopDisplayTest();
    }
    if (m_isKeyboardTestActive) {
        if (key == Qt::Key_Escape) {
            // The flag is cleared before the emit below, yet Escape is still reported as the last
            // key.
            m_isKeyboardTestActive = false;
            PromptEvent::clearPrompt();
        }
        emit selfTestKeyChanged(FrontPanelManager::findKey(Qt::Key(key)).name);
    }
    // The press that ends a test is consumed too, so it does not also act on the screen beneath.
    return true;
}

} // namespace Kestrune
