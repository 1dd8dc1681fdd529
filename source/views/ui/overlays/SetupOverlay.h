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
    // The version list scrolls a line at a time over a height of whole
    // lines, so no line is ever shown cut.
    void alignVersionsToLines();

    std::unique_ptr<Ui_SetupOverlay> m_pUi;
};

} // namespace Kestrune
