#include "language/Language.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace language;

namespace {

struct Table
{
    const char* name;
    INTERNATIONAL_STRING language;
};

// Every table but English, the reference the others are held against.
const Table TRANSLATIONS[] = {{"Chinese", STR_CHINESE}, {"French", STR_FRENCH},   {"German", STR_GERMAN},
                              {"Spanish", STR_SPANISH}, {"Russian", STR_RUSSIAN}, {"Japanese", STR_JAPANESE},
                              {"Korean", STR_KOREAN}};

void PrintTo(Table const& table, std::ostream* os)
{
    *os << table.name;
}

// What a translation must carry over unchanged: the soft-key line breaks, the
// placeholders, the line breaks and the blanks the layout relies on.
std::string marksOf(QString const& text)
{
    QStringList placeholders;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (it.hasNext())
        placeholders.append(it.next().captured());
    placeholders.sort();
    int leading = 0;
    while (leading < text.size() && text.at(leading) == QLatin1Char(' '))
        ++leading;
    int trailing = 0;
    while (trailing < text.size() - leading && text.at(text.size() - 1 - trailing) == QLatin1Char(' '))
        ++trailing;
    return QStringLiteral("| x%1, line breaks x%2, blanks %3/%4, placeholders [%5]")
        .arg(text.count(QLatin1Char('|')))
        .arg(text.count(QLatin1Char('\n')))
        .arg(leading)
        .arg(trailing)
        .arg(placeholders.join(QLatin1Char(' ')))
        .toStdString();
}

class TranslatedTable : public ::testing::TestWithParam<Table>
{
protected:
    void SetUp() override { setDictionary(GetParam().language); }
    void TearDown() override { setDictionary(STR_ENGLISH); }
};

std::string tableName(::testing::TestParamInfo<Table> const& info)
{
    return info.param.name;
}

} // namespace

TEST_P(TranslatedTable, EveryTextKeepsTheMarksOfTheEnglishText)
{
    for (int id = 0; id < TEXT_COUNT; ++id) {
        const auto text = INTERNATIONAL_STRING(id);
        EXPECT_EQ(marksOf(translateToString(text)), marksOf(translateToDefaultString(text)))
            << "id " << id << ": \"" << translateToString(text).toStdString() << "\"";
    }
}

TEST_P(TranslatedTable, LanguageNamesMakerAndLinkAreTheSameInEveryLanguage)
{
    for (INTERNATIONAL_STRING text : {STR_ENGLISH, STR_CHINESE, STR_FRENCH, STR_GERMAN, STR_ITALIAN, STR_JAPANESE,
                                      STR_KOREAN, STR_PORTUGUESE, STR_RUSSIAN, STR_SPANISH, STR_QUARL,
                                      STR_SUPPORT_CONTACT_LINK})
        EXPECT_EQ(translateToString(text).toStdString(), translateToDefaultString(text).toStdString())
            << "id " << text;
}

TEST_P(TranslatedTable, MostTextsDifferFromEnglish)
{
    int translated = 0;
    for (int id = 0; id < TEXT_COUNT; ++id) {
        const auto text = INTERNATIONAL_STRING(id);
        if (translateToString(text) != translateToDefaultString(text))
            ++translated;
    }
    // Units, numbers and standard abbreviations stay as they are; the rest,
    // well over half of the texts, must not.
    EXPECT_GT(translated, TEXT_COUNT / 2) << translated << " of " << TEXT_COUNT << " texts translated";
}

INSTANTIATE_TEST_SUITE_P(Tables, TranslatedTable, ::testing::ValuesIn(TRANSLATIONS), tableName);
