/*
 * Tests the two setup lists of the analyze screen, the vertical limits of the trend chart and the
 * bins of the histogram. Values are typed into column 1 of a list as text, and the result is
 * checked on the operation behind it, in the text the cell shows and in the message given on
 * refusal. Much of it turns on limits being read in single precision while the range is held in
 * double, so rounding must neither refuse a valid bound nor show up as stray digits. Trend tests
 * call updateUserInterface() first, because that is when the operation takes over the limits of
 * the active range.
 */
#include "AdapterFixture.h"

#include "AnalyzeOperation.h"
#include "adapters/AnalyzeHistogramBinSetupAdapter.h"
#include "adapters/AnalyzeTrendSetupAdapter.h"
#include "primary/PrimaryOperation.h"
#include "primary/ranges/DevorizeRanges.h"

#include <QLocale>
#include <QSignalSpy>

using namespace Kestrune;

namespace Testing {

// The helpers work on any item model, so the trend and histogram lists are driven the same way.
// Column 0 holds the name of a row and column 1 its value.
class AnalyzeSetupTest : public AdapterTest
{
protected:
    AnalyzeOperation* analyze() { return AnalyzeOperation::instance(); }
    // Asks the active operation's ranges on each call, so it follows a change of range at once,
    // whereas getRangeValue() is refreshed by updateUserInterface().
    double fullScale() { return m_pManager->activePrimaryOperation()->activeRanges()->fullScaleLimit(); }

    // Enters text as an editor in the cell would. The result is false when the list refuses the
    // value.
    static bool edit(QAbstractItemModel* pModel, int row, QString const& text)
    {
        return pModel->setData(pModel->index(row, 1), text, Qt::EditRole);
    }
    // Returns the text of a cell as displayed, by default the value. Pass column 0 for the name.
    static QString shown(QAbstractItemModel* pModel, int row, int column = 1)
    {
        return pModel->data(pModel->index(row, column)).toString();
    }
};

TEST_F(AnalyzeSetupTest, VerticalLimitsFollowTheOperationInSinglePrecision)
{
    AnalyzeTrendSetupAdapter* pAdapter = analyze()->trendSetupModel();
    EXPECT_EQ(analyze()->trendSetupModel(), pAdapter);
    // The limits typed below, up to 2.5, must fit into the range, or they would be refused for the
    // wrong reason.
    ASSERT_GE(fullScale(), 3.0);
    // The analyze screen's refresh takes the active range's limits.
    analyze()->updateUserInterface();
    ASSERT_EQ(analyze()->getRangeValue(), fullScale());
    // Created after the refresh, so that changes caused by the refresh itself are not counted.
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);

    // Set on the operation and not through the list, to show that the list announces changes made
    // elsewhere.
    ASSERT_EQ(analyze()->setVerticalMax(2.5), MR_OK);
    ASSERT_GE(changed.count(), 1);
    // The first signal spans row 0 from name to value, so a view redraws the whole row.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), pAdapter->index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), pAdapter->index(0, 1));
    EXPECT_EQ(shown(pAdapter, 0), QStringLiteral("2.500000"));

    // A float holds only about seven digits, so the stored value is the nearest float, roughly
    // 1.1234568, widened to double again. The cell rounds it to six decimals, 1.123457.
    EXPECT_TRUE(edit(pAdapter, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MIN, QStringLiteral("1.123456789")));
    EXPECT_EQ(analyze()->getVerticalMin(), double(1.123456789f));
    EXPECT_EQ(shown(pAdapter, 1), QStringLiteral("1.123457"));
    // A maximum below the minimum, or beyond the range, is refused.
    EXPECT_FALSE(edit(pAdapter, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, QStringLiteral("0.5")));
    EXPECT_FALSE(edit(pAdapter, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, QString::number(fullScale() * 2)));
    // Far above the largest float, about 3.4e38. It has to be refused as out of range and not slip
    // through the narrowing to single precision.
    EXPECT_FALSE(edit(pAdapter, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, QStringLiteral("1e300")));
    // The three refused entries have left the maximum of 2.5 in place.
    EXPECT_EQ(shown(pAdapter, 0), QStringLiteral("2.500000"));

    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            QModelIndex index = pAdapter->index(row, column);
            EXPECT_EQ(pAdapter->flags(index), EDITABLE_ITEM_FLAGS);
            EXPECT_TRUE(pAdapter->data(index, UserEditableRole).toBool());
        }
    }
    EXPECT_EQ(shown(pAdapter, 0, 0), QStringLiteral("Vertical Max:"));
    EXPECT_EQ(describe(*pAdapter, 1, 0), QStringLiteral("Vertical Min: | 163 | black | -"));
}

// A refused bound names the values it may take: between the other bound
// and the range.
TEST_F(AnalyzeSetupTest, RefusedVerticalLimitsNameTheirLimits)
{
    AnalyzeTrendSetupAdapter* pAdapter = analyze()->trendSetupModel();
    analyze()->updateUserInterface();
    const double range = analyze()->getRangeValue();
    ASSERT_GT(range, 0.0);
    const QString message = QStringLiteral("Entered value outside limits (%1 to %2)");
    // Kept in a named string because the cases below hold only the pointer from c_str(). With both
    // bounds at the ends of the range, the two rows are expected to name the same limits.
    const std::string full = message.arg(-range).arg(range).toStdString();
    expectRefusedWithTheirMessages({
        {pAdapter, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, "1e9", full.c_str()},
        {pAdapter, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MIN, "-1e9", full.c_str()},
    });
    // Raising the minimum narrows what the maximum may take. With a range of 20.2 the lower end
    // named for the maximum moves from -20.2 to -10.1.
    ASSERT_EQ(analyze()->setVerticalMin(-range / 2), MR_OK);
    const std::string aboveMinimum = message.arg(-range / 2).arg(range).toStdString();
    expectRefusedWithTheirMessages({{pAdapter, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, "-1e9", aboveMinimum.c_str()}});
}

// The list reads a bound in single precision. On the 10 V range the bounds a
// refusal names, -20.2 and 20.2, are no float: typed as named, or as the
// list shows them after a reset, they are still the range's own bounds.
TEST_F(AnalyzeSetupTest, TheRangesOwnBoundsAreTakenAsTyped)
{
    AnalyzeTrendSetupAdapter* pAdapter = analyze()->trendSetupModel();
    // Changes only the range. The operation learns of it in the refresh that follows, so the order
    // of these two calls matters.
    m_pManager->activePrimaryOperation()->activeRanges()->setRangeFromValue(10.0);
    analyze()->updateUserInterface();
    const double range = analyze()->getRangeValue();
    // Makes sure the case is worth testing. The float nearest to 20.2 is about 20.2000008,
    // slightly above the range, so a plain comparison after narrowing would refuse the range's own
    // bound.
    ASSERT_NE(double(float(range)), range) << "the range's bound is a float: this range shows nothing";
    struct Case
    {
        int row;
        QString typed;
    };
    const Case cases[] = {
        {AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, QString::number(range)},
        {AnalyzeTrendSetupAdapter::ROW_VERTICAL_MIN, QString::number(-range)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_TRUE(edit(pAdapter, c.row, c.typed));
    }
    // Kept as the range, so that a refusal names the range's bounds.
    EXPECT_EQ(analyze()->getVerticalMax(), range);
    // An exact comparison in double: the float nearest to the bound would fail it.
    EXPECT_EQ(analyze()->getVerticalMin(), -range);
    analyze()->onResetVerticalMaxValue(KeyIndexes());
    analyze()->onResetVerticalMinValue(KeyIndexes());
    // Rows 0 and 1 are the maximum and the minimum. Each cell's own text is typed back, so what
    // the list displays must be acceptable as input.
    for (int row : {0, 1})
        EXPECT_TRUE(edit(pAdapter, row, shown(pAdapter, row))) << shown(pAdapter, row).toStdString();
    // The allowance for rounding is small: a tenth of a percent beyond the bound, 20.2202 for
    // 20.2, is still refused.
    EXPECT_FALSE(edit(pAdapter, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, QString::number(range * 1.001)));
    EXPECT_FALSE(edit(pAdapter, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MIN, QString::number(-range * 1.001)));
}

// Readings beyond the range widen the automatic scale, but the bounds it
// leaves in the list stay values their own entries take.
TEST_F(AnalyzeSetupTest, TheScaleFixedFromReadingsBeyondTheRangeStaysWithinTheLimits)
{
    AnalyzeTrendSetupAdapter* pAdapter = analyze()->trendSetupModel();
    analyze()->updateUserInterface();
    const double range = analyze()->getRangeValue();
    ASSERT_GT(range, 0.0);
    // One reading above and one below the range, so that both ends of the automatic scale are put
    // to the test.
    for (double reading : {2.1 * range, -2.1 * range}) {
        SCOPED_TRACE(reading);
        // Removes the reading of the previous pass. Otherwise the second scale would be fitted to
        // both readings.
        analyze()->clearDataPoints();
        analyze()->getTrendChartModel().appendPoint(reading);
        analyze()->onAutoOnceSelected(KeyIndexes());
        EXPECT_LE(analyze()->getVerticalMax(), range);
        EXPECT_GE(analyze()->getVerticalMin(), -range);
        // Limiting both ends to the range must not make them meet, or the chart would have no
        // height.
        EXPECT_LT(analyze()->getVerticalMin(), analyze()->getVerticalMax());
        EXPECT_TRUE(edit(pAdapter, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, shown(pAdapter, 0)))
            << shown(pAdapter, 0).toStdString();
    }
}

TEST_F(AnalyzeSetupTest, BinCountOutsideOneToAHundredIsRefused)
{
    AnalyzeHistogramBinSetupAdapter* pAdapter = analyze()->histogramBinSetupModel();
    HistogramBinning* pBins = analyze()->histogramSettings();
    struct CASE
    {
        const char* typed;
        bool isAccepted;
        int count;
    };
    // The rows build on each other: count is the value expected after the entry, so a refused one
    // repeats the count before it. Of 257 the low byte would be 1, which is a valid count and
    // would be taken unnoticed. For 12.9 the fraction is cut off and not rounded, giving 12.
    const CASE cases[] = {
        {"50", true, 50},
        {"0", false, 50},
        {"101", false, 50},
        // Not taken as its low byte.
        {"257", false, 50},
        {"100", true, 100},
        {"12.9", true, 12},
        {"abc", false, 12},
        {"-1", false, 12},
    };
    for (CASE const& c : cases) {
        EXPECT_EQ(edit(pAdapter, AnalyzeHistogramBinSetupAdapter::ROW_BIN_COUNT, QString::fromUtf8(c.typed)),
            c.isAccepted)
            << c.typed;
        // Both the stored count and the cell are checked, since a refused entry must not linger in
        // the display either.
        EXPECT_EQ(pBins->manualBinCount(), c.count) << c.typed;
        EXPECT_EQ(shown(pAdapter, 0), QString::number(c.count)) << c.typed;
    }
}

TEST_F(AnalyzeSetupTest, LimitModeKeysRenameBothLimitRows)
{
    AnalyzeHistogramBinSetupAdapter* pAdapter = analyze()->histogramBinSetupModel();
    HistogramBinning* pBins = analyze()->histogramSettings();
    // Wide enough for the limits typed below, which all lie between -10 and 10.
    pBins->setFunctionRange(-10.0, 10.0);
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);

    // Key 0 selects low and high limits, key 1 centre and span. The handlers of both rows switch
    // the one shared mode, so this test uses the first row's handler here and the second row's
    // further down.
    pAdapter->onHistogramLowCentreItemChanged(key(0));
    EXPECT_FALSE(pBins->histogramLowCentreBin());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("# Bins: | 163 | none | -"));
    EXPECT_EQ(describe(*pAdapter, 1, 0), QStringLiteral("Low: | 163 | none | 0/0=0"));
    EXPECT_EQ(describe(*pAdapter, 2, 0), QStringLiteral("High: | 163 | none | 0/0=0"));
    EXPECT_TRUE(edit(pAdapter, AnalyzeHistogramBinSetupAdapter::ROW_LOW_CENTRE, QStringLiteral("1.123456789")));
    EXPECT_EQ(shown(pAdapter, 1), QStringLiteral("1.123457"));
    // The low limit is now about 1.123, so a high limit of 0 would turn the histogram's range
    // upside down.
    EXPECT_FALSE(edit(pAdapter, AnalyzeHistogramBinSetupAdapter::ROW_HIGH_SPAN, QStringLiteral("0")));

    pAdapter->onHistogramHighSpanItemChanged(key(1));
    EXPECT_TRUE(pBins->histogramLowCentreBin());
    EXPECT_EQ(describe(*pAdapter, 1, 0), QStringLiteral("Center: | 163 | none | 0/1=1"));
    EXPECT_EQ(describe(*pAdapter, 2, 0), QStringLiteral("Span: | 163 | none | 0/1=1"));
    EXPECT_TRUE(edit(pAdapter, AnalyzeHistogramBinSetupAdapter::ROW_HIGH_SPAN, QStringLiteral("4")));
    // Row 2 now shows the span in place of the high limit, with six decimals, so 4 appears as
    // 4.000000.
    EXPECT_EQ(shown(pAdapter, 2), QString::number(pBins->getSpanRange(), 'f', 6));
    EXPECT_EQ(pBins->getSpanRange(), 4.0);
}

// The limits are held in single precision: the cells, in any language, and
// the bounds a refusal names are written with the digits the float holds,
// not those of its binary value (-987.700012, 0.088888887).
TEST_F(AnalyzeSetupTest, SinglePrecisionValuesAreWrittenWithTheDigitsTheyHold)
{
    AnalyzeTrendSetupAdapter* pTrend = analyze()->trendSetupModel();
    AnalyzeHistogramBinSetupAdapter* pBins = analyze()->histogramBinSetupModel();
    analyze()->updateUserInterface();
    ASSERT_GE(analyze()->getRangeValue(), 1.0);
    // Room for the -987.7 and 888.888888 entered below.
    analyze()->histogramSettings()->setFunctionRange(-1000.0, 1000.0);
    // Selects low and high limits, so that rows 1 and 2 take the typed numbers as limits and not
    // as centre and span.
    pBins->onHistogramLowCentreItemChanged(key(0));
    // The float nearest to 888.888888 is about 888.888916. Only its significant digits, 888.8889,
    // are to be written and then padded to six decimals, giving 888.888900. The minimum stands
    // before the maximum because the last check relies on it.
    const struct
    {
        QAbstractItemModel* model;
        int row;
        const char* typed;
        const char* english;
        const char* german;
    } cases[] = {
        {pTrend, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MIN, "0.0888888888", "0.088889", "0,088889"},
        {pTrend, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, "0.7", "0.700000", "0,700000"},
        {pBins, AnalyzeHistogramBinSetupAdapter::ROW_LOW_CENTRE, "-987.7", "-987.700000", "-987,700000"},
        {pBins, AnalyzeHistogramBinSetupAdapter::ROW_HIGH_SPAN, "888.888888", "888.888900", "888,888900"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(edit(c.model, c.row, QString::fromUtf8(c.typed)));
        EXPECT_EQ(shown(c.model, c.row), QString::fromUtf8(c.english));
        // Only the display is read under the German locale, where the decimal sign is a comma. The
        // one ASSERT in the loop comes before the switch, so a failed entry cannot leave German
        // behind as the default.
        QLocale::setDefault(QLocale(QLocale::German));
        EXPECT_EQ(shown(c.model, c.row), QString::fromUtf8(c.german));
        // Back to English before the next pass, whose number is typed with a decimal point.
        QLocale::setDefault(QLocale(QLocale::English));
    }
    // The lower end is the minimum entered in the first case, written with the digits the float
    // holds. The entry of 0.01 lies below it and is therefore refused.
    const std::string aboveMinimum = QStringLiteral("Entered value outside limits (0.08888889 to %1)")
                                         .arg(analyze()->getRangeValue())
                                         .toStdString();
    expectRefusedWithTheirMessages({{pTrend, AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, "0.01", aboveMinimum.c_str()}});
}

} // namespace Testing
