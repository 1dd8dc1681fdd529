#pragma once

#include "adapters/FixedSizeAdapter.h"

#include <QStringList>

namespace Kestrune {

// The extended trigger overview: the initiate mode, a header, the source,
// count, delay and event count of arm 2, arm 1 and the trigger event layer,
// the level trigger and the external trigger edge, seven rows of five
// columns. Choosing a row asks the menus for the screen that sets it.
class TriggerExtendedSettingsAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit TriggerExtendedSettingsAdapter(QObject* parent);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    int screenEntryIndex() const { return m_screenEntryIndex; }
    void setScreenEntryIndex(int index) { m_screenEntryIndex = index; }

signals:
    void arm2TriggerSetupOverlayRequested(int lastRowIndex);
    void arm1TriggerSetupOverlayRequested(int lastRowIndex);
    void triggerEventTriggerSetupOverlayRequested(int lastRowIndex);
    void triggerSetupInitiateModeRequested(int lastRowIndex);
    void signalLevelRequested(int lastRowIndex);

public slots:
    void onTranslate() override;
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;
    // The four edge keys of the external trigger type row.
    void onExtTrigBncSettingItem(Kestrune::KeyIndexes const& keyIndexes);
    void onInitiateModeRefresh();

private:
    QString text(int row, int column) const;

    QStringList m_names;
    int m_selectedRow = -1;
    int m_screenEntryIndex = 0;
};

} // namespace Kestrune
