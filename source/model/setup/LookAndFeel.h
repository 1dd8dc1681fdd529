#pragma once

#include "MResult.h"
#include "Singleton.h"
#include "language/InternationalString.h"
#include "OwnedView.h"

#include <QChar>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTime>

#include <memory>

namespace Kestrune {

class IntValidatorWithPrompt;

// The user's display preferences: language, backlight brightness, dimming
// level, screen time-out and colour scheme. Kept in the settings file; the
// language also sets the texts and the number locale, and the I/O side
// relays the backlight settings to the front panel. GUI thread.
class LookAndFeel : public QObject, public Quarl::Singleton<LookAndFeel>
{
    Q_OBJECT
public:
    enum LANGUAGE {
        ENGLISH = 0,
        CHINESE = 1,
        FRENCH = 2,
        GERMAN = 3,
        JAPANESE = 4,
        KOREAN = 5,
        RUSSIAN = 6,
        SPANISH = 7,
    };
    Q_ENUM(LANGUAGE)

    enum COLOR_SCHEME { COLOR_SCHEME_0 = 0, COLOR_SCHEME_1 = 1 };
    Q_ENUM(COLOR_SCHEME)

    static constexpr int DEFAULT_BRIGHTNESS = 50;
    static constexpr int DEFAULT_DIMMING_LEVEL = 0;
    static constexpr int DEFAULT_SCREEN_TIMEOUT = 1800;
    static constexpr int MINIMUM_SCREEN_TIMEOUT = 60;
    static constexpr int MAXIMUM_SCREEN_TIMEOUT = 86400;
    static constexpr int MAXIMUM_PERCENT = 100;

    explicit LookAndFeel(QObject* parent = nullptr);
    ~LookAndFeel() override;

    // Applies the stored language and announces the stored backlight settings.
    void initialize();

    MRESULT setLanguage(LANGUAGE language);
    MRESULT setDisplayBrightness(int percent);
    MRESULT setDimmingLevel(int percent);
    MRESULT setScreenTimeout(int seconds);
    MRESULT setDisplayColorScheme(COLOR_SCHEME scheme);

    LANGUAGE language() const { return m_language; }
    int languageAsIndex() const { return m_language; }
    static QString languageAsString(LANGUAGE language);
    QString languageAsString() const { return languageAsString(m_language); }
    QList<QString> const& lanuguagesAsList() const { return m_languageNames; }
    int displayBrightness() const { return m_brightness; }
    int dimmingLevel() const { return m_dimmingLevel; }
    // 00:00:00 plus the time-out; a whole day shows as 00:00:00 again.
    QTime screenTimeout() const;
    int screenTimeoutInSeconds() const { return m_screenTimeout; }
    int screenTimeoutInMinutes() const { return m_screenTimeout / 60; }
    COLOR_SCHEME displayColorScheme() const { return m_colorScheme; }
    int colorSchemeAsIndex() const { return m_colorScheme; }
    static QString colorSchemeAsString(COLOR_SCHEME scheme);
    QString colorSchemeAsString() const { return colorSchemeAsString(m_colorScheme); }
    // Made on first use, with the views (EntryValidators.cpp).
    IntValidatorWithPrompt* validatorForBrightness() const;

    // The decimal point of the number locale, read by every display formatter.
    inline static QChar decimalPoint = QLatin1Char('.');

signals:
    void languageChanged(Kestrune::LookAndFeel::LANGUAGE language);
    void brightnessChanged(int percentBrightness);
    void dimmingLevelChanged(int percentBrightness);
    void screenTimeoutChanged(int screenTimeout);
    void colorSchemeChanged(int keyIndex);

private:
    void applyLocale(QLocale::Language localeLanguage);
    // The common path of the three numeric settings: unchanged, out of
    // [minimum, maximum], or stored, written under key and announced.
    MRESULT setNumericSetting(int& member, int value, int minimum, int maximum, QString const& key,
                              void (LookAndFeel::*signal)(int));

    LANGUAGE m_language = ENGLISH;
    QLocale m_locale;
    int m_screenTimeout = DEFAULT_SCREEN_TIMEOUT;
    int m_dimmingLevel = DEFAULT_DIMMING_LEVEL;
    int m_brightness = DEFAULT_BRIGHTNESS;
    COLOR_SCHEME m_colorScheme = COLOR_SCHEME_0;
    QList<QString> m_languageNames;
    mutable OwnedView<IntValidatorWithPrompt> m_pBrightnessValidator;
};

} // namespace Kestrune
