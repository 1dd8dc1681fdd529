#include "language/Language.h"

#include <QStringListModel>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace language;

namespace {

const INTERNATIONAL_STRING LANGUAGES[] = {STR_ENGLISH, STR_CHINESE, STR_FRENCH, STR_GERMAN,
                                          STR_SPANISH, STR_RUSSIAN, STR_JAPANESE, STR_KOREAN};

class Languages : public ::testing::Test
{
protected:
    void TearDown() override { setDictionary(STR_ENGLISH); }
};

} // namespace

TEST_F(Languages, EveryTableHoldsAllIdsAndNoMore)
{
    for (INTERNATIONAL_STRING name : LANGUAGES) {
        setDictionary(name);
        EXPECT_TRUE(translateToString(STR_NULL).isEmpty()) << name;
        EXPECT_FALSE(translateToString(STR_ERROR_ZERO_OPERATION_FAILED).isEmpty()) << name;
        EXPECT_THROW(translateToString(INTERNATIONAL_STRING(TEXT_COUNT)), std::out_of_range) << name;
        EXPECT_THROW(translateToString(INTERNATIONAL_STRING(-1)), std::out_of_range) << name;
    }
    // The last text says why a setting was not saved.
    EXPECT_EQ(TEXT_COUNT, 819);
    EXPECT_EQ(STR_ERROR_SETTING_NOT_SAVED, 818);
    EXPECT_THROW(translateToDefaultString(INTERNATIONAL_STRING(819)), std::out_of_range);
}

TEST_F(Languages, GermanIsActiveWhileDefaultStaysEnglish)
{
    const QString english = translateToString(STR_ERROR_OPERATION_BUSY);
    setDictionary(STR_GERMAN);
    EXPECT_NE(translateToString(STR_ERROR_OPERATION_BUSY), english);
    EXPECT_EQ(translateToDefaultString(STR_ERROR_OPERATION_BUSY), english);
    EXPECT_EQ(translateToDefaultString(STR_ERROR_OPERATION_BUSY), QStringLiteral("Operation busy"));
}

TEST_F(Languages, AnyOtherIdSelectsEnglish)
{
    setDictionary(STR_FRENCH);
    setDictionary(STR_ABORT);
    EXPECT_EQ(translateToString(STR_ABORT), QStringLiteral("Abort"));
}

TEST_F(Languages, ListsReplaceTheSoftKeyBreak)
{
    EXPECT_EQ(translateToString(STR_SK_ABORT_ZERO), QStringLiteral("Abort|Zero"));
    EXPECT_EQ(translateList({STR_SK_ABORT_ZERO, STR_ABORT}),
              (QList<QString>{QStringLiteral("Abort Zero"), QStringLiteral("Abort")}));
    std::unique_ptr<QStringListModel> model(stringListModelFactory({STR_SK_ABORT_ZERO}));
    EXPECT_EQ(model->stringList(), QStringList{QStringLiteral("Abort Zero")});
    EXPECT_TRUE(nullList().isEmpty());
    EXPECT_EQ(&nullList(), &nullList());
}

TEST_F(Languages, BooleansAndTextsThatKeepTheirCharacters)
{
    EXPECT_EQ(translateBoolToString(true), QStringLiteral("ON"));
    EXPECT_EQ(translateBoolToString(false), QStringLiteral("OFF"));
    EXPECT_EQ(translateToString(STR_COLOR_SCHEME), QStringLiteral("Color Scheme ")) << "trailing blank kept";
    EXPECT_EQ(translateToString(STR_AC_OHMS_1_MEGA), QString::fromUtf8("AC, 1 M\u03A9"));
    EXPECT_TRUE(translateToString(STR_TRIGGER_SETUP_SIGNAL_LEVEL).endsWith(QLatin1Char('\n')));
}
