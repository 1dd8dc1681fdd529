#include "language/Language.h"

#include "language/LanguageTables.h"

#include <QStringListModel>

#include <atomic>
#include <stdexcept>

namespace language {

namespace {

std::atomic<const char16_t* const*> s_pActiveDictionary{eng_lookupTable()};
const char16_t* const* const s_pDefaultDictionary = eng_lookupTable();

QString lookUp(const char16_t* const* table, INTERNATIONAL_STRING id)
{
    if (id < 0 || id >= TEXT_COUNT)
        throw std::out_of_range("array::at: __n (which is " + std::to_string(int(id))
                                + ") >= _Nm (which is " + std::to_string(TEXT_COUNT) + ")");
    return QString::fromUtf16(table[id]);
}

} // namespace

void setDictionary(INTERNATIONAL_STRING languageName)
{
    const char16_t* const* table = eng_lookupTable();
    switch (languageName) {
    case STR_CHINESE: table = chn_lookupTable(); break;
    case STR_FRENCH: table = fra_lookupTable(); break;
    case STR_GERMAN: table = deu_lookupTable(); break;
    case STR_JAPANESE: table = jpn_lookupTable(); break;
    case STR_KOREAN: table = kor_lookupTable(); break;
    case STR_RUSSIAN: table = rus_lookupTable(); break;
    case STR_SPANISH: table = spa_lookupTable(); break;
    default: break;
    }
    s_pActiveDictionary = table;
}

QString translateToString(INTERNATIONAL_STRING id)
{
    return lookUp(s_pActiveDictionary, id);
}

QString translateToDefaultString(INTERNATIONAL_STRING id)
{
    return lookUp(s_pDefaultDictionary, id);
}

QString translateBoolToString(bool value)
{
    return translateToString(value ? STR_SK_ON : STR_SK_OFF);
}

QList<QString> translateList(QList<INTERNATIONAL_STRING> const& ids)
{
    QList<QString> texts;
    texts.reserve(ids.size());
    for (INTERNATIONAL_STRING id : ids) {
        QString text = translateToString(id);
        texts.append(StringHelpers::labelBreakToSpace(text));
    }
    return texts;
}

QStringListModel* stringListModelFactory(QList<INTERNATIONAL_STRING> const& ids)
{
    return new QStringListModel(QStringList(translateList(ids)));
}

QList<INTERNATIONAL_STRING> const& nullList()
{
    static const QList<INTERNATIONAL_STRING> empty;
    return empty;
}

} // namespace language

namespace StringHelpers {

QString& labelBreakToSpace(QString& text)
{
    return text.replace(QLatin1Char('|'), QLatin1Char(' '));
}

} // namespace StringHelpers
