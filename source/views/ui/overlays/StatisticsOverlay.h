#pragma once

#include "AnalyzeOperation.h"

#include <QFrame>
#include <QList>

#include <memory>

class QLabel;

namespace Kestrune {

class Ui_StatisticsOverlay;

// The analyze statistics under a chart: six name and value pairs that the
// analyze operation refreshes once a second, or the harmonics figures.
class StatisticsOverlay : public QFrame
{
    Q_OBJECT
public:
    explicit StatisticsOverlay(QWidget* parent = nullptr);
    ~StatisticsOverlay() override;

    void initialize();

public slots:
    void onUpdateStatistics(Kestrune::AnalyzeOperation::SettingsSummary const& summary);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui_StatisticsOverlay> m_pUi;
    AnalyzeOperation* m_pAnalyze;
    QList<QLabel*> m_names;
    QList<QLabel*> m_values;
};

} // namespace Kestrune
