/*
 * Turns the limit signals of the global setup into the visibility and the pixmap of two labels.
 * Visibility follows the master switch and each limit's own flag, and the pixmap follows trips and
 * cleared alarms. The two are changed separately, so hiding an icon does not change its image. The
 * slots ask the global setup for its present state and keep no copy of it.
 */
#include "PrimaryLimitIcons.h"

#include "UiHelpers.h"
#include "overlays/LimitImages.h"
#include "setup/GlobalSetupOperation.h"

#include <QLabel>

namespace Kestrune {

// Takes labels that already exist and keeps plain pointers to them, so they must outlive its use.
// The m_images member registers this object as a user of the shared set for as long as it lives.
// No pixmap is set here; reset() puts in the armed ones.
PrimaryLimitIcons::PrimaryLimitIcons(QLabel* upper, QLabel* lower, QObject* parent)
    : QObject(parent)
    , m_pUpper(upper)
    , m_pLower(lower)
    , m_pGlobalSetup(GlobalSetupOperation::instance())
    , m_images(LimitImages::images())
{
    for (QLabel* icon : {m_pUpper, m_pLower}) {
        icon->hide();
        // The reading keeps its place when an icon comes or goes.
        UiHelpers::retainSize(icon);
    }
}

PrimaryLimitIcons::~PrimaryLimitIcons() = default;

// The trips arrive queued, so an icon changes after the alarm's own code
// has run.
void PrimaryLimitIcons::initialize()
{
    if (m_pGlobalSetup == nullptr)
        return;
    connect(m_pGlobalSetup, &GlobalSetupOperation::limitsToggleChanged, this,
            &PrimaryLimitIcons::onGlobalLimitsStatusChanged);
    connect(m_pGlobalSetup, &GlobalSetupOperation::primaryUpperLimitsStatusChanged, this,
            &PrimaryLimitIcons::onUpperLimitStatusChanged);
    connect(m_pGlobalSetup, &GlobalSetupOperation::primaryLowerLimitsStatusChanged, this,
            &PrimaryLimitIcons::onLowerLimitStatusChanged);
    connect(m_pGlobalSetup, &GlobalSetupOperation::primaryLowerLimitTripped, this,
            &PrimaryLimitIcons::onLowerLimitTripped, Qt::QueuedConnection);
    connect(m_pGlobalSetup, &GlobalSetupOperation::primaryUpperLimitTripped, this,
            &PrimaryLimitIcons::onUpperLimitTripped, Qt::QueuedConnection);
    connect(m_pGlobalSetup, &GlobalSetupOperation::clearAlarm, this, &PrimaryLimitIcons::onClearAlarm);
}

void PrimaryLimitIcons::reset()
{
    m_pUpper->hide();
    m_pLower->hide();
    showArmedImages();
}

bool PrimaryLimitIcons::areLimitsEnabled() const
{
    // A missing global setup counts as limits off. The trip slots rely on this: they test it
    // first, and the || keeps them from using a null pointer.
    return m_pGlobalSetup != nullptr && m_pGlobalSetup->areLimitsEnabled();
}

void PrimaryLimitIcons::onUpperLimitStatusChanged(bool isEnabled)
{
    // While the master switch is off a changed flag shows nothing; onGlobalLimitsStatusChanged()
    // reads both flags afresh when limits come on.
    if (areLimitsEnabled())
        m_pUpper->setVisible(isEnabled);
}

void PrimaryLimitIcons::onLowerLimitStatusChanged(bool isEnabled)
{
    if (areLimitsEnabled())
        m_pLower->setVisible(isEnabled);
}

// Switching limits on with neither limit enabled enables both; their status
// signals then show the icons.
void PrimaryLimitIcons::onGlobalLimitsStatusChanged(INTERNATIONAL_STRING limits)
{
    if (limits == STR_SK_OFF) {
        m_pUpper->hide();
        m_pLower->hide();
        return;
    }
    if (m_pGlobalSetup == nullptr)
        return;
    const bool isUpper = m_pGlobalSetup->isPrimaryUpperLimitEnabled();
    const bool isLower = m_pGlobalSetup->isPrimaryLowerLimitEnabled();
    m_pUpper->setVisible(isUpper);
    m_pLower->setVisible(isLower);
    // With upper on and lower off, only the upper icon shows and nothing is enabled. With both
    // off, both icons are hidden first and then both flags are set; the status slots can show them
    // only if areLimitsEnabled() is already true by then.
    if (!isUpper && !isLower) {
        m_pGlobalSetup->setPrimaryUpperLimitEnabled(true);
        m_pGlobalSetup->setPrimaryLowerLimitEnabled(true);
    }
}

void PrimaryLimitIcons::onUpperLimitTripped()
{
    // The trip was queued, so limits may have been switched off since it was raised; the state is
    // checked on delivery.
    if (!areLimitsEnabled() || !m_pGlobalSetup->isPrimaryUpperLimitEnabled())
        return;
    m_pUpper->setPixmap(LimitImages::images().at(LimitImages::UPPER_EXCEEDED));
    m_pUpper->show();
}

void PrimaryLimitIcons::onLowerLimitTripped()
{
    if (!areLimitsEnabled() || !m_pGlobalSetup->isPrimaryLowerLimitEnabled())
        return;
    m_pLower->setPixmap(LimitImages::images().at(LimitImages::LOWER_EXCEEDED));
    m_pLower->show();
}

void PrimaryLimitIcons::showArmedImages()
{
    m_pUpper->setPixmap(LimitImages::images().at(LimitImages::UPPER_ARMED));
    m_pLower->setPixmap(LimitImages::images().at(LimitImages::LOWER_ARMED));
}

void PrimaryLimitIcons::onClearAlarm()
{
    if (areLimitsEnabled())
        showArmedImages();
}

} // namespace Kestrune
