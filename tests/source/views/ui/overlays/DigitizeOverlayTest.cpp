// The digitizer's page in the running program: the number of samples, the
// two progress bars with their prompts, and the texts a show refreshes.
#include "support/ui/InstrumentFixture.h"

#include "MainScreen.h"
#include "PromptEvent.h"
#include "UiHelpers.h"
#include "language/Language.h"
#include "overlays/DigitizeOverlay.h"
#include "overlays/FunctionOverlay.h"
#include "primary/AcquisitionSettings.h"
#include "primary/DigitizeOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/TriggerSetupOperation.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>

using namespace Kestrune;

namespace {

// The fixture starts the instrument, switches it to digitizing and keeps the page and its
// operation. Tests then call the operation's slots or emit its signals directly, so no real
// acquisition has to run, and read the labels and bars by object name.
class DigitizeOverlayTest : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        FunctionManager* functions = FunctionManager::instance();
        // The switch is only begun here, which is what the pending result says.
        ASSERT_EQ(functions->setDigitize(), MR_PENDING);
        // Both conditions are needed: the new function can be active while the interface is still
        // locked, and later requests need it unlocked.
        ASSERT_TRUE(waitFor([functions] {
            return functions->activePrimaryFunction() == FunctionManager::FN_DIGITIZE
                   && !functions->isFunctionInterfaceLocked();
        }));
        overlay = screen()->functionOverlay()->digitizeOverlay();
        digitize = DigitizeOperation::instance();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(overlay->isVisible());
    }

    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, so the instance may not exist yet.
        // English is restored because tests compare literal English texts.
        if (LookAndFeel::instance() != nullptr)
            LookAndFeel::instance()->setLanguage(LookAndFeel::ENGLISH);
        PromptEvent::clearPrompt();
        InstrumentFixture::TearDown();
    }

    // The lookup gives null for an unknown name, and callers use the result unchecked, so a
    // renamed widget ends the test program instead of failing one check.
    QLabel* label(char const* name) const { return overlay->findChild<QLabel*>(QString::fromLatin1(name)); }
    QProgressBar* bar(char const* name) const
    {
        return overlay->findChild<QProgressBar*>(QString::fromLatin1(name));
    }
    // Reads the colour the label really draws with, whichever palette role it uses for its text.
    static QColor textColour(QLabel* label) { return label->palette().color(label->foregroundRole()); }
    // The prompt line belongs to the main screen, not to this page, so it can also show what other
    // pages post.
    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }
    // Prompts travel as events, so the label empties some time after the call. Waiting for it
    // keeps an old text from satisfying, or spoiling, the next check.
    bool clearPrompt() const
    {
        PromptEvent::clearPrompt();
        return waitFor([this] { return prompt().isEmpty(); });
    }

    DigitizeOverlay* overlay = nullptr;
    DigitizeOperation* digitize = nullptr;
};

} // namespace

TEST_F(DigitizeOverlayTest, TheFormHasItsNamesAndSize)
{
    EXPECT_EQ(overlay->objectName(), QStringLiteral("Kestrune__DigitizeOverlay"));
    EXPECT_EQ(screen()->functionOverlay()->currentFunctionOverlayIndex(), FunctionOverlay::DIGITIZER_PAGE);
    // An upper bound and not an exact height, unlike the size of the bars below.
    EXPECT_LE(overlay->height(), 107);
    for (char const* name : {"m_pCaptureProgressBar", "m_pTransferProgressBar"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(bar(name), nullptr);
        EXPECT_EQ(bar(name)->size(), QSize(150, 10));
        EXPECT_TRUE(bar(name)->isVisible());
        EXPECT_FALSE(bar(name)->isTextVisible());
    }
}

TEST_F(DigitizeOverlayTest, TheTriggerCountShowsUpToTenMillionSamples)
{
    TriggerSetupOperation* setup = TriggerSetupOperation::instance();
    TriggerSettings* trigger = setup->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER);
    TriggerSettings* arm = setup->layerSettings(TriggerSettings::ARM_1_LAYER);
    // The count is the product of the layers' counts.
    const struct
    {
        unsigned triggerCount;
        unsigned armCount;
        char const* text;
        bool isError;
    } rows[] = {
        {10000000, 1, "10000000", false},
        {909091, 11, "Invalid parameter", true},
        {25, 1, "25", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        // Between these two calls the product mixes the new arm count with the old trigger count,
        // 11 * 10000000 in the second row. The label is therefore read after both are set.
        ASSERT_GE(arm->setMeasurementCount(row.armCount), 0);
        ASSERT_GE(trigger->setMeasurementCount(row.triggerCount), 0);
        ASSERT_EQ(setup->expectedMeasurements(), row.triggerCount * row.armCount);
        QLabel* value = label("m_pNumberOfSamplesVal");
        EXPECT_EQ(value->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(textColour(value), row.isError ? UiHelpers::getErrorColor() : QColor(Qt::white));
    }
}

TEST_F(DigitizeOverlayTest, AFullTransferPostsTheCompletionButAFullCaptureDoesNot)
{
    ASSERT_TRUE(clearPrompt());
    // The capture follows the inguard's progress; more than all is all.
    digitize->onDigitizeCaptureProgress(150);
    // 150 is held at the bar's maximum of 100.
    EXPECT_EQ(bar("m_pCaptureProgressBar")->value(), 100);
    emit digitize->transferProgressBarChanged(40);
    EXPECT_EQ(bar("m_pTransferProgressBar")->value(), 40);
    // Gives a wrongly posted prompt the chance to arrive. Without this the empty text would prove
    // nothing, as a posted prompt would still be waiting in the queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt(), QString());

    emit digitize->transferProgressBarChanged(100);
    EXPECT_EQ(bar("m_pTransferProgressBar")->value(), 100);
    EXPECT_TRUE(waitFor([this] { return prompt() == QStringLiteral("Data acquisition is completed."); }))
        << prompt().toStdString();

    // The completion text from the first transfer must be gone, or the wait below would succeed at
    // once.
    ASSERT_TRUE(clearPrompt());
    // A value beyond the end counts as a full transfer: the bar stops at 100 and the prompt is
    // posted again.
    emit digitize->transferProgressBarChanged(130);
    EXPECT_EQ(bar("m_pTransferProgressBar")->value(), 100);
    EXPECT_TRUE(waitFor([this] { return prompt() == QStringLiteral("Data acquisition is completed."); }));
}

TEST_F(DigitizeOverlayTest, ANewApertureResetsBothBarsAndAsksForTrig)
{
    // Both bars are moved away from 0 first, so that the zeros below show a reset.
    digitize->onDigitizeCaptureProgress(60);
    emit digitize->transferProgressBarChanged(30);
    ASSERT_TRUE(clearPrompt());

    emit digitize->apertureTimeAsString(QStringLiteral("1 ms"));
    EXPECT_EQ(label("m_pApertureVal")->text(), QStringLiteral("1 ms"));
    EXPECT_EQ(bar("m_pCaptureProgressBar")->value(), 0);
    EXPECT_EQ(bar("m_pTransferProgressBar")->value(), 0);
    EXPECT_TRUE(waitFor([this] {
        return prompt() == QStringLiteral("Press the TRIG key to start the acquisition.");
    })) << prompt().toStdString();
}

// The language is changed on a setup page while this page is away: the
// acquisition shown stays, and no prompt of this page reaches the setup page.
TEST_F(DigitizeOverlayTest, ALanguageChangeKeepsTheAcquisitionAndPostsNoPrompt)
{
    // Both bars are filled so that a reset would be visible. The full transfer also posts its
    // completion, which is cleared once the page is away.
    digitize->onDigitizeCaptureProgress(100);
    emit digitize->transferProgressBarChanged(100);
    FunctionOverlay* functions = screen()->functionOverlay();
    functions->showGenericFunction();
    ASSERT_TRUE(clearPrompt());

    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::GERMAN), MR_OK);
    // Delivers what the language change may have queued, so that the empty prompt below is a real
    // result.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt().isEmpty()) << prompt().toStdString();
    EXPECT_EQ(bar("m_pCaptureProgressBar")->value(), 100);
    EXPECT_EQ(bar("m_pTransferProgressBar")->value(), 100);

    // The aperture is written in the new language once the page is back.
    functions->showDigitize();
    EXPECT_EQ(label("m_pApertureVal")->text(), digitize->acquisitionSettings()->apertureAsFormattedString());
    // A new aperture announced by apertureTimeAsString would have reset this bar to 0. Writing the
    // aperture on a show must not do that.
    EXPECT_EQ(bar("m_pTransferProgressBar")->value(), 100);
}

TEST_F(DigitizeOverlayTest, AShowTranslatesTheCaptionsAndRereadsFilterAndCoupling)
{
    EXPECT_EQ(label("m_pLowPassFilter")->text(), language::translateToString(STR_LOW_PASS_FILTER) + ':');
    EXPECT_EQ(label("m_pCapture")->text(), language::translateToString(STR_CAPTURE));

    FunctionOverlay* functions = screen()->functionOverlay();
    // The page has to be hidden first, since the texts are refreshed when it goes from hidden to
    // shown.
    functions->showGenericFunction();
    ASSERT_FALSE(overlay->isVisible());
    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::GERMAN), MR_OK);
    // Stale texts stand for values that changed while the page was away.
    label("m_pLowPassFilterVal")->setText(QStringLiteral("stale"));
    label("m_pInputCouplingVal")->setText(QStringLiteral("stale"));

    functions->showDigitize();
    ASSERT_TRUE(overlay->isVisible());
    // The expected texts are built after the language change, so translateToString() already
    // returns the German ones.
    const struct
    {
        char const* name;
        QString text;
    } rows[] = {
        {"m_pLowPassFilter", language::translateToString(STR_LOW_PASS_FILTER) + ':'},
        {"m_pAperture", language::translateToString(STR_APERTURE) + ':'},
        {"m_pNumberOfSamples", language::translateToString(STR_DIGITIZE_NO_OF_SAMPLES) + ':'},
        {"m_pInputCoupling", language::translateToString(STR_INPUT_COUPLING_AND_IMPEDANCE) + ':'},
        {"m_pCapture", language::translateToString(STR_CAPTURE)},
        {"m_pTransfer", language::translateToString(STR_TRANSFER)},
        {"m_pLowPassFilterVal",
         language::translateToString(DigitizeOperation::convertToStringEnum(digitize->lowPassFilter()))},
        {"m_pInputCouplingVal",
         language::translateToString(DigitizeOperation::convertToStringEnum(digitize->couplingZinVolts()))},
    };
    // Shows that the language really changed. If it had not, untranslated captions would match the
    // table as well.
    EXPECT_NE(rows[0].text, QStringLiteral("Low pass filter:"));
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(label(row.name)->text(), row.text);
    }

    // The current input's coupling is read when current is digitized.
    ASSERT_GE(digitize->setInputToAmperes(), 0);
    // Made stale again because the change of input may have updated the label already. The page
    // must be hidden and shown once more to prove that the show itself reads the value.
    label("m_pInputCouplingVal")->setText(QStringLiteral("stale"));
    functions->showGenericFunction();
    functions->showDigitize();
    // The same label now takes couplingZinAmps(), where the table above used couplingZinVolts().
    EXPECT_EQ(label("m_pInputCouplingVal")->text(),
              language::translateToString(DigitizeOperation::convertToStringEnum(digitize->couplingZinAmps())));
}
