/*
 * Keeps the digitizer's settings, its sample count and two progress bars up to date from signals
 * of the digitize and trigger setup operations. initialize() writes the captions and connects the
 * slots that write the values. Showing the page writes captions and settings again through
 * onTranslate(). Filling the transfer bar announces the completed acquisition, while a new
 * aperture text empties both bars and asks for the TRIG key.
 */
#include "DigitizeOverlay.h"

#include "FontRepository.h"
#include "PromptEvent.h"
#include "UiHelpers.h"
#include "language/Language.h"
#include "overlays/Captions.h"
#include "primary/AcquisitionSettings.h"
#include "setup/TriggerSetupOperation.h"
#include "ui_DigitizeOverlay.h"

#include <QShowEvent>

namespace Kestrune {

DigitizeOverlay::DigitizeOverlay(PrimaryFunctionStatus*, QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_DigitizeOverlay>())
{
    setFont(FontRepository::labelFont());
    UiHelpers::setTextColor(this, Qt::white);
    m_pUi->setupUi(this);
    m_pUi->m_pCaptureProgressBar->show();
    m_pUi->m_pTransferProgressBar->show();
}

DigitizeOverlay::~DigitizeOverlay() = default;

void DigitizeOverlay::initialize()
{
    // Runs before the operations are looked up, so the captions are there even without them.
    onTranslate();
    if (DigitizeOperation* pDigitize = DigitizeOperation::instance()) {
        connect(pDigitize, &DigitizeOperation::lowPassFilterChanged, this, &DigitizeOverlay::onLowPassFilterChanged);
        connect(pDigitize, &DigitizeOperation::apertureTimeAsString, this, &DigitizeOverlay::onApertureTimeAsString);
        connect(pDigitize, &DigitizeOperation::transferProgressBarChanged, this,
                &DigitizeOverlay::onProgressBarChanged);
        connect(pDigitize, &DigitizeOperation::captureProgressBarChanged, this,
                &DigitizeOverlay::onCaptureProgressBarChanged);
        connect(pDigitize, &DigitizeOperation::inputCouplingZinAsString, this,
                &DigitizeOverlay::onInputCouplingZinChanged);
    }
    // Tested on its own: the sample count comes from the trigger setup, not from the digitize
    // operation.
    if (TriggerSetupOperation* pTriggerSetup = TriggerSetupOperation::instance())
        connect(pTriggerSetup, &TriggerSetupOperation::measurementCountChanged, this,
                &DigitizeOverlay::onMeasurementCountChanged);
}

void DigitizeOverlay::onTranslate()
{
    m_pUi->m_pLowPassFilter->setText(captionText(STR_LOW_PASS_FILTER));
    m_pUi->m_pAperture->setText(captionText(STR_APERTURE));
    m_pUi->m_pNumberOfSamples->setText(captionText(STR_DIGITIZE_NO_OF_SAMPLES));
    m_pUi->m_pInputCoupling->setText(captionText(STR_INPUT_COUPLING_AND_IMPEDANCE));
    m_pUi->m_pCapture->setText(language::translateToString(STR_CAPTURE));
    m_pUi->m_pTransfer->setText(language::translateToString(STR_TRANSFER));
    updateValueColumn();
}

// The aperture goes straight into its label here. Calling onApertureTimeAsString() instead would
// empty both progress bars and post the TRIG prompt whenever the page is shown or translated.
void DigitizeOverlay::updateValueColumn()
{
    DigitizeOperation* pDigitize = DigitizeOperation::instance();
    if (pDigitize == nullptr)
        return;
    onLowPassFilterChanged(pDigitize->lowPassFilter());
    // Written again in the language's decimal separator.
    if (AcquisitionSettings* pAcquisition = pDigitize->acquisitionSettings())
        m_pUi->m_pApertureVal->setText(pAcquisition->apertureAsFormattedString());
    // Voltage and current inputs have separate coupling settings; the one for the present input
    // signal is shown.
    const INTERNATIONAL_STRING coupling = pDigitize->isInputSignalVoltage()
        ? DigitizeOperation::convertToStringEnum(pDigitize->couplingZinVolts())
        : DigitizeOperation::convertToStringEnum(pDigitize->couplingZinAmps());
    onInputCouplingZinChanged(language::translateToString(coupling));
}

void DigitizeOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        onTranslate();
}

void DigitizeOverlay::onLowPassFilterChanged(DigitizeOperation::LOW_PASS_FILTER filter)
{
    m_pUi->m_pLowPassFilterVal->setText(language::translateToString(DigitizeOperation::convertToStringEnum(filter)));
}

// A new aperture text means the settings were refreshed: whatever was
// acquired before no longer applies.
void DigitizeOverlay::onApertureTimeAsString(QString const& text)
{
    resetProgressValue();
    m_pUi->m_pApertureVal->setText(text);
}

void DigitizeOverlay::onInputCouplingZinChanged(QString const& text)
{
    m_pUi->m_pInputCouplingVal->setText(text);
}

void DigitizeOverlay::onMeasurementCountChanged(uint32_t count)
{
    QLabel* value = m_pUi->m_pNumberOfSamplesVal;
    // The limit itself is still accepted: 10000000 is shown as a number, 10000001 as an error
    // text.
    if (count <= MAXIMUM_SAMPLES) {
        value->setText(QString::number(count));
        // White has to be set again because a count before may have left the error colour.
        UiHelpers::setTextColor(value, Qt::white);
    } else {
        value->setText(language::translateToString(STR_ERROR_INV_PARAM));
        UiHelpers::setTextColor(value, UiHelpers::getErrorColor());
    }
}

void DigitizeOverlay::onCaptureProgressBarChanged(int value)
{
    QProgressBar* bar = m_pUi->m_pCaptureProgressBar;
    // QProgressBar ignores a value beyond its maximum, so it is capped: with a maximum of 100, 105
    // fills the bar instead of leaving it where it was.
    bar->setValue(qMin(value, bar->maximum()));
}

void DigitizeOverlay::onProgressBarChanged(int value)
{
    QProgressBar* bar = m_pUi->m_pTransferProgressBar;
    // Reaching or passing the maximum means the data are in. The prompt is posted for each such
    // value; the capture bar posts none.
    if (value >= bar->maximum()) {
        bar->setValue(bar->maximum());
        PromptEvent::postPrompt(STR_DIGITIZE_ACQUISITION_COMPLETED, 0);
    } else {
        bar->setValue(value);
    }
}

void DigitizeOverlay::resetProgressValue()
{
    m_pUi->m_pCaptureProgressBar->setValue(0);
    m_pUi->m_pTransferProgressBar->setValue(0);
    PromptEvent::postPrompt(STR_PRESS_TRIG_KEY, 0);
}

} // namespace Kestrune
