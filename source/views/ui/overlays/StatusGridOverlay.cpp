/*
 * Shows status texts in nine labels and blinks those under a warning. After initialize, the status
 * object's signals drive the slots, and a slot that takes a cell number finds its label through
 * getLabelFromIndex, which refuses numbers outside the grid. m_cellIds remembers which cells hold
 * a translatable id, so that showEvent can translate them again. One timer blinks all cells listed
 * in m_warningCells together.
 */
#include "overlays/StatusGridOverlay.h"

#include "FontRepository.h"
#include "PrimaryFunctionStatus.h"
#include "UiHelpers.h"
#include "language/Language.h"
#include "ui_StatusGridOverlay.h"

#include <QFontMetrics>
#include <QTimer>

namespace Kestrune {

const QColor StatusGridOverlay::LABEL_COLOR_0(5, 176, 160);
const QColor StatusGridOverlay::LABEL_COLOR_1(16, 182, 172);

StatusGridOverlay::StatusGridOverlay(PrimaryFunctionStatus* status, QWidget* parent)
    : QFrame(parent)
    , m_pUi(std::make_unique<Ui_StatusGridOverlay>())
    , m_pStatus(status)
    , m_cellIds(CELL_COUNT, STR_NULL)
    , m_pBlinkTimer(new QTimer)
    , m_labelColor(displayColorScheme() == 1 ? LABEL_COLOR_1 : LABEL_COLOR_0)
{
    setFont(FontRepository::boldLabelFont());
    m_pUi->setupUi(this);
    // The labels exist only once setupUi has run.
    for (int cell = 0; cell < CELL_COUNT; ++cell)
        UiHelpers::setTextColor(getLabelFromIndex(cell), m_labelColor);
    m_pBlinkTimer->setInterval(BLINK_INTERVAL_MS);
    // Queued, so a tick never interrupts a change of the cells.
    connect(m_pBlinkTimer.data(), &QTimer::timeout, this, &StatusGridOverlay::onBlinkLabel, Qt::QueuedConnection);
}

StatusGridOverlay::~StatusGridOverlay() = default;

// To be called once: the connections are not unique, so a second call would run the slots twice
// for one signal. The cells are emptied even when there is no status to follow.
void StatusGridOverlay::initialize()
{
    onClearItems();
    if (m_pStatus == nullptr)
        return;
    connect(m_pStatus, &PrimaryFunctionStatus::statusStringChanged, this, &StatusGridOverlay::onStatusStringChanged);
    connect(m_pStatus, &PrimaryFunctionStatus::statusIdChanged, this, &StatusGridOverlay::onStatusIdChanged);
    connect(m_pStatus, &PrimaryFunctionStatus::updateStatusGrid, this, &StatusGridOverlay::onUpdateStatusGrid);
    connect(m_pStatus, &PrimaryFunctionStatus::statusWarningChanged, this,
            &StatusGridOverlay::onStatusWarningChanged);
    connect(m_pStatus, &PrimaryFunctionStatus::clearStatusArea, this, &StatusGridOverlay::onClearItems);
}

QLabel* StatusGridOverlay::getLabelFromIndex(int index) const
{
    // The order here fixes the cell numbers 0 to 8. A number such as -1 or 9 gives null, and the
    // slots that get theirs from a signal test for it.
    QLabel* const cells[CELL_COUNT] = {m_pUi->m_pLabel_1, m_pUi->m_pLabel_2, m_pUi->m_pLabel_3,
                                       m_pUi->m_pLabel_4, m_pUi->m_pLabel_5, m_pUi->m_pLabel_6,
                                       m_pUi->m_pLabel_7, m_pUi->m_pLabel_8, m_pUi->m_pLabel_9};
    return isCell(index) ? cells[index] : nullptr;
}

bool StatusGridOverlay::isBlinking() const
{
    return m_pBlinkTimer->isActive();
}

// A text wider than its cell (some languages' annunciators) is drawn in a
// smaller size of the grid's font rather than cut.
void StatusGridOverlay::showText(QLabel* label, QString const& text) const
{
    // Starts from the grid's own font each time, so a short text after a long one gets the full
    // size back. From 12 pixels it tries 11, 10 and 9 and stops there, even if the text is still
    // too wide. A font sized in points reports -1 and is not shrunk.
    QFont font = this->font();
    while (font.pixelSize() > SMALLEST_PIXEL_SIZE
        && QFontMetrics(font).horizontalAdvance(text) > label->maximumWidth())
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    label->setText(text);
}

// A literal text leaves the cell's id alone: the same id again is ignored.
void StatusGridOverlay::onStatusStringChanged(QString labelValue, int labelDigit)
{
    if (QLabel* label = getLabelFromIndex(labelDigit))
        showText(label, labelValue);
}

void StatusGridOverlay::onStatusIdChanged(INTERNATIONAL_STRING labelValue, int labelDigit)
{
    QLabel* label = getLabelFromIndex(labelDigit);
    // The null test comes first because it also proves labelDigit a valid index into m_cellIds.
    if (label == nullptr || m_cellIds[labelDigit] == labelValue)
        return;
    m_cellIds[labelDigit] = labelValue;
    showText(label, language::translateToString(labelValue));
}

void StatusGridOverlay::onUpdateStatusGrid()
{
    update();
}

void StatusGridOverlay::onClearItems()
{
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        getLabelFromIndex(cell)->clear();
        // Without this, the same id sent after a clear would pass for a repeat and the cell would
        // stay empty.
        m_cellIds[cell] = STR_NULL;
    }
}

// A label whose warning ends is shown again in its own colour, whatever
// phase the blink was in.
void StatusGridOverlay::onStatusWarningChanged(bool status, int labelDigit)
{
    QLabel* label = getLabelFromIndex(labelDigit);
    if (label == nullptr)
        return;
    if (status) {
        if (!m_warningCells.contains(labelDigit))
            m_warningCells.append(labelDigit);
        UiHelpers::setTextColor(label, UiHelpers::getErrorColor());
        // Starting a running timer begins its interval anew, so a further warning puts off the
        // next tick for all blinking cells.
        m_pBlinkTimer->start();
        return;
    }
    m_warningCells.removeAll(labelDigit);
    UiHelpers::setTextColor(label, m_labelColor);
    label->show();
    if (m_warningCells.isEmpty()) {
        m_pBlinkTimer->stop();
        // The next warning then starts in the shown phase: its first tick at 500 ms shows the
        // label, the one at 1000 ms hides it.
        m_isBlinkShown = true;
    }
}

void StatusGridOverlay::onBlinkLabel()
{
    // A number enters the list only after its label was found, so no null test is needed here.
    for (int cell : qAsConst(m_warningCells))
        getLabelFromIndex(cell)->setVisible(m_isBlinkShown);
    m_isBlinkShown = !m_isBlinkShown;
}

// A language change reaches the cells shown by id the next time the grid is
// shown; literal texts stay.
void StatusGridOverlay::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        if (m_cellIds[cell] != STR_NULL)
            showText(getLabelFromIndex(cell), language::translateToString(m_cellIds[cell]));
    }
}

} // namespace Kestrune
