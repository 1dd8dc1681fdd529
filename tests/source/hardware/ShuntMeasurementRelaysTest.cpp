// The shunt functions from the model to the simulated inguard and back: the
// voltage across the basic shunt becomes the current through it.
#include "IoManagerFixture.h"
#include "support/CommandTypes.h"

#include "InguardSimulator.h"
#include "guardcrossing/InGuardCommands.h"
#include "primary/AciShuntOperation.h"
#include "primary/DciShuntOperation.h"
#include "setup/ShuntPropertyList.h"

#include <algorithm>
#include <cmath>

using namespace Kestrune;
using Testing::commandBytes;

namespace {

class ShuntMeasurementRelays : public Testing::IoManagerRelays
{
protected:
    void SetUp() override
    {
        // Made before the function manager, as the program does.
        ShuntPropertyList::m_pInstance = &shunts;
        IoManagerRelays::SetUp();
        restoreLastFunction();
        QObject::connect(io, &IoManager::primaryReadingChanged, &receiver,
                         [this](double value, uint8_t) { primary = value; });
        QObject::connect(io, &IoManager::secondaryReadingChanged, &receiver,
                         [this](double value, uint8_t) { secondary = value; });
    }

    void TearDown() override
    {
        simulator.setStreaming(false);
        IoManagerRelays::TearDown();
        ShuntPropertyList::m_pInstance = nullptr;
    }

    void select(MRESULT (FunctionManager::*change)(), FunctionManager::FUNCTION fn)
    {
        ASSERT_EQ((functions.*change)(), MR_PENDING);
        ASSERT_TRUE(waitFor([&] {
            return functions.activePrimaryFunction() == fn && !functions.isFunctionInterfaceLocked();
        }));
    }

    void stream(simulation::InguardSimulator::READING_KIND kind, double first, double second)
    {
        simulator.setReadingKind(kind);
        simulator.setReadingValues(first, second);
        simulator.setReadingInterval(std::chrono::milliseconds(5));
        simulator.setStreaming(true);
    }

    bool showsNear(double const& value, double expected)
    {
        return waitFor([&] { return std::fabs(value - expected) < 1e-12; });
    }

    ShuntPropertyList shunts;
    double primary = 0.0;
    double secondary = 0.0;
};

} // namespace

TEST_F(ShuntMeasurementRelays, DcShuntCurrentThroughTheBasicShunt)
{
    select(&FunctionManager::setDciShunt, FunctionManager::FN_DCI_SHUNT);
    // The function code, and the aperture of its acquisition settings. The
    // function-change lock may open before the simulator has read the list.
    for (QByteArray const& command : {commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::DC_SHUNT_CURRENT),
                                      commandBytes(APERTURE_TIME, 1.0)}) {
        EXPECT_TRUE(waitFor([&] {
            const QVector<InGuardMessage> sent = received();
            return std::any_of(sent.cbegin(), sent.cend(),
                               [&command](InGuardMessage const& message) { return message.bytes() == command; });
        })) << command.toHex(' ').toStdString();
    }

    stream(simulation::InguardSimulator::SINGLE, 0.4, 0.0);
    EXPECT_TRUE(showsNear(primary, 0.4 * (10e6 + 0.8) / (10e6 * 0.8))) << primary;

    // Corrections off: the plain quotient; the shunt voltage as the secondary reading.
    DciShuntOperation* pDci = DciShuntOperation::instance();
    ASSERT_EQ(pDci->setCorrections(ShuntOperation::CORRECTIONS_OFF), MR_OK);
    pDci->onSecondaryReadingIndexChanged(1);
    EXPECT_TRUE(showsNear(primary, 0.5)) << primary;
    EXPECT_TRUE(showsNear(secondary, 0.4)) << secondary;

    // Another shunt chosen remotely is measured at once.
    ShuntData other;
    other.AssetNumber = other.Manufacturer = other.Model = other.SerialNumber = QStringLiteral("X");
    other.ResistanceValue = 0.1;
    other.MaximumCurrent = 5.0;
    ASSERT_EQ(shunts.validateAndAddProperties(other), MR_OK);
    ASSERT_EQ(shunts.setSelectedShuntRemotely(1), MR_OK);
    EXPECT_TRUE(showsNear(primary, 4.0)) << primary;
}

TEST_F(ShuntMeasurementRelays, AcShuntCurrentFromExtendedReadings)
{
    select(&FunctionManager::setAciShunt, FunctionManager::FN_ACI_SHUNT);
    stream(simulation::InguardSimulator::EXTENDED, 0.4, 1000.0);
    const double loaded = 0.8 * 10e6 / (10e6 + 0.8);
    const double susceptance = 6.283185307179586 * 1000.0 * 8e-11;
    const double expected = 0.4 * std::sqrt(1.0 / (loaded * loaded) + susceptance * susceptance);
    EXPECT_TRUE(showsNear(primary, expected)) << primary;
    EXPECT_NEAR(primary, 0.50000004, 1e-12);
    // The shunt voltage is the secondary reading after power-on.
    EXPECT_TRUE(showsNear(secondary, 0.4)) << secondary;

    // The frequency as the secondary reading.
    ASSERT_EQ(AciShuntOperation::instance()->settings()->setSecondaryType(AcSettings::SECONDARY_FREQUENCY), MR_OK);
    EXPECT_TRUE(showsNear(secondary, 1000.0)) << secondary;
}
