#pragma once

#include "primary/DigitizeOperation.h"

#include <QWidget>

#include <memory>

namespace Kestrune {

class PrimaryFunctionStatus;
class Ui_DigitizeOverlay;

// The digitizer's page of the function overlay: the acquisition settings
// (low-pass filter, aperture, number of samples, coupling and impedance) and
// two progress bars, the capture in the inguard and the transfer into the
// measurement queue. It prompts for TRIG and tells when the data are in.
class DigitizeOverlay : public QWidget
{
    Q_OBJECT
public:
    // Larger trigger counts do not fit the sample memory.
    static constexpr uint32_t MAXIMUM_SAMPLES = 10000000;

    // The page writes no status cells: the status object is taken only so
    // that every page of the function overlay is built alike.
    explicit DigitizeOverlay(PrimaryFunctionStatus* status = nullptr, QWidget* parent = nullptr);
    ~DigitizeOverlay() override;

    void initialize();
    void onTranslate();
    void updateValueColumn();
    void resetProgressValue();

public slots:
    void onLowPassFilterChanged(Kestrune::DigitizeOperation::LOW_PASS_FILTER filter);
    void onApertureTimeAsString(QString const& text);
    void onInputCouplingZinChanged(QString const& text);
    void onMeasurementCountChanged(uint32_t count);
    void onCaptureProgressBarChanged(int value);
    void onProgressBarChanged(int value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui_DigitizeOverlay> m_pUi;
};

} // namespace Kestrune
