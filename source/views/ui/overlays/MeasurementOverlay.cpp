#include "MeasurementOverlay.h"

#include "FontRepository.h"
#include "MainScreen.h"
#include "UiHelpers.h"
#include "UiManager.h"
#include "widgets/DigitalMeter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using CustomWidget::DigitalMeter;

namespace Kestrune {

namespace {

// The primary limit icons' column, kept free so the reading stays put.
constexpr int LIMITS_WIDTH = 28;
constexpr int UNITS_WIDTH = 85;

QLabel* unitLabel(QString const& name, QFont const& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    UiHelpers::setTextColor(label, Qt::white);
    return label;
}

} // namespace

MeasurementOverlay::MeasurementOverlay(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pPrimaryReading(new DigitalMeter(this))
    , m_pPrimaryReadingUnits(unitLabel(QStringLiteral("m_pPrimaryReadingUnits"), FontRepository::unitFont(), this))
    , m_pSecondaryReading(new DigitalMeter(this))
    , m_pSecondaryReadingUnits(
          unitLabel(QStringLiteral("m_pSecondaryReadingUnits"), FontRepository::secondaryUnitFont(), this))
{
    setObjectName(QStringLiteral("Kestrune__MeasurementOverlay"));
    setFixedSize(480, 101);
    setFont(FontRepository::functionTitleFont());
    UiHelpers::setTextColor(this, QColor(120, 120, 120));

    m_pPrimaryReading->setObjectName(QStringLiteral("m_pPrimaryReading"));
    m_pPrimaryReading->setFixedSize(363, 58);
    m_pPrimaryReadingUnits->setFixedWidth(UNITS_WIDTH);
    m_pPrimaryReadingUnits->setMinimumHeight(45);
    m_pPrimaryReadingUnits->setMaximumHeight(58);
    m_pPrimaryReadingUnits->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pSecondaryReading->setObjectName(QStringLiteral("m_pSecondaryReading"));
    m_pSecondaryReading->setMinimumWidth(260);
    m_pSecondaryReading->setMaximumWidth(360);
    m_pSecondaryReading->setFixedHeight(30);
    m_pSecondaryReadingUnits->setFixedSize(UNITS_WIDTH, 30);
    m_pSecondaryReadingUnits->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pSecondaryReadingUnits->setIndent(3);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* primary = new QHBoxLayout;
    primary->setSpacing(0);
    primary->addSpacing(LIMITS_WIDTH);
    primary->addWidget(m_pPrimaryReading);
    auto* units = new QVBoxLayout;
    units->setContentsMargins(3, 10, 0, 0);
    units->addWidget(m_pPrimaryReadingUnits);
    primary->addLayout(units);
    layout->addLayout(primary);
    auto* secondary = new QHBoxLayout;
    secondary->setSpacing(0);
    secondary->addStretch();
    secondary->addWidget(m_pSecondaryReading);
    secondary->addWidget(m_pSecondaryReadingUnits);
    layout->addLayout(secondary);
    layout->addStretch();

    m_pPrimaryReading->initializeLargeDisplay();
    m_pSecondaryReading->initializeSmallDisplay();

    if (UiManager* pUi = UiManager::instance()) {
        connect(pUi, &UiManager::primaryFormattedReadingChanged, this,
                &MeasurementOverlay::onPrimaryFormattedReadingChanged);
        connect(pUi, &UiManager::secondaryFormattedReadingChanged, this,
                &MeasurementOverlay::onSecondaryFormattedReadingChanged);
        connect(pUi, &UiManager::secondaryReadingVisible, this, &MeasurementOverlay::onSecondaryReadingVisible);
    }
}

QString MeasurementOverlay::primaryReadingAsText() const
{
    return m_pPrimaryReading->text();
}

QString MeasurementOverlay::primaryReadingUnitAsText() const
{
    return m_pPrimaryReadingUnits->text();
}

QString MeasurementOverlay::secondaryReadingAsText() const
{
    return m_pSecondaryReading->text();
}

QString MeasurementOverlay::secondaryReadingUnitAsText() const
{
    return m_pSecondaryReadingUnits->text();
}

void MeasurementOverlay::onPrimaryFormattedReadingChanged(MeasurementStatus::MEASUREMENT_STATUS status,
                                                          QString valueString, NumericUnit unit)
{
    m_pPrimaryReading->setText(valueString, status);
    m_pPrimaryReadingUnits->setText(unit.asPrefixedString());
}

void MeasurementOverlay::onSecondaryFormattedReadingChanged(MeasurementStatus::MEASUREMENT_STATUS status,
                                                            QString valueString, NumericUnit unit)
{
    if (!m_isSecondaryVisible)
        return;
    m_pSecondaryReading->setText(valueString, status);
    m_pSecondaryReadingUnits->setText(unit.isEngineering() ? unit.asPrefixedExponentString()
                                                           : unit.asPrefixedString());
}

void MeasurementOverlay::onSecondaryReadingVisible(bool isVisible)
{
    if (!isVisible) {
        m_pSecondaryReading->clear();
        m_pSecondaryReadingUnits->clear();
    }
    m_isSecondaryVisible = isVisible;
    if (MainScreen* pScreen = MainScreen::instance())
        pScreen->setSecondaryReadingLabelStatus(isVisible);
}

} // namespace Kestrune
