#include "support/TemporaryRoot.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Thrower : public QObject
{
public:
    bool standard = true;

protected:
    bool event(QEvent*) override
    {
        if (standard)
            throw std::runtime_error("boom");
        throw 42;
    }
};

} // namespace

// The test programs run under the program's application class.
TEST(KestruneApplication, ExceptionInEventDeliveryIsReportedAndTheProgramGoesOn)
{
    Testing::TemporaryRoot root;
    Thrower thrower;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
    thrower.standard = false;
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));

    const QString log = QString::fromUtf8(root.read(QStringLiteral("/home/Kestrune/log/Kestrune.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error(0xa00b): Exception: boom. KestruneApplication.cpp, ")));
    EXPECT_FALSE(log.contains(QStringLiteral("Unknown exception"))) << "a repeat of one fatal code is not logged again";
}
