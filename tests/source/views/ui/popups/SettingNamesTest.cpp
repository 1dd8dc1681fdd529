// A setting's name wider than its cell in a settings list, as the French
// names of ACV's Measure Setup are: it reads from its start.
#include "support/ui/InstrumentFixture.h"

#include "FrontPanelManager.h"
#include "MainScreen.h"
#include "language/Language.h"
#include "popups/CatalogPopupBase.h"
#include "setup/LookAndFeel.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QLabel>
#include <QTableView>

using namespace Kestrune;
using namespace Testing;

namespace {

// Where the list's names may be drawn from, in from their cell's left edge: a
// name wider than that room is cut off there, mid-glyph.
constexpr int NAME_AREA_LEFT = 10;

class SettingNames : public InstrumentFixture
{
protected:
    void TearDown() override
    {
        if (LookAndFeel::instance() != nullptr)
            LookAndFeel::instance()->setLanguage(LookAndFeel::ENGLISH);
        InstrumentFixture::TearDown();
    }

    // The settings list shown whose first name is that one, if one is shown.
    QTableView* shownListStartingWith(QString const& name) const
    {
        for (auto* popup : screen()->findChildren<CustomWidget::CatalogPopupBase*>()) {
            QAbstractItemModel const* model = popup->tableView()->model();
            if (popup->isVisible() && model != nullptr && model->index(0, 0).data().toString() == name)
                return popup->tableView();
        }
        return nullptr;
    }
};

} // namespace

// Right-aligned in its cell, a name wider than the cell ran out of the list
// on the left, which cut its start off ("ouplage, impédance du chemin de
// signal:"). It is shortened in the middle instead and drawn within its cell,
// whose left edge keeps the list's background.
TEST_F(SettingNames, ANameWiderThanItsCellIsDrawnWithinItFromItsStart)
{
    powerOn();
    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::FRENCH), MR_OK);
    ASSERT_TRUE(pressKey(QStringLiteral("ACV")));
    auto* function = screen()->findChild<QLabel*>(QStringLiteral("m_pFunctionLabel"));
    ASSERT_NE(function, nullptr);
    ASSERT_TRUE(waitFor([&] {
        return function->text() == QStringLiteral("ACV") && !FrontPanelManager::areFrontPanelKeysLocked();
    }));
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    const QString name = language::translateToString(STR_SIGNAL_PATH_COUPLING_IMPEDANCE) + QLatin1Char(':');
    QTableView* list = nullptr;
    ASSERT_TRUE(waitFor([&] { return (list = shownListStartingWith(name)) != nullptr; }))
        << "no Measure Setup list starting with " << name.toStdString();
    const QRect cell = list->visualRect(list->model()->index(0, 0));
    ASSERT_GT(list->fontMetrics().horizontalAdvance(name), cell.width()) << "the name fits its cell";

    // A name cut off starts right at the edge of its area; one drawn whole
    // starts with the space before its first glyph.
    const QImage shown = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect shortRow = list->visualRect(list->model()->index(1, 0));
    const QRgb background = shown.pixel(shortRow.left(), shortRow.top());
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QRect rowCell = list->visualRect(list->model()->index(row, 0));
        int left = rowCell.right();
        for (int y = rowCell.top(); y <= rowCell.bottom(); ++y) {
            for (int x = rowCell.left(); x < left; ++x) {
                if (shown.pixel(x, y) != background)
                    left = x;
            }
        }
        EXPECT_GT(left - rowCell.left(), NAME_AREA_LEFT) << list->model()->index(row, 0).data().toString().toStdString();
    }
}
