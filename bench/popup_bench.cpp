// Cost of opening a catalog popup: the adapter handed to `initialize`, the
// popup shown and its first paint, for a list of 6 and of 60 rows. A catalog
// should open within a frame or two; aim under 30 ms for 60 rows here.
#include "popups/PopupCatalog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPen>

#include <benchmark/benchmark.h>

static void registerResources()
{
    Q_INIT_RESOURCE(Kestrune);
}

namespace {

// A settings list as an adapter answers it: names, values, colours, the
// value cells selectable.
class SettingsList : public QAbstractTableModel
{
public:
    explicit SettingsList(int rows)
        : m_rows(rows)
    {
    }

    int rowCount(QModelIndex const& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(QModelIndex const& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(QModelIndex const& index, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? QStringLiteral("Setting %1:").arg(index.row())
                                       : QStringLiteral("%1.000 ms").arg(index.row());
        case Qt::BackgroundRole:
            return QColor(Qt::white);
        case Qt::ForegroundRole:
            return QPen(Qt::black);
        case Qt::DecorationRole:
            return index.row() % 3 == 0;
        default:
            return QVariant();
        }
    }

    Qt::ItemFlags flags(QModelIndex const& index) const override
    {
        return index.column() == 0 ? Qt::NoItemFlags
                                   : Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }

private:
    int m_rows;
};

void BM_CatalogOpen(benchmark::State& state)
{
    SettingsList model(int(state.range(0)));
    for (auto _ : state) {
        CustomWidget::PopupCatalog popup;
        popup.initialize(&model);
        popup.show();
        popup.setFocusToTable(0);
        QImage frame = popup.grab().toImage();
        benchmark::DoNotOptimize(frame.bits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CatalogOpen)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond);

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
