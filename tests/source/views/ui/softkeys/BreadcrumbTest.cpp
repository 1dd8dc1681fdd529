/*
 * Checks the title that a Breadcrumb builds from string ids: the translations joined by ">",
 * looked up when the title is asked for, so that a change of language shows without setting the
 * path again.
 */
#include "softkeys/Breadcrumb.h"

#include "language/Language.h"

#include <gtest/gtest.h>

using Kestrune::Breadcrumb;

TEST(Breadcrumb, JoinsTheTranslatedLevelsWithoutBlanks)
{
    // Expected titles come from the dictionary in force, so the cases do not depend on its
    // wording.
    const QString setup = language::translateToString(STR_INSTRUMENT_SETUP);
    const QString calibration = language::translateToString(STR_CALIBRATION);
    const struct
    {
        QVector<INTERNATIONAL_STRING> path;
        QString title;
    } cases[] = {
        {{}, QString()},
        {{STR_NULL}, QString()},
        {{STR_INSTRUMENT_SETUP}, setup},
        {{STR_INSTRUMENT_SETUP, STR_CALIBRATION}, setup + ">" + calibration},
        // An empty text still gives its separator.
        {{STR_NULL, STR_CALIBRATION}, ">" + calibration},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.title.toStdString());
        Breadcrumb crumb(row.path);
        EXPECT_EQ(crumb.size(), row.path.size());
        EXPECT_EQ(crumb.formattedTitle(), row.title);
    }
}

TEST(Breadcrumb, FollowsTheLanguageAndClears)
{
    Breadcrumb crumb(STR_NULL);
    crumb.setBreadcrumbTitle({STR_INSTRUMENT_SETUP, STR_CALIBRATION});
    const QString english = crumb.formattedTitle();
    language::setDictionary(STR_GERMAN);
    const QString german = crumb.formattedTitle();
    // Has to be translated while German is still set.
    const QString expected =
        language::translateToString(STR_INSTRUMENT_SETUP) + ">" + language::translateToString(STR_CALIBRATION);
    // Comes before the checks, so that later tests do not inherit the German dictionary whatever
    // these find.
    language::setDictionary(STR_NULL);
    EXPECT_EQ(german, expected);
    EXPECT_NE(german, english);

    crumb.clearBreadcrumb();
    EXPECT_EQ(crumb.size(), 0);
    EXPECT_EQ(crumb.formattedTitle(), QString());
}
