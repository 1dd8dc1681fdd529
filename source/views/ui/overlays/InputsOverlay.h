#pragma once

#include <QWidget>

#include <memory>

namespace Kestrune {

class InputsOperation;
class Ui_InputsOverlay;

// The inputs setup's summary page of the main screen: terminals, front and
// rear input delays and external guarding, as the inputs operation holds
// them.
class InputsOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit InputsOverlay(QWidget* parent = nullptr);
    ~InputsOverlay() override;

    void updateValueColumn();

public slots:
    void onTranslate();
    void onTerminalsChanged(QString const& text);
    void onToggleExternalGuard(QString const& text);
    // The delays are read from the operation, whatever the signal carries.
    void onFrontInputDelayChanged(double);
    void onRearInputDelayChanged(double);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString delayText(bool isAutomatic, double seconds) const;

    std::unique_ptr<Ui_InputsOverlay> m_pUi;
    InputsOperation* m_pInputs = nullptr;
};

} // namespace Kestrune
