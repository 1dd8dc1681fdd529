// The inputs and setup summary pages of the running program: the inputs
// operation's values, the instrument's identity, and their translation.
#include "support/ui/InstrumentFixture.h"

#include "InputsOperation.h"
#include "MainScreen.h"
#include "UiFormatters.h"
#include "language/Language.h"
#include "overlays/InputsOverlay.h"
#include "overlays/SetupOverlay.h"
#include "setup/Capabilities.h"
#include "setup/LookAndFeel.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

using namespace Kestrune;

namespace {

// The fixture starts the program with a prepared version file and finds both summary pages inside
// the main screen. Tests change the inputs operation, the language or the version list, and
// compare the labels with the values those sources give.
class InputsAndSetupOverlayTest : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        // The file system's build line is outside text the page must not read as markup.
        root.write(Capabilities::FILE_SYSTEM_VERSION_FILE, "<b>x</b>\n");
        // The file is written before this call, so it is in place when the instrument starts and
        // reads its versions.
        InstrumentFixture::SetUp();
        powerOn();
        // Found by type, which works as long as the main screen holds one page of each class.
        inputsPage = screen()->findChild<InputsOverlay*>();
        setupPage = screen()->findChild<SetupOverlay*>();
        inputs = InputsOperation::instance();
        ASSERT_NE(inputsPage, nullptr);
        ASSERT_NE(setupPage, nullptr);
    }

    void TearDown() override
    {
        // The instance can be missing when SetUp failed early. The language is put back because
        // other tests compare English texts.
        if (LookAndFeel::instance() != nullptr)
            LookAndFeel::instance()->setLanguage(LookAndFeel::ENGLISH);
        InstrumentFixture::TearDown();
    }

    static QString text(QWidget* page, char const* name)
    {
        return page->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QTextEdit* versions() const { return setupPage->findChild<QTextEdit*>(QStringLiteral("m_pVersionData")); }
    // The colon is added here and is not part of the translated text.
    static QString caption(INTERNATIONAL_STRING id) { return language::translateToString(id) + QLatin1Char(':'); }

    InputsOverlay* inputsPage = nullptr;
    SetupOverlay* setupPage = nullptr;
    InputsOperation* inputs = nullptr;
};

} // namespace

TEST_F(InputsAndSetupOverlayTest, ThePagesSitAtTheirPlacesInTheMainStack)
{
    auto* stack = screen()->findChild<QStackedWidget*>(QStringLiteral("m_pOverlayStack"));
    ASSERT_NE(stack, nullptr);
    // The enum values are used as stack indexes, so adding or moving a page must keep both in
    // step.
    EXPECT_EQ(stack->widget(MainScreen::SETUP_OVERLAY), setupPage);
    EXPECT_EQ(stack->widget(MainScreen::INPUTS_OVERLAY), inputsPage);
    EXPECT_EQ(setupPage->objectName(), QStringLiteral("Kestrune__SetupOverlay"));
    EXPECT_EQ(inputsPage->objectName(), QStringLiteral("Kestrune__InputsOverlay"));

    ASSERT_TRUE(pressKey(QStringLiteral("INPUTS")));
    EXPECT_TRUE(waitFor([&] { return inputsPage->isVisible(); }));
    ASSERT_TRUE(pressKey(QStringLiteral("INST SETUP")));
    EXPECT_TRUE(waitFor([&] { return setupPage->isVisible(); }));
    // With the focus in the version list, the arrow keys scroll it without a further step.
    EXPECT_TRUE(versions()->hasFocus());
}

TEST_F(InputsAndSetupOverlayTest, AnAutomaticDelayShowsAutoAndAManualOneItsPeriod)
{
    ASSERT_GE(inputs->setFrontDelayState(InputsOperation::DELAY_AUTOMATIC), 0);
    // The two delays are put in different states, so a page that mixed up front and rear would
    // show the wrong texts.
    ASSERT_GE(inputs->setRearDelayState(InputsOperation::DELAY_MANUAL), 0);
    ASSERT_GE(inputs->setRearDelay(0.1), 0);
    EXPECT_EQ(text(inputsPage, "m_pFrontDelayVal"), QStringLiteral("Auto"));
    EXPECT_EQ(text(inputsPage, "m_prearDelayVal"), UiFormatters::inputDelayAsFormattedString(0.1));
    // The line above ties the label to the formatter, and this one ties the formatter to a known
    // text: 0.1 s is written as 100 ms.
    EXPECT_EQ(text(inputsPage, "m_prearDelayVal"), QStringLiteral("100 ms"));

    // The text comes from the operation, not from what the signal carries.
    emit inputs->frontInputDelayChanged(-1.0);
    // -1.0 is no delay the operation holds, so it would stand out if the page wrote the value it
    // was sent.
    emit inputs->rearInputDelayChanged(-1.0);
    EXPECT_EQ(text(inputsPage, "m_pFrontDelayVal"), QStringLiteral("Auto"));
    EXPECT_EQ(text(inputsPage, "m_prearDelayVal"), QStringLiteral("100 ms"));

    EXPECT_EQ(text(inputsPage, "m_pTerminalsVal"),
              language::translateToString(InputsOperation::convertToStringEnum(inputs->terminals())));
    EXPECT_EQ(text(inputsPage, "m_pExternalGuardVal"),
              language::translateToString(InputsOperation::convertToStringEnum(inputs->externalGuarding())));
}

TEST_F(InputsAndSetupOverlayTest, ALanguageChangeTranslatesBothPagesWhileHidden)
{
    ASSERT_GE(inputs->setFrontDelayState(InputsOperation::DELAY_AUTOMATIC), 0);
    // Both pages must be hidden for this test: the new texts then come from the language change
    // and not from a show.
    ASSERT_FALSE(inputsPage->isVisible());
    ASSERT_FALSE(setupPage->isVisible());
    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::GERMAN), MR_OK);
    // Fetched after the change, so this is the German text, as are the captions in the table.
    const QString autoText = language::translateToString(STR_SK_AUTO);
    const struct
    {
        QWidget* page;
        char const* name;
        QString text;
    } rows[] = {
        {inputsPage, "m_pTerminals", caption(STR_TERMINALS)},
        {inputsPage, "m_pFrontDelay", caption(STR_FRONT_DELAY)},
        {inputsPage, "m_prearDelay", caption(STR_REAR_DELAY)},
        {inputsPage, "m_pExternalGuard", caption(STR_EXTERNAL_GUARD)},
        {inputsPage, "m_pFrontDelayVal", autoText},
        {inputsPage, "m_pTerminalsVal",
         language::translateToString(InputsOperation::convertToStringEnum(inputs->terminals()))},
        {inputsPage, "m_pExternalGuardVal",
         language::translateToString(InputsOperation::convertToStringEnum(inputs->externalGuarding()))},
        {setupPage, "m_pModelLabel", caption(STR_MODEL)},
        {setupPage, "m_pVersionLabel", caption(STR_FIRMWARE)},
        {setupPage, "m_pSerialNumberLabel", caption(STR_SERIAL)},
        {setupPage, "m_pModelData", Capabilities::instance()->instrumentName()},
    };
    // Proves that the language took effect; otherwise English labels would match English
    // expectations.
    EXPECT_NE(caption(STR_FRONT_DELAY), QStringLiteral("Front Delay:"));
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text(row.page, row.name), row.text);
    }
    // The page has not been shown in the meantime, so no show can have refreshed the labels.
    EXPECT_FALSE(inputsPage->isVisible());
}

TEST_F(InputsAndSetupOverlayTest, EachVersionHasItsLineAndALongListScrolls)
{
    ASSERT_TRUE(pressKey(QStringLiteral("INST SETUP")));
    ASSERT_TRUE(waitFor([&] { return setupPage->isVisible(); }));
    // The instrument's own list, read on the show.
    const QStringList own = Capabilities::instance()->fullVersion();
    EXPECT_EQ(versions()->toPlainText().split(QLatin1Char('\n')), own);
    // One text block for each version. Together with the line count below, this tells a wrapped
    // line from a separate entry.
    EXPECT_EQ(versions()->document()->blockCount(), own.size());
    // No version runs on into a second line that reads as one of its own.
    for (QTextBlock block = versions()->document()->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    EXPECT_EQ(text(setupPage, "m_pSerialNumberData"), Capabilities::instance()->serialNumber());

    // Both %1 are replaced by the same number, so the third entry is "Part 3 v3.0".
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("Part %1 v%1.0").arg(i);
    setupPage->showVersions(ten);
    // Exactly ten, so the new list replaces the instrument's own instead of being added to it.
    EXPECT_EQ(versions()->document()->blockCount(), 10);
    EXPECT_EQ(versions()->toPlainText().split(QLatin1Char('\n')), ten);
    QScrollBar* bar = versions()->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 8);
    // A maximum above 0 means that there is something to scroll; a bar can be visible without
    // that.
    EXPECT_GT(bar->maximum(), 0) << "ten lines do not fit the page";
}

TEST_F(InputsAndSetupOverlayTest, AVersionWithTagsIsShownLiterally)
{
    // Fills the values without showing the page, so this test needs no key press.
    setupPage->updateValueColumn();
    const QString text = versions()->toPlainText();
    // Read as markup, the line would come out as a bold x without its tags.
    EXPECT_TRUE(text.contains(QStringLiteral("FS <b>x</b>"))) << text.toStdString();
    // The line break at the end of the file must not add an empty line to the list.
    EXPECT_EQ(versions()->document()->blockCount(), Capabilities::instance()->fullVersion().size());
}

// Scrolled with the arrow keys, the version list shows whole lines only: no
// text is drawn on the first or last pixel row of its viewport.
TEST_F(InputsAndSetupOverlayTest, AScrolledVersionListShowsNoLineCut)
{
    ASSERT_TRUE(pressKey(QStringLiteral("INST SETUP")));
    // The page must be visible before it is grabbed and scrolled, so that the list has its final
    // size.
    ASSERT_TRUE(waitFor([&] { return setupPage->isVisible(); }));
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("Part %1 v%1.0").arg(i);
    setupPage->showVersions(ten);
    QWidget* viewport = versions()->viewport();
    const QRgb text = QColor(Qt::white).rgb();
    // Looks at the top and bottom pixel rows of the viewport. White has a grey value of 255, so a
    // pixel above 127 counts as text, while the background and faint edges of letters do not.
    auto edgeHasText = [&] {
        const QImage shown = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y : {0, shown.height() - 1}) {
            for (int x = 0; x < shown.width(); ++x) {
                if (qGray(shown.pixel(x, y)) > qGray(text) / 2)
                    return true;
            }
        }
        return false;
    };
    QScrollBar* bar = versions()->verticalScrollBar();
    for (int step = 1; step <= 3; ++step) {
        // Kept to make sure that each key press really scrolled. Otherwise the check would look at
        // the same position again.
        const int before = bar->value();
        QTest::keyClick(versions(), Qt::Key_Down);
        // The position may change after the key event has returned, so it is awaited before the
        // grab.
        ASSERT_TRUE(waitFor([&] { return bar->value() > before; })) << "step " << step;
        // Three steps check several positions, since a step that is not a whole line may still
        // look right at the first one.
        EXPECT_FALSE(edgeHasText()) << "step " << step << " at " << bar->value();
    }
}
