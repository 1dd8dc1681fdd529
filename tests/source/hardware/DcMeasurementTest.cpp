// DC volts and DC current from the model to the simulated inguard and back:
// the command lists of function and range changes, byte for byte, and the
// readings that come back as display text.
#include "IoManagerFixture.h"
#include "support/CommandTypes.h"

#include "FormattedReading.h"
#include "InputsOperation.h"
#include "MeasurementStatus.h"
#include "language/Language.h"
#include "primary/DciOperation.h"
#include "primary/DcvOperation.h"
#include "guardcrossing/GuardCrossingPort.h"
#include "queue/MeasurementQueue.h"
#include "setup/LookAndFeel.h"

#include <QLocale>

using namespace Kestrune;
using Testing::commandBytes;
using Testing::IoManagerRelays;

namespace {

// What DC volts sends when it is enabled at power-on: its function, the
// trigger output, the inputs, the automatic aperture of 7 digits, the 1050 V
// range, high speed off and the automatic input impedance.
QVector<QByteArray> dcvPowerOnCommands()
{
    return {commandBytes(FUNCTION_CHANGE_TOKEN, 1), commandBytes(TRIGGER_OUTPUT_SELECT, 2),
        commandBytes(GUARD_SELECT, 1), commandBytes(INPUT_SOURCE_CHANGE_TOKEN, 2),
        commandBytes(FRONT_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY),
        commandBytes(REAR_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY), commandBytes(APERTURE_TIME, 1.0),
        commandBytes(RANGE_CHANGE, 6), commandBytes(HIGH_SPEED_MODE, 1), commandBytes(INPUT_IMPEDANCE, 1)};
}

class DcMeasurement : public IoManagerRelays
{
protected:
    void SetUp() override
    {
        IoManagerRelays::SetUp();
        QObject::connect(DcvOperation::instance()->primaryReading(), &FormattedReading::formattedReadingChanged,
            &receiver, [this](MeasurementStatus::MEASUREMENT_STATUS, QString text, NumericUnit unit) {
                shownText = text;
                shownUnit = unit.asPrefixedString();
                ++shownCount;
            });
    }

    void TearDown() override
    {
        simulator.setStreaming(false);
        IoManagerRelays::TearDown();
    }

    bool shows(QString const& text)
    {
        return waitFor([&] { return shownText == text; });
    }

    QString shownText;
    QString shownUnit;
    int shownCount = 0;
};

// The number form and texts of German, as the look-and-feel settings apply
// them; English again when it goes.
class German
{
public:
    German()
    {
        QLocale locale(QLocale::German);
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(locale);
        language::setDictionary(STR_GERMAN);
        LookAndFeel::decimalPoint = QLatin1Char(',');
    }
    ~German()
    {
        QLocale::setDefault(QLocale(QLocale::English));
        language::setDictionary(STR_NULL);
        LookAndFeel::decimalPoint = QLatin1Char('.');
    }
};

} // namespace

TEST_F(DcMeasurement, FunctionAndRangeChangesAreOneListEach)
{
    restoreLastFunction();
    EXPECT_TRUE(lastListIs(dcvPowerOnCommands()));

    // DC current on its 30 A row; the list is DC volts' apart from the
    // function, the range and the impedance, which current does not have.
    ASSERT_EQ(functions.setDci(), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(FUNCTION_CHANGE_TOKEN, 3), commandBytes(TRIGGER_OUTPUT_SELECT, 2),
        commandBytes(GUARD_SELECT, 1), commandBytes(INPUT_SOURCE_CHANGE_TOKEN, 2),
        commandBytes(FRONT_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY),
        commandBytes(REAR_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY), commandBytes(APERTURE_TIME, 1.0),
        commandBytes(RANGE_CHANGE, 8), commandBytes(HIGH_SPEED_MODE, 1)}));
    ASSERT_TRUE(waitFor([this] { return !functions.isFunctionInterfaceLocked(); }));

    // Choosing 200 mA from the range list (Auto, 10 µA ... 30 A).
    DciOperation::instance()->onRangeSelected(5);
    EXPECT_TRUE(lastListIs({commandBytes(RANGE_CHANGE, 5)}));
    // And the inguard's own ranging.
    DciOperation::instance()->onRangeSelected(0);
    EXPECT_TRUE(lastListIs({commandBytes(RANGE_CHANGE, 0)}));
}

// A range chosen while another list is on its way to the inguard: the
// inguard's range report at the end of that list answers a list sent before
// the range, and what it measures after it is still taken on the range
// before. The measurement queue takes readings again only once the chosen
// range's own list is confirmed.
TEST_F(DcMeasurement, TheReportOfAListBeforeARangeChangeLeavesItsReadingsHeldBack)
{
    restoreLastFunction();
    MeasurementQueue const* pQueue = io->measurementQueue().data();
    ASSERT_TRUE(waitFor([&] { return pQueue->admitsReadings(); }));
    int reports = 0;
    QObject observer;
    QObject::connect(io->port(), &GuardCrossingPort::inguardRangesConfirmed, &observer, [&reports] { ++reports; });

    simulator.holdEndAcknowledgement(true);
    const int before = received().size();
    onIoThread([this] {
        io->onBeginHardwareUpdate();
        io->onApertureTimeChanged(0.1);
        io->onEndHardwareUpdate();
    });
    ASSERT_TRUE(waitFor([&] { return received().size() >= before + 3; }));
    // 20 V from the range list; its list is queued behind the one in flight.
    DcvOperation::instance()->onRangeSelected(3);
    ASSERT_TRUE(waitFor([&] {
        bool isQueued = false;
        onIoThread([&] { isQueued = io->port()->queuedListCount() == 1; });
        return isQueued;
    }));

    simulator.releaseHeldEndAcknowledgement();
    ASSERT_TRUE(waitFor([&] { return reports == 1; }));
    EXPECT_FALSE(pQueue->admitsReadings()) << "opened by the report of the list before the range's";
    simulator.holdEndAcknowledgement(false);
    ASSERT_TRUE(waitFor([&] { return reports == 2; }));
    EXPECT_TRUE(pQueue->admitsReadings());
    EXPECT_TRUE(lastListIs({commandBytes(RANGE_CHANGE, 4)}));
}

TEST_F(DcMeasurement, AResetRestoresDisplayStatisticsAndTriggerSetupWithDcVolts)
{
    restoreLastFunction();
    io->setDisplay(false);
    io->enableStatistics(false);

    const int before = received().size();
    ASSERT_EQ(functions.reset(false), MR_PENDING);
    // The list: DC volts' commands, then the trigger setup's, then the end.
    // The lock may open on the completion of a list sent for the display or
    // the statistics, before the reset's own list has been read.
    const QVector<QByteArray> expected = dcvPowerOnCommands();
    QVector<InGuardMessage> list;
    ASSERT_TRUE(waitFor([&] {
        const QVector<InGuardMessage> sent = received().mid(before);
        for (int begin = 0; begin + 1 < sent.size(); ++begin) {
            if (!sent.at(begin).isSendBeginToken() || sent.at(begin + 1).bytes() != expected.first())
                continue;
            for (int end = begin + 1; end < sent.size(); ++end) {
                if (sent.at(end).type() == SEND_END_TOKEN) {
                    list = sent.mid(begin + 1, end - begin - 1);
                    return !functions.isFunctionInterfaceLocked();
                }
            }
        }
        return false;
    }));
    EXPECT_TRUE(io->isDisplayEnabled());
    EXPECT_TRUE(io->isStatisticsEnabled());

    ASSERT_GT(list.size(), expected.size());
    QVector<QByteArray> dcvPart;
    for (InGuardMessage const& message : list.mid(0, expected.size()))
        dcvPart.append(message.bytes());
    EXPECT_EQ(dcvPart, expected);
    const QVector<unsigned short> triggerTypes = Testing::typesOf(list.mid(expected.size()));
    EXPECT_EQ(triggerTypes.first(), TRIGGER_MODEL_SELECT);
    EXPECT_TRUE(triggerTypes.contains(INITIATE_CONTINUOUS));
    EXPECT_EQ(triggerTypes.last(), EXTERNAL_TRIGGER_EDGE);

    // Only the first enabling after the reset carries them.
    ASSERT_EQ(functions.setDci(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return !functions.isFunctionInterfaceLocked(); }));
    ASSERT_EQ(functions.setDcv(), MR_PENDING);
    EXPECT_TRUE(lastListIs(dcvPowerOnCommands()));
}

TEST_F(DcMeasurement, ReadingsBecomeTheMetersTextInTheRangeInForce)
{
    German german;
    restoreLastFunction();
    DcvOperation* pDcv = DcvOperation::instance();
    simulator.setReadingValues(1.2345678, 0.0);
    simulator.setReadingInterval(std::chrono::milliseconds(2));
    simulator.setStreaming(true);

    // 20 V from the range list (Auto, 200 mV, 2 V, 20 V, 200 V, 1000 V).
    pDcv->onRangeSelected(3);
    EXPECT_TRUE(lastListIs({commandBytes(RANGE_CHANGE, 4)}));
    ASSERT_TRUE(shows("1,234 568")) << shownText.toStdString();
    EXPECT_EQ(shownUnit, "V");

    // The display refresh passes on only the latest reading, once a refresh
    // period, however fast the inguard streams: at a reading every 2 ms and
    // a refresh every 50 ms, most readings are never shown (a refresh in step
    // with the stream would show nearly all).
    const int shownBefore = shownCount;
    const unsigned arrivedBefore = io->measurementsQueued();
    ASSERT_TRUE(waitFor([&] { return shownCount >= shownBefore + 6; }));
    const unsigned arrived = io->measurementsQueued() - arrivedBefore;
    EXPECT_LE(2u * unsigned(shownCount - shownBefore), arrived) << "shown against arrived";

    // 2 V shows one digit more.
    pDcv->onRangeSelected(2);
    EXPECT_TRUE(lastListIs({commandBytes(RANGE_CHANGE, 3)}));
    EXPECT_TRUE(shows("1,234 567 8")) << shownText.toStdString();

    // Overloads are shown in English whatever the language.
    simulator.setReadingValues(MeasurementStatus::scpiOverRange(), 0.0);
    EXPECT_TRUE(shows("+ Over Range")) << shownText.toStdString();
    simulator.setReadingValues(-MeasurementStatus::scpiOverRange(), 0.0);
    EXPECT_TRUE(shows("- Over Range")) << shownText.toStdString();
}
