// Cost of showing one reading on the offscreen display: the relay into the
// reading page's meter and the render of the whole function overlay, and
// the meter's own repaint of an 11-character reading, large and small. The
// display refreshes every 50 ms; one reading should take at most 2 ms here.
// Beside it the analyze charts' share of a reading: taking it into the chart
// data (rounded as displayed), and the histogram over 10^6 and 10^7 readings
// with the process's peak memory.
#include "AnalyzeOperation.h"
#include "UiManager.h"
#include "charts/AnalyzeChartAdapter.h"
#include "overlays/FunctionOverlay.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "widgets/DigitalMeter.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <memory>

using namespace Kestrune;

static void registerResources()
{
    Q_INIT_RESOURCE(Kestrune);
}

namespace {

// Two readings in turn, so every one changes the meter.
const QString READINGS[] = {QStringLiteral("1.234 567 8"), QStringLiteral("1.234 567 9")};

void BM_ReadingToMeasurementFrame(benchmark::State& state)
{
    UiManager ui;
    UiManager::m_pInstance = &ui;
    {
        FunctionOverlay overlay;
        overlay.initialize();
        overlay.showGenericFunction();
        QImage frame(overlay.size(), QImage::Format_RGB32);
        NumericUnit volts(NumericUnit::VOLTS_DC, false);
        int i = 0;
        for (auto _ : state) {
            emit ui.primaryFormattedReadingChanged(MeasurementStatus::VALID, READINGS[i++ & 1], volts);
            overlay.render(&frame);
            benchmark::DoNotOptimize(frame.bits());
        }
    }
    UiManager::m_pInstance = nullptr;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadingToMeasurementFrame)->Unit(benchmark::kMicrosecond);

// Argument: 0 the large meter of the primary reading, 1 the small one.
void BM_MeterRepaint(benchmark::State& state)
{
    CustomWidget::DigitalMeter meter;
    if (state.range(0) == 0) {
        meter.setFixedSize(363, 58);
        meter.initializeLargeDisplay();
    } else {
        meter.setFixedSize(260, 30);
        meter.initializeSmallDisplay();
    }
    QImage canvas(meter.size(), QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        meter.setText(READINGS[i++ & 1], MeasurementStatus::VALID);
        meter.render(&canvas);
        benchmark::DoNotOptimize(canvas.bits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeterRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// DC volts on the 10 V range at 7 digits, as the analyze function rounds.
std::unique_ptr<DevorizeRanges> voltRanges()
{
    std::unique_ptr<DevorizeRanges> ranges(dcvRangeFactory());
    ranges->initialize(false);
    ranges->setRangeFromValue(10.0);
    return ranges;
}

double reading(int64_t i)
{
    return 1.0 + std::sin(double(i) * 1e-3) * 1e-3;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_ChartAppendPoint(benchmark::State& state)
{
    AnalyzeOperation analyze;
    AnalyzeChartAdapter& data = analyze.getTrendChartModel();
    data.setRanges(voltRanges().get());
    int64_t i = 0;
    for (auto _ : state) {
        data.appendPoint(reading(i));
        // Bounded like a long analyze session, not by the benchmark's count.
        if (++i % 10000000 == 0)
            data.reset();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChartAppendPoint)->Unit(benchmark::kNanosecond);

// A full binning, as after a change of the bin settings (new readings alone
// are binned incrementally). Argument: the readings charted.
void BM_ChartHistogram(benchmark::State& state)
{
    AnalyzeOperation analyze;
    AnalyzeChartAdapter& data = analyze.getTrendChartModel();
    data.setRanges(voltRanges().get());
    for (int64_t i = 0; i < state.range(0); ++i)
        data.appendPoint(reading(i));
    for (auto _ : state) {
        data.getHistogramData().reset();
        data.calculateHistogram();
        benchmark::DoNotOptimize(data.getHistogramData().histogramData().data());
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ChartHistogram)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    registerResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
