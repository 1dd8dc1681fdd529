#ifndef SCPI_PARAMS_H
#define SCPI_PARAMS_H

// The parameter translator: cuts a command's parameter text into parameters,
// reads each by its slot's type into a strParam, and the accessors through
// which handlers read them.

#include "scpi_types.h"

// Attribute records of numeric and boolean slots, shared by every table.
extern const strSpecAttrNumericVal sNoUnits, sVolts, sAmps, sOhms, sFarads, sHertz, sSecs, sTemp;
extern const strSpecAttrBoolean sBNoDef;

// Matches a character-data text against a record's alternatives: 0 and the
// alternative's index, SCPI_ERR_SYNTAX when none matches, or a suffix error.
// Suffixes met in the alternative are appended to `suffixes`.
typedef short (*SCPI_ChoiceMatcher)(const strSpecParam* record, const char* text, unsigned length,
                                    unsigned char* index, unsigned int* suffixes,
                                    unsigned char* suffixCount);

short SCPI_MatchChoice(const strSpecParam* record, const char* text, unsigned length,
                       unsigned char* index, unsigned int* suffixes, unsigned char* suffixCount);

// Blanks are the character codes 1 to 32.
inline bool SCPI_IsWhitespace(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// Where one parameter of `text` that starts at `pos` ends: at a ',' outside
// quoted text and parentheses, at a ';' outside quoted text, or at the end.
// Definite block data are skipped unread, "#0" runs to the end.
struct SCPI_ParamScan {
    unsigned stop;       // position of the ',' or ';' that ends it, or the length
    unsigned start;      // first character after leading blanks
    unsigned end;        // after its last character, trailing blanks trimmed
    bool openQuote;      // quoted text runs to the end
    bool bracketError;   // a ')' without '(' or a '(' left open
};
void SCPI_ScanParam(const char* text, unsigned length, unsigned pos, SCPI_ParamScan* scan);

// The length of the next command of a NUL-terminated line: up to a ';'
// outside quoted text and block data, or the end.
unsigned SCPI_CommandLength(const char* line);

// Fills params[0..8] for the slots of `spec` from the parameter text;
// 0, or the code of the first parameter that does not translate, with the
// slot it failed at in `failedSlot`.
short TranslateParameters(const strSpecCommand* spec, char* text, unsigned length, strParam* params,
                          unsigned int* suffixes, unsigned char* suffixCount,
                          SCPI_ChoiceMatcher matchChoice = SCPI_MatchChoice,
                          unsigned* failedSlot = nullptr);

short TranslateNumber(const char* text, unsigned length, strAttrNumericVal* value, unsigned* end);
short TranslateUnits(const char* text, unsigned length, const strSpecAttrNumericVal* attributes,
                     enUnits* unit, signed char* power);
short TranslateNumericValueParam(const char* text, unsigned length,
                                 const strSpecAttrNumericVal* attributes, strParam* param);
short TranslateBooleanParam(const char* text, unsigned length, const strSpecAttrBoolean* attributes,
                            strParam* param);
short TranslateCharDataParam(const char* text, unsigned length, const strSpecParam* record,
                             strParam* param, unsigned int* suffixes, unsigned char* suffixCount,
                             SCPI_ChoiceMatcher matchChoice = SCPI_MatchChoice);
short TranslateStringParam(char* text, unsigned length, enParamType type, strParam* param);
short TranslateArbitaryBlockParam(char* text, unsigned length, strParam* param);

// Accessors: 0, SCPI_ERR_WRONG_TYPE for a record of another type, or
// SCPI_ERR_OVERFLOW / SCPI_ERR_NEGATIVE where the value does not fit.
short SCPI_ParamType(const strParam* param, enParamType* type, unsigned char* flags);
short SCPI_ParamUnits(const strParam* param, enUnits* units);
short SCPI_ParamToDouble(const strParam* param, double* value);
short SCPI_ParamToUnsignedLong(const strParam* param, unsigned long* value);
short SCPI_ParamToUnsignedInt(const strParam* param, unsigned int* value);
short SCPI_ParamToLong(const strParam* param, long* value);
short SCPI_ParamToInt(const strParam* param, int* value);
short SCPI_ParamToBool(const strParam* param, bool* value);
short SCPI_ParamToCharDataItem(const strParam* param, unsigned char* index);
short SCPI_ParamToCharDataSequence(const strParam* param, const char** choices);
// Doubled quotes of a quoted string are collapsed in place on the first call.
short SCPI_ParamToString(strParam* param, char** text, unsigned short* length, char* delimiter);
short SCPI_ParamToArbitraryBlock(const strParam* param, unsigned char** data, unsigned short* length);

// Half away from zero, saturating to the int range.
int SCPI_Round(double value);

#endif
