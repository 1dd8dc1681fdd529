#pragma once

#include <QBrush>
#include <QColor>
#include <QRect>

class QLineEdit;
class QModelIndex;
class QPainter;
class QString;
class QWidget;

namespace Kestrune {

// Where the instrument's own drawing applies: inside the main screen, and on
// a desktop simulator's front-panel buttons (none in the instrument program).
// The display colour scheme (0 or 1) of the look-and-feel settings; 0 before
// they exist.
int displayColorScheme();
bool isInsideMainScreen(QWidget const* widget);
bool isSimulatorButton(QWidget const* widget);

// The display's colours, palette presets and text placement, and the line
// editor of the popup delegates.
class UiHelpers
{
public:
    // Data roles of the setting adapters that the line editor reads.
    static constexpr int USER_VALIDATION_ROLE = 259;
    static constexpr int USER_MASK_ROLE = 260;
    static constexpr int DEFAULT_EDIT_LENGTH = 20;

    static QColor getQuarlYellowColor();
    static QColor getErrorColor();
    static QColor getPopupColor();
    static QBrush const& getQuarlYellowBrush();
    static QBrush const& getWhiteBrush();
    static QBrush const& getBlackBrush();

    static void setBlackOnGray(QWidget* widget);
    static void setBlackOnWhite(QWidget* widget);
    static void setWhiteOnBlack(QWidget* widget);
    static void setBackgroundColor(QWidget* widget, QColor const& colour);
    static void setTextColor(QWidget* widget, QColor const& colour);
    static void retainSize(QWidget* widget);

    static QRect textPositionAndSize(QString const& text, QPainter const& painter, QRect const& rect);
    static QRect textPositionAndSizeWithRightAlignment(QString const& text, QPainter const& painter, QRect const& rect);
    static QRect textPositionAndSizeArrow(QString const& text, QPainter const& painter, QRect const& rect);

    static QLineEdit* editorFactory(QModelIndex const& index, QWidget* parent, bool isLight);
};

} // namespace Kestrune
