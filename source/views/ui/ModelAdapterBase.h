#pragma once

#include <QAbstractTableModel>

namespace Kestrune {

// Base of the table models behind the settings screens. Rows come with the
// screens; until then a model holds none.
class ModelAdapterBase : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModelAdapterBase(QObject* parent = nullptr);
    ~ModelAdapterBase() override;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;

    // Whether the screen of this model shows the measurement indicator.
    virtual void setMeasurementIndicatorVisible(bool isVisible);
    virtual bool isMeasurementIndicatorVisible() const;

private:
    bool m_isMeasurementIndicatorVisible = true;
};

} // namespace Kestrune
