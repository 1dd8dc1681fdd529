#include "Singleton.h"

#include <QtMessageHandler>
#include <gtest/gtest.h>

namespace {

class Probe : public Quarl::Singleton<Probe>
{
};

QStringList s_messages;

void recordMessage(QtMsgType, QMessageLogContext const&, QString const& message)
{
    s_messages.append(message);
}

} // namespace

TEST(Singleton, WarnsAndAnswersNullUntilCreated)
{
    s_messages.clear();
    QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    EXPECT_EQ(Probe::instance(), nullptr);
    qInstallMessageHandler(previous);
    ASSERT_EQ(s_messages.size(), 1);
    EXPECT_TRUE(s_messages.first().endsWith(QStringLiteral("not instantiated!")));
    EXPECT_TRUE(s_messages.first().contains(QStringLiteral("Probe")));

    Probe probe;
    Probe::m_pInstance = &probe;
    s_messages.clear();
    previous = qInstallMessageHandler(recordMessage);
    EXPECT_EQ(Probe::instance(), &probe);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(s_messages.isEmpty());
    Probe::m_pInstance = nullptr;
}
