// The front panel on a card that takes no more bytes.
#include "support/ui/GrabHelpers.h"
#include "support/ui/InstrumentFixture.h"

#include "softkeys/SoftkeyLabels.h"

#include "FunctionManager.h"
#include "MResult.h"
#include "MainScreen.h"
#include "StoredFiles.h"
#include "adapters/InstrumentSettingsAdapter.h"
#include "language/Language.h"
#include "popups/DualPopupRadioList.h"
#include "popups/PopupRadioList.h"
#include "popups/RadioButton.h"
#include "primary/DcvOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "widgets/SoftkeyButton.h"

#include <QLabel>
#include <QTableView>
#include <QTest>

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
        // The texts are the process's: the next test starts in English.
        LookAndFeel::instance()->setLanguage(LookAndFeel::ENGLISH);
        InstrumentFixture::TearDown();
    }

    static void fillCard()
    {
        storedfiles::setWriteFunction([](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
    }
    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }
    // Whether the prompt line says, in the language in use, that the setting
    // was not saved as the card is full.
    bool saysSettingNotSaved() const
    {
        return waitFor([this] { return prompt().endsWith(language::translateToString(STR_ERROR_SETTING_NOT_SAVED)); });
    }
    QString softkey(int index) const { return screen()->softkeyButton(index)->line1(); }
    // The keys the display shows lit, their labels drawn yellow: '1' for a
    // lit key.
    QString litKeys() const
    {
        QString marks;
        for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i) {
            const QImage key = grabImage(screen()->softkeyButton(i));
            marks += countPixels(key, key.rect(), isYellowish) > 0 ? QLatin1Char('1') : QLatin1Char('0');
        }
        return marks;
    }
    bool press(char const* name) { return pressKey(QString::fromLatin1(name)); }
    bool breadcrumbEndsWith(INTERNATIONAL_STRING id) const
    {
        auto* label = screen()->findChild<QLabel*>(QStringLiteral("m_pBreadCrumb"));
        return label != nullptr && label->isVisible()
               && label->text().endsWith(language::translateToString(id).split(QLatin1Char('|')).first());
    }
    // The instrument settings list, from the setup root.
    void openInstrumentSettings()
    {
        ASSERT_TRUE(press("INST SETUP"));
        ASSERT_TRUE(waitFor([this] { return softkeyTexts().first() == keyText(STR_SK_RESET_INSTRUMENT); }));
        ASSERT_TRUE(press("F2"));
        ASSERT_TRUE(waitFor([this] { return breadcrumbEndsWith(STR_INSTRUMENT_SETTINGS); }));
    }
    // The language list, through the display settings.
    void openLanguages(CustomWidget::DualPopupRadioList*& languages)
    {
        ASSERT_NO_FATAL_FAILURE(openInstrumentSettings());
        ASSERT_TRUE(press("SELECT"));
        ASSERT_TRUE(waitFor([this] { return breadcrumbEndsWith(STR_DISPLAY_SETTINGS); }));
        ASSERT_TRUE(press("SELECT"));
        ASSERT_TRUE(waitFor([&] {
            languages = screen()->findChild<CustomWidget::DualPopupRadioList*>();
            return languages != nullptr && languages->isVisible();
        }));
    }
};

// A range the card cannot keep would be gone at the next start: the range in
// force stays, and the prompt line says why after the choice's key is let go.
TEST_F(FullCardPanel, ARangeChosenFromTheListThatTheCardCannotKeepIsRefusedWithItsReason)
{
    DevorizeRanges* pRanges = DcvOperation::instance()->rangingTables();
    ASSERT_TRUE(waitFor([this] { return softkey(0) == QStringLiteral("Range"); }));
    const uint8_t row = pRanges->devorizeIndex();
    const bool isAuto = pRanges->isInguardAutoRangingActive();

    fillCard();
    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    ASSERT_TRUE(waitFor([this] { return softkey(0) == QStringLiteral("Auto"); }));
    // The list's second entry, the smallest range.
    ASSERT_TRUE(pressKey(QStringLiteral("F2")));
    ASSERT_TRUE(waitFor([this] { return softkey(0) == QStringLiteral("Range"); }));
    EXPECT_TRUE(saysSettingNotSaved()) << prompt().toStdString();
    EXPECT_EQ(pRanges->devorizeIndex(), row);
    EXPECT_EQ(pRanges->isInguardAutoRangingActive(), isAuto);
}

TEST_F(FullCardPanel, AFunctionKeyThatTheCardCannotKeepLeavesTheFunctionWithItsReason)
{
    FunctionManager* pFunctions = FunctionManager::instance();
    ASSERT_TRUE(waitFor([&] { return !pFunctions->isFunctionInterfaceLocked(); }));
    ASSERT_EQ(pFunctions->activePrimaryFunction(), FunctionManager::FN_DCV);

    fillCard();
    ASSERT_TRUE(pressKey(QStringLiteral("ACV")));
    EXPECT_TRUE(saysSettingNotSaved()) << prompt().toStdString();
    EXPECT_EQ(pFunctions->activePrimaryFunction(), FunctionManager::FN_DCV);
    EXPECT_FALSE(pFunctions->isFunctionInterfaceLocked());
}

// A choice key the card cannot keep stays unlit: the key of the value in
// force stays lit, the row keeps showing it and the prompt line says why.
TEST_F(FullCardPanel, ARefusedChoiceKeyLeavesTheKeyOfTheValueInForceLit)
{
    struct Case
    {
        char const* name;
        int row;
        QStringList keys;
        char const* key;
        char const* shown;
        std::function<int()> inForce;
    };
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    const Case cases[] = {
        {"line frequency, 50 Hz", InstrumentSettingsAdapter::ROW_LINE_FREQUENCY,
         keyTexts({STR_SK_AUTO, STR_SK_HERTZ_50, STR_SK_HERTZ_60}), "F2", "Auto",
         [pSetup] { return int(pSetup->lineFrequency()); }},
        {"reference clock, 10 MHz", InstrumentSettingsAdapter::ROW_EXT_REF_CLOCK,
         keyTexts({STR_SK_EXT_CLOCK_OFF, STR_SK_EXT_CLOCK_1MHZ, STR_SK_EXT_CLOCK_10MHZ}), "F3", "OFF",
         [pSetup] { return int(pSetup->externalReferenceClock()); }},
    };
    QAbstractItemModel* rows = pSetup->instrumentSettingsModel();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        storedfiles::setWriteFunction(nullptr);
        ASSERT_NO_FATAL_FAILURE(openInstrumentSettings());
        for (int i = 0; i < c.row; ++i)
            ASSERT_TRUE(press("Down"));
        ASSERT_TRUE(waitFor([&] { return softkeyTexts() == c.keys; }));
        ASSERT_TRUE(waitFor([this] { return litKeys() == QStringLiteral("10000"); })) << litKeys().toStdString();
        ASSERT_TRUE(waitFor([this] { return prompt().isEmpty(); })) << prompt().toStdString();
        const int before = c.inForce();

        fillCard();
        ASSERT_TRUE(press(c.key));
        EXPECT_TRUE(saysSettingNotSaved()) << prompt().toStdString();
        EXPECT_EQ(litKeys(), QStringLiteral("10000"));
        EXPECT_EQ(rows->index(c.row, 1).data().toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(c.inForce(), before);
    }
}

namespace {

constexpr int ENGLISH_ROW = LookAndFeel::ENGLISH;
constexpr int JAPANESE_ROW = LookAndFeel::JAPANESE;

// The rows of the language list whose button the display shows filled.
QList<int> filledRows(CustomWidget::DualPopupRadioList* languages)
{
    QList<int> rows;
    int firstRow = 0;
    for (CustomWidget::PopupRadioList* list : {languages->leftList(), languages->rightList()}) {
        QTableView* table = list->tableView();
        const QImage shown = grabImage(table->viewport());
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            // The dot fills the button's middle; a ring leaves it light.
            const QRect button = CustomWidget::RadioButton::area(table->visualRect(table->model()->index(row, 0)));
            const QRect middle = button.adjusted(6, 6, -6, -6);
            if (countPixels(shown, middle, isBlackish) == middle.width() * middle.height())
                rows << firstRow + row;
        }
        firstRow += table->model()->rowCount();
    }
    return rows;
}

} // namespace

// Under Japanese, English chosen on a full card: the screen stays Japanese,
// the Japanese button stays filled, also when the list is opened again, and
// the prompt line says why in Japanese.
TEST_F(FullCardPanel, ALanguageTheCardCannotKeepLeavesTheLanguageInForceFilled)
{
    LookAndFeel* pLook = LookAndFeel::instance();
    ASSERT_EQ(pLook->setLanguage(LookAndFeel::JAPANESE), MR_OK);
    const QString japaneseDate = language::translateToString(STR_DATE);
    CustomWidget::DualPopupRadioList* languages = nullptr;
    ASSERT_NO_FATAL_FAILURE(openLanguages(languages));
    ASSERT_TRUE(waitFor([&] { return filledRows(languages) == QList<int>{JAPANESE_ROW}; }));

    fillCard();
    // From the right list's first row, Japanese, across to English.
    ASSERT_TRUE(press("Left"));
    ASSERT_TRUE(waitFor([&] { return languages->leftList()->currentActiveRow() == ENGLISH_ROW; }));
    ASSERT_TRUE(press("SELECT"));
    EXPECT_TRUE(saysSettingNotSaved()) << prompt().toStdString();
    EXPECT_FALSE(prompt().contains(QStringLiteral("Could not save setting"))) << "in English";
    EXPECT_EQ(pLook->language(), LookAndFeel::JAPANESE);
    EXPECT_EQ(language::translateToString(STR_DATE), japaneseDate);
    EXPECT_EQ(filledRows(languages), QList<int>{JAPANESE_ROW});

    ASSERT_NO_FATAL_FAILURE(openLanguages(languages));
    EXPECT_TRUE(waitFor([&] { return filledRows(languages) == QList<int>{JAPANESE_ROW}; }));
    EXPECT_EQ(filledRows(languages), QList<int>{JAPANESE_ROW});
}

} // namespace
