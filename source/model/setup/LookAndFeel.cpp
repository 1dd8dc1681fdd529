/*
 * Holds the display preferences, checks each new value, saves it and announces it by signal. A
 * setter returns early when nothing changes, then checks the value, then writes the file, and only
 * after a successful write touches its member and emits. The constructor sets up English and reads
 * the colour scheme; initialize then reads the rest and emits the stored values, so receivers have
 * to be connected before it runs to hear them. A language change also switches the dictionary and
 * the default number locale.
 */
#include "setup/LookAndFeel.h"

#include "QueuedType.h"
#include "language/Language.h"
#include "setup/SettingsFile.h"

#include <array>

namespace Kestrune {

namespace {

const QString LANGUAGE_KEY = QStringLiteral("language");
const QString DIMMING_LEVEL_KEY = QStringLiteral("dimmingLevel");
const QString BRIGHTNESS_KEY = QStringLiteral("brightness");
const QString SCREEN_TIMEOUT_KEY = QStringLiteral("screenTimeout");
const QString COLOR_SCHEME_KEY = QStringLiteral("colorScheme");

// In LANGUAGE order: the language's own name, which also picks its
// dictionary, and the locale its numbers are written in.
struct LANGUAGE_ROW
{
    INTERNATIONAL_STRING name;
    QLocale::Language locale;
};

constexpr int LANGUAGE_COUNT = 8;
const std::array<LANGUAGE_ROW, LANGUAGE_COUNT> LANGUAGES = {{
    {STR_ENGLISH, QLocale::English},
    {STR_CHINESE, QLocale::Chinese},
    {STR_FRENCH, QLocale::French},
    {STR_GERMAN, QLocale::German},
    {STR_JAPANESE, QLocale::Japanese},
    {STR_KOREAN, QLocale::Korean},
    {STR_RUSSIAN, QLocale::Russian},
    {STR_SPANISH, QLocale::Spanish},
}};

// Guards the index into LANGUAGES: 0 to 7 pass, 8 and -1 do not.
bool isLanguage(int value)
{
    return value >= 0 && value < LANGUAGE_COUNT;
}

bool isColorScheme(int value)
{
    return value == LookAndFeel::COLOR_SCHEME_0 || value == LookAndFeel::COLOR_SCHEME_1;
}

} // namespace

LookAndFeel::LookAndFeel(QObject* parent)
    : QObject(parent)
{
    registerQueuedType<LANGUAGE>("LookAndFeel::LANGUAGE");
    applyLocale(QLocale::English);
    for (LANGUAGE_ROW const& row : LANGUAGES)
        m_languageNames.append(language::translateToString(row.name));
    // Read here and not in initialize, so the scheme can be asked for as soon as the object
    // exists; initialize only announces it.
    m_colorScheme = COLOR_SCHEME(
        SettingsFile::readInt(COLOR_SCHEME_KEY, COLOR_SCHEME_0, COLOR_SCHEME_0, COLOR_SCHEME_1));
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::initialize()
{
    // A stored ENGLISH equals the initial member and returns at once, with the constructor's
    // locale in force. Any other language takes the full path of the setter.
    setLanguage(LANGUAGE(SettingsFile::readInt(LANGUAGE_KEY, ENGLISH, ENGLISH, SPANISH)));
    // Assigned directly, not through the setters: these would write the value back, and would stay
    // silent when it equals the default.
    m_dimmingLevel = SettingsFile::readInt(DIMMING_LEVEL_KEY, DEFAULT_DIMMING_LEVEL, 0, MAXIMUM_PERCENT);
    m_brightness = SettingsFile::readInt(BRIGHTNESS_KEY, DEFAULT_BRIGHTNESS, 0, MAXIMUM_PERCENT);
    m_screenTimeout = SettingsFile::readInt(SCREEN_TIMEOUT_KEY, DEFAULT_SCREEN_TIMEOUT, MINIMUM_SCREEN_TIMEOUT,
                                            MAXIMUM_SCREEN_TIMEOUT);
    emit dimmingLevelChanged(m_dimmingLevel);
    emit brightnessChanged(m_brightness);
    emit screenTimeoutChanged(m_screenTimeout);
    emit colorSchemeChanged(m_colorScheme);
}

void LookAndFeel::applyLocale(QLocale::Language localeLanguage)
{
    // Readings are shown without group separators.
    m_locale = QLocale(localeLanguage, QLocale::AnyCountry);
    // Set before setDefault, so that locales constructed by default leave out the separators too.
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // For GERMAN this turns the shared decimalPoint from a point into a comma.
    decimalPoint = m_locale.decimalPoint();
    QLocale::setDefault(m_locale);
}

MRESULT LookAndFeel::setLanguage(LANGUAGE language)
{
    if (language == m_language)
        return MR_OK;
    if (!isLanguage(language))
        return MR_INV_PARAM;
    // Saved before anything changes, so that a failed write leaves language, texts and locale as
    // they were.
    if (!SettingsFile::write(LANGUAGE_KEY, language))
        return MR_SAVE_FAILED;
    m_language = language;
    LANGUAGE_ROW const& row = LANGUAGES[std::size_t(language)];
    // Dictionary and locale are switched before the signal, so that receivers fetching their texts
    // again get the new language.
    language::setDictionary(row.name);
    applyLocale(row.locale);
    emit languageChanged(language);
    return MR_OK;
}

MRESULT LookAndFeel::setNumericSetting(int& member, int value, int minimum, int maximum, QString const& key,
                                       void (LookAndFeel::*signal)(int))
{
    if (value == member)
        return MR_OK;
    // With a brightness of 50, a request for 120 ends here, 50 has already returned MR_OK without
    // a write, and 70 is written, held and announced.
    if (value < minimum || value > maximum)
        return MR_OUTSIDE_LIMITS;
    if (!SettingsFile::write(key, value))
        return MR_SAVE_FAILED;
    member = value;
    emit(this->*signal)(value);
    return MR_OK;
}

MRESULT LookAndFeel::setDisplayBrightness(int percent)
{
    return setNumericSetting(m_brightness, percent, 0, MAXIMUM_PERCENT, BRIGHTNESS_KEY,
                             &LookAndFeel::brightnessChanged);
}

MRESULT LookAndFeel::setDimmingLevel(int percent)
{
    return setNumericSetting(m_dimmingLevel, percent, 0, MAXIMUM_PERCENT, DIMMING_LEVEL_KEY,
                             &LookAndFeel::dimmingLevelChanged);
}

MRESULT LookAndFeel::setScreenTimeout(int seconds)
{
    return setNumericSetting(m_screenTimeout, seconds, MINIMUM_SCREEN_TIMEOUT, MAXIMUM_SCREEN_TIMEOUT,
                             SCREEN_TIMEOUT_KEY, &LookAndFeel::screenTimeoutChanged);
}

MRESULT LookAndFeel::setDisplayColorScheme(COLOR_SCHEME scheme)
{
    if (scheme == m_colorScheme)
        return MR_OK;
    if (!isColorScheme(scheme))
        return MR_INV_PARAM;
    if (!SettingsFile::write(COLOR_SCHEME_KEY, scheme))
        return MR_SAVE_FAILED;
    m_colorScheme = scheme;
    emit colorSchemeChanged(scheme);
    return MR_OK;
}

QString LookAndFeel::languageAsString(LANGUAGE language)
{
    // A value outside the table gives the English name instead of indexing past the array.
    return language::translateToString(LANGUAGES[std::size_t(isLanguage(language) ? language : ENGLISH)].name);
}

QTime LookAndFeel::screenTimeout() const
{
    // The default of 1800 seconds gives 00:30:00.
    return QTime(0, 0).addSecs(m_screenTimeout);
}

QString LookAndFeel::colorSchemeAsString(COLOR_SCHEME scheme)
{
    return language::translateToString(scheme != COLOR_SCHEME_0 ? STR_COLOR_SCHEME_1 : STR_COLOR_SCHEME_0);
}

} // namespace Kestrune
