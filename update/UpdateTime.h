#pragma once

#include <ctime>
#include <string>

// Build time stamps of firmware, "YYYY-MM-DD HH:MM:SS" and its shorter
// forms, turned into seconds for comparing.
namespace Quarl::update {

// "YYYY-MM-DD" or "YYYYMMDD", a real Gregorian date.
bool ParseDate(std::string const& text, int& year, int& month, int& day);
// "HH", "HHMM" or "HHMMSS", a colon allowed before minutes and seconds, an
// optional "Z" at the end; missing minutes and seconds are 0.
bool ParseTime(std::string const& text, int& hours, int& minutes, int& seconds);
// Seconds since the epoch of a moment given in local time.
std::time_t UnixEpoch(int year, int month, int day, int hour, int minute, int second);
// A date, blanks, a time.
bool ConvertTimeStamp(std::string const& text, std::time_t& seconds);

} // namespace Quarl::update
