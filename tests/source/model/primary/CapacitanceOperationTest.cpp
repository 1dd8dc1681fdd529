/*
 * Checks the capacitance function and its low current drive, which narrows the usable ranges to
 * the 1 mF row and above. Changing the drive moves the window of rows, the inguard range offset
 * and the label list together. When the function is active, the change is also sent to the
 * inguard, which the tests read back as events and as a list of recorded drive signals. When it is
 * inactive, only the tables change, and the drive goes out on enabling.
 */
#include "source/model/FunctionManagerFixture.h"

#include "InputsOperation.h"
#include "UiRangeHelpers.h"
#include "primary/CapacitanceOperation.h"
#include "primary/ranges/DevorizeRanges.h"

#include <QSignalSpy>

using namespace Kestrune;

namespace {

// Capacitance rows 6 (1 nF) to 14 (100 mF); 12 is the 1 mF row.
constexpr uint8_t ROW_1_UF = 9;
constexpr uint8_t ROW_1_MF = 12;

class CapacitanceOperationTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        FunctionManagerTest::SetUp();
        // Each drive signal is recorded in order, with true for low current. The inguard object is
        // the context, so the connection ends with it.
        QObject::connect(capacitance(), &CapacitanceOperation::capacitanceCurrentDriveChanged, m_pInguard,
            [this](bool isLow) { m_drives.append(isLow); });
    }

    CapacitanceOperation* capacitance() const { return CapacitanceOperation::instance(); }
    DevorizeRanges* ranges() const { return capacitance()->rangingTables(); }

    void enableCapacitance()
    {
        changeAndConfirm([this] { return m_pManager->setCapacitance(); }, FunctionManager::FN_CAPACITANCE);
        // Enabling itself sends a range and a drive; both records are emptied so that a test sees
        // only what it causes.
        m_pInguard->takeEvents();
        m_drives.clear();
    }

    QList<bool> m_drives;
};

class CapacitanceOn6130A : public CapacitanceOperationTest
{
protected:
    // Only the model number differs from the base fixture, which is enough for setCapacitance() to
    // be refused.
    Capabilities::MODEL_NUMBER model() const override { return Capabilities::MODEL_6130A; }
};

} // namespace

TEST_F(CapacitanceOperationTest, IdentityAndLists)
{
    EXPECT_EQ(capacitance(), m_pManager->primaryOperation(FunctionManager::FN_CAPACITANCE));
    EXPECT_EQ(capacitance()->remoteFunctionName(), "CAP");
    EXPECT_EQ(capacitance()->acquisitionSettings(), nullptr);
    EXPECT_EQ(capacitance()->resolutionLabelsList().size(), 2);
    EXPECT_EQ(capacitance()->rangeLabelsList(), UiRangeHelpers::capacitanceRangeList());
    EXPECT_EQ(ranges()->minimumDevorizeIndex(), 6);
    EXPECT_EQ(ranges()->inguardRangeOffset(), 0);
}

TEST_F(CapacitanceOn6130A, IsNotOffered)
{
    EXPECT_EQ(m_pManager->setCapacitance(), MR_NOT_SUPPORTED);
}

TEST_F(CapacitanceOperationTest, LowCurrentIsOfferedOnlyWhereItsRangesAre)
{
    enableCapacitance();
    QSignalSpy disabled(capacitance(), &CapacitanceOperation::disableLoISoftkey);
    struct Case
    {
        int index;
        bool isDisabled;
    };
    // Auto, 1 nF, 10 nF, 100 µF, 1 mF, 100 mF of the normal list.
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {6, true}, {7, false}, {9, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.index);
        capacitance()->onRangeSelected(c.index);
        ASSERT_FALSE(disabled.isEmpty());
        EXPECT_EQ(disabled.last().at(0).toBool(), c.isDisabled);
    }
}

TEST_F(CapacitanceOperationTest, LowCurrentMovesAManualRangeAndTravelsWithIt)
{
    enableCapacitance();
    // Index 0 is auto, so index 4 is the fourth row from 1 nF: row 6 + 3 = 9, the 1 µF row, which
    // the inguard knows as range 4.
    capacitance()->onRangeSelected(4);
    ASSERT_EQ(ranges()->devorizeIndex(), ROW_1_UF);
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "range 4", "end"}));
    EXPECT_EQ(m_drives, QList<bool>({false})) << "the drive goes with every range request";
    m_drives.clear();

    QSignalSpy menu(capacitance(), &CapacitanceOperation::capacitanceMenuChanged);
    // Row 9 lies below the low-drive minimum of 12, so the manual range is pushed up to 12. The
    // numbers fit: row - minimum + 1 + offset = 12 - 12 + 1 + 6 = 7, the same inguard range that
    // normal drive gives with 12 - 6 + 1 + 0.
    EXPECT_EQ(capacitance()->setLowCurrentDrive(true), MR_PENDING);
    EXPECT_EQ(ranges()->devorizeIndex(), ROW_1_MF);
    EXPECT_EQ(ranges()->inguardRangeOffset(), 6);
    EXPECT_EQ(ranges()->minimumDevorizeIndex(), ROW_1_MF);
    // The offset keeps the inguard's number of the 1 mF range.
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "range 7", "end"}));
    EXPECT_EQ(m_drives, QList<bool>({true}));
    EXPECT_EQ(capacitance()->rangeLabelsList(), UiRangeHelpers::capacitanceLoiRangeList());
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_TRUE(menu.last().at(0).toBool());
    EXPECT_EQ(capacitance()->setLowCurrentDrive(true), MR_NO_CHANGE);

    // Back to normal drive the window opens again; the range stays.
    m_drives.clear();
    EXPECT_EQ(capacitance()->setLowCurrentDrive(false), MR_PENDING);
    EXPECT_EQ(ranges()->minimumDevorizeIndex(), 6);
    EXPECT_EQ(ranges()->devorizeIndex(), ROW_1_MF);
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "range 7", "end"}));
    EXPECT_EQ(m_drives, QList<bool>({false}));
}

TEST_F(CapacitanceOperationTest, RangingByItselfSendsOnlyTheDrive)
{
    enableCapacitance();
    capacitance()->onRangeSelected(0);
    ASSERT_TRUE(ranges()->isInguardAutoRangingActive());
    m_pInguard->takeEvents();
    m_drives.clear();
    // With the inguard choosing the range, naming one would end its freedom to do so; the
    // transaction therefore has no range event and carries the drive alone.
    EXPECT_EQ(capacitance()->setLowCurrentDrive(true), MR_PENDING);
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "end"}));
    EXPECT_EQ(m_drives, QList<bool>({true}));
}

TEST_F(CapacitanceOperationTest, InactiveDriveChangesApplyTheWindowAndSendNothing)
{
    ASSERT_GE(ranges()->setRangeFromDevorizeIndex(ROW_1_UF), 0);
    // MR_OK instead of MR_PENDING, because there is no inguard confirmation to wait for. The row
    // still moves from 9 to 12 at once, so the later enabling sends range 7.
    EXPECT_EQ(capacitance()->setLowCurrentDrive(true), MR_OK);
    EXPECT_EQ(ranges()->devorizeIndex(), ROW_1_MF);
    EXPECT_EQ(ranges()->inguardRangeOffset(), 6);
    EXPECT_TRUE(m_pInguard->takeEvents().isEmpty());
    EXPECT_TRUE(m_drives.isEmpty());

    // Enabling sends the drive with the rest of the function.
    changeAndConfirm([this] { return m_pManager->setCapacitance(); }, FunctionManager::FN_CAPACITANCE);
    EXPECT_EQ(m_drives, QList<bool>({true}));
    EXPECT_TRUE(m_pInguard->takeEvents().contains("range 7"));
}

TEST_F(CapacitanceOperationTest, AConfigureAlwaysReturnsToNormalDrive)
{
    capacitance()->setLowCurrentDrive(true);
    EXPECT_EQ(capacitance()->reconfigure(-1.0, -1.0), MR_OK);
    EXPECT_FALSE(capacitance()->isLowCurrentDrive());
    EXPECT_EQ(ranges()->minimumDevorizeIndex(), 6);
    EXPECT_EQ(ranges()->inguardRangeOffset(), 0);

    // Even a refused configure leaves normal drive behind.
    capacitance()->setLowCurrentDrive(true);
    // The second argument is refused, but the return to normal drive is not undone, so callers
    // cannot rely on a failed configure leaving the drive as it was.
    EXPECT_LT(capacitance()->reconfigure(-1.0, 1e-30), 0);
    EXPECT_FALSE(capacitance()->isLowCurrentDrive());
}

TEST_F(CapacitanceOperationTest, ARangeConfirmationUnderLowDriveFindsItsRow)
{
    enableCapacitance();
    capacitance()->onRangeSelected(0);
    capacitance()->setLowCurrentDrive(true);
    // Ranging by itself, the low-drive window took effect but no row moved.
    ranges()->setInguardIndex(8);
    capacitance()->updateMeasurementRanges(ranges());
    EXPECT_EQ(ranges()->devorizeIndex(), ROW_1_MF + 1) << "inguard range 8 is 10 mF";
    EXPECT_EQ(ranges()->minimumDevorizeIndex(), ROW_1_MF);
}

TEST_F(CapacitanceOperationTest, TerminalLamps)
{
    InputsOperation* pInputs = InputsOperation::instance();
    EXPECT_EQ(capacitance()->terminalsToIlluminate(pInputs),
        FrontPanelManager::TI_INPUT_HI_TERMINAL | FrontPanelManager::TI_INPUT_LO_TERMINAL);
    // The lamps belong to the front terminals, so choosing the rear ones must turn them off.
    ASSERT_EQ(pInputs->setTerminals(InputsOperation::TERMINALS_REAR), MR_PENDING);
    EXPECT_EQ(capacitance()->terminalsToIlluminate(pInputs), FrontPanelManager::TI_INPUT_RESET_ALL);
}
