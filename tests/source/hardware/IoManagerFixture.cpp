#include "IoManagerFixture.h"

#include "Errors.h"
#include "InstrumentException.h"
#include "PromptEvent.h"
#include "guardcrossing/InGuardCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Kestrune;

namespace Testing {

void IoManagerTest::SetUp()
{
    ASSERT_TRUE(terminal.isOpen());
    const QString device = root.file(QStringLiteral("/dev/ttyS2"));
    QDir().mkpath(QFileInfo(device).absolutePath());
    ASSERT_TRUE(QFile::link(terminal.slavePath(), device));
    simulator.start();

    InstrumentException::attach(&screen);
    PromptEvent::attach(&screen);
    InstrumentException::flushPendingFatalErrors();
    InstrumentException::flushPendingNonFatalErrors();
    postClearError();

    capabilities = new Capabilities;
    Capabilities::m_pInstance = capabilities;
    io = new IoManager;
    QObject::connect(io, &IoManager::continueInitialization, &receiver, [this] { ++continued; });
    QObject::connect(io, &IoManager::initializationComplete, &receiver, [this] { ++completed; });
    QObject::connect(io, &IoManager::readingComplete, &receiver, [this] { ++readingsCompleted; });
    QObject::connect(io, &IoManager::primaryReadingChanged, &receiver,
                     [this](double value, uint8_t) { primaryReadings.append(value); });
    QObject::connect(io, &IoManager::triggerStateChange, &receiver,
                     [this](uint16_t word) { triggerStates.append(word); });
    QObject::connect(io, &IoManager::externalRefClockWarning, &receiver,
                     [this](bool status) { referenceClockWarnings.append(status); });
}

void IoManagerTest::TearDown()
{
    delete io;
    Capabilities::m_pInstance = nullptr;
    delete capabilities;
    simulator.stop();
    PromptEvent::detach();
    InstrumentException::attach(nullptr);
}

bool IoManagerTest::waitFor(std::function<bool()> const& condition)
{
    return QTest::qWaitFor(condition, 5000);
}

void IoManagerTest::startThread()
{
    io->startThread();
    ASSERT_TRUE(waitFor([this] { return continued == 1; }));
}

void IoManagerTest::startUp()
{
    startThread();
    QMetaObject::invokeMethod(io, &IoManager::onContinueInitialization, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([this] { return completed == 1; }));
}

void IoManagerTest::onIoThread(std::function<void()> const& call)
{
    QMetaObject::invokeMethod(io, call, Qt::BlockingQueuedConnection);
}

void IoManagerTest::inguardSays(QByteArray const& bytes)
{
    simulator.setHandler(INGUARD_TEMPERATURE_QUERY, [bytes](InGuardMessage const&, QByteArray const&) { return bytes; });
    QMetaObject::invokeMethod(io, &IoManager::onInguardTemperatureRequest, Qt::QueuedConnection);
}

QVector<InGuardMessage> IoManagerTest::received() const
{
    return simulator.receivedCommands().mid(RESYNCHRONISING_COMMANDS);
}

QByteArray commandBytes(unsigned short type, double value)
{
    const auto message = InGuardCommands::build(type, value);
    return message ? message->bytes() : QByteArray();
}

} // namespace Testing
