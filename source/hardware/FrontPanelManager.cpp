/*
 * Talks to the front panel over a serial port: commands leave a queue one at a time, and received
 * bytes are either replies or key codes. A command waits for "+", while "-" or a time-out sends it
 * again until the retries run out. Key codes are looked up in a table, checked against the locks
 * and delivered as Qt events to the focused widget or the front panel's event object. Key activity
 * also controls the dimming of the backlight. Commands queued before initialize has opened the
 * port stay in the queue.
 */
#include "FrontPanelManager.h"

#include "Errors.h"
#include "Paths.h"
#include "PromptEvent.h"
#include "ThreadHandOver.h"
#include "ViewHooks.h"
#include "setup/Capabilities.h"
#include "setup/LookAndFeel.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QVector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Kestrune {

namespace {

// The window the panel drives: the box a window-modal message holds the keys
// in, else the instrument's one shown top-level window (never the splash).
QWidget* instrumentWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->parentWidget() == nullptr && window->windowType() != Qt::SplashScreen)
            return window;
    }
    return nullptr;
}

// These five keys are the ones that sendQtKey lets through while the other keys are held.
bool isSoftkey(FrontPanelManager::KEY_MAPPING const& row)
{
    return row.key >= Qt::Key_F1 && row.key <= Qt::Key_F5 && row.modifiers == Qt::NoModifier;
}

// The panel's keys belong to the instrument's window whatever the window
// system did about activation: the instrument's display has no window manager
// to activate it, and on a desktop the keys are typed into another window.
// Made the active window, its focused widget takes the keys and is drawn so.
void activateInstrumentWindow()
{
    if (QApplication::activeWindow() != nullptr)
        return;
    if (QWidget* window = instrumentWindow())
        QApplication::setActiveWindow(window);
}

constexpr int SEND_TIMEOUT_MS = 500;
constexpr int INACTIVITY_CHECK_MS = 5000;
// Sends after the first that a command may take before it is given up.
constexpr int8_t MAX_RETRIES = 3;
constexpr short READ_FAILED_ERROR = short(0xA836);

constexpr char ACKNOWLEDGE = '+';
constexpr char REFUSE = '-';
// Kept without the line end, which queueCommand adds; onKeyPress compares the start of the current
// command with it to recognise a version answer.
constexpr char VERSION_REQUEST[] = "V0,0";
constexpr int FIRST_KEY_CODE = 65;
constexpr int LAST_KEY_CODE = 128;
constexpr uint8_t FIRST_TERMINAL_LED = 8;
constexpr int TERMINAL_LED_COUNT = 7;
// The terminal LEDs follow the function LEDs directly: 8 + 7 - 1 makes 14 the last one.
constexpr uint8_t LAST_LED = FIRST_TERMINAL_LED + TERMINAL_LED_COUNT - 1;

struct KeyRow
{
    char code;
    Qt::Key key;
    Qt::KeyboardModifier modifier;
    bool isFocusKey;
    char const* text; // null: not typed as text
    char const* name;
};

constexpr Qt::KeyboardModifier NONE = Qt::NoModifier;
constexpr Qt::KeyboardModifier SHIFT = Qt::ShiftModifier;
constexpr Qt::KeyboardModifier CONTROL = Qt::ControlModifier;

// The panel's key codes, searched in this order.
constexpr KeyRow KEY_TABLE[] = {
    {'A', Qt::Key_F1, NONE, false, nullptr, "F1"},
    {'B', Qt::Key_F2, NONE, false, nullptr, "F2"},
    {'C', Qt::Key_F3, NONE, false, nullptr, "F3"},
    {'D', Qt::Key_F4, NONE, false, nullptr, "F4"},
    {'E', Qt::Key_F5, NONE, false, nullptr, "F5"},
    {'I', Qt::Key_Up, NONE, true, nullptr, "Up"},
    {'L', Qt::Key_Down, NONE, true, nullptr, "Down"},
    {'K', Qt::Key_Left, NONE, true, nullptr, "Left"},
    {'J', Qt::Key_Right, NONE, true, nullptr, "Right"},
    {'M', Qt::Key_F20, SHIFT, true, nullptr, "SELECT"},
    {'N', Qt::Key_Escape, NONE, true, nullptr, "BACK"},
    {'O', Qt::Key_F22, SHIFT, false, nullptr, "RUN/STOP"},
    {'P', Qt::Key_F23, SHIFT, false, nullptr, "TRIG"},
    {'R', Qt::Key_F13, SHIFT, false, nullptr, "DCV"},
    {'S', Qt::Key_F14, SHIFT, false, nullptr, "ACV"},
    {'T', Qt::Key_F15, SHIFT, false, nullptr, "DCI"},
    {'U', Qt::Key_F16, SHIFT, false, nullptr, "ACI"},
    {'V', Qt::Key_F17, SHIFT, false, nullptr, "OHMS"},
    {'W', Qt::Key_F18, SHIFT, false, nullptr, "DIGITIZE"},
    {'X', Qt::Key_F19, SHIFT, false, nullptr, "MORE"},
    {'Z', Qt::Key_F25, CONTROL, false, nullptr, "INPUTS"},
    {'[', Qt::Key_F26, CONTROL, false, nullptr, "ZERO"},
    {'\\', Qt::Key_F27, CONTROL, false, nullptr, "MATH"},
    {']', Qt::Key_F28, CONTROL, false, nullptr, "ANALYZE"},
    {'^', Qt::Key_F29, CONTROL, false, nullptr, "MEM SETUP"},
    {'_', Qt::Key_F30, CONTROL, false, nullptr, "INST SETUP"},
    {'`', Qt::Key_F31, CONTROL, false, nullptr, "TRIG SETUP"},
    {'m', Qt::Key_0, NONE, true, "0", "0"},
    {'d', Qt::Key_1, NONE, true, "1", "1"},
    {'l', Qt::Key_2, NONE, true, "2", "2"},
    {'t', Qt::Key_3, NONE, true, "3", "3"},
    {'c', Qt::Key_4, NONE, true, "4", "4"},
    {'k', Qt::Key_5, NONE, true, "5", "5"},
    {'s', Qt::Key_6, NONE, true, "6", "6"},
    {'b', Qt::Key_7, NONE, true, "7", "7"},
    {'j', Qt::Key_8, NONE, true, "8", "8"},
    {'r', Qt::Key_9, NONE, true, "9", "9"},
    {'e', Qt::Key_plusminus, NONE, true, "-", "+/-"},
    {'f', Qt::Key_Clear, NONE, true, nullptr, "CE"},
    {'n', Qt::Key_Backspace, NONE, true, nullptr, "Bksp"},
    {'o', Qt::Key_Return, NONE, true, nullptr, "ENTER"},
    {'u', Qt::Key_Period, NONE, true, ".", "."},
    {'v', Qt::Key_E, NONE, true, "E", "EXP"},
};

// Converts the constant table to rows with Qt strings once, on first use. A null text becomes an
// empty string and marks the row as a non-text key, which decides how sendQtKey delivers it.
QVector<FrontPanelManager::KEY_MAPPING> const& keyMappings()
{
    static const QVector<FrontPanelManager::KEY_MAPPING> mappings = [] {
        QVector<FrontPanelManager::KEY_MAPPING> rows;
        for (KeyRow const& row : KEY_TABLE) {
            rows.append({int8_t(row.code), row.key, row.modifier, row.isFocusKey, row.text != nullptr,
                         QString::fromLatin1(row.text), QString::fromLatin1(row.name)});
        }
        return rows;
    }();
    return mappings;
}

template <class Match>
FrontPanelManager::KEY_MAPPING firstRow(Match&& match)
{
    for (auto const& row : keyMappings()) {
        if (match(row))
            return row;
    }
    // The empty row stands for "not found"; mapKey recognises it by its key of 0.
    return {};
}

// The LED of each function; none for those left out.
struct FunctionLed
{
    FunctionManager::FUNCTION function;
    uint8_t led;
};

// Several functions share LED 7. When changing between two of them, the old one must be switched
// off before the new one is switched on, or the LED ends up dark.
constexpr FunctionLed FUNCTION_LEDS[] = {
    {FunctionManager::FN_DCV, 1},         {FunctionManager::FN_DCI, 3},
    {FunctionManager::FN_ACV, 2},         {FunctionManager::FN_ACI, 4},
    {FunctionManager::FN_OHMS, 5},        {FunctionManager::FN_DIGITIZE, 6},
    {FunctionManager::FN_CAPACITANCE, 7}, {FunctionManager::FN_COUNTER, 7},
    {FunctionManager::FN_RF_POWER, 7},    {FunctionManager::FN_PRT, 7},
    {FunctionManager::FN_THERMOCOUPLE, 7}, {FunctionManager::FN_DCI_SHUNT, 7},
    {FunctionManager::FN_ACI_SHUNT, 7},
};

// Maps 0 to 100 percent onto 50 to 600, clamping first: 50 gives 325, and 33 gives 181 after
// truncation plus 50, so 231.
int backLightLevel(int percent)
{
    return int(qBound(0, percent, 100) * 5.5) + 50;
}

bool isSeparator(QChar character)
{
    return QStringLiteral("\\-./:").contains(character);
}

// Reads errno at the moment of the call, so it has to run before another system call can change
// it; openPort therefore logs before it closes the descriptor.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The model drives the panel through these hooks.
const bool s_isHooked = FrontPanelControl::install({
    []() -> FrontPanelControl* { return FrontPanelManager::m_pInstance; },
    &FrontPanelManager::lockFrontPanelKeys,
    &FrontPanelManager::lockFrontPanelKeysForRemote,
    &FrontPanelManager::unlockFrontPanelKeys,
});

} // namespace

FrontPanelManager::FrontPanelManager(QObject* parent)
    : QObject(parent)
{
    // A fatal error of an earlier instance in this process (tests) is gone.
    m_areFrontPanelKeysLockedForFatalError = false;
    m_sendTimer.setInterval(SEND_TIMEOUT_MS);
    m_inactivityTimer.setInterval(INACTIVITY_CHECK_MS);
    // Queued even within one thread: the emitting method finishes its own state changes before the
    // slot runs from the event loop, and sending never recurses.
    connect(this, &FrontPanelManager::sendCommand, this, &FrontPanelManager::onSendCommand, Qt::QueuedConnection);
    connect(this, &FrontPanelManager::retryCommand, this, &FrontPanelManager::onRetryCommand, Qt::QueuedConnection);
    connect(&m_sendTimer, &QTimer::timeout, this, &FrontPanelManager::onSendTimedOut);
    connect(&m_inactivityTimer, &QTimer::timeout, this, &FrontPanelManager::onCheckInactivityTimer);
}

FrontPanelManager::~FrontPanelManager()
{
    m_sendTimer.stop();
    m_inactivityTimer.stop();
    closePort();
}

// May be called again: the old port is closed first. If the port cannot be opened, neither the
// notifier nor the inactivity timer is started and nothing is sent.
void FrontPanelManager::initialize()
{
    closePort();
    if (openPort() < 0)
        return;

    // A reply still awaited from an earlier port would make onSendCommand hold back the commands
    // queued below.
    m_isReplyAwaited = false;
    m_inactivityTimer.start();
    m_sinceLastKey.start();

    qDebug().noquote() << "FrontPanelManager::initialize: Listening for data on" << portName();
    ::tcflush(m_port, TCIOFLUSH);
    // Created after the flush, so bytes left over from before the start are not taken for keys or
    // replies.
    m_pReadNotifier.reset(new QSocketNotifier(m_port, QSocketNotifier::Read));
    connect(m_pReadNotifier.data(), &QSocketNotifier::activated, this, &FrontPanelManager::onReadPending);

    updateVersion();
    // The panel starts from the user's backlight settings.
    if (LookAndFeel const* pLook = LookAndFeel::m_pInstance) {
        m_brightness = pLook->displayBrightness();
        m_screenTimeout = pLook->screenTimeoutInSeconds();
    }
    setBackLightBrightness(m_brightness);
    setScreenTimeout(m_screenTimeout);
}

QString FrontPanelManager::portName() const
{
    return Quarl::Paths::resolve(QString::fromLatin1(PORT_NAME));
}

// Returns the descriptor, or -1 with m_port unchanged. m_port is set only when the whole set-up
// has succeeded, so the other methods can take a value of 0 or more as a configured port.
int FrontPanelManager::openPort()
{
    const QString name = portName();
    const QByteArray path = QFile::encodeName(name);
    // Without O_NONBLOCK the open could wait for a carrier signal. CLOCAL below makes the line
    // ignore carrier, after which the flag is removed again. O_NOCTTY keeps the port from becoming
    // the controlling terminal.
    const int port = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (port < 0) {
        qWarning().noquote() << "\nFailed to open port at" << name << "status" << port << systemError();
        return -1;
    }
    if (::tcgetattr(port, &m_savedSettings) != 0) {
        qWarning().noquote() << "\nFailed to get attributes for port" << name << "status" << -1 << systemError();
        ::close(port);
        return -1;
    }
    m_settings = m_savedSettings;
    ::cfmakeraw(&m_settings);
    ::cfsetispeed(&m_settings, B57600);
    ::cfsetospeed(&m_settings, B57600);
    // Clears size, parity direction, second stop bit and hardware flow control before setting 8
    // data bits with even parity; PARENB without PARODD means even.
    m_settings.c_cflag &= ~(CSIZE | PARODD | CSTOPB | CRTSCTS);
    m_settings.c_cflag |= CS8 | PARENB | CREAD | CLOCAL;
    // A read returns as soon as one byte is there, so onReadPending does not wait for its buffer
    // to fill.
    m_settings.c_cc[VMIN] = 1;
    m_settings.c_cc[VTIME] = 10;
    if (::tcsetattr(port, TCSANOW, &m_settings) != 0) {
        qWarning().noquote() << "\nFailed to set attributes for port" << name << "status" << -1 << systemError();
        ::close(port);
        return -1;
    }
    ::fcntl(port, F_SETFL, ::fcntl(port, F_GETFL) & ~O_NONBLOCK);
    qDebug().noquote() << "FrontPanelManager" << name << "found...";
    m_port = port;
    return m_port;
}

void FrontPanelManager::closePort()
{
    // The notifier goes before the descriptor is closed, because it must not watch a number that
    // the system may hand out again. With no open port the rest is skipped, so repeated calls do
    // no harm.
    m_pReadNotifier.reset();
    if (m_port < 0)
        return;
    ::tcsetattr(m_port, TCSANOW, &m_savedSettings);
    ::close(m_port);
    m_port = -1;
}

// Returns true when the call was posted to the object's own thread, and the caller must then
// return at once. The posted lambda calls the same method again, which now gets false and does the
// work. This keeps the queue and the backlight state on one thread; arguments are captured by
// value because the caller's may be gone by then.
template <class Call>
bool FrontPanelManager::deferToOwnThread(Call&& call)
{
    if (QThread::currentThread() == thread())
        return false;
    postCall(this, std::forward<Call>(call));
    return true;
}

void FrontPanelManager::queueCommand(QByteArray const& line)
{
    if (deferToOwnThread([this, line] { queueCommand(line); }))
        return;
    // Commands end in a newline, so the version request leaves as "V0,0\n". When the queue is full
    // the new command is dropped and the older ones are kept.
    if (!m_commandQueue.push(line + '\n')) {
        qWarning().noquote() << "FrontPanelManager: command queue full, dropped" << line;
        return;
    }
    emit sendCommand();
}

void FrontPanelManager::updateVersion()
{
    queueCommand(VERSION_REQUEST);
}

// LED 3 switched on becomes "L3,1".
void FrontPanelManager::sendLedState(uint8_t led, bool on)
{
    queueCommand('L' + QByteArray::number(led) + ',' + (on ? '1' : '0'));
}

void FrontPanelManager::sendLedListState(int8_t led, std::string const& states)
{
    queueCommand('L' + QByteArray::number(led) + ',' + QByteArray::fromStdString(states));
}

void FrontPanelManager::setTerminalIndicators(uint8_t mask)
{
    // The lowest bit comes first and belongs to the first terminal LED: mask 0x05 gives "1010000",
    // sent as the single command "L8,1010000".
    std::string states;
    for (int bit = 0; bit < TERMINAL_LED_COUNT; ++bit)
        states += (mask & (1u << bit)) ? '1' : '0';
    sendLedListState(int8_t(FIRST_TERMINAL_LED), states);
}

// A function without a row in the table sends nothing.
void FrontPanelManager::setFunctionIndicator(FunctionManager::FUNCTION function, bool on)
{
    for (FunctionLed const& row : FUNCTION_LEDS) {
        if (row.function == function)
            sendLedState(row.led, on);
    }
}

// Queues one command for each of the 14 LEDs, so the queue needs room for all of them.
void FrontPanelManager::setAllLeds(bool on)
{
    for (uint8_t led = 1; led <= LAST_LED; ++led)
        sendLedState(led, on);
}

void FrontPanelManager::setBackLightBrightness(int percent)
{
    if (deferToOwnThread([this, percent] { setBackLightBrightness(percent); }))
        return;
    m_brightness = percent;
    // While dimmed the new level waits for the next key.
    if (!m_isDimmed)
        sendBackLightLevel(percent);
}

void FrontPanelManager::sendBackLightLevel(int percent)
{
    queueCommand("P3," + QByteArray::number(backLightLevel(percent)));
}

void FrontPanelManager::setDimmingLevel(int percent)
{
    if (deferToOwnThread([this, percent] { setDimmingLevel(percent); }))
        return;
    // Only stored: a screen that is already dimmed keeps its level until the next time it dims.
    m_dimmingLevel = percent;
}

// Zero or a negative value turns dimming off, as onCheckInactivityTimer requires a positive
// time-out.
void FrontPanelManager::setScreenTimeout(int seconds)
{
    if (deferToOwnThread([this, seconds] { setScreenTimeout(seconds); }))
        return;
    m_screenTimeout = seconds;
    // A new time-out starts from a lit screen.
    if (m_isDimmed)
        restoreBackLightBrightness();
}

void FrontPanelManager::lockFrontPanelKeys()
{
    m_areFrontPanelKeysLocked = true;
}

// Leaves the ordinary lock alone. With only the remote lock set, sendQtKey still lets two keys
// through, unless lockout is true.
void FrontPanelManager::lockFrontPanelKeysForRemote(bool lockout)
{
    m_areFrontPanelKeysLockedForRemote = true;
    m_isRemoteWithLocalLockoutActive = lockout;
}

// Releases the ordinary and the remote lock together, but not the fatal-error lock, which lasts
// until another manager is constructed.
void FrontPanelManager::unlockFrontPanelKeys()
{
    m_areFrontPanelKeysLocked = false;
    m_areFrontPanelKeysLockedForRemote = false;
    m_isRemoteWithLocalLockoutActive = false;
}

void FrontPanelManager::lockFrontPanelKeysForFatalError()
{
    m_areFrontPanelKeysLockedForFatalError = true;
}

// Leaves out the remote lock, which isRemoteKeylockoutActive reports separately.
bool FrontPanelManager::areFrontPanelKeysLocked()
{
    return m_areFrontPanelKeysLocked || m_areFrontPanelKeysLockedForFatalError;
}

bool FrontPanelManager::isRemoteKeylockoutActive()
{
    return m_areFrontPanelKeysLockedForRemote;
}

FrontPanelManager::KEY_MAPPING FrontPanelManager::findKey(Qt::Key key)
{
    return firstRow([key](KEY_MAPPING const& row) { return row.key == key; });
}

FrontPanelManager::KEY_MAPPING FrontPanelManager::findKey(int8_t code)
{
    return firstRow([code](KEY_MAPPING const& row) { return row.code == code; });
}

void FrontPanelManager::setReplyTimeout(int milliseconds)
{
    m_sendTimer.setInterval(milliseconds);
}

void FrontPanelManager::setInactivityCheckInterval(int milliseconds)
{
    m_inactivityTimer.setInterval(milliseconds);
}

void FrontPanelManager::setScreenTimeoutUnit(int milliseconds)
{
    // At least 1, because onCheckInactivityTimer divides by it.
    m_screenTimeoutUnit = qMax(1, milliseconds);
}

bool FrontPanelManager::isReading() const
{
    return m_pReadNotifier && m_pReadNotifier->isEnabled();
}

// Clears the ordinary lock only; a remote lock stays in force, unlike after unlockFrontPanelKeys.
void FrontPanelManager::onUnlockFrontPanel()
{
    m_areFrontPanelKeysLocked = false;
    emit unlockFunction();
}

void FrontPanelManager::onSendCommand()
{
    // The pop comes last because it removes the command: while a reply is awaited or the port is
    // closed, the queue must stay untouched.
    if (m_isReplyAwaited || m_port < 0 || !m_commandQueue.pop(m_currentCommand))
        return;
    if (writeCurrentCommand("onSendCommand")) {
        m_retryCount = 0;
        m_isReplyAwaited = true;
        m_sendTimer.start();
    } else {
        // A command that could not be written is given up without a retry, and the next one gets
        // its turn.
        sendNextQueued();
    }
}

void FrontPanelManager::onRetryCommand()
{
    if (m_isReplyAwaited || m_port < 0)
        return;
    // A retry that could not be written counts as one that went unanswered:
    // its time-out still runs, so the queue behind it moves on.
    writeCurrentCommand("onRetryCommand");
    m_isReplyAwaited = true;
    m_sendTimer.start();
}

// Continues after partial writes and signals until the whole line is out. A failure can leave part
// of the line already sent.
bool FrontPanelManager::writeCurrentCommand(char const* caller)
{
    int written = 0;
    while (written < m_currentCommand.size()) {
        const ssize_t count = ::write(m_port, m_currentCommand.constData() + written,
                                      std::size_t(m_currentCommand.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            qWarning().noquote() << QStringLiteral("FrontPanelManager::%1: Write failed for port").arg(QLatin1String(caller))
                                 << portName() << "Error" << systemError();
            return false;
        }
        written += int(count);
    }
    return true;
}

// Nothing is waiting for a reply: the next queued command may go.
void FrontPanelManager::sendNextQueued()
{
    // onSendCommand ignores signals that arrive while a reply is awaited, so without this new one
    // the remaining commands would sit in the queue until another was added.
    if (!m_commandQueue.isEmpty())
        emit sendCommand();
}

void FrontPanelManager::onAcknowledge()
{
    m_sendTimer.stop();
    m_isReplyAwaited = false;
    m_retryCount = 0;
    sendNextQueued();
}

void FrontPanelManager::onNotAcknowledge()
{
    m_sendTimer.stop();
    m_isReplyAwaited = false;
    // The count is 0 after the first send, so refusals one to three each cause another send and
    // the fourth gives up, after four sends in all. onSendCommand resets the count for the next
    // command.
    if (m_retryCount >= MAX_RETRIES) {
        qWarning() << "FrontPanelManager::onNotAcknowledge: did not recover...";
        sendNextQueued();
        return;
    }
    emit retryCommand();
    ++m_retryCount;
}

// Silence is treated like a refusal and uses up the same retries.
void FrontPanelManager::onSendTimedOut()
{
    onNotAcknowledge();
}

void FrontPanelManager::onReadPending()
{
    const ssize_t count = ::read(m_port, m_receiveBuffer, sizeof m_receiveBuffer);
    // Nothing was lost here: the notifier stays enabled and fires again when data is ready.
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0) {
        stopReading(count == 0 ? QStringLiteral("end of file") : systemError());
        return;
    }
    for (ssize_t i = 0; i < count; ++i)
        processCode(static_cast<unsigned char>(m_receiveBuffer[i]));
}

// A port at its end or failing stays readable for ever: report it once and
// stop listening.
void FrontPanelManager::stopReading(QString const& error)
{
    if (m_pReadNotifier)
        m_pReadNotifier->setEnabled(false);
    postError(READ_FAILED_ERROR, QStringLiteral("Read failed for port: %1. Error: %2").arg(portName(), error));
}

void FrontPanelManager::processCode(unsigned char code)
{
    switch (code) {
    case ACKNOWLEDGE:
        // A reply that nothing awaits (late, or repeated) must not acknowledge
        // or re-send the next command.
        if (m_isReplyAwaited)
            onAcknowledge();
        return;
    case REFUSE:
        if (m_isReplyAwaited)
            onNotAcknowledge();
        return;
    case '!':
    case '@':
        return;
    default:
        break;
    }
    // Replies have returned above, so they do not keep the screen lit. Any other byte restarts the
    // idle time, and a key that wakes the screen is still delivered as a key.
    m_sinceLastKey.restart();
    if (m_isDimmed) {
        qDebug() << "Dim display: false";
        restoreBackLightBrightness();
    }
    onKeyPress(code);
}

// Raw digits are the panel's version answer, not number keys: those arrive as letters, such as 'm'
// for 0 and 'd' for 1.
void FrontPanelManager::onKeyPress(unsigned char code)
{
    if (code >= '0' && code <= '9') {
        // A panel that sends the digit without "+" answers the request with it.
        if (m_isReplyAwaited && m_currentCommand.startsWith(VERSION_REQUEST))
            onAcknowledge();
        if (Capabilities* capabilities = Capabilities::instance())
            capabilities->setFrontPanelVersion(unsigned(code - '0'));
    } else if (code >= FIRST_KEY_CODE && code <= LAST_KEY_CODE) {
        mapKey(code);
    }
}

void FrontPanelManager::mapKey(unsigned char code)
{
    // Code 128 passes the range check but does not fit int8_t as a positive value, so it gets the
    // empty row.
    const KEY_MAPPING row = code <= 127 ? findKey(int8_t(code)) : KEY_MAPPING();
    // A code without a row is no key at all.
    if (row.key != Qt::Key(0))
        sendQtKey(row);
}

// Applies the locks from strongest to weakest, then holds the key or delivers it. Keys stopped by
// the fatal-error lock vanish silently, while those stopped under remote control bring up a
// prompt.
void FrontPanelManager::sendQtKey(KEY_MAPPING const& row)
{
    // Under remote control F5 and the TRIG key still work, unless local lockout is active.
    const bool isAllowedInRemote =
        !m_isRemoteWithLocalLockoutActive &&
        ((row.key == Qt::Key_F5 && row.modifiers == Qt::NoModifier) ||
         (row.key == Qt::Key_F23 && row.modifiers == Qt::ShiftModifier));
    if (m_areFrontPanelKeysLockedForFatalError)
        return;
    if (m_areFrontPanelKeysLocked) {
        if (m_areFrontPanelKeysLockedForRemote)
            PromptEvent::postSelfCancellingPrompt(STR_ERROR_OPERATION_UNAVAILABLE_IN_REMOTE);
        return;
    }
    if (m_areFrontPanelKeysLockedForRemote && !isAllowedInRemote) {
        PromptEvent::postSelfCancellingPrompt(STR_ERROR_OPERATION_UNAVAILABLE_IN_REMOTE);
        return;
    }

    // Held after the lock checks, and released through this same method, so a lock set in the
    // meantime still stops the key.
    if (m_areKeysHeld && !isSoftkey(row)) {
        m_heldKeys.append(row);
        return;
    }

    activateInstrumentWindow();
    // Keys not marked as focus keys go to this object whatever has the focus; focus keys fall back
    // to it when no widget is focused.
    QObject* target = ViewHooks::instance(ViewHooks::FRONT_PANEL_EVENTS);
    if (row.isFocusKey && QApplication::focusWidget() != nullptr)
        target = QApplication::focusWidget();
    if (target == nullptr)
        return;
    if (row.isTextKey)
        keyboardKeyClicked(target, row);
    else
        keyboardSpecialKeyClicked(target, row);
}

void FrontPanelManager::holdKeys()
{
    m_areKeysHeld = true;
}

void FrontPanelManager::releaseHeldKeys()
{
    m_areKeysHeld = false;
    // A released key may start another soft key's click, which holds the
    // keys after it again.
    while (!m_areKeysHeld && !m_heldKeys.isEmpty())
        sendQtKey(m_heldKeys.takeFirst());
}

// Both events are delivered before the method returns, so they can live on the stack.
void FrontPanelManager::keyboardSpecialKeyClicked(QObject* target, KEY_MAPPING const& row)
{
    QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers, QString(), false, 1);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, row.key, row.modifiers, QString(), false, 1);
    QCoreApplication::sendEvent(target, &release);
}

// Delivers the text as input-method input rather than as a key press, so the widget receives the
// characters themselves.
void FrontPanelManager::keyboardKeyClicked(QObject* target, KEY_MAPPING const& row)
{
    QInputMethodEvent event;
    event.setCommitString(row.text);
    QCoreApplication::sendEvent(target, &event);

    // Step over the separator of a masked field such as a date.
    auto* lineEdit = qobject_cast<QLineEdit*>(target);
    if (lineEdit == nullptr)
        return;
    const QString mask = lineEdit->inputMask();
    const int position = lineEdit->cursorPosition();
    // With mask "00:00" and the cursor at 2, the character there is the colon, so the cursor moves
    // on to 3.
    if (position < mask.size() && isSeparator(mask.at(position)))
        lineEdit->setCursorPosition(position + 1);
}

void FrontPanelManager::onCheckInactivityTimer()
{
    // The division drops the remainder and the comparison is strict: with a unit of 1000 and a
    // time-out of 60, dimming starts at the first check after 61 seconds. The last test keeps a
    // dimmed screen from being sent the level again.
    if (m_screenTimeout > 0 && m_sinceLastKey.elapsed() / m_screenTimeoutUnit > m_screenTimeout && !m_isDimmed)
        dimBackLightBrightness();
}

void FrontPanelManager::dimBackLightBrightness()
{
    // m_brightness keeps the user's level, which restoreBackLightBrightness sends when the next
    // key arrives.
    m_isDimmed = true;
    sendBackLightLevel(m_dimmingLevel);
}

void FrontPanelManager::restoreBackLightBrightness()
{
    m_isDimmed = false;
    sendBackLightLevel(m_brightness);
}

} // namespace Kestrune
