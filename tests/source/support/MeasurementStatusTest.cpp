#include "MeasurementStatus.h"

#include "language/Language.h"

#include <gtest/gtest.h>

#include <limits>

using Kestrune::MeasurementStatus;

TEST(MeasurementStatus, ClassifiesReadingValues)
{
    struct Case
    {
        double value;
        MeasurementStatus::MEASUREMENT_STATUS expected;
    };
    const Case cases[] = {
        {5.0, MeasurementStatus::VALID},
        {-9.8e37, MeasurementStatus::VALID},
        {9.9e37, MeasurementStatus::POSITIVE_OVER_RANGE},
        {-9.9e37, MeasurementStatus::NEGATIVE_OVER_RANGE},
        {9.91e37, MeasurementStatus::INFINITE},
        {2e100, MeasurementStatus::UNDER_RANGE},
        // The underrange test is signed, the overload test is not.
        {-2e100, MeasurementStatus::INFINITE},
        {3e100, MeasurementStatus::MEASUREMENT_ERROR},
        {1e50, MeasurementStatus::INFINITE},
        {std::numeric_limits<double>::quiet_NaN(), MeasurementStatus::INFINITE},
        {std::numeric_limits<double>::infinity(), MeasurementStatus::INFINITE},
    };
    for (Case const& c : cases)
        EXPECT_EQ(MeasurementStatus(c.value).status(), c.expected) << c.value;
}

TEST(MeasurementStatus, DefaultIsValidAndComparisonIgnoresText)
{
    MeasurementStatus first;
    EXPECT_TRUE(first.isValid());
    EXPECT_TRUE(first.translateToString().isEmpty());

    MeasurementStatus second;
    second.updateInfiniteErrorText(QStringLiteral("----"));
    EXPECT_EQ(first, second);
    second.setUnderRange();
    EXPECT_NE(first, second);

    MeasurementStatus copy(second);
    EXPECT_TRUE(copy.isUnderRange());
    copy.setValid();
    EXPECT_EQ(copy.translateToString(), QStringLiteral("----"));
}

TEST(MeasurementStatus, SettersAndTests)
{
    MeasurementStatus status;
    status.setPositiveOverRange();
    EXPECT_TRUE(status.isPositiveOverRange());
    EXPECT_TRUE(status.isOverRange());
    status.setNegativeOverRange();
    EXPECT_TRUE(status.isNegativeOverRange());
    EXPECT_TRUE(status.isOverRange());
    status.setMeasurementError();
    EXPECT_TRUE(status.isMeasurementError());
    EXPECT_FALSE(status.isOverRange());
    status.setInfinite();
    EXPECT_TRUE(status.isInfinite());
    EXPECT_EQ(status.status(), 5);
}

TEST(MeasurementStatus, DisplayAndRemoteTexts)
{
    struct Case
    {
        double value;
        QString display;
        std::string remote;
    };
    const QString infinite = QStringLiteral("-.------");
    const Case cases[] = {
        {9.9e37, QStringLiteral("+ Over Range"), "+9.90E+37"},
        {-9.9e37, QStringLiteral("- Over Range"), "-9.90E+37"},
        {2e100, QStringLiteral("Under Range"), "+9.91E+37"},
        {3e100, QStringLiteral("Meas. Error"), "+9.91E+37"},
        {9.91e37, infinite, "+9.91E+37"},
        {1.0, infinite, "+9.91E+37"},
    };
    for (Case const& c : cases) {
        MeasurementStatus status(c.value);
        status.updateInfiniteErrorText(infinite);
        EXPECT_EQ(status.translateToString(), c.display) << c.value;
        EXPECT_EQ(status.translateToRemoteString(), c.remote) << c.value;
    }
}

TEST(MeasurementStatus, ValueTests)
{
    EXPECT_TRUE(MeasurementStatus::isNotInfinite(-1e37));
    EXPECT_FALSE(MeasurementStatus::isNotInfinite(9.9e37));
    EXPECT_FALSE(MeasurementStatus::isNotInfinite(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(MeasurementStatus::isNotInfiniteOrZero(0.0));
    // "Zero" is the absolute tolerance of the numeric helpers, not exact zero.
    EXPECT_FALSE(MeasurementStatus::isNotInfiniteOrZero(1e-300));
    EXPECT_TRUE(MeasurementStatus::isNotInfiniteOrZero(1e-15));
    EXPECT_FALSE(MeasurementStatus::isNotInfiniteOrZero(3e100));
    EXPECT_TRUE(MeasurementStatus::isOverRange(-9.9e37));
    EXPECT_TRUE(MeasurementStatus::isScpiNan(9.91e37));
    EXPECT_FALSE(MeasurementStatus::isScpiNan(9.9e37));
    EXPECT_TRUE(MeasurementStatus::is4470Overload(-2e35));
    EXPECT_TRUE(MeasurementStatus::is3458Overload(1e38));
    EXPECT_FALSE(MeasurementStatus::is3458Overload(9.9e37));
}

TEST(MeasurementStatus, RemoteAndEmulationMappings)
{
    struct Case
    {
        double value;
        double scpiDecimal;
        double scpiDouble;
        double emulation4470;
        double emulation3458;
    };
    const Case cases[] = {
        {1.5, 1.5, 1.5, 1.5, 1.5},
        {9.9e37, 9.9e37, 9.9e37, 2e35, 1e38},
        {-9.9e37, -9.9e37, -9.9e37, -2e35, -1e38},
        {9.91e37, 9.91e37, 9.91e37, 2e37, 9.91e37},
        {2e100, 2e100, 2e100, 2e37, 9.91e37},
        {3e100, 3e100, 3e100, 2e37, 9.91e37},
        {1e39, 1e39, 9.9e37, 2e37, 9.91e37},
        {-5e40, -5e40, -9.9e37, 2e37, 9.91e37},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(MeasurementStatus::toScpiDecimal(c.value), c.scpiDecimal) << c.value;
        EXPECT_EQ(MeasurementStatus::toScpiDouble(c.value), c.scpiDouble) << c.value;
        EXPECT_EQ(MeasurementStatus::to4470Double(c.value), c.emulation4470) << c.value;
        EXPECT_EQ(MeasurementStatus::to3458Double(c.value), c.emulation3458) << c.value;
    }
}

TEST(MeasurementStatus, StatusTextsStayEnglishInAnotherLanguage)
{
    language::setDictionary(STR_GERMAN);
    ASSERT_NE(language::translateToString(STR_OVER_RANGE), QStringLiteral("Over Range"));
    const QString overload = MeasurementStatus(9.9e37).translateToString();
    const QString underrange = MeasurementStatus(2e100).translateToString();
    const QString error = MeasurementStatus(3e100).translateToString();
    language::setDictionary(STR_ENGLISH);
    EXPECT_EQ(overload, QStringLiteral("+ Over Range"));
    EXPECT_EQ(underrange, QStringLiteral("Under Range"));
    EXPECT_EQ(error, QStringLiteral("Meas. Error"));
}
