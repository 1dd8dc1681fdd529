/*
 * Turns parsed parameters into C++ values, testing the parameter's type before any conversion so
 * that a wrong type gets its own error code. The integer reads also refuse a fraction. The forms
 * for optional parameters succeed early on an absent one and otherwise pass on to the plain form.
 */
#include "parser_extract.h"

#include "parser_errors.h"
#include "scpi_params.h"

#include <climits>
#include <cstring>

namespace Parser {
namespace {

const char* const s_minMaxDef[] = {"MIN", "MAX", "DEF"};

// A number is real when a fraction is left once trailing zeros of the
// mantissa have been taken into the exponent: 2.0 is whole, 2.5 is not.
bool isReal(const strAttrNumericVal& number)
{
    uint64_t mantissa = number.mantissa;
    unsigned exponent = number.exponentNegative ? number.exponent : 0;
    // Mantissa 250 with a negative exponent of 2 becomes 25 with 1 and is real; 20 with 1 becomes
    // 2 with 0 and is whole. Zero is whole whatever its exponent.
    while (exponent > 0 && mantissa != 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --exponent;
    }
    return exponent > 0 && mantissa != 0;
}

short minMaxDef(const strParam& param, const char*& which)
{
    if (param.type != PARAM_CHAR_DATA || param.charData.index >= 3)
        return SCPI_ERR_WRONG_TYPE;
    which = s_minMaxDef[param.charData.index];
    return SCPI_OK;
}

} // namespace

short extractValue(strParam* params, bool* value, unsigned char index)
{
    if (params[index].type != PARAM_BOOLEAN)
        return SCPI_ERR_NOT_BOOLEAN;
    return SCPI_ParamToBool(&params[index], value);
}

short extractValue(strParam* params, unsigned int* value, unsigned char index)
{
    const strParam& param = params[index];
    if (param.type != PARAM_NUMERIC)
        return SCPI_ERR_NOT_NUMERIC;
    // Minus zero passes, since only a nonzero mantissa counts as negative. This test comes first,
    // so -2.5 is reported as negative, not as real.
    if (param.numeric.negative && param.numeric.mantissa != 0)
        return SCPI_ERR_NEGATIVE;
    if (isReal(param.numeric))
        return PARSER_ERR_NOT_REAL;
    return SCPI_ParamToUnsignedInt(&param, value);
}

short extractValue(strParam* params, int* value, unsigned char index)
{
    const strParam& param = params[index];
    if (param.type != PARAM_NUMERIC)
        return SCPI_ERR_NOT_NUMERIC;
    if (isReal(param.numeric))
        return PARSER_ERR_NOT_REAL;
    long wide = 0;
    if (const short code = SCPI_ParamToLong(&param, &wide))
        return code;
    // The number is read as a long so that, where long is wider than int, 3000000000 is refused
    // here instead of being cut by the cast.
    if (wide < INT_MIN || wide > INT_MAX)
        return SCPI_ERR_OVERFLOW;
    *value = static_cast<int>(wide);
    return SCPI_OK;
}

short extractValue(strParam* params, double* value, unsigned char index)
{
    if (params[index].type != PARAM_NUMERIC)
        return SCPI_ERR_NOT_NUMERIC;
    return SCPI_ParamToDouble(&params[index], value);
}

short extractOptionalValue(strParam* params, unsigned int* value, unsigned char index)
{
    if (params[index].type == PARAM_ABSENT)
        return SCPI_OK;
    return extractValue(params, value, index);
}

// A number leaves which untouched, so a caller must preset it to tell a number from a named
// choice.
short extractNumberOrMinMixDef(strParam* params, double* value, const char*& which)
{
    if (params[0].type == PARAM_NUMERIC)
        return SCPI_ParamToDouble(&params[0], value);
    return minMaxDef(params[0], which);
}

short extractOptionalNumberOrMinMixDef(strParam* params, double* value, const char*& which)
{
    if (params[0].type == PARAM_ABSENT)
        return SCPI_OK;
    return extractNumberOrMinMixDef(params, value, which);
}

short extractOptionalMinMaxDef(strParam* params, const char*& which)
{
    if (params[0].type == PARAM_ABSENT)
        return SCPI_OK;
    return minMaxDef(params[0], which);
}

short extractQuotedString(strParam* params, char* destination, unsigned char maximum)
{
    if (params[0].type != PARAM_QUOTED_STRING)
        return SCPI_ERR_NOT_QUOTED;
    char* text = nullptr;
    unsigned short length = 0;
    char delimiter = 0;
    SCPI_ParamToString(&params[0], &text, &length, &delimiter);
    if (length > maximum)
        return PARSER_ERR_STRING_TOO_LONG;
    // The length check leaves room for the terminator, at worst in byte maximum of the
    // destination.
    std::memcpy(destination, text, length);
    destination[length] = '\0';
    return SCPI_OK;
}

} // namespace Parser
