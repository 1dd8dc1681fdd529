/*
 * Runs a port against a simulated inguard on a pseudo-terminal and offers the steps that port
 * tests share. SetUp brings the line past its initial exchange before a test starts. Lists then go
 * out through the port, and the waiting helpers poll the signal counters and the simulator's
 * command log until the effect shows.
 */
#include "PortFixture.h"

#include "InguardEncoder.h"
#include "support/Deadline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Kestrune;

namespace Testing {

namespace {

// Commands the port writes at initialize() to resynchronise the inguard.
constexpr int RESYNCHRONISING_COMMANDS = 2;

} // namespace

void GuardCrossingPortTest::SetUp()
{
    ASSERT_TRUE(terminal.isOpen());
    const QString device = root.file(QStringLiteral("/dev/ttyS2"));
    QDir().mkpath(QFileInfo(device).absolutePath());
    // The link must exist before initialize(), and its directory before the link.
    ASSERT_TRUE(QFile::link(terminal.slavePath(), device));
    simulator.start();

    port = new GuardCrossingPort(sink);
    ASSERT_TRUE(port->initialize());
    ASSERT_TRUE(simulator.waitForCommands(RESYNCHRONISING_COMMANDS, std::chrono::seconds(5)));
    port->startComms();
    // The resynchronising list's answers are thrown away once the line has settled.
    ASSERT_TRUE(waitFor([this] { return !port->isSettling(); }));
    // Connected only after settling, so errors and transactions signalled during start-up are not
    // counted.
    QObject::connect(port, &GuardCrossingPort::errorReported, port, [this](short code) { errors.append(code); });
    QObject::connect(port, &GuardCrossingPort::transactionComplete, port, [this] { ++transactions; });
}

void GuardCrossingPortTest::TearDown()
{
    delete port;
    simulator.stop();
}

bool GuardCrossingPortTest::waitFor(std::function<bool()> const& condition)
{
    // qWaitFor processes events between checks, so queued signals can still arrive while the test
    // waits.
    return QTest::qWaitFor(condition, EVENT_DEADLINE_MS);
}

void GuardCrossingPortTest::runList(QList<QPair<unsigned short, quint32>> const& commands, bool isFunctionChange)
{
    if (isFunctionChange)
        port->onBeginFunctionChangeUpdate();
    else
        port->onBeginHardwareUpdate();
    for (auto const& command : commands)
        port->postMessage(InGuardMessage::payloadFromWord(command.second), command.first);
    port->onEndHardwareUpdate();
}

void GuardCrossingPortTest::completeList(QList<QPair<unsigned short, quint32>> const& commands)
{
    // Taken before the list is sent, so a completion from an earlier list does not satisfy the
    // wait.
    const int before = transactions;
    runList(commands);
    ASSERT_TRUE(waitFor([&] { return transactions > before && port->isReadyForMeasurements(); }));
}

bool GuardCrossingPortTest::waitForReceived(int count)
{
    return waitFor([&] { return received().size() >= count; });
}

void GuardCrossingPortTest::inguardSays(QByteArray const& bytes)
{
    // Captures the bytes by value because the handler outlives this call.
    simulator.setHandler(CAL_QUERY, [bytes](InGuardMessage const&, QByteArray const&) { return bytes; });
    port->sendMessage(InGuardMessage::payloadFromWord(1), CAL_QUERY);
}

QVector<InGuardMessage> GuardCrossingPortTest::received() const
{
    // With five commands logged this returns the last three; with two or fewer, an empty list.
    return simulator.receivedCommands().mid(RESYNCHRONISING_COMMANDS);
}

} // namespace Testing
