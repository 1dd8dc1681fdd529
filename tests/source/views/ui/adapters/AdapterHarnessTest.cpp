/*
 * Runs the setup-list adapters of the instrument's menus through checks that hold for lists of any
 * content. The fixture builds the shared instrument objects the lists rely on, and its table pairs
 * an existing list with a function that makes the same list anew. One test walks the table under
 * Qt's model tester, one looks up the slot and signal names that menu items connect to by string,
 * and one changes the language and compares the old lists with fresh ones. The shared objects are
 * reached through static instance pointers, so they must be set before the adapters are made and
 * cleared only after the fixture's own adapters are gone.
 */
#include "AdapterFixture.h"

#include "AnalyzeOperation.h"
#include "MathOperation.h"
#include "adapters/AciSettingsAdapter.h"
#include "adapters/AciShuntSettingsAdapter.h"
#include "adapters/AcquisitionAdapter.h"
#include "adapters/AcvSettingsAdapter.h"
#include "adapters/AnalyzeHistogramBinSetupAdapter.h"
#include "adapters/AnalyzeTrendSetupAdapter.h"
#include "adapters/CounterSettingsAdapter.h"
#include "adapters/DciShuntSettingsAdapter.h"
#include "adapters/DigitizeAdapter.h"
#include "adapters/LimitsAdapter.h"
#include "adapters/MathReferenceAdapter.h"
#include "adapters/MathSetupAdapter.h"
#include "adapters/OhmsSettingsAdapter.h"
#include "adapters/RfPowerSettingsAdapter.h"
#include "HighSpeed.h"
#include "InputsOperation.h"
#include "adapters/DisplaySettingsAdapter.h"
#include "adapters/InputDelayAdapters.h"
#include "adapters/InstrumentSettingsAdapter.h"
#include "adapters/LanguageSettingsAdapter.h"
#include "adapters/RemoteEthernetSettingsAdapter.h"
#include "adapters/RemoteSettingsAdapter.h"
#include "adapters/TerminalInputsAdapter.h"
#include "adapters/TriggerDelayAdapters.h"
#include "adapters/TriggerEpochAdapters.h"
#include "adapters/TriggerExtendedSettingsAdapter.h"
#include "adapters/TriggerOutputSettingsAdapter.h"
#include "adapters/TriggerSetupAdapter.h"
#include "adapters/TriggerInitiateModeAdapter.h"
#include "adapters/TriggerLayerAdapters.h"
#include "adapters/TriggerSignalLevelAdapter.h"
#include "adapters/TriggerSummaryPopupAdapters.h"
#include "primary/AciOperation.h"
#include "primary/AdjustOperation.h"
#include "primary/AciShuntOperation.h"
#include "primary/AciShuntSettings.h"
#include "primary/ShuntAdapters.h"
#include "primary/AcvOperation.h"
#include "primary/CounterOperation.h"
#include "primary/DciShuntOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/OhmsOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/SelfTestOperation.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/CalibrationAdapters.h"
#include "setup/DateAndTime.h"
#include "setup/MemorySetupAdapters.h"
#include "setup/MemorySetupOperation.h"
#include "setup/ShuntPropertyList.h"
#include "setup/GlobalSetupAdapters.h"
#include "setup/RemotePorts.h"
#include "setup/SelfTestAdapters.h"
#include "setup/TriggerOutput.h"
#include "setup/TriggerSetupOperation.h"
#include "support/FakeClocks.h"
#include "support/RecordingRemoteSide.h"
#include "support/RegisterFiles.h"

#include <QAbstractItemModelTester>
#include <QMetaMethod>

#include <functional>
#include <memory>

using namespace Kestrune;

namespace Testing {

namespace {

// Collects the model tester's reports while alive.
class ModelTestReports
{
public:
    // Installing the handler redirects the messages of the whole process, not just those of one
    // model. Only one object should be alive at a time: a second one would empty the list the
    // first is still gathering.
    ModelTestReports()
    {
        // The list is static and outlives the object, so without this the reports on one adapter
        // would be counted against the next.
        m_reports.clear();
        // Qt returns the handler that was active until now. It is kept so that the destructor can
        // put it back.
        m_previous = qInstallMessageHandler(&ModelTestReports::collect);
    }
    // Restores the former handler, so messages after this scope go where they went before. The
    // collected list stays filled until the next construction clears it.
    ~ModelTestReports() { qInstallMessageHandler(m_previous); }

    // Returns a reference to the shared static list, so a later ModelTestReports object changes
    // what an earlier caller sees.
    QStringList const& reports() const { return m_reports; }

private:
    // Qt takes a plain function pointer as message handler, hence a static method writing to a
    // static list. While it is installed, messages of other categories are dropped: they are
    // neither printed nor passed to the previous handler.
    static void collect(QtMsgType, QMessageLogContext const& context, QString const& message)
    {
        // The model tester logs its warnings under this category. Wrapping the pointer in a
        // QByteArray compares the text and not the address, and a null category simply becomes an
        // empty array that does not match.
        if (QByteArray(context.category) == "qt.modeltest")
            m_reports << message;
    }

    // Shared by all instances because the static handler has no object to write to. Being inline,
    // it needs no definition outside the class.
    inline static QStringList m_reports;
    // The handler to restore. It is null only until the constructor body has run.
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// GoogleTest builds a new fixture object for each test, so the members held by value start fresh
// every time. The static instance pointers do not, which is why SetUp assigns them and TearDown
// clears them again.
class AdapterHarnessTest : public AdapterTest
{
protected:
    // The instrument-wide objects behind the setup lists, each a test's own.
    void SetUp() override
    {
        // The shunt list exists before the manager, as in the program.
        ShuntPropertyList::m_pInstance = new ShuntPropertyList;
        // The base fixture's setup runs after the shunt list is in place and before the remaining
        // objects, and TearDown undoes the steps around it in the opposite order.
        AdapterTest::SetUp();
        m_pRegisters = std::make_unique<RegisterFiles>(m_root);
        // The instance pointers below are aimed at members of this fixture. They own nothing, so
        // TearDown only sets them to null and never deletes through them.
        HighSpeed::m_pInstance = &m_highSpeed;
        // The recording object is attached before the ports are published as the instance, so code
        // that finds the ports through the pointer already finds a remote side behind them.
        m_ports.setRemoteSide(&m_remote);
        RemotePorts::m_pInstance = &m_ports;
        DateAndTime::m_pInstance = &m_clock;
        // Initialized before it is published, so nobody reaching it through the instance pointer
        // sees it in its raw state.
        m_output.initialize();
        TriggerOutput::m_pInstance = &m_output;
        // These three lists are made by the fixture itself and not fetched from an operation. They
        // come last, when the instance pointers above are set, so their constructors may already
        // use those objects.
        m_pDisplay = std::make_unique<DisplaySettingsAdapter>();
        m_pRemoteList = std::make_unique<RemoteSettingsAdapter>();
        m_pEthernet = std::make_unique<RemoteEthernetSettingsAdapter>();
    }

    void TearDown() override
    {
        // The fixture's own lists go first, while the instance pointers still lead to live
        // objects. Clearing the pointers earlier would leave an adapter's destructor with null
        // instances.
        m_pDisplay.reset();
        m_pRemoteList.reset();
        m_pEthernet.reset();
        TriggerOutput::m_pInstance = nullptr;
        DateAndTime::m_pInstance = nullptr;
        RemotePorts::m_pInstance = nullptr;
        HighSpeed::m_pInstance = nullptr;
        // The base teardown runs while the shunt list still exists, mirroring SetUp, where the
        // list was made before the base setup. Deleting the list first would leave the base
        // teardown with a dangling pointer.
        AdapterTest::TearDown();
        // Unlike the other instances, this one was allocated with new in SetUp, so it has to be
        // deleted here. The pointer is then cleared so that nothing finds the dead list.
        delete ShuntPropertyList::m_pInstance;
        ShuntPropertyList::m_pInstance = nullptr;
    }

    // Not reset in TearDown: it lives until the fixture object itself is destroyed.
    std::unique_ptr<RegisterFiles> m_pRegisters;
    HighSpeed m_highSpeed;
    // Declared ahead of the ports that refer to it. Members are destroyed in reverse order, so the
    // ports go first and never outlive their remote side.
    RecordingRemoteSide m_remote;
    RemotePorts m_ports;
    // Must stay declared before m_clock. Members are initialized in order of declaration, and
    // m_clock is handed this object in its initializer.
    FakeClocks m_clocks;
    // The same fake object serves for both constructor arguments, so whatever a test sets on it is
    // seen through either of them.
    DateAndTime m_clock{m_clocks, m_clocks};
    TriggerOutput m_output;
    std::unique_ptr<DisplaySettingsAdapter> m_pDisplay;
    std::unique_ptr<RemoteSettingsAdapter> m_pRemoteList;
    std::unique_ptr<RemoteEthernetSettingsAdapter> m_pEthernet;

    // One row of the table: a list in use, a label for failure messages, and the means to make its
    // twin.
    struct ADAPTER
    {
        // Used only to say in a failure message which list went wrong. It points to a string
        // literal, so copies of the row may share it.
        const char* name;
        // Not owned by the row. It belongs to its operation or, for the display, remote and
        // ethernet lists, to the fixture's unique pointers, so the table must not be used after
        // TearDown.
        ModelAdapterBase* pAdapter;
        // The same list made anew, for comparing translations.
        std::function<ModelAdapterBase*()> make;
    };

    // Every adapter the operations make, as the menus reach them.
    std::vector<ADAPTER> adapters()
    {
        // The settings are fetched once and copied as pointers into the lambdas below. The lambdas
        // are called after this method has returned, so capturing these locals by reference would
        // leave them dangling.
        AcSettings* pAcv = AcvOperation::instance()->acSettings();
        AcSettings* pAci = AciOperation::instance()->acSettings();
        // Whichever primary operation is active at the time of the call supplies the aperture row.
        // The list and its twin are both made from this one pointer, so they describe the same
        // operation.
        PrimaryOperation* pDcv = m_pManager->activePrimaryOperation();
        // The constructor arguments in a lambda have to match those of the list beside it. A
        // number such as the 3 for the first arm event or the 4 for the trigger counts can decide
        // what a list shows, and a twin made with another value could differ in rows or names,
        // which the language test would report as a missing translation. A new adapter needs a row
        // here to be covered by the table-driven tests.
        return {
            {"ACV", AcvOperation::instance()->settingsAdapter(), [pAcv] { return new AcvSettingsAdapter(pAcv, nullptr); }},
            {"ACI", AciOperation::instance()->settingsAdapter(), [pAci] { return new AciSettingsAdapter(pAci, nullptr); }},
            {"ACI shunt", AciShuntOperation::instance()->settingsAdapter(),
                [] { return new AciShuntSettingsAdapter(AciShuntOperation::instance()->settings(), nullptr); }},
            {"ohms", OhmsOperation::instance()->settingsAdapter(), [] { return new OhmsSettingsAdapter(0, nullptr); }},
            {"DCI shunt", DciShuntOperation::instance()->dciShuntSettings(),
                [] { return new DciShuntSettingsAdapter(nullptr); }},
            {"digitize", DigitizeOperation::instance()->digitizeMeasureModel(),
                [] { return new DigitizeAdapter(nullptr); }},
            {"counter", CounterOperation::instance()->settingsAdapter(),
                [] { return new CounterSettingsAdapter(nullptr); }},
            {"RF power", RfPowerOperation::instance()->settingsAdapter(),
                [] { return new RfPowerSettingsAdapter(nullptr); }},
            {"aperture", pDcv->acquisitionModel(),
                [pDcv] { return new AcquisitionAdapter(pDcv, pDcv->acquisitionSettings(), nullptr); }},
            {"math", MathOperation::instance()->mathSetupModel(), [] { return new MathSetupAdapter(nullptr); }},
            {"reference", MathOperation::instance()->mathReferenceModel(),
                [] { return new MathReferenceAdapter(nullptr); }},
            {"limits", GlobalSetupOperation::instance()->limitsSetupModel(), [] { return new LimitsAdapter(nullptr); }},
            {"trend", AnalyzeOperation::instance()->trendSetupModel(),
                [] { return new AnalyzeTrendSetupAdapter(AnalyzeOperation::instance()); }},
            {"bins", AnalyzeOperation::instance()->histogramBinSetupModel(),
                [] { return new AnalyzeHistogramBinSetupAdapter(nullptr); }},
            {"arm 1 event", TriggerSetupOperation::instance()->advancedArm1EventModel(),
                [] { return new TriggerEventAdapter(3, nullptr); }},
            {"trigger counts", TriggerSetupOperation::instance()->triggerEventAdvancedDelaysCountsModel(),
                [] { return new TriggerCountsAndTimerAdapter(4, nullptr); }},
            {"event delay", TriggerSetupOperation::instance()->advancedTriggerEventDelayModel(),
                [] { return new AdvancedTriggerEventDelayAdapter(nullptr); }},
            {"holdoff", TriggerSetupOperation::instance()->advancedTriggerEventHoldoffModel(),
                [] { return new AdvancedTriggerEventHoldoffAdapter(nullptr); }},
            {"edge popup", TriggerSetupOperation::instance()->externalEdgeSettingsModel(),
                [] { return new TriggerSummaryExternalEdgeAdapter(nullptr); }},
            {"timer popup", TriggerSetupOperation::instance()->triggerTimerSettingsModel(),
                [] { return new TriggerSummaryTimerAdapter(nullptr); }},
            {"level", TriggerSetupOperation::instance()->signalLevelModel(),
                [] { return new TriggerSignalLevelAdapter(-1, nullptr); }},
            {"initiate mode", TriggerSetupOperation::instance()->advancedTriggerInitiateModeModel(),
                [] { return new TriggerInitiateModeAdapter(nullptr); }},
            {"trigger summary", TriggerSetupOperation::instance()->summaryTriggerModel(),
                [] { return new TriggerSetupAdapter(-1, nullptr); }},
            {"trigger overview", TriggerSetupOperation::instance()->extendedTriggerModel(),
                [] { return new TriggerExtendedSettingsAdapter(nullptr); }},
            {"epoch", TriggerSetupOperation::instance()->epochStartStopModel(),
                [] { return new TriggerEpochStartStopAdapter(1, nullptr); }},
            {"epoch start", TriggerSetupOperation::instance()->triggerEditEpochStartSettings(),
                [] { return new TriggerEditEpochStartAdapter(0, nullptr); }},
            {"epoch stop", TriggerSetupOperation::instance()->triggerEditEpochStopSettings(),
                [] { return new TriggerEditEpochStopAdapter(1, nullptr); }},
            {"terminals", InputsOperation::instance()->terminalInputsModel(),
                [] { return new TerminalInputsAdapter(nullptr); }},
            {"front delay", InputsOperation::instance()->frontDelayInputsModel(),
                [] { return new FrontDelayInputsAdapter(nullptr); }},
            {"rear delay", InputsOperation::instance()->rearDelayInputsModel(),
                [] { return new RearDelayInputsAdapter(nullptr); }},
            {"trigger output", InputsOperation::instance()->outputSignalSettingsModel(),
                [] { return new TriggerOutputSettingsAdapter(nullptr); }},
            {"instrument", GlobalSetupOperation::instance()->instrumentSettingsModel(),
                [] { return new InstrumentSettingsAdapter(); }},
            {"language", GlobalSetupOperation::instance()->languageSettingsModel(),
                [] { return new LanguageSettingsAdapter(); }},
            {"display", m_pDisplay.get(), [] { return new DisplaySettingsAdapter(); }},
            {"calibration summary", GlobalSetupOperation::instance()->calibrationAdjustmentModel(),
                [] { return new CalibrationAdjustmentAdapter(); }},
            {"adjust passcode", GlobalSetupOperation::instance()->adjustPasscodeModel(),
                [] { return new AdjustPasscodeAdapter(); }},
            {"calibration selection", AdjustOperation::instance()->calibrationSelectionModel(),
                [] { return new CalibrationSelectionAdapter(); }},
            {"manage stores", AdjustOperation::instance()->calibrationManageStoresModel(),
                [] { return new CalibrationManageStoresAdapter(); }},
            {"certified stores", AdjustOperation::instance()->certifiedStoresAdjustmentSettingsModel(),
                [] { return new CertifiedStoresAdjustmentAdapter(); }},
            {"go to step", AdjustOperation::instance()->adjustmentGotoStepModel(),
                [] { return new AdjustmentGotoStepAdapter(-1); }},
            {"factory settings", AdjustOperation::instance()->calibrationFactorySettingsModel(),
                [] { return new CalibrationFactorySettingsAdapter(); }},
            {"shunt catalog", DciShuntOperation::instance()->selectShuntDataSettings(),
                [] { return new SelectShuntAdapter(); }},
            {"shunt properties", AciShuntOperation::instance()->editShuntSettings(),
                [] { return new ManageShuntsAdapter(); }},
            {"shunt points", AciShuntOperation::instance()->shuntAcDcDifferenceModel(),
                [] { return new ShuntAcDcDifferenceAdapter(); }},
            {"edit point", AciShuntOperation::instance()->editAcDcDifferenceModel(),
                [] { return new EditAcDcDifferenceAdapter(); }},
            {"new point", AciShuntOperation::instance()->insertNewAcDcDifferencesModel(),
                [] { return new InsertAcDcDifferencesAdapter(); }},
            {"memory", MemorySetupOperation::instance()->instrumentSetupModel(),
                [] { return new MemorySetupAdapter(-1); }},
            {"store to", MemorySetupOperation::instance()->instSetupStoreModel(),
                [] { return new MemorySetupStoreAdapter(); }},
            {"records", MemorySetupOperation::instance()->manageRecordsModel(),
                [] { return new MemorySetupGridAdapter(); }},
            {"self-test passcode", SelfTestOperation::instance()->selfTestPasswordSettingsModel(),
                [] { return new SelfTestPasswordAdapter(); }},
            {"self-test settings", SelfTestOperation::instance()->selfTestFactoryOnlyAdapterModel(),
                [] { return new SelfTestFactoryOnlyAdapter(); }},
            {"self-test progress", SelfTestOperation::instance()->diagnosticsSettingsModel(),
                [] { return new DiagnosticsSettingsAdapter(); }},
            {"factory run", SelfTestOperation::instance()->selfRunTestFactoryModel(),
                [] { return new SelfFactoryRunTestAdapter(); }},
            {"failures", SelfTestOperation::instance()->selfRunTestFailuresModel(),
                [] { return new SelfRunTestFailuresAdapter(); }},
            {"pathway", SelfTestOperation::instance()->selfTestPathwayTestsModel(),
                [] { return new SelfTestPathwayAdapter(); }},
            {"pathway values", SelfTestOperation::instance()->selfTestPathwayResultsModel(),
                [] { return new SelfTestPathwayResultsAdapter(); }},
            {"remote", m_pRemoteList.get(), [] { return new RemoteSettingsAdapter(); }},
            {"ethernet", m_pEthernet.get(), [] { return new RemoteEthernetSettingsAdapter(); }},
        };
    }
};

// Puts each list of the table through Qt's generic consistency checks, which exercise things such
// as index, parent, row counts and the types returned for standard roles.
TEST_F(AdapterHarnessTest, EveryAdapterPassesTheModelTesterSaveForItsPen)
{
    // The temporary vector returned by the call stays alive for the whole loop, so the reference
    // to its elements is valid in the body.
    for (ADAPTER const& adapter : adapters()) {
        // A new collector per adapter empties the shared list, so the reports examined below
        // belong to the adapter named in the message.
        ModelTestReports reports;
        {
            // The constructor runs the checks at once, so no further call is needed. The inner
            // scope ends the tester straight away; otherwise it would stay connected to the model
            // and check it again on later changes. Warning mode makes it log its findings, which
            // the collector can pick up, and not end the program at the first one.
            QAbstractItemModelTester tester(adapter.pAdapter, QAbstractItemModelTester::FailureReportingMode::Warning);
        }
        // The delegates draw with a pen where a tester may expect a brush or
        // colour; that is the one report allowed.
        for (QString const& report : reports.reports())
            EXPECT_TRUE(report.contains(QStringLiteral("ForegroundRole"))) << adapter.name << ": " << report.toStdString();
    }
}

// Menu items connect to these slots by text, so a renamed slot or a changed parameter still
// compiles and fails only when the connection is made. This test finds such a break by looking the
// strings up in the meta-object of the receiver.
TEST_F(AdapterHarnessTest, MenuSlotStringsResolve)
{
    // One receiver and the strings that are connected to it. The receiver is a plain QObject
    // because the lookup goes through its virtual metaObject(), which yields the class of the
    // actual adapter.
    struct CASE
    {
        const char* name;
        QObject* pReceiver;
        // Written as Qt's SLOT() macro produces them: the digit 1 followed by the signature. The
        // type is spelled with its namespace, since Qt compares signatures as text and does not
        // resolve names.
        std::vector<const char*> slotStrings;
    };
    // Lists are left out of this table where no slot string is tested, so it is shorter than the
    // one adapters() returns. A slot newly used by a menu item should be added to its receiver's
    // row.
    const CASE cases[] = {
        {"ACV", AcvOperation::instance()->settingsAdapter(),
            {"1onSignalCouplingMenuItem(const Kestrune::KeyIndexes&)",
                "1onSecondaryReadingMenuItem(const Kestrune::KeyIndexes&)",
                "1onFrequencyCouplingMenuItem(const Kestrune::KeyIndexes&)",
                "1onFrequencyBandwidthLimitMenuItem(const Kestrune::KeyIndexes&)",
                "1onFrequencyResolutionMenuItem(const Kestrune::KeyIndexes&)",
                "1onPeakToPeakMethodMenuItem(const Kestrune::KeyIndexes&)",
                "1onDeleteRow(const Kestrune::KeyIndexes&)", "1onDeleteAllRows(const Kestrune::KeyIndexes&)"}},
        {"ACI", AciOperation::instance()->settingsAdapter(),
            {"1onSignalCouplingMenuItem(const Kestrune::KeyIndexes&)",
                "1onSecondaryReadingMenuItem(const Kestrune::KeyIndexes&)"}},
        {"ACI shunt", AciShuntOperation::instance()->settingsAdapter(),
            {"1onSecondaryReadingMenuItem(const Kestrune::KeyIndexes&)",
                "1onShuntCorrectionMenuItem(const Kestrune::KeyIndexes&)"}},
        {"DCI shunt", DciShuntOperation::instance()->dciShuntSettings(),
            {"1onShuntCorrectionMenuItem(const Kestrune::KeyIndexes&)"}},
        {"ohms", OhmsOperation::instance()->settingsAdapter(), {"1onFilterMenuItem(const Kestrune::KeyIndexes&)"}},
        {"digitize", DigitizeOperation::instance()->digitizeMeasureModel(),
            {"1onLowPassFilterItem(const Kestrune::KeyIndexes&)"}},
        {"counter", CounterOperation::instance()->settingsAdapter(),
            {"1onFrequencyCouplingMenuItem(const Kestrune::KeyIndexes&)",
                "1onCounterBandwidthLimitMenuItem(const Kestrune::KeyIndexes&)",
                "1onCounterInputPathMenuItem(const Kestrune::KeyIndexes&)"}},
        {"RF power", RfPowerOperation::instance()->settingsAdapter(),
            {"1onLastReadingSelected(const Kestrune::KeyIndexes&)"}},
        {"math", MathOperation::instance()->mathSetupModel(),
            {"1onParameterCStatusChanged(const Kestrune::KeyIndexes&)",
                "1onParameterZStatusChanged(const Kestrune::KeyIndexes&)",
                "1onParameterMStatusChanged(const Kestrune::KeyIndexes&)",
                "1onMathAverageStatusChanged(const Kestrune::KeyIndexes&)",
                "1onParameterUnitStatusChanged(const Kestrune::KeyIndexes&)",
                "1onParameterStatusChanged(const Kestrune::KeyIndexes&)",
                "1onParameterCLastReading(const Kestrune::KeyIndexes&)",
                "1onParameterZLastReading(const Kestrune::KeyIndexes&)",
                "1onResetParameters(const Kestrune::KeyIndexes&)"}},
        {"edge popup", TriggerSetupOperation::instance()->externalEdgeSettingsModel(),
            {"1onExtTrigBncSettingItem(const Kestrune::KeyIndexes&)"}},
        {"level", TriggerSetupOperation::instance()->signalLevelModel(),
            {"1onAdvancedSignalCouplingItem(const Kestrune::KeyIndexes&)",
                "1onAdvancedSignalSlopeItem(const Kestrune::KeyIndexes&)",
                "1onAdvancedSignalFilterItem(const Kestrune::KeyIndexes&)"}},
        {"initiate mode", TriggerSetupOperation::instance()->advancedTriggerInitiateModeModel(),
            {"1onInitiateModeItem(const Kestrune::KeyIndexes&)"}},
        {"trigger summary", TriggerSetupOperation::instance()->summaryTriggerModel(),
            {"1onResetDefault(const Kestrune::KeyIndexes&)"}},
        {"trigger overview", TriggerSetupOperation::instance()->extendedTriggerModel(),
            {"1onExtTrigBncSettingItem(const Kestrune::KeyIndexes&)"}},
        {"epoch", TriggerSetupOperation::instance()->epochStartStopModel(),
            {"1onEpochCurrentDateItem(const Kestrune::KeyIndexes&)",
                "1onEpochStopCurrentDateItem(const Kestrune::KeyIndexes&)"}},
        {"instrument", GlobalSetupOperation::instance()->instrumentSettingsModel(),
            {"1onLineFrequencyMenuItem(const Kestrune::KeyIndexes&)",
                "1onExtFrequencyReferenceMenuItem(const Kestrune::KeyIndexes&)"}},
        {"shunt catalog", DciShuntOperation::instance()->selectShuntDataSettings(),
            {"1onDeleteRow(const Kestrune::KeyIndexes&)"}},
        {"shunt properties", AciShuntOperation::instance()->editShuntSettings(),
            {"1onSelectedItem(const Kestrune::KeyIndexes&)"}},
        {"shunt points", AciShuntOperation::instance()->shuntAcDcDifferenceModel(),
            {"1onDeleteRow(const Kestrune::KeyIndexes&)", "1onSelectedItem(const Kestrune::KeyIndexes&)"}},
        {"records", MemorySetupOperation::instance()->manageRecordsModel(),
            {"1onDeleteRow(const Kestrune::KeyIndexes&)", "1onDeleteAllRows(const Kestrune::KeyIndexes&)",
                "1onEditComment(const Kestrune::KeyIndexes&)", "1onCopyToUSB(const Kestrune::KeyIndexes&)",
                "1onCopyAllToUSB(const Kestrune::KeyIndexes&)"}},
        {"adjust passcode", GlobalSetupOperation::instance()->adjustPasscodeModel(),
            {"1onSelectedItem(const Kestrune::KeyIndexes&)"}},
        {"go to step", AdjustOperation::instance()->adjustmentGotoStepModel(),
            {"1onSelectedItem(const Kestrune::KeyIndexes&)"}},
        {"calibration selection", AdjustOperation::instance()->calibrationSelectionModel(),
            {"1onActiveStoreItem(const Kestrune::KeyIndexes&)"}},
        {"certified stores", AdjustOperation::instance()->certifiedStoresAdjustmentSettingsModel(),
            {"1onPreviousStepRequested(const Kestrune::KeyIndexes&)", "1onNextStepRequested(const Kestrune::KeyIndexes&)",
                "1onAdjustRequested(const Kestrune::KeyIndexes&)"}},
        {"factory settings", AdjustOperation::instance()->calibrationFactorySettingsModel(),
            {"1onSetModel(const Kestrune::KeyIndexes&)", "1onApplyCorrection(const Kestrune::KeyIndexes&)",
                "1onSetColorScheme(const Kestrune::KeyIndexes&)"}},
        {"self-test settings", SelfTestOperation::instance()->selfTestFactoryOnlyAdapterModel(),
            {"1onSelfTestLimitsItem(const Kestrune::KeyIndexes&)", "1onSelfTestRuntoFailItem(const Kestrune::KeyIndexes&)",
                "1onSelfTestSaveToUSBItem(const Kestrune::KeyIndexes&)"}},
        {"self-test progress", SelfTestOperation::instance()->diagnosticsSettingsModel(),
            {"1onRunSelfTestItem(const Kestrune::KeyIndexes&)"}},
        {"factory run", SelfTestOperation::instance()->selfRunTestFactoryModel(),
            {"1onRunSelfTestItem(const Kestrune::KeyIndexes&)"}},
        {"display", m_pDisplay.get(),
            {"1onFormatDateItem(const Kestrune::KeyIndexes&)", "1onFormatTimeItem(const Kestrune::KeyIndexes&)",
                "1on12HrAmPmKeysAppend(const Kestrune::KeyIndexes&)"}},
        {"remote", m_pRemoteList.get(),
            {"1onEmulationItem(const Kestrune::KeyIndexes&)", "1onActivePortItem(const Kestrune::KeyIndexes&)"}},
        {"ethernet", m_pEthernet.get(),
            {"1onDhcpItem(const Kestrune::KeyIndexes&)", "1onEthernetRemoteItem(const Kestrune::KeyIndexes&)",
                "1onEthernetEolItem(const Kestrune::KeyIndexes&)"}},
        {"limits", GlobalSetupOperation::instance()->limitsSetupModel(),
            {"1onPrimaryUpperLimitsItemChanged(const Kestrune::KeyIndexes&)",
                "1onPrimaryLowerLimitsItemChanged(const Kestrune::KeyIndexes&)"}},
        {"bins", AnalyzeOperation::instance()->histogramBinSetupModel(),
            {"1onHistogramLowCentreItemChanged(const Kestrune::KeyIndexes&)",
                "1onHistogramHighSpanItemChanged(const Kestrune::KeyIndexes&)"}},
    };
    for (CASE const& c : cases) {
        for (const char* slot : c.slotStrings) {
            // The leading 1 marks a slot, where SIGNAL() would put a 2. Checking it first also
            // makes sure that skipping one character in the next step removes the marker and not a
            // letter of the name.
            ASSERT_EQ(slot[0], '1');
            // Brings the text into the form the meta-object stores, without const and reference.
            // For example "1onDeleteRow(const Kestrune::KeyIndexes&)" becomes
            // "onDeleteRow(Kestrune::KeyIndexes)". Without this step the lookup would fail for a
            // slot that does exist.
            QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
            // Searches the adapter's class and then its base classes, so a slot inherited from a
            // common base is found too. The result is -1 when nothing matches.
            int index = c.pReceiver->metaObject()->indexOfSlot(signature.constData());
            // Has to be an ASSERT: the index is used to fetch the method next, and -1 would give
            // an invalid method.
            ASSERT_GE(index, 0) << c.name << " " << slot;
            // A matching name is not enough. The parameter must also carry the registered type id
            // of KeyIndexes, the type by which Qt's meta-object system recognizes and copies the
            // argument.
            EXPECT_EQ(c.pReceiver->metaObject()->method(index).parameterType(0), qMetaTypeId<KeyIndexes>())
                << c.name << " " << slot;
        }
        // The items that follow the highlight connect to this signal by name.
        QByteArray selection = QMetaObject::normalizedSignature("selectionChanged(const Kestrune::KeyIndexes&)");
        // Checked once per receiver and not per slot, and without an ASSERT, so one list lacking
        // the signal does not hide the results of those after it.
        EXPECT_GE(c.pReceiver->metaObject()->indexOfSignal(selection.constData()), 0) << c.name;
    }
}

// Names are read in English, the language is changed, and the same lists are then read again. A
// list made after the change serves as the reference, so the test needs no table of German texts.
TEST_F(AdapterHarnessTest, LanguageChangeTranslatesEveryNameAgain)
{
    // Taken once, before the change of language. The later loop has to look at these same objects,
    // since the question is whether an existing list follows the change.
    std::vector<ADAPTER> lists = adapters();
    // Holds the column 0 texts of each list, in the same order as the table, so that index i below
    // addresses the list and its old names together.
    std::vector<QStringList> english;
    for (ADAPTER const& adapter : lists) {
        QStringList names;
        for (int row = 0; row < adapter.pAdapter->rowCount(); ++row)
            names << adapter.pAdapter->data(adapter.pAdapter->index(row, 0)).toString();
        // Pushed even when a list has no rows. Skipping an empty one would shift the names of all
        // lists after it.
        english.push_back(names);
    }

    // Everything read before this line is English and everything after it German. If the change
    // were refused, the comparisons below would mean nothing, so the test stops here.
    ASSERT_EQ(m_look.setLanguage(LookAndFeel::GERMAN), MR_OK);
    int changedNames = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        ModelAdapterBase* pAdapter = lists[i].pAdapter;
        // The twin is built under the new language, so its names come out in German from the
        // start. The unique pointer deletes it at the end of the pass.
        std::unique_ptr<ModelAdapterBase> pMadeInGerman(lists[i].make());
        // The loop below uses one row number for both lists, so a difference in length has to end
        // the test before a row is read that one of them lacks.
        ASSERT_EQ(pAdapter->rowCount(), pMadeInGerman->rowCount());
        for (int row = 0; row < pAdapter->rowCount(); ++row) {
            QString name = pAdapter->data(pAdapter->index(row, 0)).toString();
            // A list that kept texts from its construction would still show English here, while
            // its twin shows German.
            EXPECT_EQ(name, pMadeInGerman->data(pMadeInGerman->index(row, 0)).toString())
                << lists[i].name << " row " << row;
            // Compares with the name before the change. Equal names are only left uncounted and
            // are no failure, because a text may read the same in both languages. The lookup by
            // row relies on the list having kept its length since the names were recorded.
            changedNames += name != english[i].at(row) ? 1 : 0;
        }
    }
    // Guards against a hollow pass: if no translation were loaded, old and new lists would agree
    // in English on every row. At least 21 names have to differ, a loose bound that lets lists
    // gain or lose rows.
    EXPECT_GT(changedNames, 20);
}

} // namespace Testing
