#pragma once

#include "language/InternationalString.h"

namespace language {

// One table per language, indexed by INTERNATIONAL_STRING, each text a
// null-terminated UTF-16 string (generated sources in tables/).
const char16_t* const* eng_lookupTable();
const char16_t* const* chn_lookupTable();
const char16_t* const* fra_lookupTable();
const char16_t* const* deu_lookupTable();
const char16_t* const* spa_lookupTable();
const char16_t* const* rus_lookupTable();
const char16_t* const* jpn_lookupTable();
const char16_t* const* kor_lookupTable();

} // namespace language
