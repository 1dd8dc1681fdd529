#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The display settings: language, date and time with their formats (typed
// in place), brightness and the backlight dimmer.
class DisplaySettingsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW {
        ROW_LANGUAGE = 0,
        ROW_DATE,
        ROW_DATE_FORMAT,
        ROW_TIME,
        ROW_TIME_FORMAT,
        ROW_BRIGHTNESS,
        ROW_BACKLIGHT_DIMMER
    };

    explicit DisplaySettingsAdapter(QObject* parent = nullptr);

    // The time entry field's text ("09:09;_" mask), as the clock answers it;
    // a 12-hour time without its AM or PM is before noon.
    static MRESULT setTime(QVariant const& value);
    // The AM or PM a soft key gives a 12-hour time typed on the time row;
    // nothing for another key, another row or 24 hours.
    QString typedTimeSuffixOfKey(int softkeyIndex) const;
    // The dimmer entry field's text, "h:mm" or "hh:mm", as the screen
    // time-out; minutes of 60 or more are outside the limits.
    static MRESULT setDimmer(QString const& text);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;

public slots:
    void onSelectMenu(QModelIndex index) override;

signals:
    void trackIndex();
    void updateTimeMenu(Kestrune::KeyIndexes const& keyIndexes);
    void languageOverlayRequested(int row);

public slots:
    void onTimeChanged();
    void onDateChanged();
    void onFormatDateItem(Kestrune::KeyIndexes const& keyIndexes);
    void onFormatTimeItem(Kestrune::KeyIndexes const& keyIndexes);
    // The AM (value 0) and PM keys turn the shown time into that half of the day.
    void on12HrAmPmKeysAppend(Kestrune::KeyIndexes const& keyIndexes);
    // While a 12-hour time is typed the AM key is lit, the half of the day
    // ENTER sets; when the entry ends, the key of the clock's half again.
    void onEditModeChanged(bool isBeginEdit);

private:
    static TableStyle displayList(DisplaySettingsAdapter* pAdapter);
    // The time row is highlighted and the clock shows 12 hours.
    bool isTwelveHourTimeSelected() const;
};

} // namespace Kestrune
