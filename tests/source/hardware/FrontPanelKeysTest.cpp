#include "FrontPanelFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

using Kestrune::FrontPanelManager;
using Testing::DeliveredKey;
using Testing::FrontPanelTest;

namespace {

struct ExpectedKey
{
    char code;
    int key;
    Qt::KeyboardModifiers modifiers;
    char const* text; // typed text, or null for a key press and release
};

constexpr Qt::KeyboardModifiers NONE = Qt::NoModifier;
constexpr Qt::KeyboardModifiers SHIFT = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers CONTROL = Qt::ControlModifier;

// The panel's 43 key codes and what each must become.
const std::vector<ExpectedKey> PANEL_KEYS = {
    {'A', Qt::Key_F1, NONE, nullptr},        {'B', Qt::Key_F2, NONE, nullptr},
    {'C', Qt::Key_F3, NONE, nullptr},        {'D', Qt::Key_F4, NONE, nullptr},
    {'E', Qt::Key_F5, NONE, nullptr},        {'I', Qt::Key_Up, NONE, nullptr},
    {'L', Qt::Key_Down, NONE, nullptr},      {'K', Qt::Key_Left, NONE, nullptr},
    {'J', Qt::Key_Right, NONE, nullptr},     {'M', Qt::Key_F20, SHIFT, nullptr},
    {'N', Qt::Key_Escape, NONE, nullptr},    {'O', Qt::Key_F22, SHIFT, nullptr},
    {'P', Qt::Key_F23, SHIFT, nullptr},      {'R', Qt::Key_F13, SHIFT, nullptr},
    {'S', Qt::Key_F14, SHIFT, nullptr},      {'T', Qt::Key_F15, SHIFT, nullptr},
    {'U', Qt::Key_F16, SHIFT, nullptr},      {'V', Qt::Key_F17, SHIFT, nullptr},
    {'W', Qt::Key_F18, SHIFT, nullptr},      {'X', Qt::Key_F19, SHIFT, nullptr},
    {'Z', Qt::Key_F25, CONTROL, nullptr},    {'[', Qt::Key_F26, CONTROL, nullptr},
    {'\\', Qt::Key_F27, CONTROL, nullptr},   {']', Qt::Key_F28, CONTROL, nullptr},
    {'^', Qt::Key_F29, CONTROL, nullptr},    {'_', Qt::Key_F30, CONTROL, nullptr},
    {'`', Qt::Key_F31, CONTROL, nullptr},    {'m', Qt::Key_0, NONE, "0"},
    {'d', Qt::Key_1, NONE, "1"},             {'l', Qt::Key_2, NONE, "2"},
    {'t', Qt::Key_3, NONE, "3"},             {'c', Qt::Key_4, NONE, "4"},
    {'k', Qt::Key_5, NONE, "5"},             {'s', Qt::Key_6, NONE, "6"},
    {'b', Qt::Key_7, NONE, "7"},             {'j', Qt::Key_8, NONE, "8"},
    {'r', Qt::Key_9, NONE, "9"},             {'e', Qt::Key_plusminus, NONE, "-"},
    {'f', Qt::Key_Clear, NONE, nullptr},     {'n', Qt::Key_Backspace, NONE, nullptr},
    {'o', Qt::Key_Return, NONE, nullptr},    {'u', Qt::Key_Period, NONE, "."},
    {'v', Qt::Key_E, NONE, "E"},
};

std::string codesOf(std::vector<ExpectedKey> const& keys)
{
    std::string codes;
    for (auto const& key : keys)
        codes += key.code;
    return codes;
}

} // namespace

TEST_F(FrontPanelTest, EveryPanelKeyReachesTheKeyFilterAsItsQtKey)
{
    start();
    sendAndSettle(codesOf(PANEL_KEYS));

    std::size_t at = 0;
    for (ExpectedKey const& expected : PANEL_KEYS) {
        SCOPED_TRACE(std::string("code ") + expected.code);
        if (expected.text != nullptr) {
            ASSERT_LT(at, m_keys.keys.size());
            DeliveredKey const& typed = m_keys.keys[at++];
            EXPECT_EQ(typed.type, QEvent::InputMethod);
            EXPECT_EQ(typed.text, QString::fromLatin1(expected.text));
            continue;
        }
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            ASSERT_LT(at, m_keys.keys.size());
            DeliveredKey const& key = m_keys.keys[at++];
            EXPECT_EQ(key.type, type);
            EXPECT_EQ(key.key, expected.key);
            EXPECT_EQ(key.modifiers, expected.modifiers);
            EXPECT_TRUE(key.text.isEmpty());
            EXPECT_FALSE(key.isAutoRepeat);
            EXPECT_EQ(key.count, 1);
            EXPECT_FALSE(key.isSpontaneous);
        }
    }
    EXPECT_EQ(at, m_keys.keys.size());
}

TEST_F(FrontPanelTest, CodesWithoutAKeyAreNotKeys)
{
    start();
    // "F" and "Q" have no row, 0x7F and 0x80 are past the table, "!" and "@"
    // are ignored: none of them may repeat the key before.
    sendAndSettle("AFQ\x7f\x80!@");
    ASSERT_EQ(m_keys.keys.size(), 2u);
    EXPECT_EQ(m_keys.keys[0].key, Qt::Key_F1);
    EXPECT_EQ(m_keys.keys[1].type, QEvent::KeyRelease);
}

TEST(FrontPanelKeyTable, FindsRowsByKeyAndByCode)
{
    const auto trig = FrontPanelManager::findKey(Qt::Key_F23);
    EXPECT_EQ(trig.code, 'P');
    EXPECT_EQ(trig.modifiers, Qt::ShiftModifier);
    EXPECT_EQ(trig.name, QStringLiteral("TRIG"));

    const auto exponent = FrontPanelManager::findKey(int8_t('v'));
    EXPECT_EQ(exponent.key, Qt::Key_E);
    EXPECT_TRUE(exponent.isTextKey);
    EXPECT_TRUE(exponent.isFocusKey);
    EXPECT_EQ(exponent.text, QStringLiteral("E"));
    EXPECT_EQ(exponent.name, QStringLiteral("EXP"));

    const auto missing = FrontPanelManager::findKey(int8_t('F'));
    EXPECT_EQ(missing.key, Qt::Key(0));
    EXPECT_FALSE(missing.isTextKey);
    EXPECT_FALSE(missing.isFocusKey);
    EXPECT_TRUE(missing.name.isEmpty());
}

TEST_F(FrontPanelTest, TypingIntoAMaskedFieldStepsOverSeparators)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* date = new QLineEdit(&window);
    layout->addWidget(date);
    date->setInputMask(QStringLiteral("99/99/9999"));
    window.show();
    QApplication::setActiveWindow(&window);
    date->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([date] { return QApplication::focusWidget() == date; }, DEADLINE_MS));
    date->setCursorPosition(0);

    start();
    // The cursor waits after a separator, ready for the next digit.
    sendAndSettle("dl");
    EXPECT_EQ(date->cursorPosition(), 3);
    // 3 1 2 0 2 6: the separators are skipped, not typed over.
    sendAndSettle("tdlmls");
    EXPECT_EQ(date->text(), QStringLiteral("12/31/2026"));
    // Focus keys go to the focused field, the others to the key filter.
    EXPECT_TRUE(m_keys.keys.empty());
    sendAndSettle("A");
    ASSERT_EQ(m_keys.keys.size(), 2u);
    EXPECT_EQ(m_keys.keys[0].key, Qt::Key_F1);
}

namespace {

struct LockCase
{
    char const* name;
    bool functionLock;
    bool remote;
    bool localLockout;
    char code;
    bool delivered;
    bool prompted;
};

void PrintTo(LockCase const& lock, std::ostream* out)
{
    *out << lock.name;
}

class FrontPanelLocks : public FrontPanelTest, public ::testing::WithParamInterface<LockCase>
{
};

} // namespace

TEST_P(FrontPanelLocks, KeysFollowTheLocks)
{
    LockCase const& lock = GetParam();
    start();
    if (lock.functionLock)
        FrontPanelManager::lockFrontPanelKeys();
    if (lock.remote)
        FrontPanelManager::lockFrontPanelKeysForRemote(lock.localLockout);
    EXPECT_EQ(FrontPanelManager::areFrontPanelKeysLocked(), lock.functionLock);
    EXPECT_EQ(FrontPanelManager::isRemoteKeylockoutActive(), lock.remote);

    sendAndSettle(std::string(1, lock.code));
    EXPECT_EQ(!m_keys.keys.empty(), lock.delivered);
    ASSERT_EQ(m_screen.prompts.size(), lock.prompted ? 1 : 0);
    if (lock.prompted) {
        EXPECT_EQ(m_screen.prompts[0], QStringLiteral("Operation unavailable when in remote mode"));
        EXPECT_EQ(m_screen.promptTimeouts[0], 3000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locks, FrontPanelLocks,
    ::testing::Values(LockCase{"Unlocked", false, false, false, 'A', true, false},
                      LockCase{"FunctionChangeDropsSilently", true, false, false, 'A', false, false},
                      LockCase{"FunctionChangeDropsTrig", true, false, false, 'P', false, false},
                      LockCase{"RemoteAllowsFifthSoftKey", false, true, false, 'E', true, false},
                      LockCase{"RemoteAllowsTrig", false, true, false, 'P', true, false},
                      LockCase{"RemoteRefusesOtherKeys", false, true, false, 'A', false, true},
                      LockCase{"RemoteRefusesDigits", false, true, false, 'd', false, true},
                      LockCase{"LocalLockoutRefusesFifthSoftKey", false, true, true, 'E', false, true},
                      LockCase{"LocalLockoutRefusesTrig", false, true, true, 'P', false, true},
                      LockCase{"FunctionChangeInRemotePrompts", true, true, false, 'E', false, true}),
    [](::testing::TestParamInfo<LockCase> const& info) { return std::string(info.param.name); });

// The end of a function change frees the keys the change locked, and only
// those: remote control taken while the release was on its way keeps its own
// lock, under which Go to Local still acts and the other keys do not.
TEST_F(FrontPanelTest, TheEndOfAFunctionChangeFreesTheKeysItLockedAndNoOthers)
{
    const struct
    {
        const char* name;
        bool isRemote;
        char code;
        bool isDelivered;
    } rows[] = {
        {"local, a soft key", false, 'A', true},
        {"remote, Go to Local", true, 'E', true},
        {"remote, a soft key", true, 'A', false},
    };
    start();
    QSignalSpy unlockFunction(&m_manager, &FrontPanelManager::unlockFunction);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FrontPanelManager::unlockFrontPanelKeys();
        m_keys.keys.clear();
        FrontPanelManager::lockFrontPanelKeys();
        if (row.isRemote)
            FrontPanelManager::lockFrontPanelKeysForRemote(false);
        const int unlocked = unlockFunction.count();

        m_manager.onUnlockFrontPanel();
        EXPECT_EQ(unlockFunction.count(), unlocked + 1);
        EXPECT_FALSE(FrontPanelManager::areFrontPanelKeysLocked());
        EXPECT_EQ(FrontPanelManager::isRemoteKeylockoutActive(), row.isRemote);
        sendAndSettle(std::string(1, row.code));
        EXPECT_EQ(m_keys.keys.size(), row.isDelivered ? 2u : 0u);
    }
}

TEST_F(FrontPanelTest, LeavingRemoteUnlocksEverything)
{
    start();
    FrontPanelManager::lockFrontPanelKeys();
    FrontPanelManager::lockFrontPanelKeysForRemote(true);
    FrontPanelManager::unlockFrontPanelKeys();
    EXPECT_FALSE(FrontPanelManager::areFrontPanelKeysLocked());
    EXPECT_FALSE(FrontPanelManager::isRemoteKeylockoutActive());
    sendAndSettle("A");
    EXPECT_EQ(m_keys.keys.size(), 2u);
    EXPECT_TRUE(m_screen.prompts.empty());
}
