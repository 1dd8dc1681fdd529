/*
 * Turns values into the text of an answer and prints them. The value routines format first and
 * then go through element, which puts the separator in front, so the order of the calls is the
 * order of the answer. The header takes no separator and therefore has to be printed before the
 * first value. Whether words or numbers appear is asked of the installed reader at each print, not
 * stored here.
 */
#include "par_3458_helpers.h"

#include "umsgx.h"
#include "uoutput.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Parser {
namespace {

std::atomic<QUERY_FORMAT_3458 (*)()> s_queryFormat{nullptr};
std::atomic<bool (*)(bool)> s_unqueriedReading{nullptr};

// Without a reader the answer is false and numbers are printed. The pointer is loaded once, so a
// reader removed between the test and the call cannot cause a call through null.
bool isAlpha()
{
    const auto reader = s_queryFormat.load();
    return reader && reader() == QUERY_FORMAT_ALPHA;
}

// The format must take a precision and then a double. Text beyond 63 characters is cut.
std::string printed(const char* format, int digits, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, digits, value);
    return text;
}

// Prints one data element after its separator; a percent sign is an ordinary character.
void element(const std::string& text)
{
    separator();
    Uprint(text.c_str());
}

} // namespace

void set3458QueryFormatReader(QUERY_FORMAT_3458 (*reader)())
{
    s_queryFormat = reader;
}

void separator()
{
    Ustart_comma();
    Urmu_unterm = true;
}

void Uprint_3458_header(const std::string& header)
{
    if (header.empty() || !isAlpha())
        return;
    // A header that already ends in a blank is printed as it is, so there is one blank either way.
    // The joined temporary lives until Uprint returns.
    Uprint(header.back() == ' ' ? header.c_str() : (header + ' ').c_str());
}

void Uprint_3458_quotes(const std::string& text)
{
    element('"' + text + '"');
}

void Uprint_3458_noquotes(const std::string& text)
{
    element(text);
}

void Uprint_3458(bool value, const std::string& textTrue, const std::string& textFalse)
{
    element(isAlpha() ? (value ? textTrue : textFalse) : (value ? "1" : "0"));
}

void Uprint_3458(unsigned int value)
{
    element(std::to_string(value));
}

void Uprint_3458_txtval(unsigned int value, const std::string& text)
{
    element(isAlpha() ? text : std::to_string(value));
}

void Uprint_3458_index(unsigned int index, const std::string& list)
{
    if (!isAlpha()) {
        element(std::to_string(index));
        return;
    }
    // With "OFF|ON" and index 1, begin moves past the bar to 4 and "ON" is printed; with index 2
    // the second search finds no bar and begin becomes npos.
    std::size_t begin = 0;
    for (unsigned int word = 0; word < index && begin != std::string::npos; ++word) {
        begin = list.find('|', begin);
        if (begin != std::string::npos)
            ++begin;
    }
    if (begin == std::string::npos) {
        // An empty element still brings its separator, so the elements after it keep their
        // position.
        element(std::string());
        return;
    }
    // For the last word the search gives npos; the length is then larger than what remains, and
    // substr stops at the end of the list.
    element(list.substr(begin, list.find('|', begin) - begin));
}

void Uprint_3458_fixed(double value, int digits)
{
    element(format3458Fixed(value, digits));
}

void Uprint_3458_sci(double value, int digits)
{
    element(format3458Sci(value, digits));
}

void Uprint_3458_eng(double value, int digits)
{
    element(format3458Eng(value, digits));
}

void Uprint_3458_range(double range)
{
    element(format3458Range(range));
}

std::string format3458Fixed(double value, int digits)
{
    return printed("%.*f", digits, value);
}

std::string format3458Sci(double value, int digits)
{
    return printed("%.*E", digits, value);
}

std::string format3458Eng(double value, int digits)
{
    // Rounding happens before the exponent is read: 999.96 with 3 digits is already 1.000E+03 here
    // and needs no shift.
    std::string text = format3458Sci(value, digits);
    const std::size_t letter = text.find('E');
    if (letter == std::string::npos)
        return text; // not a number
    const int exponent = std::atoi(text.c_str() + letter + 1);
    // Floor division: -1 gives -3, -4 gives -6.
    const int lowered = exponent >= 0 ? exponent / 3 * 3 : -((-exponent + 2) / 3 * 3);
    const int shift = exponent - lowered;
    if (shift == 0)
        return text;
    // 123400 with 3 digits arrives as 1.234E+05: the exponent is lowered to 3, the shift is 2, and
    // the result is 123.4E+03.
    std::string mantissa = text.substr(0, letter);
    std::size_t point = mantissa.find('.');
    if (point == std::string::npos) {
        point = mantissa.size();
        mantissa += '.';
    }
    // With too few decimals the mantissa is padded, since the point cannot move past its end:
    // 1E+05 becomes 1.00 and then 100E+03.
    while (mantissa.size() - point - 1 < static_cast<std::size_t>(shift))
        mantissa += '0';
    mantissa.erase(point, 1);
    mantissa.insert(point + shift, ".");
    if (mantissa.back() == '.')
        mantissa.pop_back();
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", lowered >= 0 ? '+' : '-', std::abs(lowered));
    return mantissa + exponentText;
}

std::string format3458Range(double range)
{
    if (range > 0.002 && range < 200) {
        // 0.1 goes from 0.10 to .10 to .1, 1 from 1.00 to 1.0, and 10 from 10.00 to 10. Only one
        // trailing zero is removed, so 1 keeps a decimal.
        std::string text = format3458Fixed(range, 2);
        if (text[0] == '0')
            text.erase(0, 1);
        const std::size_t point = text.find('.');
        if (point >= 2)
            text.erase(point);
        else if (text.back() == '0')
            text.pop_back();
        return text;
    }
    std::string text = format3458Sci(range, 1);
    const std::size_t letter = text.find('E');
    if (letter == std::string::npos)
        return text;
    // 1000 goes from 1.0E+03 to 1.0E3 and 1E-7 from 1.0E-07 to 1.0E-7. A minus sign stays, and
    // only one zero is dropped, so an exponent of 00 keeps a digit.
    if (text[letter + 1] == '+')
        text.erase(letter + 1, 1);
    const std::size_t digits = text[letter + 1] == '-' ? letter + 2 : letter + 1;
    if (text[digits] == '0')
        text.erase(digits, 1);
    return text;
}

int Unqueried_response_3458(bool send)
{
    // With no fetch installed the result is -1, the same as when fetch returns false.
    const auto fetch = s_unqueriedReading.load();
    return fetch && fetch(send) ? 0 : -1;
}

void setUnqueriedReading3458(bool (*fetch)(bool send))
{
    s_unqueriedReading = fetch;
}

} // namespace Parser
