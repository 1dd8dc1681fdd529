/*
 * Writes the terminals, guarding and input delays with their captions. The constructor writes the
 * captions and connects the inputs operation and the language change; after that each changed
 * setting reaches its own slot. updateValueColumn() calls the same slots with the operation's
 * present values, on each show and after each translation, so a value gets its text in one place.
 */
#include "InputsOverlay.h"

#include "FontRepository.h"
#include "InputsOperation.h"
#include "UiFormatters.h"
#include "UiHelpers.h"
#include "language/Language.h"
#include "overlays/Captions.h"
#include "setup/LookAndFeel.h"
#include "ui_InputsOverlay.h"

namespace Kestrune {

// The captions are written before the operation is known; its values follow
// once it is connected.
InputsOverlay::InputsOverlay(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_InputsOverlay>())
{
    setFont(FontRepository::labelFont());
    UiHelpers::setTextColor(this, Qt::white);
    m_pUi->setupUi(this);
    onTranslate();
    InputsOperation* pInputs = InputsOperation::instance();
    if (pInputs != nullptr) {
        connect(pInputs, &InputsOperation::terminalsSettingChanged, this, &InputsOverlay::onTerminalsChanged);
        connect(pInputs, &InputsOperation::externalGuardSettingChanged, this, &InputsOverlay::onToggleExternalGuard);
        connect(pInputs, &InputsOperation::frontInputDelayChanged, this, &InputsOverlay::onFrontInputDelayChanged);
        connect(pInputs, &InputsOperation::rearInputDelayChanged, this, &InputsOverlay::onRearInputDelayChanged);
    }
    // onTranslate() also rewrites the values, whose texts depend on the language too.
    if (LookAndFeel* pLook = LookAndFeel::m_pInstance)
        connect(pLook, &LookAndFeel::languageChanged, this, &InputsOverlay::onTranslate);
    // Set last: until here updateValueColumn() returns at its null test, so the onTranslate() call
    // above writes captions alone. The values come with the first show or change.
    m_pInputs = pInputs;
}

InputsOverlay::~InputsOverlay() = default;

void InputsOverlay::onTranslate()
{
    m_pUi->m_pTerminals->setText(captionText(STR_TERMINALS));
    m_pUi->m_pFrontDelay->setText(captionText(STR_FRONT_DELAY));
    m_pUi->m_prearDelay->setText(captionText(STR_REAR_DELAY));
    m_pUi->m_pExternalGuard->setText(captionText(STR_EXTERNAL_GUARD));
    updateValueColumn();
}

void InputsOverlay::updateValueColumn()
{
    if (m_pInputs == nullptr)
        return;
    onTerminalsChanged(language::translateToString(InputsOperation::convertToStringEnum(m_pInputs->terminals())));
    onToggleExternalGuard(
        language::translateToString(InputsOperation::convertToStringEnum(m_pInputs->externalGuarding())));
    onFrontInputDelayChanged(m_pInputs->frontDelayPeriod());
    onRearInputDelayChanged(m_pInputs->rearDelay());
}

void InputsOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rereads the operation, so the page does not depend on having seen each change signal.
    updateValueColumn();
}

void InputsOverlay::onTerminalsChanged(QString const& text)
{
    m_pUi->m_pTerminalsVal->setText(text);
}

void InputsOverlay::onToggleExternalGuard(QString const& text)
{
    m_pUi->m_pExternalGuardVal->setText(text);
}

QString InputsOverlay::delayText(bool isAutomatic, double seconds) const
{
    // An automatic delay is shown as a word and its seconds are ignored; a manual delay of 0.5
    // goes to the formatter.
    if (isAutomatic)
        return language::translateToString(InputsOperation::convertToStringEnum(InputsOperation::DELAY_AUTOMATIC));
    return UiFormatters::inputDelayAsFormattedString(seconds);
}

void InputsOverlay::onFrontInputDelayChanged(double)
{
    // The signal's number cannot tell an automatic delay from a manual one, so both facts are read
    // from the operation.
    if (m_pInputs != nullptr)
        m_pUi->m_pFrontDelayVal->setText(delayText(m_pInputs->isFrontDelayAutomatic(), m_pInputs->frontDelayPeriod()));
}

void InputsOverlay::onRearInputDelayChanged(double)
{
    if (m_pInputs != nullptr)
        m_pUi->m_prearDelayVal->setText(delayText(m_pInputs->isRearDelayAutomatic(), m_pInputs->rearDelay()));
}

} // namespace Kestrune
