/*
 * Runs RemoteStorage over a temporary root, where a restart is simply a new storage object
 * initialised over the same root. Serial numbers and a remote setting are written through one
 * storage and read back through a later one, while the MAC address goes from the settings file to
 * the setmac file. Storages whose opening throws must still end start-up with default values and
 * one fatal error on the recording screen.
 */
#include "RemoteStorage.h"

#include "Errors.h"
#include "InstrumentException.h"
#include "PromptEvent.h"
#include "support/RecordingScreen.h"
#include "support/TemporaryRoot.h"
#include "nv.h"
#include "setup/SettingsFile.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

#include <stdexcept>

using Kestrune::RemoteStorage;

namespace {

// A store whose opening throws.
template <typename Exception>
class ThrowingStorage : public RemoteStorage
{
protected:
    // For int this throws a plain 0, which no handler for std::exception can catch.
    void openStore() override { throw Exception(); }
};

// ThrowingStorage creates its exception without arguments, which std::runtime_error does not
// allow, so this type supplies the text itself.
struct StoreFailure : std::runtime_error
{
    StoreFailure()
        : std::runtime_error("store unreadable")
    {
    }
};

// Power cycles: a fresh storage object over the same root opens the store.
QString serialNumberAfterRestart()
{
    RemoteStorage storage;
    storage.initialize();
    return storage.serialNumber();
}

} // namespace

class RemoteStorageTest : public testing::Test
{
protected:
    // The store's values live as long as the process: each test opens it
    // again over its own empty root, so that it starts from the defaults.
    void SetUp() override
    {
        RemoteStorage storage;
        storage.initialize();
    }

    // A fixture's members exist before SetUp runs, so the first opening already finds the empty
    // root.
    Testing::TemporaryRoot m_root;
};

TEST_F(RemoteStorageTest, WithoutFilesTheSerialNumberIsTheDefault)
{
    EXPECT_EQ(serialNumberAfterRestart(), QStringLiteral("0000000000"));
}

TEST_F(RemoteStorageTest, SerialNumbersRoundTripWholeAndLongerOnesAreRefused)
{
    struct Case
    {
        QString serial;
        int answer;
        QString readBack;
    };
    const QString forty(40, QLatin1Char('7'));
    const QString accented = QStringLiteral("KS-") + QChar(0xE9) + QChar(0x0661) + QStringLiteral("-1");
    // The cases run in order over one root, and a refused number must leave the last accepted one.
    // The limit is 40 bytes, not characters: U+00E9 takes two bytes in UTF-8, so 39 sevens and
    // that letter make 41, and the accented number before it is read back.
    const Case cases[] = {
        {QStringLiteral("KS-1"), 1, QStringLiteral("KS-1")},
        {forty, 1, forty},
        {forty + QLatin1Char('8'), 0, forty},
        {accented, 1, accented},
        // 40 characters, 41 bytes.
        {QString(39, QLatin1Char('7')) + QChar(0xE9), 0, accented},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial.toStdString());
        {
            RemoteStorage storage;
            storage.initialize();
            EXPECT_EQ(storage.setSerialNumber(c.serial), c.answer);
        }
        EXPECT_EQ(serialNumberAfterRestart(), c.readBack);
    }
    EXPECT_TRUE(QFile::exists(m_root.file(QStringLiteral("/home/Kestrune/nv/SERNUM.yml"))));
}

TEST_F(RemoteStorageTest, OpeningInstallsTheStoreBehindTheRemoteSettings)
{
    RemoteStorage storage;
    storage.initialize();
    ASSERT_TRUE(RemoteSettings::active().setValue(nv::REM_ADDR, 7, true));
    EXPECT_EQ(serialNumberAfterRestart(), QStringLiteral("0000000000"));
    RemoteStorage restarted;
    restarted.initialize();
    EXPECT_EQ(RemoteSettings::active().value(nv::REM_ADDR), 7);
}

TEST_F(RemoteStorageTest, FactoryMacAddressComesFromTheSettingsFile)
{
    {
        // The inner block ends the QSettings object, whose destructor writes the file, before the
        // storage opens.
        QSettings settings(m_root.file(Kestrune::SettingsFile::PATH), QSettings::IniFormat);
        settings.setValue(RemoteStorage::MAC_ADDRESS_KEY, QStringLiteral("02:4B:53:12:34:56"));
    }
    RemoteStorage storage;
    storage.initialize();
    EXPECT_EQ(nv::itemBlockAsString(nv::MACADDR), "02:4B:53:12:34:56");
    ASSERT_TRUE(nv::save(nv::MACADDR_GROUP, nv::CURRENT));
    EXPECT_TRUE(m_root.read(QStringLiteral("/home/Kestrune/config/setmac")).contains("macaddr=02:4B:53:12:34:56\n"));
}

TEST_F(RemoteStorageTest, AnExceptionWhileOpeningIsPostedOnceAndStartUpGoesOn)
{
    for (bool isStandard : {true, false}) {
        SCOPED_TRACE(isStandard);
        Kestrune::resetErrorReporting();
        Testing::RecordingScreen screen;
        Kestrune::InstrumentException::attach(&screen);
        Kestrune::PromptEvent::attach(&screen);
        Kestrune::InstrumentException::flushPendingFatalErrors();
        {
            std::unique_ptr<RemoteStorage> storage;
            if (isStandard)
                storage = std::make_unique<ThrowingStorage<StoreFailure>>();
            else
                storage = std::make_unique<ThrowingStorage<int>>();
            storage->initialize();
            EXPECT_EQ(storage->serialNumber(), QStringLiteral("0000000000"));
            EXPECT_EQ(RemoteSettings::active().value(nv::REM_ENET_PORT), 3490);
        }
        QCoreApplication::processEvents();
        // Both are detached before the assertion that may leave the test early, as the screen dies
        // with this pass of the loop.
        Kestrune::PromptEvent::detach();
        Kestrune::InstrumentException::attach(nullptr);
        ASSERT_EQ(screen.fatalErrors.size(), 1);
        EXPECT_TRUE(screen.fatalErrors.first().startsWith("Error (0xa00b)"));
        // Only the standard exception carries a text, so the report of the thrown int must lack
        // it.
        EXPECT_EQ(screen.fatalErrors.first().contains(QStringLiteral("store unreadable")), isStandard);
        EXPECT_TRUE(screen.fatalErrors.first().contains(QStringLiteral("RemoteStorage.cpp")));
    }
}
