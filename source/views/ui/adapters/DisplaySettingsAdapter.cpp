/*
 * Describes the display settings as rows of lambdas over the DateAndTime and LookAndFeel
 * singletons, so the shown values are read when asked for and not kept here. Typed text goes to
 * the singletons through the rows' setters, soft keys come in through the slots, which name their
 * row by its ROW number. The clock's signals, connected in the constructor, bring changes back to
 * the date and time rows. Whether an edit is open, as UiEditManager tells it, decides if the time
 * row may be refreshed and which AM or PM key is lit.
 */
#include "adapters/DisplaySettingsAdapter.h"

#include "EntryMessage.h"
#include "IntValidatorWithPrompt.h"
#include "UiEditManager.h"
#include "setup/DateAndTime.h"
#include "setup/LookAndFeel.h"

#include <QRegularExpression>

namespace Kestrune {

namespace {

const QString AM = QStringLiteral("AM");
const QString PM = QStringLiteral("PM");
constexpr int HOURS_PER_HALF_DAY = 12;
constexpr int DATE_FORMATS = 3;
constexpr int TIME_FORMATS = 2;
// The AM and PM keys, by their values.
constexpr int AM_KEY = 0;
constexpr int PM_KEY = 1;
constexpr int HALVES_OF_THE_DAY = 2;
constexpr int SECONDS_PER_MINUTE = 60;
constexpr int MINUTES_PER_HOUR = 60;
const QString TIMER_MASK = QStringLiteral("09:09;_");
// By time format: 12-hour, 24-hour.
const QString TIME_MASKS[] = {QStringLiteral("09:09;_"), QStringLiteral("09:09;_")};
// By date format: MM/dd/yyyy, dd/MM/yyyy, yyyy-MM-dd.
const QString DATE_MASKS[] = {QStringLiteral("09/09/9999;_"), QStringLiteral("09/09/9999;_"),
                              QStringLiteral("9999-09-09;_")};

DateAndTime* clock()
{
    return DateAndTime::instance();
}

LookAndFeel* look()
{
    return LookAndFeel::instance();
}

// A screen time-out as the dimmer field takes it: "hh:mm".
QString hoursAndMinutes(int seconds)
{
    // Whole minutes only, a rest of seconds is dropped: 5430 seconds give 90 minutes and so
    // "01:30".
    const int minutes = seconds / SECONDS_PER_MINUTE;
    return QStringLiteral("%1:%2")
        .arg(minutes / MINUTES_PER_HOUR, 2, 10, QLatin1Char('0'))
        .arg(minutes % MINUTES_PER_HOUR, 2, 10, QLatin1Char('0'));
}

bool isEditInProgress()
{
    UiEditManager const* pEdit = UiEditManager::instance();
    return pEdit != nullptr && pEdit->isEditEnabled();
}

} // namespace

// Called with this before the base class is constructed, so the pointer may only be captured here.
// It is first used when a row is selected, and only the language row reacts, by asking for its
// overlay.
TableStyle DisplaySettingsAdapter::displayList(DisplaySettingsAdapter* pAdapter)
{
    TableStyle style;
    style.nameFlags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    style.selectRow = [pAdapter](int row) {
        if (row == ROW_LANGUAGE)
            emit pAdapter->languageOverlayRequested(ROW_LANGUAGE);
    };
    return style;
}

DisplaySettingsAdapter::DisplaySettingsAdapter(QObject* parent)
    : SettingTableAdapter(displayList(this), parent)
{
    SettingRow language;
    language.name = STR_LANGUAGE;
    language.cells = {[] { return look()->languageAsString(); }};

    SettingRow date;
    date.name = STR_DATE;
    date.cells = {[] { return clock()->formattedDate(); }};
    date.editColumn = 1;
    date.setText = [](QString const& text) { return clock()->setFormattedDate(text); };
    // The first and last day are written in the date format in force, so the message shows them
    // the way the user has to type them.
    date.limits = [] {
        return EntryMessage::limits(clock()->formattedDate(QDate(DateAndTime::FIRST_YEAR, 1, 1).startOfDay()),
                                    clock()->formattedDate(QDate(DateAndTime::LAST_YEAR, 12, 31).startOfDay()));
    };

    SettingRow dateFormat;
    dateFormat.name = STR_DATE_FORMAT;
    dateFormat.cells = {[] { return clock()->dateFormatToString(); }};
    dateFormat.choice = [] { return clock()->dateFormatAsIndex(); };
    dateFormat.choiceCount = DATE_FORMATS;
    dateFormat.setChoice = [](int value) { clock()->setDateFormat(DateAndTime::DATE_FORMAT(value)); };
    // A new format also changes how the date itself reads, so the date's cell is refreshed along
    // with the format's own.
    dateFormat.refreshed = {{ROW_DATE_FORMAT, 1}, {ROW_DATE, 1}};

    SettingRow time;
    time.name = STR_TIME;
    time.cells = {[] { return clock()->formattedTime(); }};
    // The half of the day is given as a choice to read, without a setChoice: the AM and PM keys
    // change it through on12HrAmPmKeysAppend instead.
    time.choice = [] { return clock()->timeModeAsIndex(); };
    time.choiceCount = HALVES_OF_THE_DAY;
    time.editColumn = 1;
    time.setText = [](QString const& text) { return setTime(text); };
    time.limits = [] {
        return clock()->isTwentyFourHour() ? EntryMessage::limits(QStringLiteral("00:00"), QStringLiteral("23:59"))
                                           : EntryMessage::limits(QStringLiteral("01:00"), QStringLiteral("12:59"));
    };

    SettingRow timeFormat;
    timeFormat.name = STR_TIME_FORMAT;
    timeFormat.cells = {[] { return clock()->timeFormatToString(); }};
    timeFormat.choice = [] { return clock()->timeFormatAsIndex(); };
    timeFormat.choiceCount = TIME_FORMATS;
    timeFormat.setChoice = [](int value) { clock()->setTimeFormat(DateAndTime::TIME_FORMAT(value)); };
    timeFormat.refreshed = {{ROW_TIME_FORMAT, 1}, {ROW_TIME, 1}};

    SettingRow brightness;
    brightness.name = STR_BRIGHTNESS;
    brightness.cells = {[] { return QStringLiteral("%1%").arg(look()->displayBrightness()); }};
    brightness.editColumn = 1;
    brightness.conversion = EDIT_CONVERSION::COUNT;
    brightness.countMaximum = LookAndFeel::MAXIMUM_PERCENT;
    brightness.setValue = [](double percent) { return look()->setDisplayBrightness(int(percent)); };
    // Unlike the lambdas, which call look() later, this asks for the validator while the list is
    // being built, hence the check for null.
    brightness.validator = look() != nullptr ? look()->validatorForBrightness() : nullptr;

    SettingRow dimmer;
    dimmer.name = STR_BACKLIGHT_DIMMER;
    dimmer.cells = {[] { return formatTimeAsHoursMinutes(look()->screenTimeout()); }};
    dimmer.editColumn = 1;
    dimmer.inputMask = TIMER_MASK;
    dimmer.setText = setDimmer;
    dimmer.limits = [] {
        return EntryMessage::limits(hoursAndMinutes(LookAndFeel::MINIMUM_SCREEN_TIMEOUT),
                                    hoursAndMinutes(LookAndFeel::MAXIMUM_SCREEN_TIMEOUT));
    };

    // The order must match ROW: the slots, the refreshes and data() all find a row by that number.
    std::vector<SettingRow> rows;
    rows.push_back(std::move(language));
    rows.push_back(std::move(date));
    rows.push_back(std::move(dateFormat));
    rows.push_back(std::move(time));
    rows.push_back(std::move(timeFormat));
    rows.push_back(std::move(brightness));
    rows.push_back(std::move(dimmer));
    setRows(std::move(rows));

    if (clock() != nullptr) {
        connect(clock(), &DateAndTime::timeChanged, this, &DisplaySettingsAdapter::onTimeChanged);
        connect(clock(), &DateAndTime::dateChanged, this, &DisplaySettingsAdapter::onDateChanged);
    }
    connect(UiEditManager::instance(), qOverload<bool>(&UiEditManager::editModeChanged), this,
            &DisplaySettingsAdapter::onEditModeChanged);
}

// Answers the mask role itself for the date and time cells, since those masks depend on a setting
// that can change while the list exists. The dimmer's mask never changes and is part of its row.
// All other requests go to the base class.
QVariant DisplaySettingsAdapter::data(QModelIndex const& index, int role) const
{
    // The masks follow the formats in force.
    if (role == UserMaskRole && index.isValid() && index.column() == 1 && clock() != nullptr) {
        // The format index picks the mask, so DATE_MASKS and TIME_MASKS must keep the order of the
        // clock's formats.
        if (index.row() == ROW_DATE)
            return DATE_MASKS[clock()->dateFormatAsIndex()];
        if (index.row() == ROW_TIME)
            return TIME_MASKS[clock()->timeFormatAsIndex()];
    }
    return SettingTableAdapter::data(index, role);
}

// Completes a typed time before the clock reads it. With 12 hours "11:45" becomes "11:45 AM",
// while "11:45 PM" passes unchanged; with 24 hours nothing is added. Without a clock the answer is
// MR_FAILED.
MRESULT DisplaySettingsAdapter::setTime(QVariant const& value)
{
    DateAndTime* pClock = clock();
    if (pClock == nullptr)
        return MR_FAILED;
    QString text = value.toString();
    if (!pClock->isTwentyFourHour() && !text.endsWith(AM) && !text.endsWith(PM))
        text += QLatin1Char(' ') + AM;
    return pClock->setFormattedTime(text);
}

bool DisplaySettingsAdapter::isTwelveHourTimeSelected() const
{
    return selectedRow() == ROW_TIME && clock() != nullptr && !clock()->isTwentyFourHour();
}

// An empty string means that the key adds nothing to the entry.
QString DisplaySettingsAdapter::typedTimeSuffixOfKey(int softkeyIndex) const
{
    if (!isTwelveHourTimeSelected())
        return QString();
    // The keys stand where their values say: AM first, PM second.
    if (softkeyIndex == AM_KEY)
        return AM;
    return softkeyIndex == PM_KEY ? PM : QString();
}

MRESULT DisplaySettingsAdapter::setDimmer(QString const& text)
{
    // Hours and minutes are read as decimal, with one or two hour digits.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    // Text of another shape, such as "130" or "1:5", is refused as an invalid parameter, apart
    // from a well-formed entry with too many minutes, which is outside the limits.
    QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return MR_INV_PARAM;
    // The pattern lets through at most two digits for each number, so neither conversion can fail
    // or overflow.
    int hours = match.captured(1).toInt();
    int minutes = match.captured(2).toInt();
    if (minutes >= MINUTES_PER_HOUR)
        return MR_OUTSIDE_LIMITS;
    // The time-out is set in seconds: "1:30" is 90 minutes, so 5400. Whether that lies in the
    // permitted range is left to setScreenTimeout, whose result is passed on.
    return look()->setScreenTimeout((hours * MINUTES_PER_HOUR + minutes) * SECONDS_PER_MINUTE);
}

void DisplaySettingsAdapter::onSelectMenu(QModelIndex index)
{
    // The base class deals with the selection first, so trackIndex goes out only after that.
    SettingTableAdapter::onSelectMenu(index);
    emit trackIndex();
}

void DisplaySettingsAdapter::onTimeChanged()
{
    // The running clock leaves an edit of the time alone.
    if (!isEditInProgress())
        refreshRow(ROW_TIME, 1);
}

void DisplaySettingsAdapter::onDateChanged()
{
    refreshRow(ROW_DATE, 1);
}

void DisplaySettingsAdapter::onFormatDateItem(KeyIndexes const& keyIndexes)
{
    applyChoice(ROW_DATE_FORMAT, keyIndexes);
}

void DisplaySettingsAdapter::onFormatTimeItem(KeyIndexes const& keyIndexes)
{
    // The choice is applied first and the clock asked afterwards, so updateTimeMenu is emitted
    // only if 12 hours were chosen and the clock really shows them.
    applyChoice(ROW_TIME_FORMAT, keyIndexes);
    if (keyIndexes.value() == DateAndTime::TWELVE_HOUR && !clock()->isTwentyFourHour())
        emit updateTimeMenu(keyIndexes);
}

void DisplaySettingsAdapter::on12HrAmPmKeysAppend(KeyIndexes const& keyIndexes)
{
    // Moves the clock's time into the half of the day the key stands for, keeping the hour on the
    // dial. Without a clock, or with 24 hours, no time is changed and only the selection is passed
    // on.
    DateAndTime* pClock = clock();
    if (pClock == nullptr) {
        emit selectionChanged(keyIndexes);
        return;
    }
    // An entry still open, or the typed time this press wrote refused: the
    // clock keeps its time, and the key of the entry's half stays lit.
    if (isEditInProgress() || EntryMessage::isOutlastingEntry()) {
        onEditModeChanged(isEditInProgress());
        return;
    }
    // The clock's own time, not its text: the half of the day is written in
    // the language in use.
    if (!pClock->isTwentyFourHour()) {
        // Only the low byte of the key's value counts: zero is AM, anything else PM.
        const bool isPm = (keyIndexes.value() & 0xFF) != 0;
        const QTime time = pClock->time();
        // The remainder gives the hour within its half, with 12 o'clock as 0, and PM adds 12. So
        // 15:20 turned to AM is 3:20, 12:30 turned to AM is 0:30, and 0:30 turned to PM is 12:30.
        // A key for the half already in force leaves the hour as it is.
        pClock->setTime(QTime(time.hour() % HOURS_PER_HALF_DAY + (isPm ? HOURS_PER_HALF_DAY : 0), time.minute()));
        refreshRow(ROW_TIME, 1);
    }
    emit selectionChanged(keyIndexes);
}

void DisplaySettingsAdapter::onEditModeChanged(bool isBeginEdit)
{
    // The keys stand for AM and PM only while a 12-hour time row is selected; on other rows a
    // selection sent from here would light the wrong key. The test also ensures that the clock
    // used below exists.
    if (!isTwelveHourTimeSelected())
        return;
    KeyIndexes key;
    key.initialize(isBeginEdit ? AM_KEY : clock()->timeModeAsIndex(), HALVES_OF_THE_DAY);
    emit selectionChanged(key);
}

} // namespace Kestrune
