#include "SetupOverlay.h"

#include "FontRepository.h"
#include "UiHelpers.h"
#include "language/Language.h"
#include "overlays/Captions.h"
#include "setup/Capabilities.h"
#include "setup/LookAndFeel.h"
#include "ui_SetupOverlay.h"

#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace Kestrune {

namespace {

constexpr int SCROLL_BAR_WIDTH = 8;

} // namespace

SetupOverlay::SetupOverlay(QWidget* parent)
    : QWidget(parent)
    , m_pUi(std::make_unique<Ui_SetupOverlay>())
{
    setFont(FontRepository::labelFont());
    UiHelpers::setTextColor(this, displayColorScheme() == 1 ? QColor(192, 192, 192) : QColor(120, 120, 120));
    m_pUi->setupUi(this);
    for (QWidget* value : {static_cast<QWidget*>(m_pUi->m_pModelData),
                           static_cast<QWidget*>(m_pUi->m_pSerialNumberData),
                           static_cast<QWidget*>(m_pUi->m_pVersionData)})
        UiHelpers::setTextColor(value, Qt::white);
    UiHelpers::setWhiteOnBlack(m_pUi->m_pVersionData);
    m_pUi->m_pVersionData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pUi->m_pVersionData->verticalScrollBar()->setFixedWidth(SCROLL_BAR_WIDTH);
    // Captioned from the start, not only after the first language change.
    onTranslate();
    if (LookAndFeel* pLook = LookAndFeel::m_pInstance)
        connect(pLook, &LookAndFeel::languageChanged, this, &SetupOverlay::onTranslate);
}

SetupOverlay::~SetupOverlay() = default;

void SetupOverlay::onTranslate()
{
    m_pUi->m_pModelLabel->setText(captionText(STR_MODEL));
    m_pUi->m_pVersionLabel->setText(captionText(STR_FIRMWARE));
    m_pUi->m_pSerialNumberLabel->setText(captionText(STR_SERIAL));
    updateValueColumn();
}

// Versions and serial number come from the processors and the factory: they
// are shown as they are, never read as markup.
void SetupOverlay::updateValueColumn()
{
    Capabilities* pCapabilities = Capabilities::instance();
    if (pCapabilities == nullptr)
        return;
    m_pUi->m_pModelData->setText(pCapabilities->instrumentName());
    m_pUi->m_pSerialNumberData->setText(pCapabilities->serialNumber());
    showVersions(pCapabilities->fullVersion());
}

void SetupOverlay::showVersions(QStringList const& versions)
{
    m_pUi->m_pVersionData->setPlainText(versions.join(QLatin1Char('\n')));
    alignVersionsToLines();
}

void SetupOverlay::alignVersionsToLines()
{
    QTextEdit* list = m_pUi->m_pVersionData;
    const int line = list->fontMetrics().lineSpacing();
    QTextDocument* document = list->document();
    document->setDocumentMargin(0);
    QTextBlockFormat lines;
    lines.setLineHeight(line, QTextBlockFormat::FixedHeight);
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lines);
    list->verticalScrollBar()->setSingleStep(line);
    // The frame stays; the room the page gives inside it is cut down to
    // whole lines. Sizes are known once the page is laid out and shown.
    if (!list->isVisible())
        return;
    const int frame = list->height() - list->viewport()->height();
    list->setMaximumHeight(frame + std::max(1, (list->height() - frame) / line) * line);
}

void SetupOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    updateValueColumn();
    m_pUi->m_pVersionData->setFocus();
}

} // namespace Kestrune
