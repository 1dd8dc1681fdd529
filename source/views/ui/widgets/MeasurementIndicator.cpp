/*
 * Shows one of the shared images, chosen from two values: m_triggerImage, the last trigger state
 * received, and m_currentImage, what is on the screen. Trigger changes, completed readings and the
 * blink timer all emit refreshIndicator, and onRefreshIndicator alone changes the shown image and
 * stops the timer. A flash therefore hides a new trigger state for a while but does not lose it.
 */
#include "MeasurementIndicator.h"

#include <QPainter>

namespace CustomWidget {

namespace {

SharedImages& indicatorImages()
{
    static SharedImages images({
        QStringLiteral(":/assets_480x272/idle.png"),
        QStringLiteral(":/assets_480x272/waiting.png"),
        QStringLiteral(":/assets_480x272/ready.png"),
        QStringLiteral(":/assets_480x272/waiting_A1.png"),
        QStringLiteral(":/assets_480x272/waiting_A2.png"),
        QStringLiteral(":/assets_480x272/waiting_trig.png"),
        QStringLiteral(":/assets_480x272/arm1_delay.png"),
        QStringLiteral(":/assets_480x272/arm2_delay.png"),
        QStringLiteral(":/assets_480x272/trigger_delay.png"),
        QStringLiteral(":/assets_480x272/trigger_fast.png"),
        QStringLiteral(":/assets_480x272/holdoff.png"),
    });
    return images;
}

// The image of each value of the trigger state's low three bits.
constexpr int LOW_BITS_IMAGE[8] = {
    MeasurementIndicator::WAITING_TRIGGER, MeasurementIndicator::WAITING_ARM1, MeasurementIndicator::WAITING_ARM2,
    MeasurementIndicator::IDLE,            MeasurementIndicator::TRIGGER_DELAY, MeasurementIndicator::ARM1_DELAY,
    MeasurementIndicator::ARM2_DELAY,      MeasurementIndicator::WAITING,
};
constexpr uint16_t FAST_TRIGGER_BIT = 0x20;
constexpr uint16_t HOLDOFF_BIT = 0x40;

} // namespace

MeasurementIndicator::MeasurementIndicator(QWidget* parent)
    : QWidget(parent)
    , m_images(indicatorImages())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CustomWidget__MeasurementIndicator"));
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
    m_blinkTimer.setInterval(BLINK_MS);
    connect(&m_blinkTimer, &QTimer::timeout, this, &MeasurementIndicator::onWaiting);
    connect(this, &MeasurementIndicator::refreshIndicator, this, &MeasurementIndicator::onRefreshIndicator);
}

MeasurementIndicator::~MeasurementIndicator() = default;

int MeasurementIndicator::imageOfTriggerState(uint16_t triggerStateValue)
{
    // Later tests override earlier ones. 0x45 has low bits 5, which give ARM1_DELAY, but its
    // holdoff bit makes it HOLDOFF; 0x60 has both high bits and ends as TRIGGER_FAST. READY is
    // never a result.
    int image = LOW_BITS_IMAGE[triggerStateValue & 7];
    if (triggerStateValue & HOLDOFF_BIT)
        image = HOLDOFF;
    if (triggerStateValue & FAST_TRIGGER_BIT)
        image = TRIGGER_FAST;
    return image;
}

void MeasurementIndicator::onTriggerStateChange(uint16_t triggerStateValue)
{
    m_triggerImage = imageOfTriggerState(triggerStateValue);
    // A flash in progress ends on its own and then shows the new state.
    if (m_currentImage == READY && m_triggerImage != TRIGGER_FAST)
        return;
    emit refreshIndicator(m_triggerImage);
}

void MeasurementIndicator::onBlinkReady()
{
    // Idle and fast triggering do not flash; their own image is shown at once.
    if (m_triggerImage != IDLE && m_triggerImage != TRIGGER_FAST)
        emit refreshIndicator(READY);
    else
        emit refreshIndicator(m_triggerImage);
    // The start comes after the signal, because the slot stops the timer for an image other than
    // READY. Starting a running timer begins its period again: with 50 ms, readings at 0 and 30 ms
    // keep the flash until 80 ms.
    m_blinkTimer.start();
}

void MeasurementIndicator::onWaiting()
{
    // The timer repeats until it is stopped. Since m_triggerImage is never READY, the slot behind
    // this signal stops it at the first timeout.
    emit refreshIndicator(m_triggerImage);
}

void MeasurementIndicator::onRefreshIndicator(int state)
{
    if (state != READY)
        m_blinkTimer.stop();
    if (state != m_currentImage) {
        m_currentImage = state;
        update();
    }
}

void MeasurementIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The form sizes the icon after construction, so the rectangle is taken
    // when painting.
    QPixmap const& image = indicatorImages().at(m_currentImage);
    // An image that failed to load is null; the icon then becomes a black rectangle.
    if (image.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawPixmap(rect(), image);
}

} // namespace CustomWidget
