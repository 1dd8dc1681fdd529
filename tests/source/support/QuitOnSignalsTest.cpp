#include "QuitOnSignals.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A signal becomes a quit request on the event loop, and the handlers are
// given back when the object goes.
TEST(QuitOnSignals, EachSignalBecomesAQuitRequestOnTheEventLoop)
{
    for (int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(number);
        QuitOnSignals quit({SIGINT, SIGTERM});
        QSignalSpy requested(&quit, &QuitOnSignals::quitRequested);
        ASSERT_EQ(::raise(number), 0);
        ASSERT_TRUE(requested.wait(5000));
        EXPECT_EQ(requested.at(0).at(0).toInt(), number);
    }
    struct sigaction current = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

} // namespace
