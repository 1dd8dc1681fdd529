// The front panel on a card that takes no more bytes.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "StoredFiles.h"
#include "primary/DcvOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "widgets/SoftkeyButton.h"

#include <QLabel>

#include <cerrno>

using namespace Kestrune;
using namespace Testing;

namespace {

class FullCardPanel : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
    }
    void TearDown() override
    {
        storedfiles::setWriteFunction(nullptr);
        InstrumentFixture::TearDown();
    }

    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }
    QString softkey(int index) const { return screen()->softkeyButton(index)->line1(); }
};

// A range the card cannot keep would be gone at the next start: the range in
// force stays, and the prompt line says why after the choice's key is let go.
TEST_F(FullCardPanel, ARangeChosenFromTheListThatTheCardCannotKeepIsRefusedWithItsReason)
{
    DevorizeRanges* pRanges = DcvOperation::instance()->rangingTables();
    ASSERT_TRUE(waitFor([this] { return softkey(0) == QStringLiteral("Range"); }));
    const uint8_t row = pRanges->devorizeIndex();
    const bool isAuto = pRanges->isInguardAutoRangingActive();

    storedfiles::setWriteFunction([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    ASSERT_TRUE(waitFor([this] { return softkey(0) == QStringLiteral("Auto"); }));
    // The list's second entry, the smallest range.
    ASSERT_TRUE(pressKey(QStringLiteral("F2")));
    ASSERT_TRUE(waitFor([this] { return softkey(0) == QStringLiteral("Range"); }));
    EXPECT_TRUE(waitFor([this] { return prompt().contains(QStringLiteral("I/O operation failed")); }))
        << prompt().toStdString();
    EXPECT_EQ(pRanges->devorizeIndex(), row);
    EXPECT_EQ(pRanges->isInguardAutoRangingActive(), isAuto);
}

TEST_F(FullCardPanel, AFunctionKeyThatTheCardCannotKeepLeavesTheFunctionWithItsReason)
{
    FunctionManager* pFunctions = FunctionManager::instance();
    ASSERT_TRUE(waitFor([&] { return !pFunctions->isFunctionInterfaceLocked(); }));
    ASSERT_EQ(pFunctions->activePrimaryFunction(), FunctionManager::FN_DCV);

    storedfiles::setWriteFunction([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    ASSERT_TRUE(pressKey(QStringLiteral("ACV")));
    EXPECT_TRUE(waitFor([this] { return prompt().contains(QStringLiteral("I/O operation failed")); }))
        << prompt().toStdString();
    EXPECT_EQ(pFunctions->activePrimaryFunction(), FunctionManager::FN_DCV);
    EXPECT_FALSE(pFunctions->isFunctionInterfaceLocked());
}

} // namespace
