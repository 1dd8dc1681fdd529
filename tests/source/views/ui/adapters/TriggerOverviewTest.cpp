// The trigger summary, the extended overview and the epoch lists over the
// real trigger setup operation.
#include "AdapterFixture.h"

#include "support/FakeClocks.h"
#include "setup/TriggerSetupAdapters.h"
#include "setup/TriggerSetupOperation.h"
#include "support/RegisterFiles.h"

#include <QSignalSpy>

using namespace Kestrune;

namespace Testing {

// Drives the trigger setup's table adapters over the one TriggerSetupOperation that instance()
// returns, and compares what they show, signal and write back with what the operation and its
// layers hold. A test sets its state through the operation or a layer's TriggerSettings, casts a
// model the operation hands out to its adapter type, then reads cells, flags and signals. Because
// the operation is shared, the tests set the values they depend on before reading them. Setters
// that prepare state are wrapped in ASSERT_TRUE, so a refused one ends the test before later
// expectations can mislead.
class TriggerOverviewTest : public AdapterTest
{
protected:
    static TriggerSetupOperation* trigger() { return TriggerSetupOperation::instance(); }
    static TriggerSettings* layer(TriggerSettings::TRIGGER_LAYER layer) { return trigger()->layerSettings(layer); }
    static TriggerSettings* triggerLayer() { return layer(TriggerSettings::TRIGGER_EVENT_LAYER); }

    // The rear trigger input's threshold register, written by an edge change.
    void SetUp() override
    {
        // The base set-up goes first because the register files are built on m_root, which comes
        // from the base fixture.
        AdapterTest::SetUp();
        m_pRegisters = std::make_unique<RegisterFiles>(m_root);
        m_pRegisters->record(7);
    }

    // Filled in SetUp, so it is null until then. It is released with the fixture object, which
    // GoogleTest builds anew for each test, and that happens after the base's TearDown has run.
    std::unique_ptr<RegisterFiles> m_pRegisters;

    // Reads the display role, the default of data(). An invalid QVariant turns into an empty
    // string, so a cell that answers nothing looks the same here as one with empty text.
    static QString cellText(QAbstractItemModel const& model, int row, int column)
    {
        return model.data(model.index(row, column)).toString();
    }

    // Selects row as the popup does and returns every overlay request it made, as "signal(argument)".
    static QStringList selectRow(SettingTableAdapter& adapter, int row)
    {
        QStringList requests;
        // metaObject() is virtual, so this is the meta object of the adapter's real class although
        // the parameter is a SettingTableAdapter.
        QMetaObject const* meta = adapter.metaObject();
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        std::vector<QByteArray> names;
        // Starting at methodOffset() visits the methods declared by the most derived class.
        // Inherited signals such as dataChanged or selectionChanged therefore stay out of the
        // result.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // A QSignalSpy can be neither copied nor moved, hence the unique_ptr. spies and names
            // grow together, so index i means the same signal in both.
            spies.push_back(std::make_unique<QSignalSpy>(&adapter, method));
            names.push_back(method.name());
        }
        // onSelectMenu() makes the adapter remember the row and onSelect() then acts on it, so the
        // order matters. The spies must already be attached, as they record nothing that was
        // emitted earlier.
        adapter.onSelectMenu(adapter.index(row, 1));
        adapter.onSelect();
        // Requests come out in the order the signals are declared, not the order they were
        // emitted. value(0) yields an invalid QVariant for a signal without arguments, which would
        // print as "name()" instead of failing.
        for (size_t i = 0; i < spies.size(); ++i)
            for (QList<QVariant> const& arguments : *spies[i])
                requests << QStringLiteral("%1(%2)").arg(QString::fromLatin1(names[i]), arguments.value(0).toString());
        return requests;
    }
};

// Row 1 changes its name, value, flags and popup with the event source of the trigger event layer.
// The settings for the internal, timer and external sources are written once up front, so that
// from pass to pass the source is the one thing that changes.
TEST_F(TriggerOverviewTest, SummaryRowOneFollowsTheTriggerSource)
{
    auto* pSummary = qobject_cast<TriggerSetupAdapter*>(trigger()->summaryTriggerModel());
    ASSERT_NE(pSummary, nullptr);
    ASSERT_EQ(pSummary->rowCount(), 6);
    ASSERT_TRUE(isSuccess(trigger()->setCouplingMode(OperationBase::DC_COUPLING)));
    ASSERT_TRUE(isSuccess(trigger()->setSlopeSetting(TriggerSetupOperation::SLOPE_POSITIVE)));
    ASSERT_TRUE(isSuccess(trigger()->setSignalLevel(25.0)));
    ASSERT_TRUE(isSuccess(trigger()->setFilterSetting(TriggerSetupOperation::FILTER_OFF)));
    ASSERT_TRUE(isSuccess(triggerLayer()->setTimer(0.5)));
    ASSERT_TRUE(isSuccess(trigger()->setTriggerExternalEdge(TriggerSetupOperation::BIPOLAR_NEGATIVE)));

    const struct
    {
        TriggerSettings::EVENT_SOURCE source;
        QString name;
        QString value;
        // As Qt::ItemFlags, 161 is selectable (1), enabled (32) and never having children (128).
        // The immediate and bus sources have nothing to set, so their cell has no flags and opens
        // no popup.
        int flags;
        QStringList requests;
    } sources[] = {
        {TriggerSettings::EVENT_IMMEDIATE, "  | 0 | black | -", "  | 0 | black | -", 0, {}},
        {TriggerSettings::EVENT_BUS, "  | 0 | black | -", "  | 0 | black | -", 0, {}},
        {TriggerSettings::EVENT_INTERNAL, "Coupling, Slope, Level, Filter\n: | 0 | black | - | arrow",
            "DC, +, 25%, OFF | 161 | black | - | arrow", 161, {"triggerSignalLevelOverlayRequested(1)"}},
        {TriggerSettings::EVENT_TIMER, "Timer: | 0 | black | - | arrow",
            TriggerSettings::triggerDelayAsformattedString(0.5) + " | 161 | black | - | arrow", 161,
            {"triggerTimerSettingOverlayRequested(1)"}},
        {TriggerSettings::EVENT_EXTERNAL, "External Trigger Edge: | 0 | black | - | arrow",
            "Bipolar Negative | 161 | black | - | arrow", 161, {"externalTriggerEdgeOverlayRequested(1)"}},
    };
    for (auto const& s : sources) {
        // Names the source in a failure message, since the passes share the same lines.
        SCOPED_TRACE(int(s.source));
        ASSERT_TRUE(isSuccess(triggerLayer()->setEventSource(s.source)));
        EXPECT_EQ(describe(*pSummary, 1, 0), s.name);
        EXPECT_EQ(describe(*pSummary, 1, 1), s.value);
        EXPECT_EQ(int(pSummary->flags(pSummary->index(1, 1))), s.flags);
        // The number in each expected request is the row passed to the signal, here 1. An empty
        // list means that selecting the row opened nothing.
        EXPECT_EQ(selectRow(*pSummary, 1), s.requests);
    }
}

// Covers rows 0 and 2 to 5 of the summary: event, trigger count, event count, delay and holdoff.
// The two counts are typed into the cell, while the other rows open a popup.
TEST_F(TriggerOverviewTest, SummaryShowsCountsDelayAndHoldoffAndOpensTheirPopups)
{
    auto* pSummary = qobject_cast<TriggerSetupAdapter*>(trigger()->summaryTriggerModel());
    ASSERT_NE(pSummary, nullptr);
    ASSERT_TRUE(isSuccess(triggerLayer()->setEventSource(TriggerSettings::EVENT_BUS)));
    // The 0.25 delay stays stored while the type is automatic. Row 4 first reads "Auto" and, once
    // the type goes to manual below, shows 0.25 without it being entered again.
    ASSERT_TRUE(isSuccess(triggerLayer()->setDirectEntryOnlyDelay(0.25)));
    ASSERT_TRUE(isSuccess(triggerLayer()->setDelayType(TriggerSettings::DELAY_AUTO)));

    EXPECT_EQ(describe(*pSummary, 0, 0), QStringLiteral("Trigger Event: | 0 | black | - | arrow"));
    EXPECT_EQ(describe(*pSummary, 0, 1), QStringLiteral("Bus | 161 | black | - | arrow"));
    EXPECT_EQ(describe(*pSummary, 2, 0), QStringLiteral("Triggers/Arm (Count): | 0 | black | -"));
    // 163 is 161 plus Qt::ItemIsEditable (2). The count cells take typed text, which fits the
    // empty request list expected for row 2 further down.
    EXPECT_EQ(int(pSummary->flags(pSummary->index(2, 1))), 163);
    EXPECT_EQ(int(pSummary->flags(pSummary->index(3, 1))), 163);
    EXPECT_EQ(cellText(*pSummary, 3, 0), QStringLiteral("Triggers/reading (ECount):"));
    EXPECT_EQ(describe(*pSummary, 4, 1), QStringLiteral("Auto | 161 | black | - | arrow")) << "whatever manual delay is kept";
    ASSERT_TRUE(isSuccess(triggerLayer()->setDelayType(TriggerSettings::DELAY_MANUAL)));
    EXPECT_EQ(cellText(*pSummary, 4, 1), TriggerSettings::triggerDelayAsformattedString(0.25));
    // The holdoff value goes in before the mode is set to manual, and row 5 then shows it in the
    // same time format as the delay.
    ASSERT_TRUE(isSuccess(triggerLayer()->setTriggerEventHoldoff(2.0)));
    ASSERT_TRUE(isSuccess(triggerLayer()->setTriggerAutoHoldoff(TriggerSettings::HOLDOFF_MANUAL)));
    EXPECT_EQ(cellText(*pSummary, 5, 0), QStringLiteral("Holdoff:"));
    EXPECT_EQ(cellText(*pSummary, 5, 1), TriggerSettings::triggerDelayAsformattedString(2.0));
    EXPECT_EQ(pSummary->data(pSummary->index(5, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_FALSE(pSummary->data(pSummary->index(2, 1), ItemSelectableRole).isValid());

    EXPECT_EQ(selectRow(*pSummary, 0), QStringList{"triggerEventOverlayRequested(0)"});
    EXPECT_EQ(selectRow(*pSummary, 2), QStringList{});
    EXPECT_EQ(selectRow(*pSummary, 4), QStringList{"triggerDelaySettingOverlayRequested(4)"});
    EXPECT_EQ(selectRow(*pSummary, 5), QStringList{"triggerHoldoffSettingOverlayRequested(5)"});
    // No row is chosen again here: onSelect() works on row 5, still remembered from the last
    // selectRow() call. Argument 1 of dataChanged is the bottom right index, so row 5 there means
    // the repaint reaches the last row.
    QSignalSpy changed(pSummary, &QAbstractItemModel::dataChanged);
    pSummary->onSelect();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 5) << "the list repaints";

    // Counts are typed as numbers and truncated; what the layer refuses leaves them.
    const struct
    {
        int row;
        const char* typed;
        bool isAccepted;
        // The count the layer holds after the edit. The edits build on one another: a refused one
        // expects what the last accepted one left. "12.7" stores 12, and the refused rows of the
        // same count still expect 12. 4294967296 is 2 to the power of 32, which a 32-bit unsigned
        // cannot hold; a conversion that wrapped would store 0 instead of refusing. For row 3,
        // both 0 and 10000001 are refused and leave 7.
        unsigned stored;
    } edits[] = {
        {2, "12.7", true, 12}, {2, "-3", false, 12}, {2, "nan", false, 12}, {2, "4294967296", false, 12},
        {3, "7", true, 7}, {3, "0", false, 7}, {3, "10000001", false, 7},
    };
    for (auto const& e : edits) {
        SCOPED_TRACE(e.typed);
        // A new spy for each edit, so the count is 1 for an accepted edit and 0 for a refused one,
        // whatever came before.
        QSignalSpy edited(pSummary, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(pSummary->setData(pSummary->index(e.row, 1), QString::fromUtf8(e.typed)), e.isAccepted);
        EXPECT_EQ(e.row == 2 ? triggerLayer()->measurementCount() : triggerLayer()->eventCount(), e.stored);
        EXPECT_EQ(edited.count(), e.isAccepted ? 1 : 0);
        EXPECT_EQ(cellText(*pSummary, e.row, 1), QString::number(e.stored));
    }
    // The event in row 0 is picked from its popup, so typed text is refused even though "3" is a
    // number.
    EXPECT_FALSE(pSummary->setData(pSummary->index(0, 1), QStringLiteral("3")));
}

// A reset may announce its changes in several dataChanged signals, so the test collects the rows
// they name and compares the set instead of expecting a fixed number of signals.
TEST_F(TriggerOverviewTest, ResetToDefaultsRepaintsEveryRowAndEmitsNoSelection)
{
    auto* pSummary = qobject_cast<TriggerSetupAdapter*>(trigger()->summaryTriggerModel());
    ASSERT_NE(pSummary, nullptr);
    // The source and the count are moved away from their defaults first, otherwise a reset that
    // did nothing would pass.
    ASSERT_TRUE(isSuccess(triggerLayer()->setEventSource(TriggerSettings::EVENT_TIMER)));
    ASSERT_TRUE(isSuccess(triggerLayer()->setMeasurementCount(9)));
    QSignalSpy changed(pSummary, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pSummary, &ModelAdapterBase::selectionChanged);
    pSummary->onResetDefault(key(0));
    EXPECT_EQ(triggerLayer()->measurementCount(), 1u);
    EXPECT_NE(triggerLayer()->eventSource(), TriggerSettings::EVENT_TIMER);
    EXPECT_EQ(selection.count(), 0);
    // A set, so a row that is repainted twice counts once and the order of the signals does not
    // matter.
    QSet<int> repainted;
    for (QList<QVariant> const& c : changed) {
        int first = c.at(0).value<QModelIndex>().row();
        // Each signal has to cover a single row. A wider range would hide which rows were meant,
        // as the set takes the first row alone.
        EXPECT_EQ(first, c.at(1).value<QModelIndex>().row());
        // Counts a row when the range reaches column 1, where the values stand. A repaint of the
        // name column alone is not enough.
        if (c.at(1).value<QModelIndex>().column() == 1)
            repainted.insert(first);
    }
    EXPECT_EQ(repainted, (QSet<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(cellText(*pSummary, 2, 1), QStringLiteral("1"));
}

// The overview has seven rows: initiate mode, column headings, arm 2, arm 1, trigger event, signal
// level and external edge. The three layer rows fill columns 1 to 4 with source, count, delay and
// event count. The initiate mode and external edge rows repeat one text across those columns, and
// the signal level row is checked for the same text at both ends.
TEST_F(TriggerOverviewTest, ExtendedOverviewShowsEveryLayer)
{
    auto* pOverview = qobject_cast<TriggerExtendedSettingsAdapter*>(trigger()->extendedTriggerModel());
    ASSERT_NE(pOverview, nullptr);
    ASSERT_EQ(pOverview->rowCount(), 7);
    ASSERT_EQ(pOverview->columnCount(), 5);
    TriggerSettings* pArm2 = layer(TriggerSettings::ARM_2_LAYER);
    ASSERT_TRUE(isSuccess(pArm2->setEventSource(TriggerSettings::EVENT_TIMER)));
    ASSERT_TRUE(isSuccess(pArm2->setMeasurementCount(10)));
    ASSERT_TRUE(isSuccess(pArm2->setDelayType(TriggerSettings::DELAY_AUTO)));
    ASSERT_TRUE(isSuccess(pArm2->setEventCount(1)));
    TriggerSettings* pArm1 = layer(TriggerSettings::ARM_1_LAYER);
    ASSERT_TRUE(isSuccess(pArm1->setEventSource(TriggerSettings::EVENT_EXTERNAL)));
    ASSERT_TRUE(isSuccess(pArm1->setDirectEntryOnlyDelay(0.001)));
    ASSERT_TRUE(isSuccess(pArm1->setDelayType(TriggerSettings::DELAY_MANUAL)));
    ASSERT_TRUE(isSuccess(trigger()->setCouplingMode(OperationBase::DC_COUPLING)));
    ASSERT_TRUE(isSuccess(trigger()->setSlopeSetting(TriggerSetupOperation::SLOPE_NEGATIVE)));
    ASSERT_TRUE(isSuccess(trigger()->setFilterSetting(TriggerSetupOperation::FILTER_ON)));
    ASSERT_TRUE(isSuccess(trigger()->setSignalLevel(30.0)));
    ASSERT_TRUE(isSuccess(trigger()->setTriggerExternalEdge(TriggerSetupOperation::TTL_POSITIVE)));
    // With the continuous mode, row 0 shows the mode and its on or off state as one text,
    // "Continuous ON". Switching to epoch further down replaces it with "Epoch", without such a
    // state.
    ASSERT_TRUE(isSuccess(trigger()->setInitiateMode(TriggerSetupOperation::INITIATE_CONTINUOUS)));
    ASSERT_TRUE(isSuccess(trigger()->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_ON)));

    // Joins the five cells of a row, so a whole row can be compared as one string.
    auto row = [pOverview](int r) {
        QStringList cells;
        for (int column = 0; column < 5; ++column)
            cells << cellText(*pOverview, r, column);
        return cells.join(QStringLiteral(" | "));
    };
    EXPECT_EQ(row(0), QStringLiteral("Initiate Mode: | Continuous ON | Continuous ON | Continuous ON | Continuous ON"));
    EXPECT_EQ(row(1), QStringLiteral("  | SOURCE | COUNT | DELAY | ECOUNT"));
    // Shows which setting feeds which column: 10 is the measurement count under COUNT, and 1 is
    // the event count under ECOUNT.
    EXPECT_EQ(row(2), QStringLiteral("Arm2 Event: | TIM | 10 | Auto | 1"));
    // Single cells are compared here because the test leaves arm 1's counts unset, so the full row
    // text is not fixed.
    EXPECT_EQ(cellText(*pOverview, 3, 0), QStringLiteral("Arm1 Event:"));
    EXPECT_EQ(cellText(*pOverview, 3, 1), QStringLiteral("EXT"));
    EXPECT_EQ(cellText(*pOverview, 3, 3), QStringLiteral("0.001 s")) << "six significant digits, not the list's text";
    EXPECT_EQ(cellText(*pOverview, 4, 0), QStringLiteral("Trigger Event:"));
    EXPECT_EQ(cellText(*pOverview, 5, 0), QStringLiteral("Signal Level:"));
    // The order is coupling, slope, filter, level. The summary list writes the same settings with
    // the level before the filter, as in "DC, +, 25%, OFF", so the two texts cannot share an
    // expectation.
    EXPECT_EQ(cellText(*pOverview, 5, 1), QStringLiteral("DC, -, ON, 30% Range"));
    EXPECT_EQ(cellText(*pOverview, 5, 4), QStringLiteral("DC, -, ON, 30% Range"));
    EXPECT_EQ(row(6), QStringLiteral("Ext Trig Type: | TTL Positive | TTL Positive | TTL Positive | TTL Positive"));
    ASSERT_TRUE(isSuccess(trigger()->setInitiateMode(TriggerSetupOperation::INITIATE_EPOCH)));
    EXPECT_EQ(cellText(*pOverview, 0, 2), QStringLiteral("Epoch"));

    // Checks the styling by row. The heading row 1 stands out: it has no flags and is the one row
    // that supplies a font.
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r);
        QModelIndex first = pOverview->index(r, 0);
        EXPECT_EQ(int(pOverview->flags(first)), r == 1 ? 0 : 161);
        EXPECT_EQ(pOverview->data(first, Qt::FontRole).isValid(), r == 1);
        QVariant alignment = pOverview->data(first, Qt::TextAlignmentRole);
        // The alignment role answers with a bool. The type is checked before the value because
        // toBool() would also turn a nonzero alignment number into true.
        EXPECT_EQ(alignment.type(), QVariant::Bool);
        EXPECT_EQ(alignment.toBool(), r >= 1 && r <= 4);
        QVariant foreground = pOverview->data(first, Qt::ForegroundRole);
        EXPECT_EQ(foreground.userType(), qMetaTypeId<QColor>()) << "a colour, not a pen";
        EXPECT_EQ(foreground.value<QColor>(), QColor(Qt::black));
        EXPECT_EQ(pOverview->data(first, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        // Rows 0 and 5 have their arrow in column 1, the layer rows 2 to 4 in the last column, and
        // rows 1 and 6 in neither. toBool() is false for an invalid QVariant too, so a cell may
        // answer false or nothing.
        bool arrowColumn1 = r == 0 || r == 5;
        bool arrowColumn4 = r >= 2 && r <= 4;
        EXPECT_EQ(pOverview->data(pOverview->index(r, 1), Qt::DecorationRole).toBool(), arrowColumn1);
        EXPECT_EQ(pOverview->data(pOverview->index(r, 4), Qt::DecorationRole).toBool(), arrowColumn4);
    }
    EXPECT_EQ(int(pOverview->flags(QModelIndex())), 0);
    // The edge row carries the current edge as its key, while the arm 2 row answers with key value
    // 0.
    auto edgeKey = pOverview->data(pOverview->index(6, 1), KeyIndexRole).value<KeyIndexes>();
    EXPECT_EQ(edgeKey.value(), int(TriggerSetupOperation::TTL_POSITIVE));
    EXPECT_EQ(pOverview->data(pOverview->index(2, 1), KeyIndexRole).value<KeyIndexes>().value(), 0);
}

// Selecting rows 0 and 2 to 5 opens a screen; rows 1 and 6 open nothing. The external edge is
// instead set by key through onExtTrigBncSettingItem().
TEST_F(TriggerOverviewTest, ExtendedOverviewOpensItsScreensAndTakesTheEdgeKeys)
{
    auto* pOverview = qobject_cast<TriggerExtendedSettingsAdapter*>(trigger()->extendedTriggerModel());
    ASSERT_NE(pOverview, nullptr);
    // Epoch gives row 0 an argument of 1, which differs from the row number 0. A request that
    // passed the row by mistake would show.
    ASSERT_TRUE(isSuccess(trigger()->setInitiateMode(TriggerSetupOperation::INITIATE_EPOCH)));
    const struct
    {
        int row;
        QString request;
    } rows[] = {
        {0, "triggerSetupInitiateModeRequested(1)"}, // the current initiate mode, not the row
        {1, ""},
        {2, "arm2TriggerSetupOverlayRequested(2)"},
        {3, "arm1TriggerSetupOverlayRequested(3)"},
        {4, "triggerEventTriggerSetupOverlayRequested(4)"},
        {5, "signalLevelRequested(5)"},
        {6, ""},
    };
    QSignalSpy changed(pOverview, &QAbstractItemModel::dataChanged);
    // Without an earlier onSelectMenu() there is no row to act on, so not even a repaint follows.
    pOverview->onSelect();
    EXPECT_EQ(changed.count(), 0) << "nothing remembered yet";
    for (auto const& r : rows) {
        SCOPED_TRACE(r.row);
        QStringList requests;
        // The spies are made again for each row, so a request counted for one row cannot leak into
        // the next. Their order must match names below, as both are read with the same index.
        QList<QSignalSpy*> spies = {
            new QSignalSpy(pOverview, &TriggerExtendedSettingsAdapter::arm2TriggerSetupOverlayRequested),
            new QSignalSpy(pOverview, &TriggerExtendedSettingsAdapter::arm1TriggerSetupOverlayRequested),
            new QSignalSpy(pOverview, &TriggerExtendedSettingsAdapter::triggerEventTriggerSetupOverlayRequested),
            new QSignalSpy(pOverview, &TriggerExtendedSettingsAdapter::triggerSetupInitiateModeRequested),
            new QSignalSpy(pOverview, &TriggerExtendedSettingsAdapter::signalLevelRequested)};
        const char* names[] = {"arm2TriggerSetupOverlayRequested", "arm1TriggerSetupOverlayRequested",
            "triggerEventTriggerSetupOverlayRequested", "triggerSetupInitiateModeRequested", "signalLevelRequested"};
        pOverview->onSelectMenu(pOverview->index(r.row, 1));
        // Drops whatever onSelectMenu() emitted, so the count below belongs to onSelect() alone.
        changed.clear();
        pOverview->onSelect();
        for (int i = 0; i < spies.size(); ++i)
            for (QList<QVariant> const& a : *spies[i])
                requests << QStringLiteral("%1(%2)").arg(QString::fromLatin1(names[i])).arg(a.at(0).toInt());
        // Frees the raw spies before the ASSERT below, which returns from the test at once when it
        // fails.
        qDeleteAll(spies);
        // Joined without a separator: no request gives the empty string, and two requests would
        // run together and match no row.
        EXPECT_EQ(requests.join(QString()), r.request);
        // One repaint is expected for each row, including those that open no screen.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), pOverview->index(6, 0)) << "the name column repaints";
    }

    QSignalSpy selection(pOverview, &ModelAdapterBase::selectionChanged);
    changed.clear();
    // Keys 4 and -1 leave both signals silent, so the counts of 1 that follow belong to key 2.
    // That key sets the edge and repaints the name and first value cell of row 6.
    pOverview->onExtTrigBncSettingItem(key(4));
    pOverview->onExtTrigBncSettingItem(key(-1));
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    pOverview->onExtTrigBncSettingItem(key(2));
    EXPECT_EQ(trigger()->triggerExternalEdge(), TriggerSetupOperation::BIPOLAR_NEGATIVE);
    EXPECT_EQ(selection.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), pOverview->index(6, 0));
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), pOverview->index(6, 1));
}

// The start and stop lists show the same two rows, date and time, but each edits its own end of
// the epoch. The limits are inclusive: 1970-01-01 and 2037-12-31 are taken, while the day before
// the first and the day after the last are refused.
TEST_F(TriggerOverviewTest, EpochDatesKeepTheirYearsWithinTheLimits)
{
    auto* pEdit = qobject_cast<TriggerEditEpochStartAdapter*>(trigger()->triggerEditEpochStartSettings());
    auto* pStopEdit = qobject_cast<TriggerEditEpochStopAdapter*>(trigger()->triggerEditEpochStopSettings());
    ASSERT_TRUE(pEdit && pStopEdit);
    EXPECT_EQ(describe(*pEdit, 0, 0), QStringLiteral("Start Date: | 161 | black | -"));
    EXPECT_EQ(cellText(*pEdit, 1, 0), QStringLiteral("Start Time:"));
    EXPECT_EQ(cellText(*pStopEdit, 0, 0), QStringLiteral("Stop Date:"));
    EXPECT_EQ(cellText(*pStopEdit, 1, 0), QStringLiteral("Stop Time:"));
    // The casts give both pointers the common base type; without them the braced list has no
    // single element type to deduce.
    for (SettingTableAdapter* pAdapter : {static_cast<SettingTableAdapter*>(pEdit), static_cast<SettingTableAdapter*>(pStopEdit)}) {
        EXPECT_EQ(pAdapter->data(pAdapter->index(0, 1), UserMaskRole).toString(), QStringLiteral("9999-09-09;_"));
        EXPECT_EQ(pAdapter->data(pAdapter->index(1, 1), UserMaskRole).toString(), QStringLiteral("09:09:09;_"));
        EXPECT_EQ(int(pAdapter->flags(pAdapter->index(0, 1))), 163);
        EXPECT_EQ(int(pAdapter->flags(QModelIndex())), 0);
    }

    QModelIndex date = pEdit->index(0, 1);
    ASSERT_TRUE(pEdit->setData(date, QStringLiteral("1970-01-01")));
    EXPECT_EQ(trigger()->epochStartDate(), QStringLiteral("1970-01-01"));
    EXPECT_EQ(pEdit->data(date).toString(), QStringLiteral("1970-01-01"));

    // The operation itself refuses the date with an error code. The list turns such a refusal into
    // false from setData(), as the loop below shows.
    EXPECT_EQ(trigger()->setEpochStartDate(QStringLiteral("2038-01-01")), MRESULT(-31762));
    // In order: one day past the upper limit, one day before the lower limit, a day that February
    // does not have, and text that is no date. None of them may emit dataChanged or alter the
    // cell.
    const char* refused[] = {"2038-01-01", "1969-12-31", "2021-02-30", "abc"};
    for (const char* typed : refused) {
        SCOPED_TRACE(typed);
        QSignalSpy changed(pEdit, &QAbstractItemModel::dataChanged);
        EXPECT_FALSE(pEdit->setData(date, QString::fromUtf8(typed)));
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(pEdit->data(date).toString(), QStringLiteral("1970-01-01")) << "the cell keeps its value";
    }
    ASSERT_TRUE(pEdit->setData(pEdit->index(1, 1), QStringLiteral("12:34:56")));
    EXPECT_EQ(trigger()->epochStartTime(), QStringLiteral("12:34:56"));
    EXPECT_FALSE(pEdit->setData(pEdit->index(1, 1), QStringLiteral("25:00:00")));
    ASSERT_TRUE(pStopEdit->setData(pStopEdit->index(0, 1), QStringLiteral("2037-12-31")));
    EXPECT_EQ(trigger()->epochStopDate(), QStringLiteral("2037-12-31"));
    EXPECT_EQ(trigger()->epochStartDate(), QStringLiteral("1970-01-01")) << "the stop list edits only the stop";
}

// Each action copies the clock's date and time into one end of the epoch and leaves the other end
// alone.
TEST_F(TriggerOverviewTest, CurrentDateAndTimeSetsOneEndOfTheEpochToNow)
{
    FakeClocks clocks;
    clocks.m_now = QDateTime(QDate(2024, 6, 7), QTime(8, 9, 10));
    trigger()->setClock(&clocks);
    auto* pEpoch = qobject_cast<TriggerEpochStartStopAdapter*>(trigger()->epochStartStopModel());
    ASSERT_NE(pEpoch, nullptr);
    EXPECT_EQ(describe(*pEpoch, 0, 0), QStringLiteral("Epoch Start: | 161 | black | -"));
    EXPECT_EQ(describe(*pEpoch, 1, 0), QStringLiteral("Epoch Stop: | 161 | black | -"));
    // A stop date unlike the fake clock's makes it visible if the start action touched the stop as
    // well. Its text is kept for the comparison below.
    ASSERT_TRUE(isSuccess(trigger()->setEpochStopDate(QStringLiteral("2030-01-02"))));
    QString stop = cellText(*pEpoch, 1, 1);

    QSignalSpy changed(pEpoch, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pEpoch, &ModelAdapterBase::selectionChanged);
    pEpoch->onEpochCurrentDateItem(key(0));
    EXPECT_EQ(trigger()->epochStartDate(), QStringLiteral("2024-06-07"));
    EXPECT_EQ(trigger()->epochStartTime(), QStringLiteral("08:09:10"));
    // The cell joins date and time with colons throughout, whereas epochStartDate() returns the
    // date with hyphens.
    EXPECT_EQ(cellText(*pEpoch, 0, 1), QStringLiteral("2024:06:07:08:09:10"));
    EXPECT_EQ(cellText(*pEpoch, 1, 1), stop);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0) << "row 0 only";
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 0);
    EXPECT_EQ(selection.count(), 0);

    // One hour later the stop reads 09:09:10 instead of the start's 08:09:10, which shows that the
    // clock is read at each call and not once.
    clocks.m_now = clocks.m_now.addSecs(3600);
    pEpoch->onEpochStopCurrentDateItem(key(0));
    EXPECT_EQ(cellText(*pEpoch, 1, 1), QStringLiteral("2024:06:07:09:09:10"));
    // The fake clock lives on this test's stack, while the operation stays reachable for later
    // tests, so the pointer is taken out before the clock goes.
    trigger()->setClock(nullptr);
}

// The edge is stored once for the operation and not per layer. Setting key 1 through the arm 1
// list must therefore change the text in all three lists.
TEST_F(TriggerOverviewTest, PerLayerEdgeListsShowTheOperationWideEdge)
{
    ModelAdapterBase* lists[] = {trigger()->externalEdgeModel(), trigger()->arm1ExternalEdgeModel(),
        trigger()->arm2ExternalEdgeModel()};
    auto* pList = qobject_cast<TriggerSummaryExternalEdgeAdapter*>(lists[1]);
    ASSERT_NE(pList, nullptr);
    pList->onExtTrigBncSettingItem(key(1));
    for (ModelAdapterBase* pAdapter : lists)
        EXPECT_EQ(cellText(*pAdapter, 0, 1), QStringLiteral("TTL Positive"));
}

} // namespace Testing
