/*
 * Checks the display, instrument and language lists by typing into cells and pressing menu keys,
 * then reading back both the model and the setting behind it. Typed text goes through setData() to
 * the look and feel or to the clock, and a refused entry must leave the old value and put a
 * message on the prompt line. The display tests run on a clock fed by fakes, which has to be
 * installed as the shared instance before the adapter is built and removed after the adapter is
 * gone. Edit mode is shared state as well, so the fixture switches it off after each test.
 */
#include "AdapterFixture.h"
#include "adapters/LanguageSettingsAdapter.h"

#include "UiEditManager.h"
#include "adapters/DisplaySettingsAdapter.h"
#include "adapters/InstrumentSettingsAdapter.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/DateAndTime.h"
#include "PromptEvent.h"
#include "support/FakeClocks.h"
#include "support/RecordingScreen.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QValidator>

using namespace Kestrune;

namespace Testing {

// The display list over a clock whose machine clocks are fakes: no test sets
// the machine's clock.
class DisplayListTest : public AdapterTest
{
protected:
    void SetUp() override
    {
        AdapterTest::SetUp();
        // The test clock takes the place of the shared instance before the adapter is constructed,
        // so a lookup in its constructor already finds the fake time.
        DateAndTime::m_pInstance = &m_clock;
        m_pAdapter = std::make_unique<DisplaySettingsAdapter>();
    }

    // Takes things down in the reverse order of SetUp: the adapter goes while the clock it works
    // with is still installed.
    void TearDown() override
    {
        m_pAdapter.reset();
        DateAndTime::m_pInstance = nullptr;
        // The edit manager is shared between tests. One test turns edit mode on, and left on it
        // would hold back the time repaints of a later one.
        UiEditManager::instance()->onEditModeChanged(false);
        AdapterTest::TearDown();
    }

    // Column 1 holds the values, so a row number is enough to name a cell here.
    QModelIndex cell(int row) { return m_pAdapter->index(row, 1); }

    // Must stay above m_clock: members are constructed in the order declared, and m_clock is given
    // references to this object.
    FakeClocks m_clocks;
    // The one fake object fills both constructor parameters, so moving its time moves it for both
    // uses.
    DateAndTime m_clock{m_clocks, m_clocks};
    std::unique_ptr<DisplaySettingsAdapter> m_pAdapter;
};

// The typed text is hours and minutes and the stored value is seconds: "08:09" gives 8 * 3600 + 9
// * 60 = 29340.
TEST_F(DisplayListTest, DimmerTakesHoursAndMinutesAsSeconds)
{
    struct CASE
    {
        const char* typed;
        bool isAccepted;
        int seconds;
    };
    // The order of the cases matters. A refused entry expects the seconds left by the last
    // accepted one, so "1:60" keeps the 1800 of "00:30" and the last three keep 29340.
    const CASE cases[] = {
        {"1:30", true, 5400},
        {"01:30", true, 5400},
        {"00:30", true, 1800},
        {"1:60", false, 1800},
        {"08:09", true, 29340},
        {"abc", false, 29340},
        {"", false, 29340},
        {"00:00", false, 29340},
    };
    // In a Qt input mask 0 is an optional digit and 9 a required one, so both "1:30" and "01:30"
    // fit. The part after the semicolon is the character shown for blanks.
    EXPECT_EQ(m_pAdapter->data(cell(DisplaySettingsAdapter::ROW_BACKLIGHT_DIMMER), UserMaskRole).toString(),
        QStringLiteral("09:09;_"));
    for (CASE const& c : cases) {
        EXPECT_EQ(m_pAdapter->setData(cell(DisplaySettingsAdapter::ROW_BACKLIGHT_DIMMER), QString::fromUtf8(c.typed)),
            c.isAccepted)
            << c.typed;
        EXPECT_EQ(m_look.screenTimeoutInSeconds(), c.seconds) << c.typed;
    }
    ASSERT_TRUE(m_pAdapter->setData(cell(DisplaySettingsAdapter::ROW_BACKLIGHT_DIMMER), QStringLiteral("1:30")));
    EXPECT_TRUE(m_pAdapter->data(cell(DisplaySettingsAdapter::ROW_BACKLIGHT_DIMMER)).toString().startsWith("1:30"));
    ASSERT_TRUE(m_pAdapter->setData(cell(DisplaySettingsAdapter::ROW_BACKLIGHT_DIMMER), QStringLiteral("00:30")));
    // Below one hour the cell shows minutes alone: "00:30" comes back as "30 " and a unit, not as
    // "0:30".
    EXPECT_TRUE(m_pAdapter->data(cell(DisplaySettingsAdapter::ROW_BACKLIGHT_DIMMER)).toString().startsWith("30 "));
}

// Each refused entry says why on the prompt line, with the limits it has,
// and keeps the value shown.
TEST_F(DisplayListTest, RefusedEntriesSayWhyWithTheirLimits)
{
    struct CASE
    {
        int row;
        const char* typed;
        const char* message;
    };
    // An entry that reads as a value but is out of range is told apart from one that cannot be
    // read: "99:99" is outside the limits, while "1:" is an invalid parameter. Both messages give
    // the dimmer's range.
    const CASE cases[] = {
        {DisplaySettingsAdapter::ROW_DATE, "13/45/2025", "Entered value outside limits (01/01/2017 to 12/31/2037)"},
        // What an unfinished mask leaves.
        {DisplaySettingsAdapter::ROW_DATE, "03/1/", "Entered value outside limits (01/01/2017 to 12/31/2037)"},
        {DisplaySettingsAdapter::ROW_TIME, "13:70", "Entered value outside limits (01:00 to 12:59)"},
        {DisplaySettingsAdapter::ROW_BRIGHTNESS, "150", "Entered value outside limits (0 to 100)"},
        {DisplaySettingsAdapter::ROW_BRIGHTNESS, "-5", "Entered value outside limits (0 to 100)"},
        {DisplaySettingsAdapter::ROW_BACKLIGHT_DIMMER, "99:99", "Entered value outside limits (00:01 to 24:00)"},
        {DisplaySettingsAdapter::ROW_BACKLIGHT_DIMMER, "00:00", "Entered value outside limits (00:01 to 24:00)"},
        {DisplaySettingsAdapter::ROW_BACKLIGHT_DIMMER, "1:", "Invalid parameter (00:01 to 24:00)"},
    };
    RecordingScreen screen;
    PromptEvent::attach(&screen);
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.typed);
        // Taken before each attempt, so the check needs no knowledge of the default values.
        const QString shown = m_pAdapter->data(cell(c.row)).toString();
        EXPECT_FALSE(m_pAdapter->setData(cell(c.row), QString::fromUtf8(c.typed)));
        // The prompt is posted to the screen as an event and is recorded once the event loop has
        // run.
        QCoreApplication::processEvents();
        // Comparing the whole list also proves that one refusal gives exactly one prompt.
        EXPECT_EQ(screen.prompts, QStringList{QString::fromUtf8(c.message)});
        screen.prompts.clear();
        EXPECT_EQ(m_pAdapter->data(cell(c.row)).toString(), shown);
    }
    // The screen is a local of this test, so it is detached before it goes out of scope.
    PromptEvent::detach();
}

TEST_F(DisplayListTest, BrightnessAbove100IsRefusedByValidatorAndSetter)
{
    QModelIndex brightness = cell(DisplaySettingsAdapter::ROW_BRIGHTNESS);
    int before = m_look.displayBrightness();
    // The validator reaches the line editor through a model role, so the test asks for it in the
    // same way.
    auto* pValidator = m_pAdapter->data(brightness, UserValidationRole).value<QValidator*>();
    ASSERT_NE(pValidator, nullptr);
    QString text = QStringLiteral("101");
    int position = 3;
    // Anything but Acceptable will do, since a Qt validator may call a text Invalid or
    // Intermediate. The position is the cursor after the third character.
    EXPECT_NE(pValidator->validate(text, position), QValidator::Acceptable);
    // setData() can be reached without an editor and its validator, so it has to refuse the value
    // by itself.
    EXPECT_FALSE(m_pAdapter->setData(brightness, text));
    EXPECT_FALSE(m_pAdapter->setData(brightness, QStringLiteral("nan")));
    EXPECT_EQ(m_look.displayBrightness(), before);
    EXPECT_TRUE(m_pAdapter->setData(brightness, QStringLiteral("40")));
    EXPECT_EQ(describe(*m_pAdapter, DisplaySettingsAdapter::ROW_BRIGHTNESS, 1), QStringLiteral("40% | 163 | black | -"));
}

TEST_F(DisplayListTest, TwelveHourTimeIsTypedAsMorningAndThePmKeyMovesIt)
{
    // The format comes first, because it decides how the typed hour is read and whether an AM or
    // PM key has a meaning.
    ASSERT_EQ(m_clock.setTimeFormat(DateAndTime::TWELVE_HOUR), MR_OK);
    QModelIndex time = cell(DisplaySettingsAdapter::ROW_TIME);
    EXPECT_TRUE(m_pAdapter->setData(time, QStringLiteral("03:15")));
    EXPECT_EQ(m_clock.time(), QTime(3, 15));

    QSignalSpy selection(m_pAdapter.get(), &ModelAdapterBase::selectionChanged);
    QSignalSpy changed(m_pAdapter.get(), &QAbstractItemModel::dataChanged);
    // Key 1 is PM and adds twelve hours to the morning time: 3:15 becomes 15:15.
    m_pAdapter->on12HrAmPmKeysAppend(key(1));
    EXPECT_EQ(m_clock.time(), QTime(15, 15));
    EXPECT_EQ(selection.count(), 1);
    // At least one repaint is required; the exact number is left open.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(m_pAdapter->data(time, KeyIndexRole).value<KeyIndexes>().value(), 1) << "PM";
}

TEST_F(DisplayListTest, ClockTickRepaintsTheTimeOnlyOutsideAnEdit)
{
    QSignalSpy changed(m_pAdapter.get(), &QAbstractItemModel::dataChanged);
    // Time passes only by moving the fake's current time. updateTime() then makes the clock notice
    // the new second.
    m_clocks.m_now = m_clocks.m_now.addSecs(1);
    m_clock.updateTime();
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), DisplaySettingsAdapter::ROW_TIME);

    changed.clear();
    UiEditManager::instance()->onEditModeChanged(true);
    // Calls the slot directly, so the missing repaint is due to edit mode and not to a clock that
    // has not moved. A repaint here could disturb the text being typed.
    m_pAdapter->onTimeChanged();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(DisplayListTest, MasksFollowTheFormatsChosen)
{
    QModelIndex date = cell(DisplaySettingsAdapter::ROW_DATE);
    struct CASE
    {
        int format;
        const char* mask;
    };
    // The two formats with the year last share a mask, and the third puts four required year
    // digits first.
    const CASE cases[] = {{0, "09/09/9999;_"}, {1, "09/09/9999;_"}, {2, "9999-09-09;_"}};
    for (CASE const& c : cases) {
        // A new spy for each format, so the count and the positions start from zero every time.
        QSignalSpy changed(m_pAdapter.get(), &QAbstractItemModel::dataChanged);
        m_pAdapter->onFormatDateItem(key(c.format));
        EXPECT_EQ(m_pAdapter->data(date, UserMaskRole).toString(), QString::fromUtf8(c.mask)) << c.format;
        // Each format key gives two repaints, and the second one is for the date cell whose mask
        // has changed.
        ASSERT_EQ(changed.count(), 2) << c.format;
        EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>().row(), DisplaySettingsAdapter::ROW_DATE);
    }
    EXPECT_EQ(m_pAdapter->data(cell(DisplaySettingsAdapter::ROW_TIME), UserMaskRole).toString(),
        QStringLiteral("09:09;_"));
    QSignalSpy menu(m_pAdapter.get(), &DisplaySettingsAdapter::updateTimeMenu);
    m_pAdapter->onFormatTimeItem(key(DateAndTime::TWENTY_FOUR_HOUR));
    // The time menu is asked to update for the twelve-hour format and not for the twenty-four-hour
    // one.
    EXPECT_EQ(menu.count(), 0);
    m_pAdapter->onFormatTimeItem(key(DateAndTime::TWELVE_HOUR));
    EXPECT_EQ(menu.count(), 1);
    EXPECT_EQ(m_clock.timeFormat(), DateAndTime::TWELVE_HOUR);
}

// Runs on the plain adapter fixture, as these settings need no fake clock.
TEST_F(AdapterTest, InstrumentListChoosesLineFrequencyAndClockAndOpensTheDisplayList)
{
    InstrumentSettingsAdapter* pAdapter = GlobalSetupOperation::instance()->instrumentSettingsModel();
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Display: | 161 | black | -"));
    EXPECT_EQ(describe(*pAdapter, 0, 1), QStringLiteral("Settings | 161 | black | -"));

    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    pAdapter->onLineFrequencyMenuItem(key(GlobalSetupOperation::LINE_FREQUENCY_60HZ));
    pAdapter->onExtFrequencyReferenceMenuItem(key(GlobalSetupOperation::EXT_REF_CLOCK_10MHZ));
    EXPECT_EQ(pSetup->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_60HZ);
    EXPECT_EQ(pSetup->externalReferenceClock(), GlobalSetupOperation::EXT_REF_CLOCK_10MHZ);
    EXPECT_EQ(selection.count(), 2);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(describe(*pAdapter, 1, 1), QStringLiteral("60 Hz | 161 | black | 0/2=2"));
    EXPECT_EQ(describe(*pAdapter, 2, 1), QStringLiteral("10MHz | 161 | black | 0/2=2"));

    // A key number with no matching choice is ignored and the reference clock stays at 10 MHz.
    pAdapter->onExtFrequencyReferenceMenuItem(key(3));
    EXPECT_EQ(pSetup->externalReferenceClock(), GlobalSetupOperation::EXT_REF_CLOCK_10MHZ);

    QSignalSpy opened(pAdapter, &InstrumentSettingsAdapter::displaySettingsOverlayRequested);
    pAdapter->onSelectMenu(pAdapter->index(1, 0));
    pAdapter->onSelect();
    // Row 1 has no overlay to open, so selecting it is silent; row 0 is the one that leads to the
    // display list.
    EXPECT_EQ(opened.count(), 0);
    pAdapter->onSelectMenu(pAdapter->index(0, 0));
    pAdapter->onSelect();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 0);
}

} // namespace Testing

namespace Testing {

TEST_F(DisplayListTest, LanguageListNamesEachLanguageInItselfAndSwitchesToTheOneChosen)
{
    LanguageSettingsAdapter languages;
    ASSERT_EQ(languages.rowCount(), 8);
    ASSERT_EQ(languages.columnCount(), 1);
    for (int row = 0; row < 8; ++row) {
        QModelIndex index = languages.index(row, 0);
        EXPECT_EQ(languages.data(index).toString(), m_look.lanuguagesAsList().at(row));
        // Roles without an answer must give an invalid QVariant, so that the view falls back to
        // its own colours.
        EXPECT_FALSE(languages.data(index, Qt::ForegroundRole).isValid()) << "only the text is answered";
        EXPECT_FALSE(languages.data(index, Qt::BackgroundRole).isValid());
    }
    EXPECT_EQ(languages.data(languages.index(3, 0)).toString(), QStringLiteral("Deutsch"));

    QSignalSpy changed(&languages, &QAbstractItemModel::dataChanged);
    // With no row remembered, a select must not change the language or repaint.
    languages.onSelect();
    EXPECT_EQ(m_look.language(), LookAndFeel::ENGLISH) << "nothing highlighted yet";
    EXPECT_EQ(changed.count(), 0);
    // The enumeration value serves as the row number, so the order of the list has to match that
    // of the languages.
    languages.onSelectMenu(languages.index(LookAndFeel::GERMAN, 0));
    // Repaints caused by moving the highlight are dropped, leaving the one made by the choice
    // itself.
    changed.clear();
    languages.onSelect();
    EXPECT_EQ(m_look.language(), LookAndFeel::GERMAN);
    ASSERT_EQ(changed.count(), 1);
    // One signal covers all eight rows, from 0 to 7, not just the old and the new choice.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), languages.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), languages.index(7, 0));
}

} // namespace Testing
