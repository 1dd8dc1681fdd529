#pragma once

#include "FrontPanelSimulator.h"
#include "InguardSimulator.h"
#include "PseudoTerminal.h"
#include "guardcrossing/InGuardMessage.h"
#include "support/TemporaryRoot.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

namespace Kestrune {
class MainScreen;
class UiManager;
} // namespace Kestrune

namespace Testing {

// The whole instrument in the test process: the single-instance objects made
// in the program's order over a temporary root, the simulated inguard and the
// simulated front panel on pseudo-terminals, on the offscreen display.
// powerOn() runs the program's start-up; the UI tests drive and read the
// screen through the calls below.
class InstrumentFixture : public ::testing::Test
{
protected:
    // Long enough for a power-on on a heavily loaded machine: a passing test
    // never waits it out.
    static constexpr int DEADLINE_MS = 30000;
    // The splash is shortened; every other time-out keeps its value.
    static constexpr int SPLASH_MS = 20;

    void SetUp() override;
    void TearDown() override;

    // main's steps after the objects exist: the UI manager's and then the
    // front panel's initialisation.
    void startPowerOn();
    // Starts the power-on and waits until the last function is restored and
    // the inguard has read its list.
    void powerOn();
    // Whether the inguard has received, through to its end, a list that
    // selects `function` (an inguard function number).
    bool inguardHasListFor(unsigned short function) const;

    static bool waitFor(std::function<bool()> const& condition);
    // The call's result, made on a thread of its own as a remote thread
    // makes it, while this (GUI) thread runs the actions it hands over.
    template <class Call>
    static auto remotely(Call call) -> decltype(call())
    {
        auto result = std::async(std::launch::async, call);
        EXPECT_TRUE(waitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return result.get();
    }

    Kestrune::UiManager* uiManager() const;
    Kestrune::MainScreen* screen() const;
    // The widget of that name that the screen shows: the pages hidden in
    // their stacks hold widgets of the same names.
    QWidget* shownWidget(QString const& name) const;
    template <class Widget>
    Widget* shownChild(char const* name) const
    {
        return qobject_cast<Widget*>(shownWidget(QString::fromLatin1(name)));
    }

    // Presses and releases a front-panel key by the name the panel's key
    // table gives it ("DCV", "F1", "BACK", ...); false for an unknown name.
    bool pressKey(QString const& name);
    QImage grabScreen() const;
    // The five soft keys' texts, each "label" or "label\nvalue".
    QStringList softkeyTexts() const;
    // The message types of the commands the inguard received, in order.
    QVector<unsigned short> inguardCommands() const;

    TemporaryRoot root;
    Kestrune::simulation::PseudoTerminal inguardLink;
    Kestrune::simulation::InguardSimulator inguard{inguardLink.master()};
    Kestrune::simulation::FrontPanelSimulator panel;
};

} // namespace Testing
