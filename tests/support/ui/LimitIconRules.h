#pragma once

class QLabel;
class QWidget;

namespace Kestrune {
class GlobalSetupOperation;
}

namespace Testing {

// The primary limit icons of a page that shows them (the reading page, the
// RF power page) and the reading beside them.
struct LimitIcons
{
    QWidget* page;
    QLabel* upper;
    QLabel* lower;
    QWidget* reading;
};

// The rules every such page follows, over the real global setup:
// a trip shows the exceeded image only with the master switch and the
// limit's own flag on, once the queued notice arrives; clearing the alarm
// arms the icon again.
void expectTripsFollowBothSwitches(Kestrune::GlobalSetupOperation* setup, LimitIcons const& icons);
// Limits switched on with neither limit enabled enable both and show both
// icons, the reading keeping its place; switched off again, both go.
void expectLimitsOnWithNeitherEnableBoth(Kestrune::GlobalSetupOperation* setup, LimitIcons const& icons);

} // namespace Testing
