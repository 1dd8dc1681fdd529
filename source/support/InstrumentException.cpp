#include "InstrumentException.h"

#include "Paths.h"
#include "StoredFile.h"
#include "ThreadHandOver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <fcntl.h>

#include <mutex>

namespace Kestrune {

namespace {

struct ErrorChannel
{
    QStringList pending;
    bool guiReady = false;
};

struct Backend
{
    std::mutex mutex;
    QFile log;
    bool logOpenTried = false;
    ErrorChannel nonFatal;
    ErrorChannel fatal;
    // Fatal messages handed to the screen and not shown yet.
    QStringList fatalToShow;
    bool fatalBoxOpen = false;
    QPointer<QObject> screen;
};

// Never destroyed: an error may still be posted while the program ends (the
// terminate handler, a thread not yet stopped), after the static objects are
// gone.
Backend& backend()
{
    static Backend* const instance = new Backend;
    return *instance;
}

// Appends to the file at the log's name, never to what a link there points to.
void openLog(Backend& b)
{
    const QString name = InstrumentException::logFileName();
    QDir().mkpath(QFileInfo(name).absolutePath());
    const int fd = StoredFile::openInPlace(name, O_WRONLY | O_APPEND | O_CREAT);
    if (fd >= 0)
        b.log.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle);
}

// A failed open is not retried. Caller holds the mutex.
void openLogOnce(Backend& b)
{
    if (!b.logOpenTried) {
        b.logOpenTried = true;
        openLog(b);
    }
}

// Caller holds the mutex.
void appendToLog(Backend& b, QString const& codeText, QString const& text)
{
    openLogOnce(b);
    if (!b.log.isOpen())
        return;

    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    b.log.write(QStringLiteral("%1 - Error(%2): %3.\n").arg(stamp, codeText, text).toUtf8());
    b.log.flush();
    if (b.log.size() <= InstrumentException::LOG_SIZE_LIMIT)
        return;

    // The whole log becomes the backup, so no line is lost; then a new log begins.
    b.log.close();
    const QString backup = InstrumentException::backupLogFileName();
    QFile::remove(backup);
    QFile::rename(InstrumentException::logFileName(), backup);
    openLog(b);
}

void sendNonFatalError(QObject* screen, QString const& message, Qt::ConnectionType type = Qt::AutoConnection)
{
    if (screen)
        QMetaObject::invokeMethod(screen, "onShowErrorMessage", type, Q_ARG(QString, message));
}

// Shows the fatal errors waiting for the screen, one box at a time. Runs from
// the event loop of the screen's thread, never inside a report, so no lock of
// the reporting caller is held while a box waits for the user. The box's own
// event loop may run this again: it finds the box open and leaves the next
// message for when the box has closed.
void showFatalErrors(QPointer<QObject> const& screen)
{
    Backend& b = backend();
    while (screen) {
        QString message;
        {
            std::lock_guard<std::mutex> lock(b.mutex);
            if (b.fatalBoxOpen || b.fatalToShow.isEmpty())
                return;
            message = b.fatalToShow.takeFirst();
            b.fatalBoxOpen = true;
        }
        QMetaObject::invokeMethod(screen, "onShowFatalErrorMessage", Qt::DirectConnection, Q_ARG(QString, message));
        std::lock_guard<std::mutex> lock(b.mutex);
        b.fatalBoxOpen = false;
    }
}

// From any thread; the reporting thread never waits for the user. The caller
// does not hold the mutex.
void sendFatalError(Backend& b, QObject* screen, QString const& message)
{
    if (!screen)
        return;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        b.fatalToShow.append(message);
    }
    const QPointer<QObject> target(screen);
    postCall(screen, [target] { showFatalErrors(target); });
}

QString codeTextOf(unsigned short code)
{
    return QStringLiteral("0x%1").arg(code, 4, 16, QLatin1Char('0'));
}

void report(bool fatal, unsigned short code, QString const& text)
{
    const QString codeText = codeTextOf(code);
    const QString message = fatal ? QStringLiteral("Error (%1)\n%2\n").arg(codeText, text)
                                  : QStringLiteral("Error (%1): %2").arg(codeText, text);
    Backend& b = backend();
    QPointer<QObject> screen;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        appendToLog(b, codeText, text);
        ErrorChannel& channel = fatal ? b.fatal : b.nonFatal;
        if (!channel.guiReady) {
            channel.pending.append(message);
            return;
        }
        screen = b.screen;
    }
    // Queued also from the screen's own thread: an error posted while a key
    // is handled comes after the clearing of the prompt line that the key
    // posted first, instead of being shown and at once wiped by it.
    if (fatal)
        sendFatalError(b, screen, message);
    else
        sendNonFatalError(screen, message, Qt::QueuedConnection);
}

// Delivery happens after the mutex is released, so a modal box never holds it.
void flush(bool fatal)
{
    Backend& b = backend();
    QStringList messages;
    QPointer<QObject> screen;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        ErrorChannel& channel = fatal ? b.fatal : b.nonFatal;
        channel.guiReady = true;
        messages.swap(channel.pending);
        screen = b.screen;
    }
    for (QString const& message : qAsConst(messages)) {
        if (fatal)
            sendFatalError(b, screen, message);
        else
            sendNonFatalError(screen, message);
    }
}

} // namespace

void InstrumentException::nonFatalError(unsigned short code, QString const& text)
{
    report(false, code, text);
}

void InstrumentException::fatalError(unsigned short code, QString const& text)
{
    report(true, code, text);
}

void InstrumentException::log(unsigned short code, QString const& text)
{
    Backend& b = backend();
    std::lock_guard<std::mutex> lock(b.mutex);
    appendToLog(b, codeTextOf(code), text);
}

void InstrumentException::flushPendingNonFatalErrors()
{
    flush(false);
}

void InstrumentException::flushPendingFatalErrors()
{
    flush(true);
}

void InstrumentException::attach(QObject* screen)
{
    std::lock_guard<std::mutex> lock(backend().mutex);
    backend().screen = screen;
}

void InstrumentException::detach()
{
    std::lock_guard<std::mutex> lock(backend().mutex);
    backend().screen.clear();
}

void InstrumentException::openLog()
{
    Backend& b = backend();
    std::lock_guard<std::mutex> lock(b.mutex);
    openLogOnce(b);
}

void InstrumentException::reset()
{
    Backend& b = backend();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.log.close();
    b.logOpenTried = false;
    b.nonFatal = ErrorChannel();
    b.fatal = ErrorChannel();
    b.fatalToShow.clear();
    b.fatalBoxOpen = false;
    b.screen.clear();
}

QString InstrumentException::logFileName()
{
    return Quarl::Paths::resolve(QStringLiteral("/home/Kestrune/log/Kestrune.log"));
}

QString InstrumentException::backupLogFileName()
{
    return Quarl::Paths::resolve(QStringLiteral("/home/Kestrune/log/Kestrune.log.bak"));
}

} // namespace Kestrune
