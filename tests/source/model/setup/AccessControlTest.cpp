#include "setup/AccessControl.h"

#include "support/Passcodes.h"
#include "support/TemporaryRoot.h"

#include <QtMessageHandler>
#include <gtest/gtest.h>

#include <memory>

using Kestrune::AccessControl;

namespace {

using Testing::FACTORY_PASSCODE;
using Testing::USER_PASSCODE;

QStringList s_messages;

void recordMessage(QtMsgType, QMessageLogContext const&, QString const& message)
{
    s_messages.append(message);
}

std::unique_ptr<AccessControl> accessWithFile(Testing::TemporaryRoot const& root, QByteArray const* content)
{
    if (content != nullptr)
        root.write(AccessControl::PASSWORD_FILE, *content);
    return std::make_unique<AccessControl>();
}

} // namespace

TEST(AccessControl, PasswordFileCases)
{
    const QByteArray user = Testing::passcodeDigest(USER_PASSCODE);
    const QByteArray factory = Testing::passcodeDigest(FACTORY_PASSCODE);
    struct Case
    {
        char const* name;
        QByteArray file;
        bool fileExists;
        QString passcode;
        short result;
        AccessControl::ACCESS_LEVEL level;
    };
    const Case cases[] = {
        {"user", "User:" + user + "\nFactory:" + factory + "\n", true, USER_PASSCODE, 0, AccessControl::USER_ACCESS},
        {"factory", "User:" + user + "\nFactory:" + factory + "\n", true, FACTORY_PASSCODE, 0,
            AccessControl::FACTORY_ACCESS},
        {"wrong", "User:" + user + "\nFactory:" + factory + "\n", true, QStringLiteral("0000"), -31747,
            AccessControl::NO_ACCESS},
        {"empty passcode", "User:" + user + "\n", true, QString(), -31748, AccessControl::NO_ACCESS},
        {"lower-case digest", "User:" + user.toLower() + "\n", true, USER_PASSCODE, -31747, AccessControl::NO_ACCESS},
        {"only a user line", "User:" + user + "\n", true, FACTORY_PASSCODE, -31747, AccessControl::NO_ACCESS},
        {"missing file", QByteArray(), false, USER_PASSCODE, -31747, AccessControl::NO_ACCESS},
        {"missing file, empty passcode", QByteArray(), false, QString(), -31748, AccessControl::NO_ACCESS},
        {"third part", "Factory:" + factory + ":spare\n", true, FACTORY_PASSCODE, 0, AccessControl::FACTORY_ACCESS},
        {"lower-case key word", "factory:" + factory + "\n", true, FACTORY_PASSCODE, -31747, AccessControl::NO_ACCESS},
        {"key word not trimmed", " User:" + user + "\n", true, USER_PASSCODE, -31747, AccessControl::NO_ACCESS},
        {"digest not trimmed", "User: " + user + "\n", true, USER_PASSCODE, -31747, AccessControl::NO_ACCESS},
        {"later line replaces", "User:" + factory + "\nUser:" + user + "\n", true, USER_PASSCODE, 0,
            AccessControl::USER_ACCESS},
        {"replaced digest is gone", "User:" + factory + "\nUser:" + user + "\n", true, FACTORY_PASSCODE, -31747,
            AccessControl::NO_ACCESS},
        {"CRLF lines, no final newline", "User:" + user + "\r\nFactory:" + factory, true, FACTORY_PASSCODE, 0,
            AccessControl::FACTORY_ACCESS},
        {"empty digest matches nothing", "User:\nFactory:\n", true, QStringLiteral(" "), -31747,
            AccessControl::NO_ACCESS},
        {"no colon", "User" + user + "\n", true, USER_PASSCODE, -31747, AccessControl::NO_ACCESS},
        {"unknown key word", "Admin:" + user + "\n", true, USER_PASSCODE, -31747, AccessControl::NO_ACCESS},
    };
    for (Case const& c : cases) {
        Testing::TemporaryRoot root;
        auto access = accessWithFile(root, c.fileExists ? &c.file : nullptr);
        EXPECT_EQ(access->validatePassword(c.passcode), c.result) << c.name;
        EXPECT_EQ(access->isFactoryAccessEnabled(), c.level == AccessControl::FACTORY_ACCESS) << c.name;
        EXPECT_EQ(access->isUserAccessEnabled(), c.level == AccessControl::USER_ACCESS) << c.name;
        EXPECT_EQ(access->isAccessDisabled(), c.level == AccessControl::NO_ACCESS) << c.name;
    }
}

class AccessLevels : public testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray file = Testing::passwordFile();
        m_pAccess = accessWithFile(m_root, &file);
    }

    Testing::TemporaryRoot m_root;
    std::unique_ptr<AccessControl> m_pAccess;
};

TEST_F(AccessLevels, StartsWithNoAccess)
{
    EXPECT_TRUE(m_pAccess->isAccessDisabled());
    EXPECT_FALSE(m_pAccess->isAdjustmentAccessEnabled());
    EXPECT_EQ(m_pAccess->checkFactoryAccess(), -31744);
}

TEST_F(AccessLevels, EveryRefusalDropsARaisedLevel)
{
    for (QString const& refused : {QStringLiteral("wrong"), QString()}) {
        ASSERT_EQ(m_pAccess->validatePassword(FACTORY_PASSCODE), 0);
        EXPECT_TRUE(m_pAccess->isAdjustmentAccessEnabled());
        EXPECT_EQ(m_pAccess->checkFactoryAccess(), 0);
        EXPECT_LT(m_pAccess->validatePassword(refused), 0);
        EXPECT_TRUE(m_pAccess->isAccessDisabled());
        EXPECT_EQ(m_pAccess->checkFactoryAccess(), -31744);
    }
}

TEST_F(AccessLevels, UserPasscodeAllowsAdjustmentButNotFactoryWork)
{
    ASSERT_EQ(m_pAccess->validatePassword(FACTORY_PASSCODE), 0);
    ASSERT_EQ(m_pAccess->validatePassword(USER_PASSCODE), 0);
    EXPECT_TRUE(m_pAccess->isUserAccessEnabled());
    EXPECT_TRUE(m_pAccess->isAdjustmentAccessEnabled());
    EXPECT_FALSE(m_pAccess->isFactoryAccessEnabled());
    EXPECT_EQ(m_pAccess->checkFactoryAccess(), -31744);
}

TEST_F(AccessLevels, ResetDropsTheLevel)
{
    ASSERT_EQ(m_pAccess->validatePassword(FACTORY_PASSCODE), 0);
    m_pAccess->reset();
    EXPECT_TRUE(m_pAccess->isAccessDisabled());
}

TEST_F(AccessLevels, NeitherPasscodesNorDigestsAreLogged)
{
    s_messages.clear();
    QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    m_pAccess->readPasswords(m_root.file(AccessControl::PASSWORD_FILE));
    m_pAccess->validatePassword(USER_PASSCODE);
    m_pAccess->validatePassword(QStringLiteral("guess"));
    qInstallMessageHandler(previous);
    for (QString const& message : qAsConst(s_messages)) {
        EXPECT_FALSE(message.contains(USER_PASSCODE)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("guess"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QString::fromLatin1(Testing::passcodeDigest(USER_PASSCODE)), Qt::CaseInsensitive));
    }
}
