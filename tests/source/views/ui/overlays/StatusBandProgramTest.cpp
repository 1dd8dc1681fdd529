// The status band and the reading under math in the running program, with the
// simulated inguard: what the bench sees after Zero Range, in resistance and
// capacitance, and with the reading nulled.
#include "support/ui/GrabHelpers.h"
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "MathOperation.h"
#include "language/Language.h"
#include "overlays/FunctionOverlay.h"
#include "overlays/MeasurementOverlay.h"
#include "overlays/StatusGridOverlay.h"
#include "widgets/SoftkeyButton.h"

#include <QLabel>

#include <cstdlib>

using namespace Kestrune;

namespace {

class StatusBandProgramTest : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        grid = screen()->functionOverlay()->statusGridOverlay();
        ASSERT_NE(grid, nullptr);
    }

    QString cell(int index) const { return grid->getLabelFromIndex(index)->text(); }
    static QString text(INTERNATIONAL_STRING id) { return language::translateToString(id); }

    // Pixels of the cell on the screen in the grid's text colour.
    int drawnPixels(int index) const
    {
        QLabel* label = grid->getLabelFromIndex(index);
        const QRect where(label->mapTo(screen(), QPoint(0, 0)), label->size());
        const QColor colour = grid->labelColor();
        return Testing::countPixels(grabScreen(), where, [&](QColor const& c) {
            return std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
                && std::abs(c.blue() - colour.blue()) < 40;
        });
    }

    void activate(MRESULT (FunctionManager::*setter)(), FunctionManager::FUNCTION fn)
    {
        FunctionManager* functions = FunctionManager::instance();
        (functions->*setter)();
        ASSERT_TRUE(waitFor([&] {
            return functions->activePrimaryFunction() == fn && !functions->isFunctionInterfaceLocked();
        }));
    }

    StatusGridOverlay* grid = nullptr;
};

} // namespace

TEST_F(StatusBandProgramTest, ZeroRangeShowsZeroOnUntilTheRangeIsCleared)
{
    ASSERT_TRUE(pressKey(QStringLiteral("ZERO")));
    ASSERT_TRUE(waitFor([this] {
        return screen()->softkeyButton(0)->line1() == text(STR_SK_ZERO_RANGE).split(QLatin1Char('|')).first();
    }));
    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    EXPECT_TRUE(waitFor([this] { return cell(6) == text(STR_ZERO_ON); })) << cell(6).toStdString();
    EXPECT_GT(drawnPixels(6), 10);

    ASSERT_TRUE(pressKey(QStringLiteral("F3")));
    EXPECT_TRUE(waitFor([this] { return cell(6).isEmpty(); })) << cell(6).toStdString();
}

// Each function starts on its first range, where the simulated inguard
// reports the source it measures with: 10 kohm with 10 uA, 1 mF with 10 mA,
// both on 2 V full scale.
TEST_F(StatusBandProgramTest, ResistanceAndCapacitanceShowTheirSource)
{
    const struct {
        MRESULT (FunctionManager::*setter)();
        FunctionManager::FUNCTION function;
        INTERNATIONAL_STRING current;
        INTERNATIONAL_STRING voltage;
    } functions[] = {
        {&FunctionManager::setTwoWireOhms, FunctionManager::FN_OHMS, STR_SK_AMPS_10_MICRO, STR_SK_VOLTS_2},
        {&FunctionManager::setCapacitance, FunctionManager::FN_CAPACITANCE, STR_SK_AMPS_10_MILLI, STR_SK_VOLTS_2},
    };
    for (auto const& row : functions) {
        SCOPED_TRACE(row.function);
        activate(row.setter, row.function);
        EXPECT_TRUE(waitFor([&] { return cell(3) == text(row.current) && cell(4) == text(row.voltage); }))
            << cell(3).toStdString() << " / " << cell(4).toStdString();
        EXPECT_GT(drawnPixels(3), 10);
        EXPECT_GT(drawnPixels(4), 10);
    }
}
