// Cost of one repaint of the analyze charts on the offscreen display: the
// trend chart in a 480-wide image (a 380-column plot) over growing sample
// counts in its four modes, and the bar chart with 100 bins. The chart
// repaints at most every 32 ms; above 10 samples a column the trend's cost
// should stay about flat, near 2 ms here even at 10^7 samples.
#include "AnalyzeOperation.h"
#include "charts/AnalyzeChartAdapter.h"
#include "charts/HistogramChart.h"
#include "charts/TrendChart.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

using namespace Kestrune;

namespace {

// One filled analyze operation per sample count, kept between modes: a
// noisy sine, one reading a millisecond.
AnalyzeOperation& chartData(int count)
{
    static std::map<int, std::unique_ptr<AnalyzeOperation>> filled;
    std::unique_ptr<AnalyzeOperation>& operation = filled[count];
    if (!operation) {
        operation = std::make_unique<AnalyzeOperation>();
        AnalyzeChartAdapter& adapter = operation->getTrendChartModel();
        for (int i = 0; i < count; ++i) {
            adapter.appendTimestamp(i * 1e-3);
            adapter.appendPoint(std::sin(i * 1e-4) + ((i * 7919) % 101) * 1e-3);
        }
    }
    return *operation;
}

// Arguments: the sample count; 0 samples all, 1 samples recent, 2 time all,
// 3 time recent.
void BM_TrendChartRepaint(benchmark::State& state)
{
    AnalyzeOperation& operation = chartData(int(state.range(0)));
    const int mode = int(state.range(1));
    operation.setTrendSetupHorizontalSpanType(mode >= 2 ? AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_TIME
                                                        : AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_READINGS);
    TrendChart chart(&operation.getTrendChartModel());
    chart.resize(480, 101);
    chart.onTrendModeChanged(mode % 2 == 1 ? AnalyzeOperation::TREND_MODE_RECENT : AnalyzeOperation::TREND_MODE_ALL);
    QImage image(chart.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        chart.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetLabel(std::to_string(int(chart.lastPlotPath())));
}
BENCHMARK(BM_TrendChartRepaint)
    ->ArgsProduct({{100, 3799, 3800, 100000, 1000000, 10000000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

void BM_HistogramChartRepaint(benchmark::State& state)
{
    std::vector<double> bins(100);
    for (std::size_t i = 0; i < bins.size(); ++i)
        bins[i] = std::exp(-std::pow((double(i) - 50.0) / 15.0, 2.0)) * 1000.0;
    HistogramChart chart;
    chart.resize(480, 101);
    chart.setPlotData(&bins, false);
    chart.axisLabels() = {QStringLiteral("12 %"), QString(), QString(), QStringLiteral("100")};
    QImage image(chart.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        chart.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_HistogramChartRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
