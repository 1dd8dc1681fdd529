/*
 * Declares an icon widget that receives trigger states and completed readings through its slots
 * and passes each change of image through its own signal refreshIndicator. It keeps the shared
 * images loaded for as long as it lives.
 */
#pragma once

#include "SharedImages.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace CustomWidget {

// The trigger-state icon of the status line; flashes the "ready" image for
// one blink period whenever a reading completes.
class MeasurementIndicator : public QWidget
{
    Q_OBJECT
public:
    // The values are positions in the path list of indicatorImages, so both must change together.
    enum IMAGE {
        IDLE = 0,
        WAITING = 1,
        READY = 2,
        WAITING_ARM1 = 3,
        WAITING_ARM2 = 4,
        WAITING_TRIGGER = 5,
        ARM1_DELAY = 6,
        ARM2_DELAY = 7,
        TRIGGER_DELAY = 8,
        TRIGGER_FAST = 9,
        HOLDOFF = 10,
    };
    static constexpr int BLINK_MS = 50;

    explicit MeasurementIndicator(QWidget* parent = nullptr);
    ~MeasurementIndicator() override;

    int currentImage() const { return m_currentImage; }
    int triggerImage() const { return m_triggerImage; }
    void setBlinkInterval(int milliseconds) { m_blinkTimer.setInterval(milliseconds); }

    static int imageOfTriggerState(uint16_t triggerStateValue);

public slots:
    void onWaiting();
    void onBlinkReady();
    void onTriggerStateChange(uint16_t triggerStateValue);

signals:
    void refreshIndicator(int state);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onRefreshIndicator(int state);

private:
    SharedImages::User m_images;
    QTimer m_blinkTimer;
    int m_currentImage = WAITING;
    // The image to return to when a flash ends; it can differ from m_currentImage only while READY
    // is shown.
    int m_triggerImage = WAITING;
};

} // namespace CustomWidget
