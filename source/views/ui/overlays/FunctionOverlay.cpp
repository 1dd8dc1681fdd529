#include "FunctionOverlay.h"

#include "FontRepository.h"
#include "UiHelpers.h"
#include "overlays/MeasurementOverlay.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace Kestrune {

FunctionOverlay::FunctionOverlay(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pStackedWidgetOverlay(new QStackedWidget(this))
    , m_pStackedWidgetStatus(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("Kestrune__FunctionOverlay"));
    setFont(FontRepository::functionTitleFont());
    UiHelpers::setTextColor(this, QColor(120, 120, 120));
    setFixedSize(480, 151);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_pStackedWidgetOverlay->setObjectName(QStringLiteral("m_pStackedWidgetOverlay"));
    m_pStackedWidgetOverlay->setFixedWidth(480);
    m_pStackedWidgetOverlay->setMinimumHeight(101);
    m_pStackedWidgetOverlay->setMaximumHeight(151);
    m_pStackedWidgetStatus->setObjectName(QStringLiteral("m_pStackedWidgetStatus"));
    m_pStackedWidgetStatus->setFixedSize(480, 50);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pStackedWidgetOverlay);
    layout->addWidget(m_pStackedWidgetStatus);
}

void FunctionOverlay::initialize()
{
    m_pMeasurementOverlay = new MeasurementOverlay;
    m_pStackedWidgetOverlay->addWidget(m_pMeasurementOverlay);
    m_pStackedWidgetOverlay->setCurrentIndex(READINGS_PAGE);
}

void FunctionOverlay::showStatus(bool isShown)
{
    m_pStackedWidgetStatus->lower();
    m_pStackedWidgetStatus->setVisible(isShown);
}

void FunctionOverlay::showGenericFunction()
{
    m_pStackedWidgetOverlay->setCurrentIndex(READINGS_PAGE);
    m_pStackedWidgetStatus->setCurrentIndex(0);
    showStatus(true);
}

void FunctionOverlay::showDigitize()
{
    m_pStackedWidgetOverlay->setCurrentIndex(DIGITIZER_PAGE);
    m_pStackedWidgetStatus->setCurrentIndex(0);
    showStatus(true);
}

void FunctionOverlay::showAdjust()
{
    m_pStackedWidgetOverlay->setCurrentIndex(ADJUST_PAGE);
    showStatus(false);
}

int FunctionOverlay::currentFunctionOverlayIndex() const
{
    return m_pStackedWidgetOverlay->currentIndex();
}

bool FunctionOverlay::isAdjustOverlayActive() const
{
    return currentFunctionOverlayIndex() == ADJUST_PAGE;
}

// The shrunken display above popups: the digitizer has no reading to show.
QString FunctionOverlay::primaryReadingAsText(FunctionManager::FUNCTION fn) const
{
    return fn == FunctionManager::FN_DIGITIZE ? QString() : m_pMeasurementOverlay->primaryReadingAsText();
}

QString FunctionOverlay::primaryReadingUnitAsText(FunctionManager::FUNCTION fn) const
{
    return fn == FunctionManager::FN_DIGITIZE ? QString() : m_pMeasurementOverlay->primaryReadingUnitAsText();
}

QString FunctionOverlay::secondaryReadingAsText(FunctionManager::FUNCTION fn) const
{
    return fn == FunctionManager::FN_DIGITIZE ? QString() : m_pMeasurementOverlay->secondaryReadingAsText();
}

QString FunctionOverlay::secondaryReadingUnitAsText(FunctionManager::FUNCTION) const
{
    return m_pMeasurementOverlay->secondaryReadingUnitAsText();
}

} // namespace Kestrune
