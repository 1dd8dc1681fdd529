#pragma once

#include <QWidget>

#include <memory>

namespace Kestrune {

class Ui_SetupOverlay;

// The instrument setup's identity page of the main screen: model, serial
// number and the firmware versions of the processors, one per line.
class SetupOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit SetupOverlay(QWidget* parent = nullptr);
    ~SetupOverlay() override;

    // One version a line, as plain text.
    void showVersions(QStringList const& versions);

public slots:
    void onTranslate();
    void updateValueColumn();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui_SetupOverlay> m_pUi;
};

} // namespace Kestrune
