/*
 * Types an aperture on the instrument's panel keys and follows it through the catalog's cell
 * editor, the edit manager and the digitizer's adapter to the stored setting and the inguard
 * command. The fixture powers the instrument on, selects the digitizer and waits for its start-up
 * traffic before it opens the popup, because the tests count commands from that point. Panel keys
 * take effect with a delay, so results are awaited with waitFor before state that depends on them
 * is read. The three tests cover an accepted value, a refused one and an abandoned one.
 */
#include "support/ui/InstrumentFixture.h"

#include "EntryMessage.h"
#include "FunctionManager.h"
#include "MResult.h"
#include "MainScreen.h"
#include "UiEditManager.h"
#include "adapters/DigitizeAdapter.h"
#include "guardcrossing/InGuardCommands.h"
#include "guardcrossing/MessageTypes.h"
#include "popups/PopupCatalog.h"
#include "primary/AcquisitionSettings.h"
#include "primary/DigitizeOperation.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Kestrune;
using namespace Testing;
using CustomWidget::PopupCatalog;

namespace {

// The digitizer's Measure Setup catalog on the screen, wired to the edit
// manager as its soft key wires it, the cursor on the aperture row.
class CatalogOverAdapter : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        ASSERT_TRUE(pressKey(QStringLiteral("DIGITIZE")));
        // The digitizer's list has reached the inguard whole before the
        // aperture commands are counted.
        ASSERT_TRUE(waitFor([this] {
            return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_DIGITIZE
                && !FunctionManager::instance()->isFunctionInterfaceLocked()
                && inguardHasListFor(InGuardCommands::DIGITIZE_VOLTAGE);
        }));
        // The digitizer's instruction is on the prompt line before any entry.
        ASSERT_TRUE(waitFor([this] { return !prompt().isEmpty(); }));
        // The adapter comes from the digitizer operation and is held as a plain pointer, while the
        // popup belongs to the fixture. The popup is thus a view of the model the instrument
        // itself uses.
        adapter = DigitizeOperation::instance()->digitizeMeasureModel();
        ASSERT_NE(adapter, nullptr);
        popup = std::make_unique<PopupCatalog>(screen());
        popup->initialize(adapter);
        UiEditManager* edits = UiEditManager::instance();
        // The edit state travels both ways: the popup tells the manager that a cell is being
        // edited, and the manager's signal reaches the popup. Both names are overloaded, so
        // qOverload picks the signature; without it the connect would not compile.
        QObject::connect(popup.get(), &PopupCatalog::editModeChanged, edits,
                         qOverload<bool>(&UiEditManager::onEditModeChanged));
        QObject::connect(edits, qOverload<bool, QEvent*>(&UiEditManager::editModeChanged), popup.get(),
                         &PopupCatalog::onEditModeChanged);
        popup->show();
        // The popup sits on the main screen, so it is the screen's window that must be active
        // before the table can hold the keyboard focus checked below.
        screen()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
        popup->setFocusToTable(DigitizeAdapter::ROW_APERTURE);
        ASSERT_EQ(QApplication::focusWidget(), popup->tableView());
        // Taken last, so that aperture commands sent during setup are not counted. Tests compare
        // against this number instead of zero.
        aperturesBefore = apertureCommands();
    }

    void TearDown() override
    {
        // The popup goes before the base fixture is torn down. Were a parent screen destroyed
        // first, it would delete the popup as its child and the unique_ptr would then delete it a
        // second time.
        popup.reset();
        InstrumentFixture::TearDown();
    }

    static AcquisitionSettings* acquisition() { return DigitizeOperation::instance()->acquisitionSettings(); }

    int apertureCommands() const
    {
        return int(inguardCommands().count(APERTURE_TIME));
    }

    // Finds the open cell editor, or null when there is none. Hidden line edits are passed over,
    // so an editor that is closed but not yet destroyed does not count as open.
    QLineEdit* editor() const
    {
        for (QLineEdit* editor : popup->tableView()->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    // Types the keys on the panel and waits until the editor shows them.
    bool type(QStringList const& keys, QString const& shown)
    {
        // Stops at the first key that cannot be pressed. The editor may not exist until the first
        // key has been handled, hence the null check in the wait below.
        for (QString const& key : keys) {
            if (!pressKey(key))
                return false;
        }
        return waitFor([&] { return editor() != nullptr && editor()->text() == shown; });
    }

    QString apertureCell() const { return adapter->index(DigitizeAdapter::ROW_APERTURE, 1).data().toString(); }
    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }

    DigitizeAdapter* adapter = nullptr;
    std::unique_ptr<PopupCatalog> popup;
    int aperturesBefore = 0;
};

} // namespace

TEST_F(CatalogOverAdapter, AValidApertureTypedOnThePanelReachesTheInguard)
{
    ASSERT_TRUE(type({"0", ".", "0", "0", "1"}, QStringLiteral("0.001")));
    EXPECT_TRUE(UiEditManager::instance()->isEditEnabled());
    ASSERT_TRUE(pressKey(QStringLiteral("ENTER")));
    // Expects exactly one command more than before, so typing the five keys must not send partial
    // values such as 0.0 on the way.
    EXPECT_TRUE(waitFor([this] { return apertureCommands() == aperturesBefore + 1; }));
    EXPECT_NEAR(acquisition()->apertureTime(), 0.001, 1e-12);
    EXPECT_TRUE(waitFor([this] { return editor() == nullptr && !UiEditManager::instance()->isEditEnabled(); }));
    EXPECT_EQ(apertureCell(), acquisition()->apertureAsFormattedString());
    EXPECT_EQ(popup->tableView()->currentIndex().row(), int(DigitizeAdapter::ROW_APERTURE));
}

// The aperture cell has no validator: the setter alone refuses the value. The
// refusal says why, with the limits, and ends the entry as ENTER always does:
// the cell shows the stored aperture. The message stays until the next key.
TEST_F(CatalogOverAdapter, AnApertureOutOfRangeIsRefusedWithItsLimitsUntilTheNextKey)
{
    // Value, cell text and prompt are recorded before any key is typed, since each of them must be
    // found unchanged or restored at the end.
    const double stored = acquisition()->apertureTime();
    const QString storedText = apertureCell();
    // The digitizer's own instruction comes back after the message.
    const QString promptBefore = prompt();
    AcquisitionSettings const* settings = acquisition();
    // The expected message is built from the limits the settings report, so the test follows them
    // if they change.
    const QString refused = EntryMessage::text(
        MR_OUTSIDE_LIMITS, EntryMessage::limits(settings->minimumApertureTime(), settings->maximumApertureTime()));
    ASSERT_TRUE(type({"5"}, QStringLiteral("5")));
    ASSERT_TRUE(pressKey(QStringLiteral("ENTER")));
    EXPECT_TRUE(waitFor([&] { return prompt() == refused; })) << prompt().toStdString();
    ASSERT_TRUE(waitFor([this] { return editor() == nullptr && !UiEditManager::instance()->isEditEnabled(); }));
    EXPECT_FALSE(popup->isEditing());
    EXPECT_EQ(apertureCell(), storedText);
    EXPECT_EQ(acquisition()->apertureTime(), stored);
    // Checked after the editor has closed, because closing it could itself reset the prompt line.
    EXPECT_EQ(prompt(), refused) << "the closing editor took the message away";

    // The editor is already closed, so BACK serves here as the next key: it brings the earlier
    // prompt back and must leave the aperture alone.
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    EXPECT_TRUE(waitFor([&] { return prompt() == promptBefore; })) << prompt().toStdString();
    EXPECT_EQ(apertureCell(), storedText);
    EXPECT_EQ(acquisition()->apertureTime(), stored);
    EXPECT_EQ(apertureCommands(), aperturesBefore);
    // Calls the model directly, without editor or panel, to show that setData itself reports the
    // refusal.
    EXPECT_FALSE(adapter->setData(adapter->index(DigitizeAdapter::ROW_APERTURE, 1), QStringLiteral("5")));
}

TEST_F(CatalogOverAdapter, ClearEmptiesTheEditorAndBackClosesItWithoutACommand)
{
    ASSERT_TRUE(type({"0", ".", "0", "0", "2"}, QStringLiteral("0.002")));
    // CE empties the text but leaves the editor open, so the 2 typed next starts a fresh entry in
    // it and does not extend 0.002.
    ASSERT_TRUE(pressKey(QStringLiteral("CE")));
    ASSERT_TRUE(waitFor([this] { return editor() != nullptr && editor()->text().isEmpty(); }));
    ASSERT_TRUE(type({"2"}, QStringLiteral("2")));
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    ASSERT_TRUE(waitFor([this] { return editor() == nullptr && !UiEditManager::instance()->isEditEnabled(); }));
    EXPECT_EQ(QApplication::focusWidget(), popup->tableView()) << "the cursor is back on the row";
    EXPECT_EQ(popup->tableView()->currentIndex().row(), int(DigitizeAdapter::ROW_APERTURE));
    EXPECT_FALSE(popup->isEditing());
    // A later key proves the panel's keys are read past BACK.
    ASSERT_TRUE(pressKey(QStringLiteral("Up")));
    ASSERT_TRUE(waitFor([this] { return popup->tableView()->currentIndex().row() == 0; }));
    EXPECT_EQ(apertureCommands(), aperturesBefore);
    EXPECT_EQ(FunctionManager::instance()->activePrimaryFunction(), FunctionManager::FN_DIGITIZE)
        << "BACK only ended the edit";
}
