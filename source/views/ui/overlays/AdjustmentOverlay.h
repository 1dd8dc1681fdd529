#pragma once

#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "guardcrossing/InGuardMessage.h"

#include <QWidget>

#include <memory>

class QEvent;
class QLineEdit;

namespace Kestrune {

class AdjustOperation;
class Ui_AdjustmentOverlay;

// The adjustment page of the function overlay: the reading of the point being
// adjusted (primary and, for AC points, secondary), and the point as the
// inguard reports it: step number and name, the input to use and the target,
// which the user may edit in place when the point allows it.
class AdjustmentOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit AdjustmentOverlay(QWidget* parent = nullptr);
    ~AdjustmentOverlay() override;

    QString primaryReadingAsText() const;
    QString primaryReadingUnitAsText() const;
    QString secondaryReadingAsText() const;
    QString secondaryReadingUnitAsText() const;

    void editTarget(QLineEdit* editor, bool isBegin);

signals:
    // Begins and ends the global edit state in the edit manager.
    void editModeChanged(bool isEditMode);

public slots:
    void onPrimaryReadingVisible(bool isVisible);
    void onSecondaryReadingVisible(bool isVisible);
    void onPrimaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status, QString valueString,
                                          Kestrune::NumericUnit unit);
    void onSecondaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status,
                                            QString valueString, Kestrune::NumericUnit unit);
    void onChangeTargetVisibility(bool isHidden);
    void onAdjustStepInfoChanged(Kestrune::InGuardMessage::ADJUST_INFO info);
    void onTargetValueChanged(double value);
    void onEditAdjustTargetItem();
    void onEditTargetComplete();
    void onEditModeChanged(bool isBeginEdit, QEvent* event);

private:
    QString formattedTarget(double value) const;
    void setTargetColours(QColor const& base, QColor const& text);

    std::unique_ptr<Ui_AdjustmentOverlay> m_pUi;
    AdjustOperation* m_pAdjust;
    bool m_isTargetHidden = true;
};

} // namespace Kestrune
