#pragma once

#include "language/InternationalString.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QScopedPointer>
#include <QVector>

#include <memory>

class QLabel;
class QTimer;

namespace Kestrune {

class PrimaryFunctionStatus;
class Ui_StatusGridOverlay;

// The 3 x 3 annunciators under the reading. The function status decides
// what goes where; the grid places, translates, colours and blinks the
// texts. Cells count from the bottom of each column up, left to right.
class StatusGridOverlay : public QFrame
{
    Q_OBJECT
public:
    static const QColor LABEL_COLOR_0;
    static const QColor LABEL_COLOR_1;
    static constexpr int CELL_COUNT = 9;
    static constexpr int BLINK_INTERVAL_MS = 500;

    explicit StatusGridOverlay(PrimaryFunctionStatus* status, QWidget* parent = nullptr);
    ~StatusGridOverlay() override;

    void initialize();
    QLabel* getLabelFromIndex(int index) const;
    QColor labelColor() const { return m_labelColor; }
    bool isBlinking() const;

public slots:
    void onStatusStringChanged(QString labelValue, int labelDigit);
    void onStatusIdChanged(INTERNATIONAL_STRING labelValue, int labelDigit);
    void onUpdateStatusGrid();
    void onStatusWarningChanged(bool status, int labelDigit);
    void onClearItems();
    void onBlinkLabel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Still readable on the display.
    static constexpr int SMALLEST_PIXEL_SIZE = 9;

    static bool isCell(int index) { return index >= 0 && index < CELL_COUNT; }
    void showText(QLabel* label, QString const& text) const;

    std::unique_ptr<Ui_StatusGridOverlay> m_pUi;
    PrimaryFunctionStatus* m_pStatus;
    QVector<INTERNATIONAL_STRING> m_cellIds;
    QScopedPointer<QTimer> m_pBlinkTimer;
    QList<int> m_warningCells;
    bool m_isBlinkShown = true;
    QColor m_labelColor;
};

} // namespace Kestrune
