#pragma once

#include <QAbstractTableModel>

#include <memory>

namespace Kestrune {

// Base of the table models behind the settings screens. The rows of each
// screen come with the screens themselves; until then a model has none.
class ModelAdapterBase : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModelAdapterBase(QObject* parent = nullptr);
    ~ModelAdapterBase() override;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
};

// The adapter that pAdapter holds, made with args on the first call.
template <class Adapter, class... Args>
Adapter* createOnFirstUse(std::unique_ptr<Adapter>& pAdapter, Args&&... args)
{
    if (!pAdapter)
        pAdapter = std::make_unique<Adapter>(std::forward<Args>(args)...);
    return pAdapter.get();
}

} // namespace Kestrune
