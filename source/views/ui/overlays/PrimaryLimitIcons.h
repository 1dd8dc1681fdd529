#pragma once

#include "language/InternationalString.h"
#include "widgets/SharedImages.h"

#include <QObject>

class QLabel;

namespace Kestrune {

class GlobalSetupOperation;

// The upper and lower limit icons beside a page's primary reading, over the
// global setup's master switch, the two limits' own flags and the alarms:
// armed while a limit is on, exceeded after a trip until the alarm is
// cleared. Every page that draws them shares one set of images.
class PrimaryLimitIcons : public QObject
{
    Q_OBJECT
public:
    // Both icons start hidden and keep their place in the layout.
    PrimaryLimitIcons(QLabel* upper, QLabel* lower, QObject* parent);
    ~PrimaryLimitIcons() override;

    // Connects the global setup's switches and alarms.
    void initialize();
    // A new function starts with both icons hidden and armed.
    void reset();

private slots:
    void onGlobalLimitsStatusChanged(INTERNATIONAL_STRING limits);
    void onUpperLimitStatusChanged(bool isEnabled);
    void onLowerLimitStatusChanged(bool isEnabled);
    void onUpperLimitTripped();
    void onLowerLimitTripped();
    void onClearAlarm();

private:
    bool areLimitsEnabled() const;
    void showArmedImages();

    QLabel* m_pUpper;
    QLabel* m_pLower;
    GlobalSetupOperation* m_pGlobalSetup;
    CustomWidget::SharedImages::User m_images;
};

} // namespace Kestrune
