#pragma once

#include "adapters/FixedSizeAdapter.h"

namespace Kestrune {

// The eight languages, each named in its own language; choosing one
// switches the whole interface to it. The language in force is the row
// drawn set.
class LanguageSettingsAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit LanguageSettingsAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;

public slots:
    // The names come from the look and feel, already in their own languages.
    void onTranslate() override {}
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;

private:
    int m_selectedRow = -1;
};

} // namespace Kestrune
