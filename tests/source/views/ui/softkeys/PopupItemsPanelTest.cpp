#include "support/ui/InstrumentFixture.h"

#include "SoftkeyRow.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "ModelAdapterBase.h"
#include "UiEditManager.h"
#include "adapters/AcquisitionAdapter.h"
#include "guardcrossing/MessageTypes.h"
#include "language/Language.h"
#include "primary/AcquisitionSettings.h"
#include "primary/PrimaryOperation.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"
#include "softkeys/SoftkeyShowApertureItem.h"
#include "softkeys/SoftkeyShowKeyboardItem.h"
#include "softkeys/SubMenuBuilder.h"
#include "widgets/SoftkeyButton.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace Kestrune;
using namespace Testing;

namespace {

QString shown(INTERNATIONAL_STRING id)
{
    return language::translateToString(id).split(QLatin1Char('|')).first();
}

// The instrument with a test menu on its soft keys, driven from the
// simulated panel.
class PopupItemsPanel : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        screen()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
    }

    void TearDown() override
    {
        manager()->closeMenu();
        InstrumentFixture::TearDown();
    }

    SoftkeyManager* manager() const { return screen()->softkeyManager(); }
    QString breadcrumb() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pBreadCrumb"))->text(); }
    QStringList labels() const
    {
        QStringList texts;
        for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i)
            texts << screen()->softkeyButton(i)->line1();
        return texts;
    }
    int apertureCommands() const { return int(inguardCommands().count(APERTURE_TIME)); }

    QSharedPointer<SoftkeyManager::SOFTKEY_MENU> menu = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>::create(5);
};

// DC volts' aperture on key 5, as its Measure Setup key.
class AperturePanel : public PopupItemsPanel
{
protected:
    void SetUp() override
    {
        PopupItemsPanel::SetUp();
        PrimaryOperation* dcv = FunctionManager::instance()->primaryOperation(FunctionManager::FN_DCV);
        settings = dcv->acquisitionSettings();
        item = QSharedPointer<SoftkeyShowApertureItem>::create(
            STR_SK_MEASURE_SETUP, settings, dcv->acquisitionModel(), settings->apertureModeAsIndex(),
            &MenuManager::apertureSettingsMenu, QVector<INTERNATIONAL_STRING>{STR_DCV, STR_MEASURE_SETUP});
        (*menu)[4] = SoftkeyManager::MENU_ITEM(item);
        manager()->newMenu(menu);
        ASSERT_TRUE(pressKey(QStringLiteral("F5")));
        ASSERT_TRUE(waitFor([this] { return popup()->isVisible(); }));
    }

    // The item's popup lives on the main screen: it goes first.
    void TearDown() override
    {
        manager()->closeMenu();
        menu.reset();
        item.reset();
        PopupItemsPanel::TearDown();
    }

    AperturePopup* popup() const { return item->popup(); }
    QLineEdit* nplc() const { return popup()->nplcField(); }
    QLineEdit* time() const { return popup()->apertureField(); }
    static bool isEditColours(QLineEdit* field) { return field->palette().color(QPalette::Base) == Qt::black; }

    // Manual, and an entry of the NPLC started from its key.
    void startNplcEntry()
    {
        ASSERT_TRUE(pressKey(QStringLiteral("Down")));
        ASSERT_TRUE(pressKey(QStringLiteral("Down")));
        ASSERT_TRUE(waitFor([this] { return labels().first() == shown(STR_SK_EDIT_NPLC); }));
        ASSERT_TRUE(pressKey(QStringLiteral("SELECT")));
        ASSERT_TRUE(waitFor([this] { return settings->apertureMode() == AcquisitionSettings::MANUAL; }));
        ASSERT_TRUE(pressKey(QStringLiteral("F1")));
        ASSERT_TRUE(waitFor([this] { return nplc()->text().isEmpty() && nplc()->hasFocus(); }));
    }

    AcquisitionSettings* settings = nullptr;
    QSharedPointer<SoftkeyShowApertureItem> item;
};

} // namespace

TEST_F(AperturePanel, TheNplcTypedOnThePanelSetsTheAperture)
{
    EXPECT_EQ(breadcrumb(), shown(STR_DCV) + ">" + shown(STR_MEASURE_SETUP));
    EXPECT_EQ(popup()->y() + popup()->height(), 211);
    startNplcEntry();
    EXPECT_TRUE(isEditColours(nplc())) << "white on black";
    EXPECT_EQ(time()->text(), settings->apertureAsFormattedString());
    const int before = apertureCommands();

    ASSERT_TRUE(pressKey(QStringLiteral("1")));
    ASSERT_TRUE(pressKey(QStringLiteral("0")));
    ASSERT_TRUE(waitFor([this] { return nplc()->text() == QStringLiteral("10"); }));
    ASSERT_TRUE(pressKey(QStringLiteral("ENTER")));
    EXPECT_TRUE(waitFor([&] { return apertureCommands() == before + 1; }));
    EXPECT_NEAR(settings->apertureTime(), 10.0 / AcquisitionSettings::lineFrequency(), 1e-9);
    EXPECT_TRUE(waitFor([this] { return popup()->tableView()->hasFocus(); })) << "focus back on the list";
    EXPECT_EQ(time()->text(), settings->apertureAsFormattedString());
    EXPECT_FALSE(isEditColours(nplc()));
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
}

TEST_F(AperturePanel, AValueWithItsUnitChangesNothing)
{
    startNplcEntry();
    const double before = settings->apertureTime();
    const int commands = apertureCommands();
    ASSERT_TRUE(pressKey(QStringLiteral("F2")));
    ASSERT_TRUE(waitFor([this] { return time()->hasFocus() && time()->text().isEmpty(); }));
    QTest::keyClicks(time(), QStringLiteral("1 ms"));
    QTest::keyClick(time(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->apertureTime(), before);
    EXPECT_EQ(apertureCommands(), commands);
    EXPECT_TRUE(isEditColours(time())) << "the field stays in edit";
    EXPECT_EQ(time()->text(), QStringLiteral("1 ms"));
}

TEST_F(AperturePanel, BackDuringAnEntryRefillsBothFields)
{
    startNplcEntry();
    ASSERT_TRUE(pressKey(QStringLiteral("5")));
    ASSERT_TRUE(waitFor([this] { return nplc()->text() == QStringLiteral("5"); }));
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    ASSERT_TRUE(waitFor([this] { return !isEditColours(nplc()); }));
    EXPECT_EQ(nplc()->text(), settings->nplcAsFormattedString());
    EXPECT_EQ(time()->text(), settings->apertureAsFormattedString());
    EXPECT_TRUE(popup()->isVisible()) << "BACK only ended the entry";
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
}

namespace {

// Stands for an adapter that asked for a text.
class RecordingTextAdapter : public ModelAdapterBase
{
public:
    void onSaveSelectedString(QString text) override { saved << text; }
    QStringList saved;
};

SoftkeyManager::SOFTKEY_MENU_PTR s_before;

QSharedPointer<SoftkeyManager::SOFTKEY_MENU> menuBefore(int)
{
    return s_before.toStrongRef();
}

} // namespace

TEST_F(PopupItemsPanel, TheKeyboardHandsItsTextToTheAdapterAndReturns)
{
    // The menu before the keyboard, entered with a history entry.
    RecordingReceiver receiver;
    SelectableMenuBuilder builder;
    builder.setMessageSink(&receiver);
    builder.addMessageSlot("1onChoice(const Kestrune::KeyIndexes&)");
    const auto before = builder.fromList({STR_ZERO, STR_MATH});
    s_before = before;
    manager()->newMenu(menu);
    manager()->addFocusableMenuItem(&menuBefore, {}, 0, -1, -1);
    const QStringList labelsBefore = labels();
    ASSERT_EQ(labelsBefore.first(), shown(STR_ZERO));

    RecordingTextAdapter adapter;
    MenuManager::instance()->onKeyboardRequested(QStringLiteral("Asset number"), QString(), &adapter);
    const auto keyboard = MenuManager::instance()->keyboardItem()->keyboard();
    ASSERT_TRUE(waitFor([&] { return keyboard->isVisible(); }));
    EXPECT_EQ(labels().at(0), shown(STR_SK_KEYBOARD_LOWER_ABC));
    EXPECT_EQ(labels().at(4), shown(STR_SK_KEYBOARD_DONE));
    EXPECT_EQ(keyboard->title(), QStringLiteral("Asset number"));

    for (char const* key : {"Right", "Right", "SELECT", "1", "2"})
        ASSERT_TRUE(pressKey(QString::fromLatin1(key)));
    ASSERT_TRUE(waitFor([&] { return keyboard->lineEdit()->text() == QStringLiteral("C12"); }));
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    ASSERT_TRUE(waitFor([&] { return adapter.saved == QStringList{QStringLiteral("C12")}; }));
    EXPECT_TRUE(waitFor([&] { return !keyboard->isVisible() && labels() == labelsBefore; }))
        << "back to the menu before";
    s_before.clear();
}
