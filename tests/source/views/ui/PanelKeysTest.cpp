#include "support/ui/InstrumentFixture.h"

#include "FrontPanelManager.h"
#include "EntryMessage.h"
#include "FunctionManager.h"
#include "MResult.h"
#include "MainScreen.h"
#include "UiHelpers.h"
#include "UiEditManager.h"
#include "adapters/DigitizeAdapter.h"
#include "adapters/DisplaySettingsAdapter.h"
#include "adapters/InstrumentSettingsAdapter.h"
#include "guardcrossing/MessageTypes.h"
#include "language/Language.h"
#include "popups/AperturePopup.h"
#include "primary/AcquisitionSettings.h"
#include "primary/DciShuntOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/ShuntAdapters.h"
#include "popups/AlphaKeyBoard.h"
#include "setup/ShuntPropertyList.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyShowKeyboardItem.h"
#include "primary/PrimaryOperation.h"
#include "primary/RfPowerOperation.h"
#include "overlays/RfPowerOverlay.h"
#include "rsnrpz_fake.h"
#include "popups/PopupCatalog.h"
#include "popups/PopupRadioList.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/TriggerSetupOperation.h"
#include "setup/TriggerSettings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <functional>

using namespace Kestrune;
using namespace Testing;

namespace {

// The instrument on a display whose window system never activates its window,
// as on its own display (no window manager) or with the keys typed into
// another window on a desktop.
class PanelKeysWithoutActivation : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        loseTheWindowSystemFocus();
        QApplication::setActiveWindow(nullptr);
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    }

    // No window holds the window system's focus, as without a window
    // manager: a window that had it is gone, and none took it over.
    static void loseTheWindowSystemFocus()
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    }

    // The popup of that kind that shows the model, if one is shown.
    template <class Popup = CustomWidget::PopupCatalog>
    Popup* shownPopupOf(QAbstractItemModel const* model) const
    {
        for (auto* popup : screen()->findChildren<Popup*>()) {
            if (popup->isVisible() && popup->model() == model)
                return popup;
        }
        return nullptr;
    }

    static QLineEdit* shownEditor(QTableView const* table)
    {
        for (QLineEdit* editor : table->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    AperturePopup* shownAperturePopup() const
    {
        for (AperturePopup* popup : screen()->findChildren<AperturePopup*>()) {
            if (popup->isVisible())
                return popup;
        }
        return nullptr;
    }

    bool isKeyShown(INTERNATIONAL_STRING id) const
    {
        // A two-line label reads "line 1\nline 2" on its key.
        return softkeyTexts().contains(language::translateToString(id).replace(QLatin1Char('|'), QLatin1Char('\n')));
    }

    // Whether the list's cursor row is drawn: its text on the highlight yellow.
    bool isCursorRowDrawn(QTableView* table) const
    {
        const QImage shown = grabScreen();
        const QRect area(table->mapTo(screen(), QPoint(0, 0)), table->size());
        const QRgb yellow = UiHelpers::getQuarlYellowBrush().color().rgb();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (shown.valid(x, y) && shown.pixel(x, y) == yellow)
                    return true;
            }
        }
        return false;
    }

    int apertureCommands() const { return int(inguardCommands().count(APERTURE_TIME)); }

    // DCI Ext Shunt, Select Shunt, Manage Shunts: the properties of the
    // shunt in use, with the cursor on that row.
    QTableView* openShuntPropertiesAt(int row)
    {
        ManageShuntsAdapter* properties = DciShuntOperation::instance()->editShuntSettings();
        for (const char* key : {"MORE", "F4"})
            EXPECT_TRUE(pressKey(QString::fromLatin1(key)));
        // The keys stay locked until the function change has reached the inguard.
        EXPECT_TRUE(waitFor([this] { return isKeyShown(STR_SK_SHUNT_SELECT) && !FrontPanelManager::areFrontPanelKeysLocked(); }));
        EXPECT_TRUE(pressKey(QStringLiteral("F4")));
        EXPECT_TRUE(waitFor([this] { return isKeyShown(STR_SK_SHUNT_MANAGE); }));
        EXPECT_TRUE(pressKey(QStringLiteral("F5")));
        if (!waitFor([&] { return shownPopupOf(properties) != nullptr; }))
            return nullptr;
        QTableView* table = shownPopupOf(properties)->tableView();
        while (table->currentIndex().row() < row) {
            const int current = table->currentIndex().row();
            EXPECT_TRUE(pressKey(QStringLiteral("Down")));
            if (!waitFor([&] { return table->currentIndex().row() == current + 1; }))
                return nullptr;
        }
        return table;
    }

    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }

    static QString pressTrigPrompt() { return language::translateToString(STR_PRESS_TRIG_KEY); }

    // DIGITIZE, until the digitizer asks for TRIG and the panel takes keys:
    // the prompt comes with the menus, while the panel still drops keys until
    // the inguard has the function.
    bool enterTheDigitizer()
    {
        return pressKey(QStringLiteral("DIGITIZE"))
            && waitFor([this] { return prompt() == pressTrigPrompt() && !FrontPanelManager::areFrontPanelKeysLocked(); });
    }
};

} // namespace

// DCV, Measure Setup, down to Manual and SELECT: the cursor row is drawn, the
// manual row's NPLC key shows, and an NPLC typed on the panel reaches the
// inguard.
TEST_F(PanelKeysWithoutActivation, TheApertureListTakesArrowsSelectAndAnNplc)
{
    AcquisitionSettings* settings =
        FunctionManager::instance()->primaryOperation(FunctionManager::FN_DCV)->acquisitionSettings();
    ASSERT_NE(settings->apertureMode(), AcquisitionSettings::MANUAL);
    ASSERT_TRUE(pressKey(QStringLiteral("DCV")));
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    ASSERT_TRUE(waitFor([this] { return shownAperturePopup() != nullptr; }));
    AperturePopup* popup = shownAperturePopup();
    EXPECT_TRUE(waitFor([&] { return isCursorRowDrawn(popup->tableView()); })) << "no row drawn focused";

    // From the default mode the manual row is two rows down.
    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    ASSERT_TRUE(waitFor([this] { return isKeyShown(STR_SK_EDIT_NPLC); }))
        << softkeyTexts().join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(pressKey(QStringLiteral("SELECT")));
    ASSERT_TRUE(waitFor([&] { return settings->apertureMode() == AcquisitionSettings::MANUAL; }));

    const int before = apertureCommands();
    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    ASSERT_TRUE(waitFor([&] { return popup->nplcField()->hasFocus(); }));
    for (const char* key : {"1", "0", "ENTER"})
        ASSERT_TRUE(pressKey(QString::fromLatin1(key)));
    EXPECT_TRUE(waitFor([&] { return apertureCommands() > before; }));
    EXPECT_NEAR(settings->nplc(), 10.0, 1e-9);
}

// DIGITIZE waits for TRIG; TRIG captures, and the samples reach the queue
// and end the acquisition, as the inguard sends them.
TEST_F(PanelKeysWithoutActivation, TheTrigKeyTakesADigitizerCaptureToItsEnd)
{
    inguard.setReadingKind(simulation::InguardSimulator::BY_FUNCTION);
    inguard.setStreaming(true);
    ASSERT_TRUE(enterTheDigitizer()) << prompt().toStdString();

    ASSERT_TRUE(pressKey(QStringLiteral("TRIG")));
    const QString completed = language::translateToString(STR_DIGITIZE_ACQUISITION_COMPLETED);
    EXPECT_TRUE(waitFor([&] { return prompt() == completed; })) << prompt().toStdString();
    EXPECT_FALSE(DigitizeOperation::instance()->dataAcquisitionInProgress());
    EXPECT_TRUE(DigitizeOperation::instance()->isDigitizeDataAvailable());
}

// DIGITIZE, Measure Setup, the aperture row: 5 is refused with the limits of
// the aperture. ENTER ends the entry whatever the outcome: the editor closes
// and the list shows the stored aperture again, as before the entry. The
// message stays until the next key, which brings the digitizer's own
// instruction back.
TEST_F(PanelKeysWithoutActivation, ARefusedDigitizerApertureClosesOnTheStoredValueWithItsMessage)
{
    DigitizeAdapter* measureSetup = DigitizeOperation::instance()->digitizeMeasureModel();
    AcquisitionSettings const* acquisition = DigitizeOperation::instance()->acquisitionSettings();
    ASSERT_TRUE(enterTheDigitizer()) << prompt().toStdString();
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    ASSERT_TRUE(waitFor([&] { return shownPopupOf(measureSetup) != nullptr; }));
    QTableView* table = shownPopupOf(measureSetup)->tableView();
    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    ASSERT_TRUE(waitFor([&] { return table->currentIndex().row() == DigitizeAdapter::ROW_APERTURE; }));
    const double stored = acquisition->apertureTime();
    const QString storedText = acquisition->apertureAsFormattedString();
    const QImage listBefore = table->grab().toImage();
    const int commandsBefore = apertureCommands();

    ASSERT_TRUE(pressKey(QStringLiteral("5")));
    ASSERT_TRUE(
        waitFor([&] { return shownEditor(table) != nullptr && shownEditor(table)->text() == QStringLiteral("5"); }));
    ASSERT_TRUE(pressKey(QStringLiteral("ENTER")));
    const QString refusal =
        EntryMessage::text(MR_OUTSIDE_LIMITS,
                           EntryMessage::limits(acquisition->minimumApertureTime(), acquisition->maximumApertureTime()));
    EXPECT_TRUE(waitFor([&] { return prompt() == refusal; })) << prompt().toStdString();
    EXPECT_TRUE(waitFor([&] { return shownEditor(table) == nullptr && !UiEditManager::instance()->isEditEnabled(); }))
        << "the editor still holds " << (shownEditor(table) != nullptr ? shownEditor(table)->text().toStdString() : "");
    EXPECT_EQ(measureSetup->index(DigitizeAdapter::ROW_APERTURE, 1).data().toString(), storedText);
    EXPECT_TRUE(waitFor([&] { return table->grab().toImage() == listBefore; }))
        << "the list differs from before the entry";
    EXPECT_EQ(prompt(), refusal) << "the closing editor took the message away";
    EXPECT_EQ(acquisition->apertureTime(), stored);
    EXPECT_EQ(apertureCommands(), commandsBefore);

    ASSERT_TRUE(pressKey(QStringLiteral("Up")));
    EXPECT_TRUE(waitFor([&] { return prompt() == pressTrigPrompt(); })) << prompt().toStdString();
    EXPECT_TRUE(waitFor([&] { return table->currentIndex().row() == DigitizeAdapter::ROW_LOW_PASS_FILTER; }));
}

// A digit on a highlighted editable row opens the editor with that digit as
// its first character, in a plain field and in a masked one.
TEST_F(PanelKeysWithoutActivation, TheDigitThatOpensAnEditorIsItsFirstCharacter)
{
    struct Entry
    {
        int row;
        QStringList keys;
        QString shown;
        std::function<bool()> isStored;
    };
    LookAndFeel* look = LookAndFeel::instance();
    const Entry entries[] = {
        {DisplaySettingsAdapter::ROW_BRIGHTNESS, {"4", "2"}, QStringLiteral("42"),
         [look] { return look->displayBrightness() == 42; }},
        {DisplaySettingsAdapter::ROW_BACKLIGHT_DIMMER, {"0", "1", "3", "0"}, QStringLiteral("01:30"),
         [look] { return look->screenTimeoutInSeconds() == 5400; }},
    };

    ASSERT_TRUE(pressKey(QStringLiteral("INST SETUP")));
    ASSERT_TRUE(pressKey(QStringLiteral("F2")));
    ASSERT_TRUE(waitFor([this] { return shownPopupOf(GlobalSetupOperation::instance()->instrumentSettingsModel()) != nullptr; }));
    ASSERT_TRUE(pressKey(QStringLiteral("SELECT")));
    DisplaySettingsAdapter* display = GlobalSetupOperation::instance()->displaySettingsModel();
    ASSERT_TRUE(waitFor([&] { return shownPopupOf(display) != nullptr; }));
    QTableView* table = shownPopupOf(display)->tableView();
    for (Entry const& entry : entries) {
        SCOPED_TRACE(entry.shown.toStdString());
        while (table->currentIndex().row() < entry.row) {
            const int row = table->currentIndex().row();
            ASSERT_TRUE(pressKey(QStringLiteral("Down")));
            ASSERT_TRUE(waitFor([&] { return table->currentIndex().row() == row + 1; }));
        }
        // Showing the list may have given a window the focus again.
        loseTheWindowSystemFocus();
        ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
        for (QString const& key : entry.keys)
            ASSERT_TRUE(pressKey(key));
        EXPECT_TRUE(waitFor([&] { return shownEditor(table) != nullptr && shownEditor(table)->text() == entry.shown; }))
            << (shownEditor(table) != nullptr ? shownEditor(table)->text().toStdString() : "no editor");
        ASSERT_TRUE(pressKey(QStringLiteral("ENTER")));
        EXPECT_TRUE(waitFor(entry.isStored));
        ASSERT_TRUE(waitFor([&] { return shownEditor(table) == nullptr; }));
    }
}

// A key pressed while the click of the soft key that opens a popup still
// plays reaches that popup once it shows.
TEST_F(PanelKeysWithoutActivation, AKeyPressedAsAPopupOpensReachesThePopup)
{
    QAbstractItemModel const* settings = GlobalSetupOperation::instance()->instrumentSettingsModel();
    ASSERT_TRUE(pressKey(QStringLiteral("INST SETUP")));
    ASSERT_TRUE(waitFor([this] { return isKeyShown(STR_SK_INSTRUMENT_SETTINGS); }));
    // Both keys reach the instrument together, well inside the click.
    ASSERT_TRUE(pressKey(QStringLiteral("F2")));
    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    ASSERT_TRUE(waitFor([&] { return shownPopupOf(settings) != nullptr; }));
    // The list opens on its first row; the held key moved it as the list showed.
    EXPECT_EQ(shownPopupOf(settings)->tableView()->currentIndex().row(), 1);
}

// Typed on the panel, letters chosen with SELECT and digits from the keypad,
// an asset number stops at the 32 characters a name may have, and what the
// keyboard shows is what the shunt keeps.
TEST_F(PanelKeysWithoutActivation, TheAssetKeyboardStopsAtTheLengthItStores)
{
    ASSERT_NE(openShuntPropertiesAt(0), nullptr);
    ASSERT_TRUE(pressKey(QStringLiteral("SELECT")));
    CustomWidget::AlphaKeyBoard* keyboard = MenuManager::instance()->keyboardItem()->keyboard();
    ASSERT_TRUE(waitFor([&] { return keyboard->isVisible(); }));
    constexpr int TYPED = 44;
    for (int i = 0; i < TYPED / 2; ++i) {
        ASSERT_TRUE(pressKey(QStringLiteral("SELECT")));
        ASSERT_TRUE(pressKey(QString::number(i % 10)));
    }
    // The last key, even when refused, has been handled once the panel's
    // next key shows.
    ASSERT_TRUE(pressKey(QStringLiteral("Right")));
    ASSERT_TRUE(waitFor([&] { return keyboard->selection() == 1; }));
    const QString shown = keyboard->lineEdit()->text();
    EXPECT_EQ(shown.size(), CustomWidget::AlphaKeyBoard::MAXIMUM_TEXT_LENGTH) << shown.toStdString();
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    EXPECT_TRUE(waitFor([&] { return ShuntPropertyList::instance()->highlightedProperties().AssetNumber == shown; }))
        << ShuntPropertyList::instance()->highlightedProperties().AssetNumber.toStdString();
}

namespace {

// A refused entry that the user leaves: by BACK, by a function key or by a
// setup key.
struct LeftEntry
{
    const char* name;
    const char* leavingKey;
};

void PrintTo(LeftEntry const& entry, std::ostream* os)
{
    *os << entry.leavingKey;
}

class ALeftRefusedEntry : public PanelKeysWithoutActivation, public ::testing::WithParamInterface<LeftEntry>
{
protected:
    // With a sensor on its port, so that RF power can be chosen.
    void SetUp() override
    {
        rfsensor::fake::reset();
        rfsensor::fake::plug(rfsensor::fake::defaultSensor());
        PanelKeysWithoutActivation::SetUp();
    }

    // Types the keys into the row the table opened at, checks the field
    // shows them and ENTER is refused with that message: the entry ends with
    // the setting's value kept and the message stays. Then presses the
    // leaving key: the prompt line is drawn again as it was before the
    // entry.
    void enterRefuseAndLeave(QTableView* table, QStringList const& keys, QString const& shown,
                             QString const& refusal, std::function<QString()> const& value)
    {
        ASSERT_NE(table, nullptr);
        const QString kept = value();
        QLabel* promptLine = screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"));
        const QImage promptBefore = promptLine->grab().toImage();

        for (QString const& key : keys)
            ASSERT_TRUE(pressKey(key));
        ASSERT_TRUE(waitFor([&] { return shownEditor(table) != nullptr && shownEditor(table)->text() == shown; }))
            << (shownEditor(table) != nullptr ? shownEditor(table)->text().toStdString() : "no editor");
        ASSERT_TRUE(pressKey(QStringLiteral("ENTER")));
        EXPECT_TRUE(waitFor([&] { return prompt() == refusal; })) << prompt().toStdString();
        EXPECT_TRUE(waitFor([&] {
            return shownEditor(table) == nullptr && !UiEditManager::instance()->isEditEnabled();
        })) << "the refused entry is still open";
        EXPECT_EQ(value(), kept);
        EXPECT_EQ(prompt(), refusal) << "the closing editor took the message away";

        ASSERT_TRUE(pressKey(QString::fromLatin1(GetParam().leavingKey)));
        ASSERT_TRUE(waitFor([&] { return !table->isVisible() || shownEditor(table) == nullptr; }));
        EXPECT_FALSE(UiEditManager::instance()->isEditEnabled()) << "the entry is still open";
        EXPECT_TRUE(waitFor([&] { return promptLine->grab().toImage() == promptBefore; })) << prompt().toStdString();
        EXPECT_EQ(value(), kept);
    }

    QTableView* openTriggerDelayValue()
    {
        QAbstractItemModel* delays = TriggerSetupOperation::instance()->advancedTriggerEventDelayModel();
        EXPECT_TRUE(pressKey(QStringLiteral("TRIG SETUP")));
        // Down to the delay row, whose list opens with SELECT.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(pressKey(QStringLiteral("Down")));
        EXPECT_TRUE(pressKey(QStringLiteral("SELECT")));
        CustomWidget::PopupRadioList* list = nullptr;
        if (!waitFor([&] { return (list = shownPopupOf<CustomWidget::PopupRadioList>(delays)) != nullptr; }))
            return nullptr;
        EXPECT_TRUE(pressKey(QStringLiteral("Down")));
        if (!waitFor([&] { return list->tableView()->currentIndex().row() == 1; }))
            return nullptr;
        return list->tableView();
    }

    // The strip of settings under the RF power reading, at the reference level.
    QTableView* openRfReferenceLevel()
    {
        for (const char* key : {"MORE", "F2"})
            EXPECT_TRUE(pressKey(QString::fromLatin1(key)));
        auto* strip = screen()->findChild<RfPowerOverlay*>()->findChild<CustomWidget::PopupCatalog*>();
        if (!waitFor([&] { return strip->isVisible() && !FrontPanelManager::areFrontPanelKeysLocked(); }))
            return nullptr;
        QTableView* table = strip->tableView();
        EXPECT_TRUE(pressKey(QStringLiteral("Down")));
        if (!waitFor([&] { return table->currentIndex().row() == 1; }))
            return nullptr;
        return table;
    }
};

const LeftEntry LEAVING_KEYS[] = {
    {"Back", "BACK"}, {"FunctionKey", "DCV"}, {"SetupKey", "INST SETUP"}, {"ZeroKey", "ZERO"}};

} // namespace

// A shunt's maximum current typed with its sign, -2, is shown with it and
// refused with the row's limits.
TEST_P(ALeftRefusedEntry, OfAShuntPropertyEndsWithItsMessage)
{
    const QModelIndex maximumCurrent = DciShuntOperation::instance()->editShuntSettings()->index(5, 1);
    enterRefuseAndLeave(openShuntPropertiesAt(maximumCurrent.row()), {"+/-", "2"}, QStringLiteral("-2"),
                        QStringLiteral("Entered value outside limits (0 to 10000)"),
                        [&] { return maximumCurrent.data().toString(); });
}

// The trigger delay's editor checks its text again as it closes.
TEST_P(ALeftRefusedEntry, OfTheTriggerDelayEndsWithItsMessage)
{
    TriggerSettings* layer = TriggerSetupOperation::instance()->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER);
    enterRefuseAndLeave(openTriggerDelayValue(), {"5", "0", "0", "0", "0", "0", "0"}, QStringLiteral("5000000"),
                        QStringLiteral("Entered value outside limits (0 to 4000000.001)"), [layer] {
                            return QStringLiteral("%1 %2").arg(layer->delayTypeAsIndex()).arg(layer->delay());
                        });
}

// The RF power page's strip has no soft key that owns it.
TEST_P(ALeftRefusedEntry, OfTheRfPowerReferenceLevelEndsWithItsMessage)
{
    RfPowerOperation* rf = RfPowerOperation::instance();
    enterRefuseAndLeave(openRfReferenceLevel(), {"1", "0", "0"}, QStringLiteral("100"),
                        QStringLiteral("Entered value outside limits (-99 to 99)"),
                        [rf] { return QString::number(rf->referenceLevel()); });
}

INSTANTIATE_TEST_SUITE_P(PanelKeysWithoutActivation, ALeftRefusedEntry, ::testing::ValuesIn(LEAVING_KEYS),
                         [](::testing::TestParamInfo<LeftEntry> const& info) { return std::string(info.param.name); });
