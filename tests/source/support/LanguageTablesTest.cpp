#include "language/Language.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

using namespace language;

namespace {

struct Table
{
    const char* name;
    INTERNATIONAL_STRING language;
    // The text file the table is generated from.
    const char* source;
};

// Every table but English, the reference the others are held against.
const Table TRANSLATIONS[] = {{"Chinese", STR_CHINESE, "chn"}, {"French", STR_FRENCH, "fra"},
                              {"German", STR_GERMAN, "deu"},   {"Spanish", STR_SPANISH, "spa"},
                              {"Russian", STR_RUSSIAN, "rus"}, {"Japanese", STR_JAPANESE, "jpn"},
                              {"Korean", STR_KOREAN, "kor"}};

// The ohm signs a text uses, in order: the ohm sign and the Greek capital
// omega look alike but are different characters.
QString ohmSignsOf(QString const& text)
{
    QString signs;
    for (QChar c : text) {
        if (c.unicode() == 0x2126 || c.unicode() == 0x03A9)
            signs.append(c);
    }
    return signs;
}

// The texts of a table's source file by id, with its escapes undone.
QHash<int, QString> sourceTexts(const char* source)
{
    QFile file(QStringLiteral(KESTRUNE_SOURCE_DIR "/source/support/language/texts/%1.tsv").arg(QLatin1String(source)));
    QHash<int, QString> texts;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return texts;
    for (QString const& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 3 || line.startsWith(QLatin1Char('#')))
            continue;
        const QString escaped = fields.mid(2).join(QLatin1Char('\t'));
        QString text;
        for (int i = 0; i < escaped.size(); ++i) {
            if (escaped.at(i) == QLatin1Char('\\') && i + 1 < escaped.size()) {
                const QChar next = escaped.at(++i);
                text.append(next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('t') ? QChar('\t') : next);
            } else {
                text.append(escaped.at(i));
            }
        }
        texts.insert(fields.at(0).toInt(), text);
    }
    return texts;
}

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

TEST_P(TranslatedTable, OhmSignsAreThoseOfTheEnglishText)
{
    for (int id = 0; id < TEXT_COUNT; ++id) {
        const auto text = INTERNATIONAL_STRING(id);
        EXPECT_EQ(ohmSignsOf(translateToString(text)), ohmSignsOf(translateToDefaultString(text)))
            << "id " << id << ": \"" << translateToString(text).toStdString() << "\"";
    }
}

TEST(LanguageTables, CompiledTablesMatchTheirSources)
{
    std::vector<Table> tables(std::begin(TRANSLATIONS), std::end(TRANSLATIONS));
    tables.push_back({"English", STR_ENGLISH, "eng"});
    for (Table const& table : tables) {
        SCOPED_TRACE(table.name);
        const QHash<int, QString> texts = sourceTexts(table.source);
        ASSERT_EQ(texts.size(), TEXT_COUNT);
        setDictionary(table.language);
        for (int id = 0; id < TEXT_COUNT; ++id)
            EXPECT_EQ(translateToString(INTERNATIONAL_STRING(id)).toStdString(), texts.value(id).toStdString())
                << "id " << id;
    }
    setDictionary(STR_ENGLISH);
}

INSTANTIATE_TEST_SUITE_P(Tables, TranslatedTable, ::testing::ValuesIn(TRANSLATIONS), tableName);
