/*
 * Shows the adjustment point on its page and lets the user type a new target in place. Signals
 * from the UI manager fill the readings, and signals from the adjust operation set visibility,
 * step texts and target. An edit begins in onEditAdjustTargetItem and ends in onEditTargetComplete
 * or onEditModeChanged; these go through editTarget, which tells the edit manager and switches the
 * field between typing and display. The typed text is never kept as state: once an edit ends, the
 * field is written again from the operation's target.
 */
#include "AdjustmentOverlay.h"

#include "DisplayNumbers.h"
#include "Errors.h"
#include "FontRepository.h"
#include "FormattedReading.h"
#include "MResult.h"
#include "PromptEvent.h"
#include "UiEditManager.h"
#include "UiHelpers.h"
#include "UiManager.h"
#include "guardcrossing/InGuardReplies.h"
#include "language/Language.h"
#include "overlays/Captions.h"
#include "primary/AdjustOperation.h"
#include "ui_AdjustmentOverlay.h"
#include "widgets/DigitalMeter.h"

#include <cmath>

namespace Kestrune {

AdjustmentOverlay::AdjustmentOverlay(QWidget* parent)
    : QWidget(parent)
    , m_pUi(std::make_unique<Ui_AdjustmentOverlay>())
    , m_pAdjust(AdjustOperation::instance())
{
    setFocusPolicy(Qt::StrongFocus);
    m_pUi->setupUi(this);
    // The casts give the list one element type, since it mixes labels with the target's line edit.
    for (QWidget* widget : {static_cast<QWidget*>(m_pUi->m_pStep), static_cast<QWidget*>(m_pUi->m_pInput),
                            static_cast<QWidget*>(m_pUi->m_pTarget), static_cast<QWidget*>(m_pUi->m_pStepValue),
                            static_cast<QWidget*>(m_pUi->m_pInputValue), static_cast<QWidget*>(m_pUi->m_pTargetValue)})
        widget->setFont(FontRepository::labelFont());
    // The target value is left out because it is a QLineEdit, not a QLabel; its colours come from
    // setTargetColours.
    for (QLabel* label : {m_pUi->m_pStep, m_pUi->m_pInput, m_pUi->m_pTarget, m_pUi->m_pStepValue,
                          m_pUi->m_pInputValue})
        UiHelpers::setTextColor(label, Qt::white);
    // Black on black until a point with an editable target shows.
    m_pUi->m_pTargetValue->setEnabled(false);
    setTargetColours(Qt::white, Qt::black);
    UiHelpers::setBackgroundColor(m_pUi->m_pTargetValue, Qt::black);
    m_pUi->m_pPrimaryReadingUnits->setFont(FontRepository::unitFont());
    m_pUi->m_pSecondaryReadingUnits->setFont(FontRepository::secondaryUnitFont());
    UiHelpers::setTextColor(m_pUi->m_pPrimaryReadingUnits, Qt::white);
    UiHelpers::setTextColor(m_pUi->m_pSecondaryReadingUnits, Qt::white);
    setAutoFillBackground(true);
    for (QWidget* widget : {static_cast<QWidget*>(m_pUi->m_pPrimaryReading),
                            static_cast<QWidget*>(m_pUi->m_pSecondaryReading),
                            static_cast<QWidget*>(m_pUi->m_pPrimaryReadingUnits),
                            static_cast<QWidget*>(m_pUi->m_pSecondaryReadingUnits)})
        UiHelpers::retainSize(widget);
    m_pUi->m_pPrimaryReading->initializeLargeDisplay();
    m_pUi->m_pSecondaryReading->initializeSmallDisplay();
    m_pUi->m_pPrimaryReading->clear();
    m_pUi->m_pSecondaryReading->clear();
    m_pUi->m_pPrimaryReading->hide();
    m_pUi->m_pSecondaryReading->hide();

    UiEditManager* pEdits = UiEditManager::instance();
    connect(this, &AdjustmentOverlay::editModeChanged, pEdits, &UiEditManager::onEditModeChanged);
    // The overload with the event is chosen explicitly, to match the two parameters of
    // onEditModeChanged.
    connect(pEdits, QOverload<bool, QEvent*>::of(&UiEditManager::editModeChanged), this,
            &AdjustmentOverlay::onEditModeChanged);
    connect(pEdits, &UiEditManager::editAdjustTargetItem, this, &AdjustmentOverlay::onEditAdjustTargetItem);
    // Without a UI manager the page still works, but no reading texts arrive; without an adjust
    // operation no step or target signals do.
    if (UiManager* pUi = UiManager::instance()) {
        connect(pUi, &UiManager::primaryFormattedReadingChanged, this,
                &AdjustmentOverlay::onPrimaryFormattedReadingChanged);
        connect(pUi, &UiManager::secondaryFormattedReadingChanged, this,
                &AdjustmentOverlay::onSecondaryFormattedReadingChanged);
    }
    connect(m_pUi->m_pTargetValue, &QLineEdit::editingFinished, this, &AdjustmentOverlay::onEditTargetComplete);
    if (m_pAdjust != nullptr) {
        connect(m_pAdjust, &AdjustOperation::primaryReadingVisible, this,
                &AdjustmentOverlay::onPrimaryReadingVisible);
        connect(m_pAdjust, &AdjustOperation::secondaryReadingVisible, this,
                &AdjustmentOverlay::onSecondaryReadingVisible);
        connect(m_pAdjust, &AdjustOperation::targetValueChanged, this, &AdjustmentOverlay::onTargetValueChanged);
        connect(m_pAdjust, &AdjustOperation::targetVisible, this, &AdjustmentOverlay::onChangeTargetVisibility);
        connect(m_pAdjust, &AdjustOperation::adjustStepInfoChanged, this,
                &AdjustmentOverlay::onAdjustStepInfoChanged);
    }
}

// Defined here because the header only forward-declares Ui_AdjustmentOverlay, and unique_ptr needs
// the complete type to delete it. The adjust operation is not owned and is left alone.
AdjustmentOverlay::~AdjustmentOverlay() = default;

QString AdjustmentOverlay::primaryReadingAsText() const
{
    return m_pUi->m_pPrimaryReading->text();
}

QString AdjustmentOverlay::primaryReadingUnitAsText() const
{
    return m_pUi->m_pPrimaryReadingUnits->text();
}

QString AdjustmentOverlay::secondaryReadingAsText() const
{
    return m_pUi->m_pSecondaryReading->text();
}

QString AdjustmentOverlay::secondaryReadingUnitAsText() const
{
    return m_pUi->m_pSecondaryReadingUnits->text();
}

// Both texts are cleared on every change, also when showing, so the display stays blank until the
// next formatted reading and does not show an old value.
void AdjustmentOverlay::onPrimaryReadingVisible(bool isVisible)
{
    m_pUi->m_pPrimaryReading->clear();
    m_pUi->m_pPrimaryReadingUnits->clear();
    m_pUi->m_pPrimaryReading->setVisible(isVisible);
    m_pUi->m_pPrimaryReadingUnits->setVisible(isVisible);
}

// Unlike the primary reading, the text is kept. Lowering puts both widgets at the bottom of the
// stacking order, so siblings that overlap them are drawn on top.
void AdjustmentOverlay::onSecondaryReadingVisible(bool isVisible)
{
    m_pUi->m_pSecondaryReading->lower();
    m_pUi->m_pSecondaryReadingUnits->lower();
    m_pUi->m_pSecondaryReading->setVisible(isVisible);
    m_pUi->m_pSecondaryReadingUnits->setVisible(isVisible);
}

// The texts are written even while the reading is hidden; showing it is left to
// onPrimaryReadingVisible.
void AdjustmentOverlay::onPrimaryFormattedReadingChanged(MeasurementStatus::MEASUREMENT_STATUS status,
                                                         QString valueString, NumericUnit unit)
{
    m_pUi->m_pPrimaryReading->setText(valueString, status);
    m_pUi->m_pPrimaryReadingUnits->setText(unit.asPrefixedString());
}

void AdjustmentOverlay::onSecondaryFormattedReadingChanged(MeasurementStatus::MEASUREMENT_STATUS status,
                                                           QString valueString, NumericUnit unit)
{
    m_pUi->m_pSecondaryReading->setText(valueString, status);
    m_pUi->m_pSecondaryReadingUnits->setText(unit.asPrefixedString());
}

// True means hidden. Passing false only records the flag: the caption, value and yellow background
// return with the next onAdjustStepInfoChanged.
void AdjustmentOverlay::onChangeTargetVisibility(bool isHidden)
{
    m_isTargetHidden = isHidden;
    if (isHidden) {
        m_pUi->m_pTarget->clear();
        m_pUi->m_pTargetValue->clear();
    }
}

// The inguard's texts are fixed fields: read up to their zero byte and never
// past their end.
void AdjustmentOverlay::onAdjustStepInfoChanged(InGuardMessage::ADJUST_INFO info)
{
    // The point number is padded with zeros to three digits, so 7 reads "007:"; a longer number
    // such as 1234 is shown in full.
    m_pUi->m_pStep->setText(QStringLiteral("%1 %2:")
                                .arg(language::translateToString(STR_STEP))
                                .arg(info.pointId, 3, 10, QLatin1Char('0')));
    m_pUi->m_pStepValue->setText(InGuardReplies::printableText(info.pointName));
    m_pUi->m_pInput->setText(captionText(STR_INPUT));
    m_pUi->m_pInputValue->setText(InGuardReplies::printableText(info.inputText));
    if (m_isTargetHidden) {
        m_pUi->m_pTarget->clear();
        m_pUi->m_pTargetValue->clear();
        UiHelpers::setBackgroundColor(m_pUi->m_pTargetValue, Qt::black);
    } else {
        m_pUi->m_pTarget->setText(captionText(STR_TARGET));
        // The operation's target takes precedence over the one in the message, which serves only
        // when there is no operation.
        m_pUi->m_pTargetValue->setText(formattedTarget(m_pAdjust != nullptr ? m_pAdjust->target() : info.target));
        UiHelpers::setBackgroundColor(m_pUi->m_pTargetValue, UiHelpers::getQuarlYellowColor());
    }
    for (QLabel* label : {m_pUi->m_pStep, m_pUi->m_pInput, m_pUi->m_pTarget})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void AdjustmentOverlay::onTargetValueChanged(double value)
{
    // A hidden page skips the update; the next onAdjustStepInfoChanged writes the target again, if
    // it is not hidden.
    if (isVisible())
        m_pUi->m_pTargetValue->setText(formattedTarget(value));
}

// In the display range and unit of the point's reading when there is one.
QString AdjustmentOverlay::formattedTarget(double value) const
{
    FormattedReading* pReading = m_pAdjust != nullptr ? m_pAdjust->primaryReading() : nullptr;
    if (pReading != nullptr)
        return pReading->asFormattedString(value);
    return DisplayNumbers::significant(value, 6);
}

void AdjustmentOverlay::onEditAdjustTargetItem()
{
    // The flag starts as true, so edits are refused until onChangeTargetVisibility has passed
    // false.
    if (m_isTargetHidden) {
        PromptEvent::postPrompt(STR_TARGET_CANNOT_BE_EDITED, 0);
        return;
    }
    editTarget(m_pUi->m_pTargetValue, true);
}

void AdjustmentOverlay::setTargetColours(QColor const& base, QColor const& text)
{
    QPalette palette = m_pUi->m_pTargetValue->palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    m_pUi->m_pTargetValue->setPalette(palette);
}

// Begins or ends an edit. The editor must be m_pTargetValue, because setTargetColours always works
// on that field. The mode change is announced before the field is touched: disabling a focused
// line edit takes its focus, which can raise editingFinished and so enter onEditTargetComplete,
// where the edit state is checked.
void AdjustmentOverlay::editTarget(QLineEdit* editor, bool isBegin)
{
    emit editModeChanged(isBegin);
    if (isBegin) {
        editor->setEnabled(true);
        setTargetColours(Qt::white, Qt::black);
        // Typing starts from an empty field; the old target need not be saved, as the end of the
        // edit reads it from the operation.
        editor->clear();
        editor->setFocus();
        return;
    }
    editor->setEnabled(false);
    setTargetColours(Qt::black, Qt::black);
    UiHelpers::setBackgroundColor(editor, UiHelpers::getQuarlYellowColor());
    if (m_pAdjust != nullptr)
        onTargetValueChanged(m_pAdjust->target());
}

// Text that is not a finite number is refused here: read as 0 it would be
// offered to the point as its new target.
void AdjustmentOverlay::onEditTargetComplete()
{
    // QLineEdit also emits editingFinished when it loses focus, so the signal alone does not prove
    // that an edit is under way.
    if (!isVisible() || !UiEditManager::instance()->isEditEnabled() || m_pAdjust == nullptr)
        return;
    bool isNumber = false;
    const double value = m_pUi->m_pTargetValue->text().toDouble(&isNumber);
    const MRESULT result = isNumber && std::isfinite(value) ? m_pAdjust->setTarget(value) : MR_INV_PARAM;
    // Must follow both the reading of the text, which this overwrites, and setTarget, so that the
    // field shows the target the operation now holds, whether or not it took the new one.
    editTarget(m_pUi->m_pTargetValue, false);
    postUserError(result);
}

// Back or a soft key ended the edit: the typed text is dropped.
void AdjustmentOverlay::onEditModeChanged(bool isBeginEdit, QEvent*)
{
    // A begin needs no work here, since editTarget has already prepared the field when the edit
    // started from this page.
    if (isBeginEdit || !isVisible())
        return;
    // This sends the end back to the edit manager, so the exchange settles only if the manager
    // does not answer a repeated end with another signal.
    editTarget(m_pUi->m_pTargetValue, false);
}

} // namespace Kestrune
