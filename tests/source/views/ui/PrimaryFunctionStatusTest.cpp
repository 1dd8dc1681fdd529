// The status grid's texts per function, over the program's operations.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "PrimaryFunctionStatus.h"
#include "primary/AcquisitionSettings.h"
#include "primary/AcvOperation.h"
#include "primary/CounterOperation.h"
#include "primary/OhmsOperation.h"
#include "primary/PrtOperation.h"
#include "primary/ShuntOperation.h"
#include "setup/LookAndFeel.h"

#include <QSignalSpy>

#include <functional>

using namespace Kestrune;

namespace {

using FM = FunctionManager;

// One position of the grid as shown: its text id or its string.
struct Shown {
    int position;
    // Holds -1 when the grid was given a string. With a text id, text stays empty instead, so the
    // two kinds cannot compare equal.
    int id;
    QString text;
    bool operator==(Shown const& other) const
    {
        return position == other.position && id == other.id && text == other.text;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown.
// Without it a failed comparison would print raw bytes.
void PrintTo(Shown const& shown, std::ostream* out)
{
    *out << "{" << shown.position << ", " << shown.id << ", \"" << shown.text.toStdString() << "\"}";
}

// Records what the status object tells the grid, through one spy for text ids and one for strings.
// Tests let shown() empty both spies before the step they examine, so that leftovers of earlier
// steps do not count.
class StatusGrid : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        status = screen()->primaryFunctionStatus();
        // Created after power-on, so the texts written during start-up are not recorded.
        ids = std::make_unique<QSignalSpy>(status, &PrimaryFunctionStatus::statusIdChanged);
        strings = std::make_unique<QSignalSpy>(status, &PrimaryFunctionStatus::statusStringChanged);
    }

    // Gives null if the function's operation is not a T, and the callers dereference the result at
    // once, so T must fit the function. PrimaryOperation serves where the signal belongs to the
    // common base. Being static, it can be called from the table's lambdas that capture nothing.
    template <typename T>
    static T* operation(FM::FUNCTION fn)
    {
        return dynamic_cast<T*>(FunctionManager::instance()->primaryOperation(fn));
    }
    // Fits functions whose settings are AcSettings, here ACV, ACI and the ACI shunt; for others
    // the cast gives null.
    static AcSettings* acSettings(FM::FUNCTION fn)
    {
        return dynamic_cast<AcSettings*>(FunctionManager::instance()->primaryOperation(fn)->settings());
    }

    // What the grid was told since the last call.
    std::vector<Shown> shown()
    {
        // Ids come before strings whatever order they were emitted in; within each kind the order
        // of emission is kept.
        std::vector<Shown> all;
        // The signals carry the value first and the position second, the reverse of Shown:
        // (STR_AC_COUPLED, 1) becomes {1, STR_AC_COUPLED, ""}.
        for (QList<QVariant> const& arguments : *ids)
            all.push_back({arguments.at(1).toInt(), arguments.at(0).toInt(), QString()});
        for (QList<QVariant> const& arguments : *strings)
            all.push_back({arguments.at(1).toInt(), -1, arguments.at(0).toString()});
        ids->clear();
        strings->clear();
        return all;
    }

    PrimaryFunctionStatus* status = nullptr;
    // Held by pointer because a spy needs its sender when constructed, and the status object is
    // fetched only after power-on.
    std::unique_ptr<QSignalSpy> ids;
    std::unique_ptr<QSignalSpy> strings;
};

} // namespace

// Emits the operations' own signals by hand, so the links are tested without changing a setting.
// The same report can differ by function: a zero status of 1 gives STR_ZERO_ON at position 6 for
// DCV, but STR_NULL there for the counter. An index outside its list, such as 7, 99 or 100, also
// writes STR_NULL, so the position does not keep an old text.
TEST_F(StatusGrid, EachFunctionsSettingsReachTheirPositions)
{
    const struct {
        char const* name;
        FM::FUNCTION fn;
        std::function<void()> report;
        // An empty list means the grid must be told nothing, as with a function that is not the
        // active one.
        std::vector<Shown> expected;
    } cases[] = {
        {"ACV coupling", FM::FN_ACV,
         [] { emit acSettings(FM::FN_ACV)->signalCouplingChanged(OperationBase::AC_COUPLING); },
         {{1, STR_AC_COUPLED, {}}}},
        {"ACV bandwidth", FM::FN_ACV,
         [] { emit acSettings(FM::FN_ACV)->bandwidthChanged(AcSettings::EXTENDED_HF); },
         {{3, STR_SK_EXTENDED_HF, {}}}},
        {"ACI bandwidth shows only for ACV", FM::FN_ACI,
         [] { emit acSettings(FM::FN_ACI)->bandwidthChanged(AcSettings::EXTENDED_HF); }, {}},
        {"ACV impedance and coupling", FM::FN_ACV,
         [] {
             // One signal with two values must give two texts, the impedance at 0 and then the
             // coupling at 1.
             emit operation<AcvOperation>(FM::FN_ACV)
                 ->inputImpedanceAndCouplingChanged(InputImpedanceSettings::TEN_MEGAOHM, OperationBase::DC_COUPLING);
         },
         {{0, STR_STATUS_IMPEDANCE_10_MEGA, {}}, {1, STR_DC_COUPLED, {}}}},
        {"DCV zero", FM::FN_DCV, [] { emit operation<PrimaryOperation>(FM::FN_DCV)->zeroStatusChanged(1); },
         {{6, STR_ZERO_ON, {}}}},
        {"DCV range", FM::FN_DCV, [] { emit operation<PrimaryOperation>(FM::FN_DCV)->rangeChanged(STR_SK_VOLTS_20); },
         {{5, STR_SK_VOLTS_20, {}}}},
        {"ohms stimulus, full scale outside its list", FM::FN_OHMS,
         [] { emit operation<PrimaryOperation>(FM::FN_OHMS)->stimulusCurrentFullScaleVoltageStatusChanged(3, 7); },
         {{3, STR_SK_AMPS_1_MICRO, {}}, {4, STR_NULL, {}}}},
        {"ohms filter", FM::FN_OHMS,
         [] { emit operation<OhmsOperation>(FM::FN_OHMS)->ohmsFilterChanged(OhmsOperation::FILTER_ON); },
         {{0, STR_FILTER, {}}}},
        {"PRT terminal sensing", FM::FN_PRT,
         [] { emit operation<PrtOperation>(FM::FN_PRT)->terminalSenseChanged(OperationBase::FOUR_WIRE); },
         {{5, STR_STATUS_4WIRE, {}}}},
        {"PRT probe outside its list", FM::FN_PRT,
         [] { emit operation<PrtOperation>(FM::FN_PRT)->terminalSenseIndexChanged(99); }, {{5, STR_NULL, {}}}},
        {"DCI shunt corrections", FM::FN_DCI_SHUNT,
         [] {
             emit operation<ShuntOperation>(FM::FN_DCI_SHUNT)->correctionsTypeChanged(ShuntOperation::CORRECTIONS_OFF);
         },
         {{0, STR_STATUS_CORRECTION_TEXT_OFF, {}}}},
        {"ACI shunt RMS filter outside its list", FM::FN_ACI_SHUNT,
         [] { emit acSettings(FM::FN_ACI_SHUNT)->rmsFilterIndexChanged(100); }, {{4, STR_NULL, {}}}},
        {"counter zero clears 6", FM::FN_COUNTER, [this] { status->onZeroStatusChanged(1); }, {{6, STR_NULL, {}}}},
        {"counter impedance", FM::FN_COUNTER,
         [] { emit operation<CounterOperation>(FM::FN_COUNTER)->counterZinValueChanged(STR_STATUS_IMPEDANCE_1_MEGA); },
         {{0, STR_STATUS_IMPEDANCE_1_MEGA, {}}}},
        {"a setting of an inactive function", FM::FN_DCV,
         [] { emit acSettings(FM::FN_ACV)->signalCouplingChanged(OperationBase::AC_COUPLING); }, {}},
        {"RF power has no links", FM::FN_RF_POWER,
         [] { emit operation<PrimaryOperation>(FM::FN_RF_POWER)->zeroStatusChanged(1); }, {}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        // Tells the status object directly and leaves the instrument's real function alone, so no
        // inguard confirmation has to be waited for.
        status->onPrimaryFunction(row.fn);
        // Throws away what the switch of function itself wrote, leaving the row's own report to be
        // compared.
        shown();
        row.report();
        EXPECT_EQ(shown(), row.expected);
    }
}

// Reporting a function makes its links anew, even when it is already the active one, while the
// grid is cleared only if the function differs from the last.
TEST_F(StatusGrid, LinksAreRebuiltPerReportAndTheGridClearedOnlyOnAChange)
{
    QSignalSpy cleared(status, &PrimaryFunctionStatus::clearStatusArea);
    QSignalSpy grid(status, &PrimaryFunctionStatus::updateStatusGrid);
    status->onPrimaryFunction(FM::FN_ACV);
    // Taken at the first visit to ACV. An equal number after two more reports of ACV shows that
    // old links are dropped and do not pile up.
    const int acvLinks = status->connectionCount();
    status->onPrimaryFunction(FM::FN_DCV);
    status->onPrimaryFunction(FM::FN_ACV);
    status->onPrimaryFunction(FM::FN_ACV);
    EXPECT_EQ(status->connectionCount(), acvLinks);
    // The three are ACV, DCV and ACV again; the fourth report repeats ACV and adds none.
    EXPECT_EQ(cleared.count(), 3) << "the same function again keeps the grid";
    shown();
    emit acSettings(FM::FN_ACV)->signalCouplingChanged(OperationBase::AC_COUPLING);
    // Qt calls a slot once per connection, so a link left over from an earlier report would show
    // the text twice.
    EXPECT_EQ(shown(), std::vector<Shown>({{1, STR_AC_COUPLED, {}}})) << "one link, one text";

    // Sent with the language unchanged, since the signal alone matters: the grid is asked once to
    // update itself, gets no new text for ACV and is not cleared.
    emit LookAndFeel::m_pInstance->languageChanged(LookAndFeel::m_pInstance->language());
    EXPECT_EQ(grid.count(), 1);
    EXPECT_EQ(shown(), std::vector<Shown>());
    EXPECT_EQ(cleared.count(), 3);
}

TEST_F(StatusGrid, TheApertureIsWrittenAgainInTheNewLanguagesSeparator)
{
    LookAndFeel* look = LookAndFeel::m_pInstance;
    ASSERT_EQ(look->language(), LookAndFeel::ENGLISH);
    // DCV has its aperture at position 1 as a formatted string. Unlike a text id, which can be
    // translated when drawn, such a string must be sent again to change its decimal separator.
    status->onPrimaryFunction(FM::FN_DCV);
    shown();
    // The texts are collected right after the call, with no wait, so the aperture has to be
    // rewritten within setLanguage().
    ASSERT_EQ(look->setLanguage(LookAndFeel::GERMAN), 0);
    const std::vector<Shown> german = shown();
    // Besides being the second half of the check, this puts the process-wide language back for the
    // tests that follow.
    ASSERT_EQ(look->setLanguage(LookAndFeel::ENGLISH), 0);
    const std::vector<Shown> english = shown();

    const QString aperture = operation<PrimaryOperation>(FM::FN_DCV)->acquisitionSettings()->apertureAsFormattedString();
    // Without a decimal point the German and English texts would be the same and the comparisons
    // below would prove nothing.
    ASSERT_TRUE(aperture.contains(QLatin1Char('.'))) << aperture.toStdString();
    // Works on a copy because replace() changes the string in place, and the English check still
    // needs the original. A text with "0.2" would be expected as "0,2".
    EXPECT_EQ(german, std::vector<Shown>({{1, -1, QString(aperture).replace(QLatin1Char('.'), QLatin1Char(','))}}));
    EXPECT_EQ(english, std::vector<Shown>({{1, -1, aperture}}));
}
