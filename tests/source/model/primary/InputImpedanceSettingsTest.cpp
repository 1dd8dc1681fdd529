/*
 * Drives the input impedance setting through its owner and checks which changes are signalled,
 * which are just stored and which are refused. The first test runs a table of cases, building a
 * fresh owner and setting for each row so that no row inherits a value. The second walks one
 * setting through the pick list, the power-cycle defaults and an explicit hardware update.
 */
#include "SettingsOwner.h"

#include "primary/InputImpedanceSettings.h"

#include <QSignalSpy>

using namespace Kestrune;
using Testing::SettingsOwner;
using Testing::SettingsOwnerTest;

using InputImpedanceSettingsTest = SettingsOwnerTest;

TEST_F(InputImpedanceSettingsTest, ChoicesReachTheInguardOnlyFromTheActiveOwner)
{
    struct Case {
        bool isActive;
        InputImpedanceSettings::INPUT_Z value;
        bool updateHardware;
        MRESULT result;
        int indexSignals;
        QStringList events;
    };
    // The spy below looks up argument types by name when it is built, so the type has to be
    // registered before then.
    qRegisterMetaType<int8_t>("int8_t");
    // The enum is recorded as its number, so the one-megaohm choice appears as 2, between the
    // owner's brackets.
    const QStringList sent = {"begin", "impedance 2", "end"};
    const Case cases[] = {
        {true, InputImpedanceSettings::ONE_MEGAOHM, true, MR_PENDING, 1, sent},
        {true, InputImpedanceSettings::ONE_MEGAOHM, false, MR_OK, 1, {}},
        {false, InputImpedanceSettings::ONE_MEGAOHM, true, MR_OK, 0, {}},
        {true, InputImpedanceSettings::AUTO_IMPEDANCE, true, MR_NO_CHANGE, 0, {}},
        {true, InputImpedanceSettings::INPUT_Z(3), true, MR_INV_PARAM, 0, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(QStringLiteral("active %1 value %2 hardware %3").arg(c.isActive).arg(c.value).arg(c.updateHardware).toStdString());
        SettingsOwner owner(FunctionManager::FN_ACV);
        InputImpedanceSettings settings(&owner, InputImpedanceSettings::AUTO_IMPEDANCE);
        if (c.isActive)
            activate(owner);
        QObject::connect(&settings, &InputImpedanceSettings::inputImpedanceChanged, m_pManager,
            [this](InputImpedanceSettings::INPUT_Z z) { m_events.append(QStringLiteral("impedance %1").arg(z)); });
        QSignalSpy index(&settings, &InputImpedanceSettings::inputImpedanceIndexChanged);

        EXPECT_EQ(settings.setZin(c.value, c.updateHardware), c.result);
        EXPECT_EQ(takeEvents(), c.events);
        EXPECT_EQ(index.count(), c.indexSignals);
        if (c.indexSignals > 0) {
            EXPECT_EQ(index.first().at(0).value<int8_t>(), int8_t(c.value));
        }
        // A negative result means the value was not taken: the cast 3 gives MR_INV_PARAM and the
        // setting stays on auto. In the no-change row both branches give auto.
        EXPECT_EQ(settings.zIn(), c.result >= 0 ? c.value : InputImpedanceSettings::AUTO_IMPEDANCE);
    }
}

TEST_F(InputImpedanceSettingsTest, PickListAndDefaults)
{
    SettingsOwner owner(FunctionManager::FN_DCV);
    InputImpedanceSettings settings(&owner, InputImpedanceSettings::ONE_MEGAOHM);
    EXPECT_EQ(settings.zIn(), InputImpedanceSettings::ONE_MEGAOHM);

    settings.onZinSelected(1);
    EXPECT_EQ(settings.zInAsIndex(), 1);
    // A list position that names no impedance is refused.
    settings.onZinSelected(-1);
    EXPECT_EQ(settings.zIn(), InputImpedanceSettings::TEN_MEGAOHM);

    // Built after the selections above, so it counts just the reset and the update.
    QSignalSpy changed(&settings, &InputImpedanceSettings::inputImpedanceChanged);
    // The reset restores the value given to the constructor silently; updateHardware() then sends
    // it, although this owner was never activated.
    settings.setPowerCycleDefaults();
    EXPECT_EQ(settings.zIn(), InputImpedanceSettings::ONE_MEGAOHM);
    EXPECT_EQ(changed.count(), 0);
    settings.updateHardware();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).value<InputImpedanceSettings::INPUT_Z>(), InputImpedanceSettings::ONE_MEGAOHM);

    EXPECT_EQ(InputImpedanceSettings::zInAsList(),
        QList<INTERNATIONAL_STRING>({STR_SK_AUTO, STR_SK_OHMS_10_MEGA, STR_SK_OHMS_1_MEGA}));
    // A value without a list entry falls back to the one-megaohm label.
    EXPECT_EQ(InputImpedanceSettings::convertToStringEnum(InputImpedanceSettings::INPUT_Z(7)), STR_SK_OHMS_1_MEGA);
}
