#pragma once

#include <QString>

class QObject;

namespace Kestrune {

// Back end of error reporting: formats, logs and delivers non-fatal and fatal
// errors to the main screen, or queues them until the screen is ready.
class InstrumentException
{
public:
    static void nonFatalError(unsigned short code, QString const& text);
    static void fatalError(unsigned short code, QString const& text);

    // Only logs the error, in the form of the others.
    static void log(unsigned short code, QString const& text);

    static void flushPendingNonFatalErrors();
    static void flushPendingFatalErrors();

    // The main screen: receives onShowErrorMessage(QString) and
    // onShowFatalErrorMessage(QString).
    static void attach(QObject* screen);
    static void detach();

    // Opens the log now, not at the first error, so that what stands at its
    // name is found and reported at start-up.
    static void openLog();

    // Closes the log and forgets queued errors, the screen and the ready flags.
    static void reset();

    static QString logFileName();
    static QString backupLogFileName();
    static constexpr qint64 LOG_SIZE_LIMIT = 65536;
};

} // namespace Kestrune
