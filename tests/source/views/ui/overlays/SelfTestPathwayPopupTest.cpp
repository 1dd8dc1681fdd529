// The pathway self test's popup over the pathway adapter in the running
// program: its captions, the step's texts, and the focus after an edit.
#include "support/ui/InstrumentFixture.h"

#include "MainScreen.h"
#include "language/Language.h"
#include "overlays/SelfTestPathwayPopup.h"
#include "popups/PopupGridEditableCatalog.h"
#include "primary/SelfTestOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/SelfTestAdapters.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <memory>

using namespace Kestrune;

namespace {

class SelfTestPathwayPopupTest : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        // The adapter belongs to the self test operation and lives as long as the program does;
        // the fixture owns just the popup.
        adapter = SelfTestOperation::instance()->selfTestPathwayTestsModel();
        ASSERT_NE(adapter, nullptr);
        popup = std::make_unique<SelfTestPathwayPopup>();
        popup->initialize(adapter);
        // What the pathway soft-key item connects.
        QObject::connect(adapter, &SelfTestPathwayAdapter::updateDescriptionToGui, popup.get(),
                         &SelfTestPathwayPopup::OnUpdateDescriptionToGui);
        QObject::connect(adapter, &SelfTestPathwayAdapter::updateNominalValueAsString, popup.get(),
                         &SelfTestPathwayPopup::onUpdateNominalValueAsString);
        QObject::connect(adapter, &SelfTestPathwayAdapter::updatedMeasuredValueAsString, popup.get(),
                         &SelfTestPathwayPopup::onUpdatedMeasuredValueAsString);
        QObject::connect(adapter, &SelfTestPathwayAdapter::updateStepLimitsAsString, popup.get(),
                         &SelfTestPathwayPopup::onUpdateStepLimitsAsString);
    }

    void TearDown() override
    {
        // The popup goes first, while the adapter it shows still exists. The language is then put
        // back because one test switches it to German, and the base class shuts down last.
        popup.reset();
        if (LookAndFeel::instance() != nullptr)
            LookAndFeel::instance()->setLanguage(LookAndFeel::ENGLISH);
        InstrumentFixture::TearDown();
    }

    QString text(char const* name) const { return popup->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    CustomWidget::PopupGridEditableCatalog* grid() const
    {
        return popup->findChild<CustomWidget::PopupGridEditableCatalog*>(QStringLiteral("m_pTable"));
    }

    SelfTestPathwayAdapter* adapter = nullptr;
    std::unique_ptr<SelfTestPathwayPopup> popup;
};

} // namespace

TEST_F(SelfTestPathwayPopupTest, TheFormIsTheGridOverTheAdapterWithItsLines)
{
    EXPECT_EQ(popup->objectName(), QStringLiteral("Kestrune__SelfTestPathwayPopup"));
    EXPECT_EQ(popup->model(), adapter);
    EXPECT_EQ(grid()->model(), adapter);
    EXPECT_EQ(grid()->height(), 40);
    EXPECT_EQ(popup->findChild<QLabel*>(QStringLiteral("m_pTextLabel"))->height(), 25);
    // Resizing the table resizes the popup with it: the grid goes from 40 to 60 high, and the
    // popup's height becomes the same 60.
    popup->changeTableSize(470, 60);
    EXPECT_EQ(grid()->size(), QSize(470, 60));
    EXPECT_EQ(popup->height(), 60);
}

TEST_F(SelfTestPathwayPopupTest, EachCaptionGetsExactlyOneSeparator)
{
    popup->setTestAttributeNames(QString(), QStringLiteral("Measured"), QStringLiteral("Limits:"));
    // An empty caption still gets its separator, so the label reads ":" and not an empty string.
    EXPECT_EQ(text("m_pNominal"), QStringLiteral(":"));
    EXPECT_EQ(text("m_pMeasured"), QStringLiteral("Measured:"));
    // The given text is kept as it is; one separator follows it.
    EXPECT_EQ(text("m_pLimits"), QStringLiteral("Limits::"));
}

TEST_F(SelfTestPathwayPopupTest, TheStepsTextsArriveThroughTheAdapter)
{
    // The signals are emitted on the adapter, so the connections made in the set-up are part of
    // what is tested.
    emit adapter->updateDescriptionToGui(QStringLiteral("<b>Path 3</b>"));
    emit adapter->updateNominalValueAsString(QStringLiteral("1.000 V"));
    // One signal fills two labels, the value and the one named for a percentage, which takes
    // whatever text it is given, here "PASS".
    emit adapter->updatedMeasuredValueAsString(QStringLiteral("0.999 V"), QStringLiteral("PASS"));
    emit adapter->updateStepLimitsAsString(QStringLiteral("0.900 V"), QStringLiteral("1.100 V"));
    const struct
    {
        char const* name;
        char const* text;
    } rows[] = {
        {"m_pTextLabel", "<b>Path 3</b>"}, {"m_pNominalValue", "1.000 V"}, {"m_pMeasuredValue", "0.999 V"},
        {"m_pMeasuredPercentage", "PASS"}, {"m_pLimitsLow", "0.900 V"},   {"m_pLimitsTo", "to"},
        {"m_pLimitsHigh", "1.100 V"},
    };
    // "to" is carried by none of the signals; the popup writes it itself when the limits arrive.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text(row.name), QString::fromLatin1(row.text));
    }
    // The description is drawn with its tags, not read as markup.
    auto* description = popup->findChild<QLabel*>(QStringLiteral("m_pTextLabel"));
    // As rich text the tags would take no room and the hint would be narrower than the raw string.
    // A hint at least as wide as the string with its tags shows that they are drawn as characters.
    EXPECT_GE(description->sizeHint().width(), description->fontMetrics().horizontalAdvance(description->text()));
}

TEST_F(SelfTestPathwayPopupTest, EveryLimitsUpdateWritesToInTheCurrentLanguage)
{
    emit adapter->updateStepLimitsAsString(QStringLiteral("1"), QStringLiteral("2"));
    ASSERT_EQ(text("m_pLimitsTo"), QStringLiteral("to"));
    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::GERMAN), MR_OK);
    const QString german = language::translateToString(STR_TO);
    // The two words must differ, or the last check would pass with the English text still in
    // place.
    ASSERT_NE(german, QStringLiteral("to"));
    // The same limits are sent again, so "to" has to be rewritten even when neither value has
    // changed.
    emit adapter->updateStepLimitsAsString(QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_EQ(text("m_pLimitsTo"), german);
}

TEST_F(SelfTestPathwayPopupTest, AnEditEndingWhileShownReturnsTheCursorButNotWhileHidden)
{
    // A separate top-level window that can hold the focus, so that a popup taking it wrongly is
    // noticed.
    QLineEdit elsewhere;
    popup->show();
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus();
    popup->hide();
    // Window activation is completed by the window system later, so the focus is waited for before
    // the edit is ended.
    ASSERT_TRUE(waitFor([&] { return elsewhere.hasFocus(); }));
    emit grid()->editModeChanged(false);
    EXPECT_TRUE(elsewhere.hasFocus());

    popup->show();
    popup->activateWindow();
    // A widget has the focus only while its window is active; without this wait the focus checks
    // below would depend on timing.
    ASSERT_TRUE(waitFor([&] { return popup->isActiveWindow(); }));
    emit grid()->editModeChanged(true);
    // Starting an edit takes the focus off the table, so finding it there afterwards is the work
    // of the edit's end.
    EXPECT_FALSE(grid()->tableView()->hasFocus());
    emit grid()->editModeChanged(false);
    EXPECT_TRUE(grid()->tableView()->hasFocus());
    // The cursor comes back to column 1, not to the first column.
    EXPECT_EQ(grid()->tableView()->currentIndex().column(), 1);
}
