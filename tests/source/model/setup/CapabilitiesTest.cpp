#include "setup/Capabilities.h"

#include "RemoteStorage.h"
#include "setup/AccessControl.h"
#include "support/Passcodes.h"
#include "support/TemporaryRoot.h"

#include <QDateTime>
#include <QFuture>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <memory>

using Kestrune::AccessControl;
using Kestrune::Capabilities;
using Kestrune::RemoteStorage;

namespace {

using Testing::FACTORY_PASSCODE;
using Testing::USER_PASSCODE;

// A non-volatile store whose writes fail.
class RefusingStorage : public RemoteStorage
{
public:
    int setSerialNumber(QString const&) override { return 0; }
};

} // namespace

class CapabilitiesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_root.write(AccessControl::PASSWORD_FILE, Testing::passwordFile());
        m_root.write(Capabilities::FILE_SYSTEM_VERSION_FILE, "20220519-1130\nsecond line\n");
        m_pAccess = std::make_unique<AccessControl>();
        AccessControl::m_pInstance = m_pAccess.get();
        RemoteStorage::m_pInstance = &m_storage;
        m_storage.initialize();
        m_pCapabilities = std::make_unique<Capabilities>();
    }

    void TearDown() override
    {
        AccessControl::m_pInstance = nullptr;
        RemoteStorage::m_pInstance = nullptr;
    }

    Testing::TemporaryRoot m_root;
    std::unique_ptr<AccessControl> m_pAccess;
    RemoteStorage m_storage;
    std::unique_ptr<Capabilities> m_pCapabilities;
};

TEST_F(CapabilitiesTest, StartsAsA6130AWithTheDefaultSerialNumber)
{
    EXPECT_EQ(m_pCapabilities->serialNumber(), QStringLiteral("000000"));
    EXPECT_EQ(m_pCapabilities->modelNumberAsEnumeration(), Capabilities::MODEL_6130A);
    EXPECT_FALSE(m_pCapabilities->is6170A());
    EXPECT_EQ(m_pCapabilities->modificationLevel(), 0);
    EXPECT_EQ(m_pCapabilities->devOrizeVersion(), QStringLiteral("1.30"));
}

TEST_F(CapabilitiesTest, ModelNumbers)
{
    struct Case
    {
        Capabilities::MODEL_NUMBER model;
        bool is6170A;
        QString text;
        QString name;
    };
    const Case cases[] = {
        {Capabilities::MODEL_6170A, true, QStringLiteral("6170A"), QStringLiteral("6170A REFERENCE MULTIMETER")},
        {Capabilities::MODEL_6130A, false, QStringLiteral("6130A"),
            QStringLiteral("6130A 8") + QChar(0xBD) + QStringLiteral(" DIGIT MULTIMETER")},
        {Capabilities::MODEL_UNKNOWN, false, QStringLiteral("6130A"),
            QStringLiteral("6130A 8") + QChar(0xBD) + QStringLiteral(" DIGIT MULTIMETER")},
    };
    for (Case const& c : cases) {
        m_pCapabilities->setModelNumberAsEnumeration(c.model);
        EXPECT_EQ(m_pCapabilities->modelNumberAsEnumeration(), c.model);
        EXPECT_EQ(m_pCapabilities->is6170A(), c.is6170A) << c.model;
        EXPECT_EQ(m_pCapabilities->modelNumberAsString(), c.text) << c.model;
        EXPECT_EQ(Capabilities::modelNumberAsString(c.model), c.text) << c.model;
        EXPECT_EQ(m_pCapabilities->instrumentName(), c.name) << c.model;
    }
}

TEST_F(CapabilitiesTest, VersionTexts)
{
    m_pCapabilities->setInGuardVersion((2u << 16) | 5u);
    EXPECT_EQ(m_pCapabilities->inGuardVersion(), QStringLiteral("2.05"));
    m_pCapabilities->setInGuardVersion((1u << 16) | 10u);
    EXPECT_EQ(m_pCapabilities->inGuardVersion(), QStringLiteral("1.10"));
    // Both words of the inguard's version report read alike.
    m_pCapabilities->setInGuardFpgaVersion(1u << 16);
    m_pCapabilities->setFrontPanelVersion(7);
    m_pCapabilities->setDevOrizeFpgaVersion(0);
    const QString fpga = QDateTime::fromSecsSinceEpoch(0).toString(QStringLiteral("yyMMdd hh:mm:ss"));
    EXPECT_EQ(m_pCapabilities->devOrizeFpgaVersion(), fpga);

    const QStringList full = m_pCapabilities->fullVersion();
    ASSERT_EQ(full.size(), 7);
    EXPECT_EQ(full.at(0), QStringLiteral("OG v1.30 220519"));
    EXPECT_EQ(full.at(1), QStringLiteral("FPGA ") + fpga);
    struct utsname system = {};
    ASSERT_EQ(uname(&system), 0);
    EXPECT_EQ(full.at(2), QStringLiteral("OS ") + QString::fromUtf8(system.release));
    EXPECT_EQ(full.at(3), QStringLiteral("FS 20220519-1130"));
    EXPECT_EQ(full.at(4), QStringLiteral("IG v1.10"));
    EXPECT_EQ(full.at(5), QStringLiteral("FPGA 1.00"));
    EXPECT_EQ(full.at(6), QStringLiteral("FP 7"));
}

TEST_F(CapabilitiesTest, FpgaVersionFromTheSysidTimestamp)
{
    const QString instant = QDateTime::fromSecsSinceEpoch(1600000000).toString(QStringLiteral("yyMMdd hh:mm:ss"));
    struct Case
    {
        QByteArray line;
        QString expected;
    };
    const Case cases[] = {
        {"1600000000 (build 12)\n", instant},
        {"1600000000\n", instant},
        {"not a number\n", QString()},
    };
    for (Case const& c : cases) {
        Capabilities capabilities;
        m_root.write(Capabilities::FPGA_TIMESTAMP_FILE, c.line);
        capabilities.updateFpgaVersion();
        EXPECT_EQ(capabilities.devOrizeFpgaVersion(), c.expected) << c.line.constData();
    }
}

TEST_F(CapabilitiesTest, MissingVersionFilesLeaveTextsEmpty)
{
    QFile::remove(m_root.file(Capabilities::FILE_SYSTEM_VERSION_FILE));
    Capabilities capabilities;
    capabilities.initialize();
    EXPECT_TRUE(capabilities.devOrizeFpgaVersion().isEmpty());
    EXPECT_EQ(capabilities.fullVersion().at(3), QStringLiteral("FS "));
}

TEST_F(CapabilitiesTest, InitializeTakesOnlyAValidStoredSerialNumber)
{
    ASSERT_NE(m_storage.setSerialNumber(QStringLiteral("KS-1234_5")), 0);
    m_pCapabilities->initialize();
    EXPECT_EQ(m_pCapabilities->serialNumber(), QStringLiteral("KS-1234_5"));

    Capabilities fresh;
    ASSERT_NE(m_storage.setSerialNumber(QStringLiteral("../etc")), 0);
    fresh.initialize();
    EXPECT_EQ(fresh.serialNumber(), QStringLiteral("000000"));
}

TEST_F(CapabilitiesTest, SerialNumberNeedsFactoryAccess)
{
    for (QString const& passcode : {QString(), USER_PASSCODE}) {
        m_pAccess->validatePassword(passcode);
        EXPECT_EQ(m_pCapabilities->setSerialNumber(QStringLiteral("KS100")), -31744);
        EXPECT_EQ(m_pCapabilities->serialNumber(), QStringLiteral("000000"));
        EXPECT_EQ(m_storage.serialNumber(), QStringLiteral("0000000000"));
    }
    AccessControl::m_pInstance = nullptr;
    EXPECT_EQ(m_pCapabilities->setSerialNumber(QStringLiteral("KS100")), -31744);
}

TEST_F(CapabilitiesTest, SerialNumberTexts)
{
    ASSERT_EQ(m_pAccess->validatePassword(FACTORY_PASSCODE), 0);
    struct Case
    {
        QString serial;
        short result;
    };
    const Case cases[] = {
        {QStringLiteral("KS-1234_ab"), 0},
        {QString(40, QLatin1Char('9')), 0},
        {QString(41, QLatin1Char('9')), -31763},
        {QString(), -31763},
        {QStringLiteral("ab/cd"), -31763},
        {QStringLiteral(".."), -31763},
        {QStringLiteral("ab cd"), -31763},
        {QStringLiteral("ab;cd"), -31763},
        {QStringLiteral("ab,cd"), -31763},
        {QStringLiteral("ab\ncd"), -31763},
        {QStringLiteral("abc\n"), -31763},
        {QStringLiteral("ab") + QChar(0xE9), -31763},
        {QStringLiteral("ab") + QChar(0x0661), -31763},
    };
    for (Case const& c : cases) {
        const QString before = m_pCapabilities->serialNumber();
        EXPECT_EQ(m_pCapabilities->setSerialNumber(c.serial), c.result) << c.serial.toStdString();
        EXPECT_EQ(m_pCapabilities->serialNumber(), c.result == 0 ? c.serial : before) << c.serial.toStdString();
        EXPECT_EQ(m_storage.serialNumber(), c.result == 0 ? c.serial : before) << c.serial.toStdString();
    }
}

TEST_F(CapabilitiesTest, RefusedStoreKeepsTheOldSerialNumber)
{
    RefusingStorage refusing;
    RemoteStorage::m_pInstance = &refusing;
    ASSERT_EQ(m_pAccess->validatePassword(FACTORY_PASSCODE), 0);
    EXPECT_EQ(m_pCapabilities->setSerialNumber(QStringLiteral("KS100")), -26672);
    EXPECT_EQ(m_pCapabilities->serialNumber(), QStringLiteral("000000"));
}

TEST_F(CapabilitiesTest, MissingStoreKeepsTheSerialNumberAndRefusesToSetOne)
{
    RemoteStorage::m_pInstance = nullptr;
    m_pCapabilities->initialize();
    EXPECT_EQ(m_pCapabilities->serialNumber(), QStringLiteral("000000"));
    ASSERT_EQ(m_pAccess->validatePassword(FACTORY_PASSCODE), 0);
    EXPECT_EQ(m_pCapabilities->setSerialNumber(QStringLiteral("KS100")), -26672);
    EXPECT_EQ(m_pCapabilities->serialNumber(), QStringLiteral("000000"));
}

TEST_F(CapabilitiesTest, ReadersOnOtherThreadsSeeWholeTexts)
{
    const QStringList versions = {QStringLiteral("1.10"), QStringLiteral("12.34")};
    m_pCapabilities->setInGuardVersion((1u << 16) | 10u);
    QFuture<void> writer = QtConcurrent::run([this] {
        for (unsigned i = 0; i < 20000; ++i) {
            const bool even = i % 2 == 0;
            m_pCapabilities->setInGuardVersion(even ? (12u << 16) | 34u : (1u << 16) | 10u);
            m_pCapabilities->setModelNumberAsEnumeration(even ? Capabilities::MODEL_6170A : Capabilities::MODEL_6130A);
        }
    });
    QStringList torn;
    do {
        const QString version = m_pCapabilities->inGuardVersion();
        if (!versions.contains(version))
            torn.append(version);
        const QString full = m_pCapabilities->fullVersion().at(4);
        if (!versions.contains(full.mid(4)))
            torn.append(full);
    } while (!writer.isFinished());
    writer.waitForFinished();
    EXPECT_TRUE(torn.isEmpty()) << torn.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(m_pCapabilities->inGuardVersion(), QStringLiteral("1.10"));
    EXPECT_FALSE(m_pCapabilities->is6170A());
}
