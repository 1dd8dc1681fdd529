// Every text of every language table is drawn with real glyphs in the fonts
// the display uses, fallbacks included: a character no installed font covers
// comes out as an empty box.
#include "FontRepository.h"
#include "UiManager.h"
#include "language/InternationalString.h"
#include "language/LanguageTables.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

// Whether some glyph of the text's layout in that font is the missing-glyph
// box (glyph index 0 of the font the run was drawn with).
bool hasMissingGlyph(QString const& text, QFont const& font, int from = -1, int length = -1)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (QGlyphRun const& run : layout.glyphRuns(from, length)) {
        if (run.glyphIndexes().contains(0))
            return true;
    }
    return false;
}

// The characters of the text drawn as boxes.
QString charactersWithoutGlyph(QString text, QFont const& font)
{
    // Line breaks and tabs are laid out, not drawn.
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    if (!hasMissingGlyph(text, font))
        return QString();
    QString missing;
    for (int i = 0; i < text.size(); ++i) {
        if (hasMissingGlyph(text, font, i, 1))
            missing += text.at(i);
    }
    return missing;
}

} // namespace

TEST(DisplayGlyphs, EveryTextOfEveryLanguageHasItsGlyphs)
{
    UiManager::initStyle();
    const struct
    {
        const char* name;
        const char16_t* const* (*table)();
    } tables[] = {
        {"English", &language::eng_lookupTable}, {"Chinese", &language::chn_lookupTable},
        {"French", &language::fra_lookupTable},  {"German", &language::deu_lookupTable},
        {"Japanese", &language::jpn_lookupTable}, {"Korean", &language::kor_lookupTable},
        {"Russian", &language::rus_lookupTable}, {"Spanish", &language::spa_lookupTable},
    };
    // The regular and the bold weight the display draws texts in.
    const struct
    {
        const char* name;
        QFont font;
    } fonts[] = {{"label", FontRepository::labelFont()}, {"soft key", FontRepository::softkeyFont()}};
    ASSERT_EQ(QApplication::font().family(), QStringLiteral("DejaVu Sans"));
    if (!QFontDatabase().families().contains(QStringLiteral("Noto Sans CJK KR")))
        GTEST_SKIP() << "Noto Sans CJK is not installed (package fonts-noto-cjk): the test is skipped";

    for (auto const& font : fonts) {
        for (auto const& table : tables) {
            QStringList boxes;
            for (int id = 0; id < language::TEXT_COUNT; ++id) {
                const QString missing = charactersWithoutGlyph(QString::fromUtf16(table.table()[id]), font.font);
                if (!missing.isEmpty())
                    boxes << QStringLiteral("%1 \"%2\"").arg(id).arg(missing);
            }
            EXPECT_TRUE(boxes.isEmpty()) << table.name << " in the " << font.name << " font, " << boxes.size()
                                         << " texts, the first: "
                                         << boxes.mid(0, 8).join(QStringLiteral(", ")).toStdString();
        }
    }
}
