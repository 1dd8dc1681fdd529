// The instrument's receive path from the inguard: the guard-crossing port's
// reader and packet handlers feeding a real measurement queue (DC volts,
// statistics on), after one completed list so that readings count. Any bytes
// are handled without a crash, and cutting them into pieces gives the same
// signals and stored readings as feeding them whole.
#include "FuzzInput.h"
#include "guardcrossing/GuardCrossingPort.h"
#include "guardcrossing/MeasurementQueueSink.h"
#include "InguardEncoder.h"
#include "PseudoTerminal.h"
#include "queue/MeasurementQueue.h"
#include "ScratchFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace Kestrune;
using namespace Kestrune::simulation;

namespace {

// Both objects are created once in LLVMFuzzerInitialize and kept for the whole process, shared by
// all inputs.
QCoreApplication* s_pApplication = nullptr;
PseudoTerminal* s_pTerminal = nullptr;

// Drops Qt's log messages, which would otherwise be printed again for input after input.
void quiet(QtMsgType, QMessageLogContext const&, QString const&) {}

// Runs the event loop until the condition holds. After 5 seconds it aborts, so a port that hangs
// is reported like a crash. The condition is tested before the deadline, so one that came true in
// the last pass still counts.
void processEventsUntil(std::function<bool()> const& condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            std::abort();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// What the port did with the bytes: its signals in order, then the readings
// the queue stored.
QStringList run(Fuzzing::SplitInput const& input, bool isWhole)
{
    // Queue and port are new in each run, so nothing the whole input left behind can affect the
    // run in pieces.
    auto queue = QSharedPointer<MeasurementQueue>::create(1 << 20);
    queue->initialize();
    queue->setPrimaryFunction(FunctionManager::FN_DCV);
    queue->enableStatistics(true);
    GuardCrossingPort port(QSharedPointer<MeasurementQueueSink>::create(queue));
    port.setSettleTime(0);
    if (!port.initialize())
        std::abort();
    processEventsUntil([&] { return !port.isSettling(); });

    // One list answered in full: from then on readings are taken.
    auto say = [&port](QByteArray const& bytes) {
        // Bytes go straight into the port's receive function, not through the terminal, so the
        // cuts between pieces are exactly the ones chosen.
        port.receive(reinterpret_cast<uint8_t const*>(bytes.constData()), std::size_t(bytes.size()));
    };
    int lists = 0;
    QObject::connect(&port, &GuardCrossingPort::transactionComplete, [&lists] { ++lists; });
    // An update with nothing between its begin and end is enough to put a list in flight, which
    // the fixed answer below completes.
    port.onBeginHardwareUpdate();
    port.onEndHardwareUpdate();
    processEventsUntil([&] { return port.isInFlight(); });
    say(InguardEncoder::message(RESPONSE_BEGIN, InGuardMessage::payloadFromWords(1, 1)));
    // The queued step that sends the end token.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    say(InguardEncoder::word(RESPONSE_END, 0));
    // Without this check, two runs that both failed to start could match while taking no readings
    // at all.
    if (lists != 1 || !port.isReadyForMeasurements())
        std::abort();

    // Recording starts only now, so the completion of the opening list is not among the events.
    QStringList events;
    auto note = [&events](QString const& what) { events.append(what); };
    // These connections name no receiver object, so each lambda runs directly inside the emit and
    // the notes keep the order of the signals.
    QObject::connect(&port, &GuardCrossingPort::errorReported, [&](short code) { note(QString::number(code)); });
    QObject::connect(&port, &GuardCrossingPort::transactionComplete, [&] { note(QStringLiteral("complete")); });
    QObject::connect(&port, &GuardCrossingPort::transactionFailed, [&](short code) {
        note(QStringLiteral("failed %1").arg(code));
    });
    QObject::connect(&port, &GuardCrossingPort::modelNumberResponse, [&](int model) {
        note(QStringLiteral("model %1").arg(model));
    });
    QObject::connect(&port, &GuardCrossingPort::triggerStateChange, [&](uint16_t state) {
        note(QStringLiteral("trigger state %1").arg(state));
    });
    QObject::connect(&port, &GuardCrossingPort::triggerAcknowledged, [&](bool isSuccess) {
        note(QStringLiteral("acknowledged %1").arg(isSuccess));
    });
    QObject::connect(&port, &GuardCrossingPort::runStopStateChange, [&](uint16_t state) {
        note(QStringLiteral("run/stop %1").arg(state));
    });
    QObject::connect(&port, &GuardCrossingPort::inguardRangesConfirmed,
                     [&](uint16_t function, InGuardMessage::HARDWARE_RANGE_STATUS status) {
                         note(QStringLiteral("ranges %1 %2").arg(function).arg(status.rangeIndex));
                     });
    QObject::connect(&port, &GuardCrossingPort::adjustStepsListResponse,
                     [&](QVector<quint16> ids, QVector<QString> names) {
                         // Two ids with the names Zero and Gain give "steps 2 Zero/Gain": the ids
                         // are only counted, the names are compared in full.
                         note(QStringLiteral("steps %1 %2").arg(ids.size()).arg(QStringList(names.toList()).join('/')));
                     });
    QObject::connect(&port, &GuardCrossingPort::adjustPointsListResponse, [&](QVector<quint16> ids) {
        note(QStringLiteral("points %1").arg(ids.size()));
    });
    QObject::connect(&port, &GuardCrossingPort::errorMessageResponse, [&](InGuardMessage::ERR_MESSAGE error) {
        // Only the error number is compared; a difference elsewhere in the message would go
        // unnoticed.
        note(QStringLiteral("error message %1").arg(error.errorNumber));
    });
    QObject::connect(&port, &GuardCrossingPort::noMoreDigitizedData, [&] { note(QStringLiteral("no more data")); });

    if (isWhole) {
        say(input.bytes);
    } else {
        int offset = 0;
        // The pieces add up to the input exactly. A first byte of 2 followed by six bytes gives
        // lengths 3, 1 and 2, taken from offsets 0, 3 and 4. This function runs no events between
        // them, so timers cannot make the two runs differ.
        for (int length : input.pieces) {
            say(input.bytes.mid(offset, length));
            offset += length;
        }
    }

    // Seventeen significant digits tell any two different finite doubles apart, so comparing the
    // text compares the exact values. Readings come after all the signals, so their order relative
    // to the signals is not checked.
    double value = 0.0;
    while (queue->nextPrimaryMeasurement(value))
        events.append(QString::number(value, 'g', 17));
    return events;
}

// Whatever the port wrote to the inguard, so the line never fills up.
void drainLine()
{
    char bytes[4096];
    // The master side is non-blocking, so read returns -1 once the line is empty and the loop
    // ends; a blocking read would wait forever.
    while (::read(s_pTerminal->master(), bytes, sizeof bytes) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(quiet);
    s_pApplication = new QCoreApplication(*argc, *argv);
    const QDir root(QString::fromStdString(Fuzzing::scratchFolder("kestrune-guard-fuzz")));
    // Set before any port is initialized, so that the port finds the dev/ttyS2 link made below,
    // which leads to the pseudo terminal.
    qputenv("KESTRUNE_ROOT", root.path().toLocal8Bit());
    s_pTerminal = new PseudoTerminal;
    root.mkpath(QStringLiteral("dev"));
    if (!s_pTerminal->isOpen() || !QFile::link(s_pTerminal->slavePath(), root.filePath(QStringLiteral("dev/ttyS2"))))
        std::abort();
    ::fcntl(s_pTerminal->master(), F_SETFL, ::fcntl(s_pTerminal->master(), F_GETFL) | O_NONBLOCK);
    return 0;
}

// Compares the same bytes fed whole and in pieces. The line is drained after each run, so the
// second starts with it empty like the first. An abort makes libFuzzer report the input. Empty
// input is valid too: both runs then do only the opening list.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    const Fuzzing::SplitInput input = Fuzzing::splitInput(data, size);
    const QStringList whole = run(input, true);
    drainLine();
    const QStringList pieces = run(input, false);
    drainLine();
    if (whole != pieces)
        std::abort();
    return 0;
}
