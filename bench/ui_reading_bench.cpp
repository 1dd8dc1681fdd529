// Cost of showing one reading on the offscreen display: the relay into the
// reading page's meter and the render of the whole measurement frame, and
// the meter's own repaint of an 11-character reading, large and small. The
// display refreshes every 50 ms; one reading should take at most 2 ms here.
#include "UiManager.h"
#include "overlays/FunctionOverlay.h"
#include "widgets/DigitalMeter.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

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
