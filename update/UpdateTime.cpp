/*
 * Turns a date and time written as text into seconds since the epoch. ConvertTimeStamp cuts the
 * text at the first run of blanks, has ParseDate and ParseTime check the two halves, and passes
 * the numbers to UnixEpoch. Malformed text is reported by a false result, and digits are checked
 * before std::stoi sees them, so it does not throw.
 */
#include "UpdateTime.h"

#include "UpdateText.h"

namespace Quarl::update {

namespace {

bool isLeapYear(int year)
{
    // Century years need division by 400: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static int const days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Reads two digits at `position` when they are there.
bool twoDigits(std::string const& text, std::size_t position, int& value)
{
    if (position + 2 > text.size() || !AllDigits(text.substr(position, 2)))
        return false;
    value = std::stoi(text.substr(position, 2));
    return true;
}

} // namespace

bool ParseDate(std::string const& text, int& year, int& month, int& day)
{
    bool const dashed = text.find('-') != std::string::npos;
    // Fixing the length first keeps the indexes 4 and 7 below inside the text.
    if (text.size() != (dashed ? 10u : 8u))
        return false;
    if (dashed && (text[4] != '-' || text[7] != '-'))
        return false;
    std::size_t const monthAt = dashed ? 5 : 4;
    std::size_t const dayAt = dashed ? 8 : 6;
    std::string const yearText = text.substr(0, 4);
    if (!AllDigits(yearText) || !twoDigits(text, monthAt, month) || !twoDigits(text, dayAt, day))
        return false;
    year = std::stoi(yearText);
    // The month range must be tested before daysInMonth, which uses month - 1 as an array index.
    // On false, month and day may already be overwritten.
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool ParseTime(std::string const& text, int& hours, int& minutes, int& seconds)
{
    std::string body = text;
    if (!body.empty() && body.back() == 'Z')
        body.pop_back();
    int parts[3] = { 0, 0, 0 };
    std::size_t position = 0;
    // For "12:30:45" the parts start at 0, 3 and 6 and position ends at 8. Text left over after
    // three parts fails the size test below.
    for (int part = 0; part < 3 && position < body.size(); ++part) {
        if (part > 0 && body[position] == ':')
            ++position;
        if (!twoDigits(body, position, parts[part]))
            return false;
        position += 2;
    }
    if (body.empty() || position != body.size())
        return false;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return false;
    hours = parts[0];
    minutes = parts[1];
    seconds = parts[2];
    return true;
}

std::time_t UnixEpoch(int year, int month, int day, int hour, int minute, int second)
{
    std::tm moment {};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies at that moment.
    moment.tm_isdst = -1;
    return std::mktime(&moment);
}

bool ConvertTimeStamp(std::string const& text, std::time_t& seconds)
{
    std::size_t const blank = text.find_first_of(" \t");
    if (blank == std::string::npos)
        return false;
    std::size_t const timeAt = text.find_first_not_of(" \t", blank);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // A leading blank leaves an empty date, and a missing time an empty string; both are refused,
    // and seconds stays unchanged.
    if (!ParseDate(text.substr(0, blank), year, month, day)
        || !ParseTime(timeAt == std::string::npos ? std::string() : text.substr(timeAt), hour, minute, second))
        return false;
    seconds = UnixEpoch(year, month, day, hour, minute, second);
    return true;
}

} // namespace Quarl::update
