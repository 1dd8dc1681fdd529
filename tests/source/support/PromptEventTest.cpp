#include "PromptEvent.h"
#include "language/Language.h"
#include "support/RecordingScreen.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <thread>

using namespace Kestrune;

namespace {

class Prompts : public ::testing::Test
{
protected:
    Testing::RecordingScreen screen;

    void SetUp() override { PromptEvent::attach(&screen); }
    void TearDown() override
    {
        PromptEvent::detach();
        language::setDictionary(STR_ENGLISH);
    }
    QStringList delivered()
    {
        QCoreApplication::processEvents();
        return screen.prompts;
    }
};

} // namespace

TEST_F(Prompts, SamePersistentPromptIsPostedOnce)
{
    PromptEvent::postPrompt(STR_ERROR_OPERATION_BUSY, 0);
    PromptEvent::postPrompt(STR_ERROR_OPERATION_BUSY, 0);
    EXPECT_EQ(delivered(), QStringList{QStringLiteral("Operation busy")});
    EXPECT_FALSE(PromptEvent::isPromptEmpty());
}

TEST_F(Prompts, AnythingElseInBetweenLetsTheSamePromptThroughAgain)
{
    const QString busy = QStringLiteral("Operation busy");
    PromptEvent::postPrompt(STR_ERROR_OPERATION_BUSY, 0);
    PromptEvent::postPrompt(QStringLiteral("plain"), 0);
    PromptEvent::postPrompt(STR_ERROR_OPERATION_BUSY, 0);
    PromptEvent::clearPrompt();
    PromptEvent::postPrompt(STR_ERROR_OPERATION_BUSY, 0);
    PromptEvent::postSelfCancellingPrompt(STR_ERROR_FAILED);
    EXPECT_TRUE(PromptEvent::isPromptEmpty()) << "a self-cancelling prompt is not remembered";
    PromptEvent::postSelfCancellingPrompt(STR_ERROR_FAILED);
    EXPECT_EQ(delivered(), (QStringList{busy, QStringLiteral("plain"), busy, QString(), busy,
                                        QStringLiteral("Operation failed"), QStringLiteral("Operation failed")}));
    EXPECT_EQ(screen.promptTimeouts, (QList<int>{0, 0, 0, 0, 0, 3000, 3000}));
}

TEST_F(Prompts, NothingIsDeliveredBeforeAttach)
{
    PromptEvent::detach();
    PromptEvent::postPrompt(STR_ERROR_INV_PARAM, 0);
    EXPECT_FALSE(PromptEvent::isPromptEmpty());
    EXPECT_TRUE(delivered().isEmpty());
    PromptEvent::attach(&screen);
    PromptEvent::postPrompt(STR_ERROR_INV_PARAM, 0);
    EXPECT_TRUE(delivered().isEmpty()) << "the same id counts as already shown";
}

TEST_F(Prompts, RefreshShowsThePromptInTheNewLanguage)
{
    PromptEvent::postPrompt(STR_ERROR_OPERATION_BUSY, 0);
    language::setDictionary(STR_GERMAN);
    PromptEvent::refreshPrompt();
    const QStringList texts = delivered();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1], language::translateToString(STR_ERROR_OPERATION_BUSY));
    EXPECT_NE(texts[1], texts[0]);
    EXPECT_TRUE(PromptEvent::isPromptEmpty()) << "the refreshed prompt counts as plain text";
}

TEST_F(Prompts, PromptsReachTheTargetFromAnotherThread)
{
    QSignalSpy received(&screen, &Testing::RecordingScreen::received);
    std::thread worker([] { PromptEvent::postPrompt(QStringLiteral("from the I/O thread"), 0); });
    worker.join();
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(screen.prompts, QStringList{QStringLiteral("from the I/O thread")});
}
