// The measurement functions' soft keys with the whole program, both
// simulators and the simulated panel.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "MainScreen.h"
#include "PromptEvent.h"
#include "UiRangeHelpers.h"
#include "guardcrossing/MessageTypes.h"
#include "language/Language.h"
#include "popups/PopupCatalog.h"
#include "primary/AcSettings.h"
#include "primary/AcvOperation.h"
#include "primary/CounterOperation.h"
#include "primary/DciOperation.h"
#include "primary/DcvOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/OhmsOperation.h"
#include "setup/Capabilities.h"
#include "softkeys/FunctionMenus.h"
#include "softkeys/FunctionSettingsMenus.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"
#include "softkeys/SoftkeyShowApertureItem.h"
#include "softkeys/SoftkeyShowCatalogItem.h"
#include "softkeys/SoftkeyShowPicklistItem.h"
#include "widgets/SoftkeyButton.h"

#include <QLabel>
#include <QTest>

using namespace Kestrune;

namespace {

using FN = FunctionManager;
using MENU = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>;

QString text(INTERNATIONAL_STRING id)
{
    return language::translateToString(id);
}

// A key's text as the fixture reads it: the two lines of a label joined by
// a line break, or the label over its value.
QString key(INTERNATIONAL_STRING label, QString const& value = QString())
{
    const QString shown = text(label).replace(QLatin1Char('|'), QLatin1Char('\n'));
    return value.isEmpty() ? shown : shown + QLatin1Char('\n') + value;
}

class FunctionMenusPanel : public Testing::InstrumentFixture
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
        keys()->closeMenu();
        InstrumentFixture::TearDown();
    }

    MenuManager* menus() const { return screen()->menuManager(); }
    SoftkeyManager* keys() const { return screen()->softkeyManager(); }
    MENU root(FN::FUNCTION fn) const { return menus()->primaryFunctionMenu(fn); }
    QString breadcrumb() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pBreadCrumb"))->text(); }
    QStringList line1() const
    {
        QStringList texts;
        for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i)
            texts << screen()->softkeyButton(i)->line1();
        return texts;
    }
    bool choose(FN::FUNCTION fn)
    {
        FunctionManager::instance()->activatePrimaryOperation(fn);
        return waitFor([&] { return keys()->activeMenuPointer() == root(fn).data(); });
    }
    int count(unsigned short type) const { return int(inguardCommands().count(type)); }
};

} // namespace

TEST_F(FunctionMenusPanel, EachFunctionShowsItsRootKeysAndKeepsThem)
{
    DcvOperation* dcv = DcvOperation::instance();
    const QString dcvRange = text(dcv->rangeLabelsList().at(UiRangeHelpers::widgetListIndex(dcv->activeRanges())));
    const QString dcvResolution = text(dcv->resolutionLabelsList().at(dcv->resolutionAsIndex()));
    const QString dcvZin = text(InputImpedanceSettings::zInAsList().at(dcv->impedanceSettings()->zInAsIndex()));
    const QString setup = key(STR_SK_MEASURE_SETUP);
    const QString range = text(STR_SK_RANGE);
    const QString resolution = text(STR_SK_RESOLUTION);
    const QString none;
    const struct {
        FN::FUNCTION fn;
        QStringList labels; // line 1 of each key
    } cases[] = {
        {FN::FN_DCI, {range, resolution, none, none, text(STR_SK_MEASURE_SETUP).section('|', 0, 0)}},
        {FN::FN_ACV, {range, resolution, text(STR_SK_BAND), text(STR_SK_RMS_FILTER), "Measure"}},
        {FN::FN_ACI, {range, resolution, none, text(STR_SK_RMS_FILTER), "Measure"}},
        {FN::FN_OHMS, {range, resolution, text(STR_SK_MODE), text(STR_SK_LOW_I), "Measure"}},
        {FN::FN_DIGITIZE, {"V or I", range, "Coupling, Zin", none, "Measure"}},
        {FN::FN_CAPACITANCE, {range, resolution, "LoI", none, none}},
        {FN::FN_COUNTER, {range, "Gate", "Parameter", "Z in", "Measure"}},
        {FN::FN_RF_POWER, {"Reading", "Last", none, "Units", none}},
        {FN::FN_PRT, {text(STR_SK_PROBE_RESISTANCE), resolution, "Probe", "Units", "Measure"}},
        {FN::FN_THERMOCOUPLE, {"Type", resolution, "2nd reading", "Units", "Measure"}},
        {FN::FN_DCI_SHUNT, {range, resolution, "2nd reading", "Select", "Measure"}},
        {FN::FN_ACI_SHUNT, {range, resolution, text(STR_SK_RMS_FILTER), "Select", "Measure"}},
    };

    menus()->showFunction(FN::FN_DCV);
    EXPECT_EQ(softkeyTexts(), QStringList({key(STR_SK_RANGE, dcvRange), key(STR_SK_RESOLUTION, dcvResolution),
                                           key(STR_SK_Z_IN, dcvZin), none, setup}));
    for (auto const& row : cases) {
        SCOPED_TRACE(int(row.fn));
        menus()->showFunction(row.fn);
        EXPECT_EQ(line1(), row.labels);
        EXPECT_EQ(keys()->activeMenuPointer(), root(row.fn).data());
    }
    EXPECT_EQ(screen()->softkeyButton(3)->line2(), text(STR_SK_SHUNT_SELECT).section(QLatin1Char('|'), 1))
        << "the ACI shunt's Select Shunt over two lines";

    const QStringList before = line1();
    for (FN::FUNCTION fn : {FN::FN_ADJUST, FN::FN_SELF_TEST}) {
        EXPECT_FALSE(root(fn));
        menus()->showFunction(fn);
        EXPECT_EQ(line1(), before) << "opens nothing";
    }

    // Built once: the same menus and keys on every later call.
    for (int fn = 0; fn < FunctionMenus::ROOT_COUNT; ++fn) {
        const MENU first = root(FN::FUNCTION(fn));
        ASSERT_TRUE(first);
        ASSERT_EQ(first->size(), 5);
        menus()->showFunction(FN::FUNCTION(fn));
        EXPECT_EQ(root(FN::FUNCTION(fn)), first);
        EXPECT_EQ(root(FN::FUNCTION(fn))->at(0).item, first->at(0).item);
    }
}

TEST_F(FunctionMenusPanel, DcvRangePickListReachesTheInguardAndMeasureSetupOpensTheAperture)
{
    ASSERT_TRUE(choose(FN::FN_DCV));
    DcvOperation* dcv = DcvOperation::instance();
    const QList<INTERNATIONAL_STRING> ranges = dcv->rangeLabelsList();
    const QStringList rootTexts = softkeyTexts();

    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    ASSERT_TRUE(waitFor([&] { return line1().at(0) == text(ranges.at(0)); })) << "the keys show the ranges";
    EXPECT_EQ(line1().at(1), text(ranges.at(1)));
    const int current = UiRangeHelpers::widgetListIndex(dcv->activeRanges());
    const int chosen = current == 2 ? 3 : 2;
    const int rangeChanges = count(RANGE_CHANGE);
    ASSERT_TRUE(pressKey(QStringLiteral("F%1").arg(chosen + 1)));
    EXPECT_TRUE(waitFor([&] { return count(RANGE_CHANGE) > rangeChanges; })) << "the range change reaches the inguard";
    EXPECT_TRUE(waitFor([&] {
        return softkeyTexts().at(0) == key(STR_SK_RANGE, text(ranges.at(chosen)));
    })) << "back on the root, the key shows the new range";

    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    auto* aperture = qobject_cast<SoftkeyShowApertureItem*>(root(FN::FN_DCV)->at(4).item.data());
    ASSERT_TRUE(aperture);
    ASSERT_TRUE(waitFor([&] { return aperture->popup()->isVisible(); }));
    EXPECT_EQ(breadcrumb(), text(STR_DCV) + ">" + text(STR_MEASURE_SETUP));

    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    EXPECT_TRUE(waitFor([&] { return !aperture->popup()->isVisible() && keys()->activeMenuPointer() == root(FN::FN_DCV).data(); }));
    EXPECT_EQ(softkeyTexts().at(4), key(STR_SK_MEASURE_SETUP));
    EXPECT_EQ(softkeyTexts().mid(1), rootTexts.mid(1));
}

TEST_F(FunctionMenusPanel, AcvMeasureSetupKeysFollowTheRows)
{
    ASSERT_TRUE(choose(FN::FN_ACV));
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    auto* setup = qobject_cast<SoftkeyShowCatalogItem*>(root(FN::FN_ACV)->at(4).item.data());
    ASSERT_TRUE(setup);
    ASSERT_TRUE(waitFor([&] { return setup->popup()->isVisible(); }));
    EXPECT_EQ(breadcrumb(), text(STR_ACV) + ">" + text(STR_MEASURE_SETUP));

    const struct {
        QStringList keys;
    } rows[] = {
        {{text(STR_DC_AUTO).section('|', 0, 0), text(STR_DC_OHMS_1_MEGA).section('|', 0, 0),
          text(STR_DC_OHMS_10_MEGA).section('|', 0, 0), text(STR_AC_OHMS_1_MEGA).section('|', 0, 0),
          text(STR_AC_OHMS_10_MEGA).section('|', 0, 0)}},
        {{}}, // secondary readings, below
        {{"AC", "DC", "", "", ""}},
        {{"OFF", "ON", "", "", ""}},
        {{"Auto", "1 ms", "10 ms", "100 ms", "1 s"}},
        {{"Measured", "Sine", "Square", "Triangle", "Truncated"}},
    };
    EXPECT_TRUE(waitFor([&] { return line1() == rows[0].keys; })) << line1().join(',').toStdString();

    // A coupling key sends the coupling and moves the highlight.
    const int couplings = count(SIGNAL_COUPLING);
    AcSettings* settings = AcvOperation::instance()->acSettings();
    const bool wasAc = settings->isSignalAcCoupled();
    const int chosen = wasAc ? 0 : 3; // DC, Auto or AC, 1 MOhm
    ASSERT_TRUE(pressKey(QStringLiteral("F%1").arg(chosen + 1)));
    EXPECT_TRUE(waitFor([&] { return count(SIGNAL_COUPLING) > couplings; }));
    EXPECT_TRUE(waitFor([&] { return settings->isSignalAcCoupled() != wasAc; }));
    EXPECT_TRUE(waitFor([&] { return screen()->softkeyButton(chosen)->isLabelHilighted(); }));

    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    const QList<INTERNATIONAL_STRING> types = settings->secondaryReadingAsList();
    ASSERT_EQ(types.size(), 7);
    QStringList firstPage;
    for (int i = 0; i < 4; ++i)
        firstPage << text(types.at(i)).section('|', 0, 0);
    firstPage << text(STR_SK_MORE).section('|', 0, 0);
    EXPECT_TRUE(waitFor([&] { return line1() == firstPage; })) << line1().join(',').toStdString();
    EXPECT_TRUE(firstPage.join(',').contains(QStringLiteral("Pk to Pk"))) << firstPage.join(',').toStdString();
    // The peak-to-peak row is listed only while that reading is chosen.
    for (int row = 2; row < 5; ++row) {
        ASSERT_TRUE(pressKey(QStringLiteral("Down")));
        EXPECT_TRUE(waitFor([&] { return line1() == rows[row].keys; })) << row << ": " << line1().join(',').toStdString();
    }
    const MENU peak = FunctionSettingsMenus::acvSettingsMenu(5);
    QStringList peakKeys;
    for (auto const& entry : *peak)
        peakKeys << text(entry.item->label()).section('|', 0, 0);
    EXPECT_EQ(peakKeys, rows[5].keys);
}
