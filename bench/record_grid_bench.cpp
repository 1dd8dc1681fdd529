// One re-read of the record grid: the directory listing, the index parsed and
// the rows replaced, at 100, 1,000 and 10,000 record files.
#include "adapters/MemorySetupGridAdapter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Kestrune;

namespace {

// Record files one second apart, each with its member in the index.
void writeRecords(QDir const& directory, int count)
{
    QByteArray index = "{\n";
    const QDateTime first(QDate(2019, 5, 21), QTime(10, 30));
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("RECORD_%1.rec").arg(first.addSecs(i).toString(QStringLiteral("yyyyMMddhhmmss")));
        QFile file(directory.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(96, '\0'));
        file.close();
        index += QStringLiteral("%1\"%2\" : { \"Comments\" : \"run %3\", \"Readings\" : %3 }\n")
                     .arg(i == 0 ? QString() : QStringLiteral(","), name)
                     .arg(i)
                     .toUtf8();
    }
    index += "}\n";
    QFile file(directory.filePath(QStringLiteral("records.json")));
    file.open(QIODevice::WriteOnly);
    file.write(index);
}

void BM_GridReRead(benchmark::State& state)
{
    QTemporaryDir root;
    qputenv("KESTRUNE_ROOT", root.path().toLocal8Bit());
    QDir media(root.filePath(QStringLiteral("media")));
    media.mkpath(QStringLiteral("."));
    writeRecords(media, int(state.range(0)));
    MemorySetupGridAdapter grid;
    for (auto _ : state) {
        grid.onUpdateRecords(QString());
        benchmark::DoNotOptimize(grid.rowCount());
    }
    if (grid.rowCount() != state.range(0))
        state.SkipWithError("the grid did not list every record");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    qunsetenv("KESTRUNE_ROOT");
}
BENCHMARK(BM_GridReRead)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
