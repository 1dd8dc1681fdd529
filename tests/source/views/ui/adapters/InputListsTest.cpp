/*
 * Checks the lists for terminals, input delays and the trigger output against the operations that
 * hold the settings. The models come from the inputs operation; a choice is made by remembering a
 * row and then selecting it, and its effect is read from the operation and from the model's
 * marker. Which terminals can be chosen depends on the active function, so those tests first
 * change the function and wait for it to be confirmed. The output test installs its own trigger
 * output before it asks for the model.
 */
#include "AdapterFixture.h"

#include "InputsOperation.h"
#include "adapters/InputDelayAdapters.h"
#include "adapters/TerminalInputsAdapter.h"
#include "adapters/TriggerOutputSettingsAdapter.h"
#include "primary/AdjustOperation.h"
#include "primary/CounterOperation.h"
#include "support/Passcodes.h"
#include "setup/TriggerOutput.h"
#include "support/RegisterFiles.h"

#include <QSignalSpy>

#include <functional>

using namespace Kestrune;

namespace Testing {

// Fixture that adds shortcuts to the inputs operation and to its terminal list, with a compact
// form of that list for comparison.
class InputListsTest : public AdapterTest
{
protected:
    InputsOperation* inputs() { return InputsOperation::instance(); }
    // The operation hands out a general model pointer. The cast gives null if the model is of
    // another type.
    TerminalInputsAdapter* terminals() { return qobject_cast<TerminalInputsAdapter*>(inputs()->terminalInputsModel()); }

    // The six terminal rows as "flags pen" words, e.g. "161b 0g".
    QString terminalRows()
    {
        TerminalInputsAdapter* pAdapter = terminals();
        QStringList rows;
        for (int row = 0; row < pAdapter->rowCount(); ++row) {
            // Fields are counted from 0, so sections 1 to 2 are the flags and the pen, and the
            // text in front is dropped. A cell "Front | 161 | black | -" becomes "161 | black" and
            // then "161b".
            QString cell = describe(*pAdapter, row, 0).section(QStringLiteral(" | "), 1, 2);
            rows << cell.replace(QStringLiteral(" | black"), QStringLiteral("b"))
                        .replace(QStringLiteral(" | grey"), QStringLiteral("g"))
                        .replace(QStringLiteral(" | none"), QStringLiteral("-"));
        }
        return rows.join(QLatin1Char(' '));
    }
};

// Voltage functions offer all six terminals, direct current offers the front, rear and isolated
// ones, and RF offers none. The counter takes its set from the input path chosen.
TEST_F(InputListsTest, TerminalRowsFollowTheActiveFunction)
{
    struct CASE
    {
        const char* function;
        std::function<MRESULT()> change;
        FunctionManager::FUNCTION fn;
        std::function<void()> prepare;
        const char* rows;
    };
    // The cases build on each other. A null change keeps the function already active: DCV at the
    // start, and the counter for the two signal paths after the rear BNC case.
    const CASE cases[] = {
        {"DCV", nullptr, FunctionManager::FN_DCV, nullptr, "161b 161b 161b 161b 161b 161b"},
        {"ACV", [this] { return m_pManager->setAcv(); }, FunctionManager::FN_ACV, nullptr,
            "161b 161b 161b 161b 161b 161b"},
        {"DCI", [this] { return m_pManager->setDci(); }, FunctionManager::FN_DCI, nullptr,
            "161b 161b 0g 0g 0g 161b"},
        {"RF", [this] { return m_pManager->setRfSensor(); }, FunctionManager::FN_RF_POWER, nullptr,
            "0g 0g 0g 0g 0g 0g"},
        {"counter, rear BNC", [this] { return m_pManager->setFrequencyCounter(); }, FunctionManager::FN_COUNTER,
            [] { CounterOperation::instance()->setCounterInputPath(CounterOperation::PATH_REAR_BNC); },
            "0g 0g 0g 0g 0g 0g"},
        {"counter, ACV signal", nullptr, FunctionManager::FN_COUNTER,
            [] { CounterOperation::instance()->setCounterInputPath(CounterOperation::PATH_ACV_SIGNAL); },
            "161b 161b 161b 161b 161b 161b"},
        {"counter, ACI signal", nullptr, FunctionManager::FN_COUNTER,
            [] { CounterOperation::instance()->setCounterInputPath(CounterOperation::PATH_ACI_SIGNAL); },
            "161b 161b 0g 0g 0g 161b"},
    };
    for (CASE const& c : cases) {
        if (c.change)
            changeAndConfirm(c.change, c.fn);
        // Stops the test if the function is not the expected one, since the rows of this and the
        // later cases would mean nothing.
        ASSERT_EQ(m_pManager->activePrimaryFunction(), c.fn) << c.function;
        // The counter's input path is set once the function is active, just before the rows are
        // read.
        if (c.prepare)
            c.prepare();
        EXPECT_EQ(terminalRows(), QString::fromUtf8(c.rows)) << c.function;
    }
}

TEST_F(InputListsTest, AdjustLetsOnlyTheFrontBeChosenAndDrawsThePointsInputBlack)
{
    knowPasscodes();
    changeAndConfirm([this] { return m_pManager->setAdjust(USER_PASSCODE).functionChangeResult; },
        FunctionManager::FN_ADJUST);
    // The expected rows hold just for a point that is not on the front input, so this is checked
    // first.
    ASSERT_FALSE(AdjustOperation::instance()->isInputFront());
    // Flags and pen are independent here: the front row can be chosen but is grey, while the
    // isolated row is black to show the input in use and cannot be chosen.
    EXPECT_EQ(terminalRows(), QStringLiteral("161g 0g 0g 0g 0g 0b")) << "a point on the isolated input";
}

TEST_F(InputListsTest, TerminalListShowsTheChoicesAndRefusesAForbiddenOne)
{
    TerminalInputsAdapter* pAdapter = terminals();
    ASSERT_NE(pAdapter, nullptr);
    EXPECT_EQ(pAdapter, inputs()->terminalInputsModel());
    const char* texts[] = {"Front", "Rear", "Scan: Front - Rear", "Scan: Front / Rear", "Scan: (Front - Rear) / Rear",
                           "Isolated"};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(pAdapter->data(pAdapter->index(row, 0)).toString(), QString::fromUtf8(texts[row]));
    EXPECT_EQ(pAdapter->data(pAdapter->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));
    // Rows 2 to 4 carry the scan texts; row 1 is the plain rear input and row 4 the last of the
    // scans.
    EXPECT_FALSE(TerminalInputsAdapter::isScanIndex(1));
    EXPECT_TRUE(TerminalInputsAdapter::isScanIndex(4));
    EXPECT_EQ(int(pAdapter->flags(QModelIndex())), 0);
    // The list has rows 0 to 5, so row 6 is treated like an invalid index and gets no flags.
    EXPECT_EQ(int(pAdapter->flags(pAdapter->index(6, 0))), 0);

    // Direct current forbids the scan rows, which makes row 2 a choice that has to be refused.
    changeAndConfirm([this] { return m_pManager->setDci(); }, FunctionManager::FN_DCI);
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    pAdapter->onSelect();
    EXPECT_EQ(changed.count(), 0) << "no row remembered yet";

    pAdapter->onSelectMenu(pAdapter->index(2, 0));
    // The select is passed on although the row is forbidden. The terminals stay at the front, and
    // the repaint puts the marker back in step with them.
    pAdapter->onSelect();
    EXPECT_EQ(inputs()->terminals(), InputsOperation::TERMINALS_FRONT) << "DCI has no scans";
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(1).value<QModelIndex>().row(), 5) << "the whole list repaints";
    // The marker follows the operation's state and not the row last selected.
    EXPECT_TRUE(pAdapter->data(pAdapter->index(0, 0), ItemSelectableRole).toBool());
}

// Both delay lists follow the same rules, so one body runs over the two. Row 0 is the automatic
// delay and row 1 the manual one, which can be typed into.
TEST_F(InputListsTest, DelayListsTakeATypedManualDelay)
{
    // The state and period are functions and not values, because they are read again after each
    // edit.
    struct CASE
    {
        const char* list;
        SettingTableAdapter* pAdapter;
        std::function<InputsOperation::INPUT_DELAY()> state;
        std::function<double()> period;
        const char* name;
    };
    const CASE cases[] = {
        {"front", qobject_cast<SettingTableAdapter*>(inputs()->frontDelayInputsModel()), [this] { return inputs()->frontDelayState(); },
            [this] { return inputs()->frontDelayPeriod(); }, "Front Delay"},
        {"rear", qobject_cast<SettingTableAdapter*>(inputs()->rearDelayInputsModel()), [this] { return inputs()->rearDelayState(); },
            [this] { return inputs()->rearDelay(); }, "Rear Delay"},
    };
    for (CASE const& c : cases) {
        SettingTableAdapter* pAdapter = c.pAdapter;
        ASSERT_NE(pAdapter, nullptr) << c.list;
        QString name = QString::fromUtf8(c.name);
        QModelIndex manual = pAdapter->index(1, 0);
        EXPECT_EQ(describe(*pAdapter, 0, 0), name + QStringLiteral(": Auto | 161 | black | -")) << c.list;
        EXPECT_EQ(int(pAdapter->flags(manual)), 163) << c.list;
        EXPECT_TRUE(pAdapter->data(manual, UserEditableRole).toBool()) << c.list;
        EXPECT_FALSE(pAdapter->data(pAdapter->index(0, 0), UserEditableRole).toBool()) << c.list;
        EXPECT_TRUE(pAdapter->data(pAdapter->index(0, 0), ItemSelectableRole).toBool()) << c.list;

        QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
        double before = c.period();
        // Out of range, not a number, and a valid number typed into the automatic row: none of the
        // three may change the period or leave automatic mode.
        EXPECT_FALSE(pAdapter->setData(manual, QStringLiteral("70000"))) << c.list;
        EXPECT_FALSE(pAdapter->setData(manual, QStringLiteral("abc"))) << c.list;
        EXPECT_FALSE(pAdapter->setData(pAdapter->index(0, 0), QStringLiteral("1"))) << c.list;
        EXPECT_EQ(c.period(), before) << c.list;
        EXPECT_EQ(c.state(), InputsOperation::DELAY_AUTOMATIC) << c.list;

        // One accepted entry does two things: it stores the period and switches the state from
        // automatic to manual.
        EXPECT_TRUE(pAdapter->setData(manual, QStringLiteral("2.5"))) << c.list;
        EXPECT_DOUBLE_EQ(c.period(), 2.5) << c.list;
        EXPECT_EQ(c.state(), InputsOperation::DELAY_MANUAL) << c.list;
        // A comma is accepted as the decimal separator, so "3,5" is stored as 3.5 and not refused
        // or read as 35.
        EXPECT_TRUE(pAdapter->setData(manual, QStringLiteral("3,5"))) << c.list;
        EXPECT_DOUBLE_EQ(c.period(), 3.5) << c.list;
        EXPECT_EQ(changed.count(), 0) << c.list << ": edits repaint nothing themselves";
        EXPECT_TRUE(pAdapter->data(manual, ItemSelectableRole).toBool()) << c.list;
        EXPECT_TRUE(pAdapter->data(manual).toString().startsWith(name + QStringLiteral(": "))) << c.list;

        // Auto again keeps the manual value for the next time.
        pAdapter->onSelectMenu(pAdapter->index(0, 0));
        pAdapter->onSelect();
        EXPECT_EQ(c.state(), InputsOperation::DELAY_AUTOMATIC) << c.list;
        EXPECT_DOUBLE_EQ(c.period(), 3.5) << c.list;
    }
}

// Each row is one output event, and the marker has to follow the trigger output when another row
// is chosen.
TEST_F(InputListsTest, OutputListMarksTheEventChosen)
{
    // Declared ahead of the output, so the register files exist when initialize() runs and are
    // destroyed after it.
    RegisterFiles registers{m_root};
    TriggerOutput output;
    output.initialize();
    // Makes the local object the shared trigger output, so the choice made through the adapter can
    // be read from it directly.
    TriggerOutput::m_pInstance = &output;
    TriggerOutput* pOutput = &output;
    auto* pAdapter = qobject_cast<TriggerOutputSettingsAdapter*>(inputs()->outputSignalSettingsModel());
    ASSERT_NE(pAdapter, nullptr);
    const char* texts[] = {"OFF", "Signal Acquired", "Aperture open", "Reading counts complete", "On Event",
                           "Reading complete"};
    ASSERT_EQ(pAdapter->rowCount(), 6);
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(describe(*pAdapter, row, 0), QString::fromUtf8(texts[row]) + QStringLiteral(" | 161 | black | -"));
        // The expected marker comes from the output's own index, so the test does not depend on
        // which event is set at the start. Exactly the row with that index may be marked.
        EXPECT_EQ(pAdapter->data(pAdapter->index(row, 0), ItemSelectableRole).toBool(),
            row == pOutput->triggerOutputAsIndex());
    }
    EXPECT_EQ(int(pAdapter->flags(QModelIndex())), 0);

    // Row 5 is the last of the texts, "Reading complete", and selecting it must set the matching
    // event on the output.
    pAdapter->onSelectMenu(pAdapter->index(5, 0));
    pAdapter->onSelect();
    EXPECT_EQ(pOutput->triggerOutput(), TriggerOutput::READING_COMPLETE);
    EXPECT_TRUE(pAdapter->data(pAdapter->index(5, 0), ItemSelectableRole).toBool());
    EXPECT_FALSE(pAdapter->data(pAdapter->index(1, 0), ItemSelectableRole).toBool());
    TriggerOutput::m_pInstance = nullptr;
}

} // namespace Testing
