#pragma once

#include "FrontPanelControl.h"
#include "FunctionManager.h"
#include "RingBuffer.h"
#include "Singleton.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <termios.h>

#include <atomic>
#include <cstdint>
#include <string>

class QSocketNotifier;

namespace Kestrune {

// Owns the serial line to the front-panel controller: sends its ASCII command
// lines one at a time with acknowledgement, retry and time-out, turns the key
// codes it reports into Qt key events, dims the backlight after a while
// without keys and holds the key locks. Lives on the GUI thread.
class FrontPanelManager : public QObject, public FrontPanelControl, public Quarl::Singleton<FrontPanelManager>
{
    Q_OBJECT
public:
    struct KEY_MAPPING
    {
        int8_t code = 0;
        Qt::Key key = Qt::Key(0);
        Qt::KeyboardModifiers modifiers;
        bool isFocusKey = false;
        bool isTextKey = false;
        QString text;
        QString name;
    };

    static constexpr char const* PORT_NAME = "/dev/ttyS1";

    explicit FrontPanelManager(QObject* parent = nullptr);
    ~FrontPanelManager() override;

    void initialize();
    int openPort();
    void closePort();

    // Each queues one command line. Safe from any thread: calls from other
    // threads are carried out later on this object's thread.
    void updateVersion();
    void sendLedState(uint8_t led, bool on);
    void sendLedListState(int8_t led, std::string const& states);
    void setTerminalIndicators(uint8_t mask) override;
    void setFunctionIndicator(FunctionManager::FUNCTION function, bool on) override;
    void setAllLeds(bool on) override;
    void setBackLightBrightness(int percent);
    void setDimmingLevel(int percent);
    void setScreenTimeout(int seconds);

    static void lockFrontPanelKeys();
    static void lockFrontPanelKeysForRemote(bool lockout);
    static void unlockFrontPanelKeys();
    // A fatal error ends all interaction: the keys stay locked whatever
    // unlocks them otherwise (a completed function change, leaving remote).
    static void lockFrontPanelKeysForFatalError();
    static bool areFrontPanelKeysLocked();
    static bool isRemoteKeylockoutActive();

    // While the screen plays a soft key's click, the other keys pressed
    // meanwhile wait for the page the soft key opens and then reach it in
    // their order. Soft keys are never held: the screen ignores a second one.
    void holdKeys();
    void releaseHeldKeys();

    // The first row with that key or panel code; an empty row when none.
    static KEY_MAPPING findKey(Qt::Key key);
    static KEY_MAPPING findKey(int8_t code);

    // Time-outs, shortened by the tests.
    void setReplyTimeout(int milliseconds);
    void setInactivityCheckInterval(int milliseconds);
    // The length of one "second" of the screen time-out.
    void setScreenTimeoutUnit(int milliseconds);

    // False once the port has failed or reached its end.
    bool isReading() const;
    // The line settings asked of the port when it was opened.
    termios portSettings() const { return m_settings; }

public slots:
    // From the function manager once a function change has reached the
    // inguard: frees the keys the change locked, and only those. The lock for
    // remote control comes and goes with remote control alone, whatever
    // control the instrument has passed to while the release was on its way.
    void onUnlockFrontPanel();

signals:
    void sendCommand();
    void retryCommand();
    void unlockFunction();

private slots:
    void onSendCommand();
    void onRetryCommand();
    void onSendTimedOut();
    void onCheckInactivityTimer();
    void onReadPending();

private:
    template <class Call>
    bool deferToOwnThread(Call&& call);

    void queueCommand(QByteArray const& line);
    void sendNextQueued();
    bool writeCurrentCommand(char const* caller);
    void sendBackLightLevel(int percent);

    void processCode(unsigned char code);
    void onAcknowledge();
    void onNotAcknowledge();
    void onKeyPress(unsigned char code);
    void mapKey(unsigned char code);
    void sendQtKey(KEY_MAPPING const& row);
    void keyboardSpecialKeyClicked(QObject* target, KEY_MAPPING const& row);
    void keyboardKeyClicked(QObject* target, KEY_MAPPING const& row);
    void dimBackLightBrightness();
    void restoreBackLightBrightness();
    void stopReading(QString const& error);
    QString portName() const;

    QTimer m_sendTimer;
    QTimer m_inactivityTimer;
    QElapsedTimer m_sinceLastKey;
    QScopedPointer<QSocketNotifier> m_pReadNotifier;
    int m_screenTimeout = 1800; // seconds, 0 never dims; the look-and-feel default
    int m_screenTimeoutUnit = 1000;
    bool m_isDimmed = false;
    int m_dimmingLevel = 0;
    // The user's level, restored after dimming; the look-and-feel default
    // until the setting is relayed.
    int m_brightness = 50;
    int8_t m_retryCount = 0;
    bool m_isReplyAwaited = false;
    int m_port = -1;
    termios m_settings{};
    termios m_savedSettings{};
    Quarl::RingBuffer<QByteArray, 64> m_commandQueue;
    QByteArray m_currentCommand;
    bool m_areKeysHeld = false;
    QVector<KEY_MAPPING> m_heldKeys;
    char m_receiveBuffer[64] = {};

    inline static std::atomic<bool> m_areFrontPanelKeysLocked{true};
    inline static std::atomic<bool> m_areFrontPanelKeysLockedForRemote{false};
    inline static std::atomic<bool> m_areFrontPanelKeysLockedForFatalError{false};
    inline static std::atomic<bool> m_isRemoteWithLocalLockoutActive{false};
};

} // namespace Kestrune
