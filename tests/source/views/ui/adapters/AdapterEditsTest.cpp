/*
 * Types values into the cells of the setting adapters and checks what comes of it: whether the
 * edit is accepted, what the cell shows, what the operation behind it stores, which message a
 * refusal prompts and which change signals are sent. The adapters come from shared operation
 * instances, so an accepted edit stays in force for later steps, and tests set the starting
 * values, input path or language they depend on first. Refusal messages go through the fixture's
 * helper, which also checks that the shown value stays.
 */
#include "AdapterFixture.h"

#include "AnalyzeOperation.h"
#include "InputsOperation.h"
#include "MathOperation.h"
#include "adapters/AnalyzeHistogramBinSetupAdapter.h"
#include "adapters/CounterSettingsAdapter.h"
#include "adapters/DigitizeAdapter.h"
#include "adapters/LimitsAdapter.h"
#include "adapters/MathSetupAdapter.h"
#include "adapters/RfPowerSettingsAdapter.h"
#include "primary/CounterOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/SelfTestOperation.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/SelfTestAdapters.h"
#include "setup/TriggerSetupOperation.h"

#include <QSignalSpy>

using namespace Kestrune;

namespace Testing {

// Adds short access to the two adapters used most and one helper that performs an edit and reads
// the cell back.
class AdapterEditsTest : public AdapterTest
{
protected:
    MathSetupAdapter* math() { return MathOperation::instance()->mathSetupModel(); }
    LimitsAdapter* limits() { return GlobalSetupOperation::instance()->limitsSetupModel(); }

    // Types text into the cell; the cell's text afterwards.
    static QString edit(QAbstractItemModel* pModel, int row, int column, QVariant const& value, bool& isAccepted)
    {
        // The cell is read back after a refusal too, so callers can check that the old value is
        // still shown. The flag is overwritten on each call.
        QModelIndex index = pModel->index(row, column);
        isAccepted = pModel->setData(index, value, Qt::EditRole);
        return pModel->data(index).toString();
    }
};

TEST_F(AdapterEditsTest, TypedNumbersAreReadOrRefusedBeforeAnySetter)
{
    struct CASE
    {
        // "math" selects the math adapter; any other text selects the limits.
        const char* list;
        int row;
        int column;
        // A variant, because one row passes a double instead of text.
        QVariant typed;
        bool isAccepted;
        // For a refused row this is the starting value or the cell's fixed text, which proves that
        // nothing was stored.
        const char* shown;
    };
    // Each cell starts from C = 5, a rolling count of 16 and a high limit of 100.
    const CASE cases[] = {
        {"math", MathSetupAdapter::ROW_C, 2, QStringLiteral("0.5"), true, "0.50000000"},
        {"math", MathSetupAdapter::ROW_C, 2, QStringLiteral("25"), true, "2.50000000e+01"},
        {"math", MathSetupAdapter::ROW_C, 2, QStringLiteral("-19.9999999"), true, "-19.99999990"},
        {"math", MathSetupAdapter::ROW_C, 2, QStringLiteral("-20"), true, "-2.00000000e+01"},
        {"math", MathSetupAdapter::ROW_C, 2, QStringLiteral(" 2,5 "), true, "2.50000000"},
        {"math", MathSetupAdapter::ROW_C, 2, 0.25, true, "0.25000000"},
        // Never passed on as 0.
        {"math", MathSetupAdapter::ROW_C, 2, QStringLiteral("abc"), false, "5.00000000"},
        {"math", MathSetupAdapter::ROW_C, 2, QStringLiteral("nan"), false, "5.00000000"},
        {"math", MathSetupAdapter::ROW_C, 2, QStringLiteral("inf"), false, "5.00000000"},
        {"math", MathSetupAdapter::ROW_C, 2, QStringLiteral(""), false, "5.00000000"},
        {"math", MathSetupAdapter::ROW_C, 2, QStringLiteral("1,000.5"), false, "5.00000000"},
        {"math", MathSetupAdapter::ROW_Z, 2, QStringLiteral("0"), false, "1.00000000"},
        {"math", MathSetupAdapter::ROW_M, 2, QStringLiteral("-3"), true, "-3.00000000"},
        {"math", MathSetupAdapter::ROW_AVERAGE, 2, QStringLiteral("12.9"), true, "12 (Rolling)"},
        {"math", MathSetupAdapter::ROW_AVERAGE, 2, QStringLiteral("100000"), true, "100000 (Rolling)"},
        {"math", MathSetupAdapter::ROW_AVERAGE, 2, QStringLiteral("100001"), false, "16 (Rolling)"},
        {"math", MathSetupAdapter::ROW_AVERAGE, 2, QStringLiteral("1e20"), false, "16 (Rolling)"},
        {"math", MathSetupAdapter::ROW_AVERAGE, 2, QStringLiteral("-1"), false, "16 (Rolling)"},
        {"math", MathSetupAdapter::ROW_AVERAGE, 2, QStringLiteral("0.9"), false, "16 (Rolling)"},
        {"math", MathSetupAdapter::ROW_AVERAGE, 2, QStringLiteral("4294967296"), false, "16 (Rolling)"},
        // The state and name cells are not typed into.
        {"math", MathSetupAdapter::ROW_C, 1, QStringLiteral("1"), false, "OFF"},
        {"math", MathSetupAdapter::ROW_UNIT, 2, QStringLiteral("1"), false, "dB, Ref unity"},
        {"limits", LimitsAdapter::ROW_HIGH_LIMIT, 2, QStringLiteral("5"), true, "5.00000000"},
        {"limits", LimitsAdapter::ROW_HIGH_LIMIT, 2, QStringLiteral("1.5e3"), true, "1.50000000e+03"},
        {"limits", LimitsAdapter::ROW_HIGH_LIMIT, 2, QStringLiteral("2e15"), false, "1.00000000e+02"},
        {"limits", LimitsAdapter::ROW_HIGH_LIMIT, 2, QStringLiteral("abc"), false, "1.00000000e+02"},
        {"limits", LimitsAdapter::ROW_LOW_LIMIT, 2, QStringLiteral("-7,25"), true, "-7.25000000"},
        {"limits", LimitsAdapter::ROW_LOW_LIMIT, 1, QStringLiteral("1"), false, "OFF"},
    };
    for (CASE const& c : cases) {
        // The start values are set again for each row because accepted edits stay in the shared
        // operations. M and the low limit are not reset: their rows expect either the number just
        // typed or the state text.
        MathOperation* pMath = MathOperation::instance();
        ASSERT_TRUE(isSuccess(pMath->setParameterCValue(5.0)));
        ASSERT_TRUE(isSuccess(pMath->setParameterZValue(1.0)));
        ASSERT_TRUE(isSuccess(pMath->setRollingAverageCount(16)));
        ASSERT_TRUE(isSuccess(GlobalSetupOperation::instance()->setPrimaryUpperLimit(100.0)));
        // The cast gives both branches of the conditional a common pointer type.
        QAbstractItemModel* pModel = QByteArray(c.list) == "math" ? static_cast<QAbstractItemModel*>(math()) : limits();
        bool isAccepted = false;
        QString shown = edit(pModel, c.row, c.column, c.typed, isAccepted);
        // The loop has one assertion site for all rows, so the label tells which row failed.
        std::string label = std::string(c.list) + " " + c.typed.toString().toStdString();
        EXPECT_EQ(isAccepted, c.isAccepted) << label;
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << label;
    }
}

// A count refused names the limits of the setting it is for, not those of
// the number type it is read as.
TEST_F(AdapterEditsTest, RefusedCountsNameTheLimitsOfTheirSetting)
{
    TriggerSetupOperation* pTrigger = TriggerSetupOperation::instance();
    QAbstractItemModel* pSummary = pTrigger->summaryTriggerModel();
    QAbstractItemModel* pLayerCounts = pTrigger->triggerEventAdvancedDelaysCountsModel();
    QAbstractItemModel* pLoops = SelfTestOperation::instance()->selfTestFactoryOnlyAdapterModel();
    QAbstractItemModel* pBins = AnalyzeOperation::instance()->histogramBinSetupModel();
    // The whole message is compared, so a limit taken from the integer type would fail.
    // 99999999999 does not fit 32 bits, yet the message must still name 10000000.
    const char* const triggerCounts = "Entered value outside limits (1 to 10000000)";
    const char* const averageCounts = "Entered value outside limits (1 to 100000)";
    // Entries without a last number use column 1; the math entries name their value column.
    expectRefusedWithTheirMessages({
        {pSummary, 2, "0", triggerCounts},
        {pSummary, 2, "20000000", triggerCounts},
        {pSummary, 3, "10000001", triggerCounts},
        {pSummary, 3, "-3", triggerCounts},
        {pLayerCounts, 0, "0", triggerCounts},
        {pLayerCounts, 1, "99999999999", triggerCounts},
        {math(), MathSetupAdapter::ROW_AVERAGE, "0", averageCounts, MathSetupAdapter::COLUMN_VALUE},
        {math(), MathSetupAdapter::ROW_AVERAGE, "100001", averageCounts, MathSetupAdapter::COLUMN_VALUE},
        {pLoops, 2, "1000", "Entered value outside limits (1 to 999)"},
        {pLoops, 2, "0", "Entered value outside limits (1 to 999)"},
        {pBins, AnalyzeHistogramBinSetupAdapter::ROW_BIN_COUNT, "101", "Entered value outside limits (1 to 100)"},
        {pBins, AnalyzeHistogramBinSetupAdapter::ROW_BIN_COUNT, "0", "Entered value outside limits (1 to 100)"},
    });
}

// A number refused names the range its setting takes, written as the
// display writes numbers.
TEST_F(AdapterEditsTest, RefusedNumbersNameTheLimitsOfTheirSetting)
{
    TriggerSetupOperation* pTrigger = TriggerSetupOperation::instance();
    QAbstractItemModel* pTimer = pTrigger->triggerTimerSettingsModel();
    QAbstractItemModel* pLayerTimer = pTrigger->triggerEventAdvancedDelaysCountsModel();
    QAbstractItemModel* pDelay = pTrigger->advancedTriggerArm1DelayModel();
    QAbstractItemModel* pHoldoff = pTrigger->advancedTriggerEventHoldoffModel();
    QAbstractItemModel* pEpochStart = pTrigger->triggerEditEpochStartSettings();
    QAbstractItemModel* pInputDelay = InputsOperation::instance()->frontDelayInputsModel();
    QAbstractItemModel* pRf = RfPowerOperation::instance()->settingsAdapter();
    QAbstractItemModel* pCounter = CounterOperation::instance()->settingsAdapter();
    // The threshold range depends on the input path. The rear BNC path must be chosen before the
    // entry "6" is tried, as it gives -5 to 5.
    qobject_cast<CounterSettingsAdapter*>(pCounter)->onCounterInputPathMenuItem(key(CounterOperation::PATH_REAR_BNC));
    const char* const periods = "Entered value outside limits (0 to 4000000.001)";
    // Limits are written in the form of their setting: a capital E for large numbers, units for
    // the frequency, dates for the epoch start. The last number in an entry is the column where it
    // is not 1.
    expectRefusedWithTheirMessages({
        {pTimer, 0, "-1", periods},
        {pTimer, 0, "5e6", periods},
        {pLayerTimer, 2, "4000001", periods},
        {pDelay, 1, "4000002", periods, 0},
        {pHoldoff, 1, "101", "Entered value outside limits (0 to 100)", 0},
        {pInputDelay, 1, "65001", "Entered value outside limits (0 to 65000)", 0},
        {pTrigger->signalLevelModel(), 2, "-201", "Entered value outside limits (-200 to 200)"},
        {limits(), LimitsAdapter::ROW_HIGH_LIMIT, "2e15",
            "Entered value outside limits (-1.99999999E+15 to 1.99999999E+15)", 2},
        {DigitizeOperation::instance()->digitizeMeasureModel(), DigitizeAdapter::ROW_APERTURE, "0.004",
            "Entered value outside limits (0 to 0.003)"},
        {pRf, RfPowerSettingsAdapter::ROW_REFERENCE_FREQUENCY, "2e11", "Entered value outside limits (0.0 Hz to 100.0 GHz)"},
        {pRf, RfPowerSettingsAdapter::ROW_REFERENCE_LEVEL, "100", "Entered value outside limits (-99 to 99)"},
        {pCounter, CounterSettingsAdapter::ROW_THRESHOLD, "6", "Entered value outside limits (-5 to 5)"},
        {pEpochStart, 0, "1969-12-31", "Entered value outside limits (1970-01-01 to 2037-12-31)"},
    });
    // On this path the same threshold row has the range -200 to 200, so 201 is now just outside.
    qobject_cast<CounterSettingsAdapter*>(pCounter)->onCounterInputPathMenuItem(key(CounterOperation::PATH_ACV_SIGNAL));
    // Under German both the sentence and the decimal sign in the limits change, and the typed
    // "-0,5" must be read as a number to be refused for its range. The fixture sets English again
    // in its TearDown.
    ASSERT_EQ(m_look.setLanguage(LookAndFeel::GERMAN), MR_OK);
    expectRefusedWithTheirMessages({
        {pTimer, 0, "-0,5", "Eingegebener Wert außerhalb der Grenzen (0 bis 4000000,001)"},
        {pCounter, CounterSettingsAdapter::ROW_THRESHOLD, "201",
            "Eingegebener Wert außerhalb der Grenzen (-200 bis 200)"},
    });
}

// The math factors take every ordinary number, the divisor Z all but 0; the
// histogram limits lie in the function's range, each on its side of the
// other, and follow the limit mode. A refusal names them as they are now.
TEST_F(AdapterEditsTest, RefusedFactorsAndHistogramLimitsNameTheLimitsTheyHoldNow)
{
    const int value = MathSetupAdapter::COLUMN_VALUE;
    const char* const factors = "Entered value outside limits (-9.9E+37 to 9.9E+37)";
    // The printed bound is itself outside the range: -9.9e37 typed into M is refused.
    expectRefusedWithTheirMessages({
        {math(), MathSetupAdapter::ROW_Z, "0", "Entered value outside limits (-9.9E+37 to 9.9E+37, \xe2\x89\xa0 0)", value},
        {math(), MathSetupAdapter::ROW_C, "1e38", factors, value},
        {math(), MathSetupAdapter::ROW_M, "-9.9e37", factors, value},
    });

    HistogramBinning* pBins = AnalyzeOperation::instance()->histogramSettings();
    QAbstractItemModel* pList = AnalyzeOperation::instance()->histogramBinSetupModel();
    const int first = AnalyzeHistogramBinSetupAdapter::ROW_LOW_CENTRE;
    const int second = AnalyzeHistogramBinSetupAdapter::ROW_HIGH_SPAN;
    // The range is set before the limits so that the expected messages do not depend on a
    // measuring function. At this stage both cells name the whole range.
    pBins->setFunctionRange(-0.12, 0.12);
    ASSERT_EQ(pBins->setHistogramLowCentreBin(HistogramBinning::HISTOGRAM_BIN_LOW), MR_OK);
    expectRefusedWithTheirMessages({
        {pList, first, "99999", "Entered value outside limits (-0.12 to 0.12)"},
        {pList, second, "-0.5", "Entered value outside limits (-0.12 to 0.12)"},
    });
    // Each limit now bounds the other. The low one may go up to 0.05, so 0.06 is refused; the high
    // one may go down to -0.1, so -0.11 is refused although the function range reaches -0.12.
    ASSERT_EQ(pBins->setHighRange(0.05), MR_OK);
    ASSERT_EQ(pBins->setLowRange(-0.1), MR_OK);
    expectRefusedWithTheirMessages({
        {pList, first, "0.06", "Entered value outside limits (-0.12 to 0.05)"},
        {pList, second, "-0.11", "Entered value outside limits (-0.1 to 0.12)"},
    });
    // The same two rows now hold centre and span instead of low and high.
    ASSERT_EQ(pBins->setHistogramLowCentreBin(HistogramBinning::HISTOGRAM_BIN_CENTRE), MR_OK);
    // The span may reach only as far as the nearer end of the range allows: from 0.02 to 0.12 is
    // 0.1, doubled 0.2. A span of 0.3 is therefore refused, while the centre keeps the full range.
    ASSERT_EQ(pBins->setCentreRange(0.02), MR_OK);
    expectRefusedWithTheirMessages({
        {pList, first, "0.2", "Entered value outside limits (-0.12 to 0.12)"},
        {pList, second, "0.3", "Entered value outside limits (0 to 0.2)"},
    });
}

TEST_F(AdapterEditsTest, GermanDecimalCommaIsReadUnderTheGermanLanguage)
{
    ASSERT_EQ(m_look.setLanguage(LookAndFeel::GERMAN), MR_OK);
    bool isAccepted = false;
    // Comma and point are both decimal signs here: "2,5" is stored as 2.5, and "3.5" below must
    // not be read as 35. The stored limit is compared, so the display format plays no part.
    edit(limits(), LimitsAdapter::ROW_HIGH_LIMIT, 2, QStringLiteral("2,5"), isAccepted);
    EXPECT_TRUE(isAccepted);
    EXPECT_DOUBLE_EQ(GlobalSetupOperation::instance()->primaryUpperLimit(), 2.5);
    edit(limits(), LimitsAdapter::ROW_HIGH_LIMIT, 2, QStringLiteral("3.5"), isAccepted);
    EXPECT_TRUE(isAccepted);
    EXPECT_DOUBLE_EQ(GlobalSetupOperation::instance()->primaryUpperLimit(), 3.5);
}

TEST_F(AdapterEditsTest, RefusedEditsRepaintTheCellWhereTheListSaysSo)
{
    // The two lists differ on purpose in this check: a refused edit in the limits sends one
    // dataChanged, a refused one in the math list sends none, and an accepted one there sends one.
    QSignalSpy limitsChanged(limits(), &QAbstractItemModel::dataChanged);
    QSignalSpy mathChanged(math(), &QAbstractItemModel::dataChanged);
    bool isAccepted = true;

    edit(limits(), LimitsAdapter::ROW_HIGH_LIMIT, 2, QStringLiteral("abc"), isAccepted);
    EXPECT_EQ(limitsChanged.count(), 1);
    edit(math(), MathSetupAdapter::ROW_C, 2, QStringLiteral("abc"), isAccepted);
    EXPECT_EQ(mathChanged.count(), 0);
    edit(math(), MathSetupAdapter::ROW_C, 2, QStringLiteral("2"), isAccepted);
    EXPECT_EQ(mathChanged.count(), 1);

    // Only the edit role edits.
    EXPECT_FALSE(math()->setData(math()->index(MathSetupAdapter::ROW_C, 2), 3.0, Qt::DisplayRole));
    // C still holds the 2 accepted above and not the 3.0 offered under the display role.
    EXPECT_DOUBLE_EQ(MathOperation::instance()->parameterCValue(), 2.0);
}

TEST_F(AdapterEditsTest, DigitizeApertureIsTypedInPlace)
{
    DigitizeOperation* pDigitize = DigitizeOperation::instance();
    DigitizeAdapter* pAdapter = pDigitize->digitizeMeasureModel();
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    // The bounds are read from the settings, so the midpoint is a valid aperture whatever they
    // are.
    double minimum = pDigitize->acquisitionSettings()->minimumApertureTime();
    double maximum = pDigitize->acquisitionSettings()->maximumApertureTime();
    double inside = (minimum + maximum) / 2;

    bool isAccepted = false;
    edit(pAdapter, DigitizeAdapter::ROW_APERTURE, 1, QString::number(inside), isAccepted);
    EXPECT_TRUE(isAccepted);
    // QString::number writes six significant digits by default, so the typed text may differ
    // slightly from the midpoint; a tolerance of one part in a thousand absorbs that.
    EXPECT_NEAR(pDigitize->acquisitionSettings()->apertureTime(), inside, inside * 1e-3);
    QString shown = pAdapter->data(pAdapter->index(DigitizeAdapter::ROW_APERTURE, 1)).toString();
    EXPECT_EQ(shown, pDigitize->acquisitionSettings()->apertureAsFormattedString());

    edit(pAdapter, DigitizeAdapter::ROW_APERTURE, 1, QStringLiteral("abc"), isAccepted);
    EXPECT_FALSE(isAccepted);
    // Ten times the maximum is a readable number, so this refusal comes from the range and not
    // from the parsing as with "abc".
    edit(pAdapter, DigitizeAdapter::ROW_APERTURE, 1, QString::number(maximum * 10), isAccepted);
    EXPECT_FALSE(isAccepted);
    EXPECT_EQ(pAdapter->data(pAdapter->index(DigitizeAdapter::ROW_APERTURE, 1)).toString(), shown);
    // Refused edits repaint from the model too.
    EXPECT_EQ(changed.count(), 3);
    // This row is refused even under the edit role.
    EXPECT_FALSE(pAdapter->setData(pAdapter->index(DigitizeAdapter::ROW_LOW_PASS_FILTER, 1), 1, Qt::EditRole));
}

} // namespace Testing

namespace Testing {

// Each input path has its own threshold, unit and range, and one row shows the threshold of the
// path in use. The test walks through three paths and checks that an edit reaches only the value
// belonging to the current one.
TEST_F(AdapterEditsTest, CounterThresholdIsTypedForTheInputPathInUse)
{
    CounterOperation* pCounter = CounterOperation::instance();
    auto* pAdapter = qobject_cast<CounterSettingsAdapter*>(pCounter->settingsAdapter());
    // The cast gives null for another adapter type, so the test stops here before the pointer is
    // used.
    ASSERT_NE(pAdapter, nullptr);
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    const int row = CounterSettingsAdapter::ROW_THRESHOLD;
    bool isAccepted = false;

    pAdapter->onCounterInputPathMenuItem(key(CounterOperation::PATH_ACV_SIGNAL));
    EXPECT_EQ(edit(pAdapter, row, 1, QStringLiteral("150"), isAccepted), QStringLiteral("150 %"));
    EXPECT_TRUE(isAccepted);
    EXPECT_DOUBLE_EQ(pCounter->acvThreshold(), 150.0);
    EXPECT_EQ(edit(pAdapter, row, 1, QStringLiteral("250"), isAccepted), QStringLiteral("150 %"));
    EXPECT_FALSE(isAccepted);
    // Created after the accepted 150, so it sees only the edit with "abc", which must not announce
    // a threshold change.
    QSignalSpy threshold(pCounter, &CounterOperation::counterThresholdChanged);
    EXPECT_EQ(edit(pAdapter, row, 1, QStringLiteral("abc"), isAccepted), QStringLiteral("150 %"));
    EXPECT_FALSE(isAccepted);
    EXPECT_EQ(threshold.count(), 0);
    // The cell rounds to six significant digits, -12.3457, but the stored value keeps all of them,
    // as the comparison after the next path change shows.
    EXPECT_EQ(edit(pAdapter, row, 1, QStringLiteral("-12.345678"), isAccepted), QStringLiteral("-12.3457 %"));

    pAdapter->onCounterInputPathMenuItem(key(CounterOperation::PATH_ACI_SIGNAL));
    // -200 is the lower bound itself and is accepted.
    EXPECT_EQ(edit(pAdapter, row, 1, QStringLiteral("-200"), isAccepted), QStringLiteral("-200 %"));
    EXPECT_DOUBLE_EQ(pCounter->aciThreshold(), -200.0);
    EXPECT_DOUBLE_EQ(pCounter->acvThreshold(), -12.345678);

    pAdapter->onCounterInputPathMenuItem(key(CounterOperation::PATH_REAR_BNC));
    // 6 lies outside -5 to 5, so the cell keeps its starting value, now in volts.
    EXPECT_EQ(edit(pAdapter, row, 1, QStringLiteral("6"), isAccepted), QStringLiteral("0.0 V"));
    EXPECT_FALSE(isAccepted);
    ASSERT_EQ(m_look.setLanguage(LookAndFeel::GERMAN), MR_OK);
    edit(pAdapter, row, 1, QStringLiteral("2,5"), isAccepted);
    EXPECT_TRUE(isAccepted);
    EXPECT_DOUBLE_EQ(pCounter->rearBncThreshold(), 2.5);
    // Every edit repaints its cell, refused or not.
    int edits = 0;
    // The first signal argument is the top left index of the changed area. Only signals starting
    // at the threshold cell count, which leaves out repaints of other rows.
    for (QList<QVariant> const& arguments : changed)
        edits += arguments.at(0).value<QModelIndex>() == pAdapter->index(row, 1) ? 1 : 0;
    // Seven edits were typed: 150, 250, abc, -12.345678, -200, 6 and 2,5. The check is for at
    // least seven, so further repaints of the cell do no harm.
    EXPECT_GE(edits, 7);
}

} // namespace Testing
