#pragma once

#include "FrontPanelEvents.h"
#include "FrontPanelManager.h"
#include "FrontPanelSimulator.h"
#include "PromptEvent.h"
#include "setup/Capabilities.h"
#include "support/Deadline.h"
#include "support/RecordingScreen.h"
#include "support/TemporaryRoot.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Testing {

// What reached a key target: a key press or release, or typed text.
struct DeliveredKey
{
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool isAutoRepeat;
    int count;
    bool isSpontaneous;
};

class KeyRecorder : public QObject
{
public:
    std::vector<DeliveredKey> keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The manager on a pty against the simulated panel, the key filter singleton
// recording what it receives, and a screen recording the prompts.
class FrontPanelTest : public ::testing::Test
{
protected:
    static constexpr int DEADLINE_MS = Testing::EVENT_DEADLINE_MS;

    FrontPanelTest();
    ~FrontPanelTest() override;

    // Opens the port and waits until the start-up commands are acknowledged.
    void start();
    // Waits until the panel has received count lines in all.
    bool waitForLines(std::size_t count);
    // Sends codes, then a new version digit as a marker, and waits until the
    // marker has been handled: everything before it has been too.
    void sendAndSettle(std::string const& codes);
    QString panelVersion() const;

    TemporaryRoot m_root;
    Kestrune::Capabilities m_capabilities;
    char m_marker = '8';
    Kestrune::simulation::FrontPanelSimulator m_panel;
    Kestrune::FrontPanelEvents m_keyFilter;
    KeyRecorder m_keys;
    RecordingScreen m_screen;
    Kestrune::FrontPanelManager m_manager;
};

} // namespace Testing
