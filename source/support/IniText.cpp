#include "IniText.h"

#include <QTextCodec>

#include <algorithm>

namespace Kestrune {

namespace {

const QString GENERAL_SECTION = QStringLiteral("General");

QString fullKey(QString const& section, QString const& name)
{
    return section == GENERAL_SECTION ? name : section + QLatin1Char('/') + name;
}

QString sectionOf(QString const& key)
{
    const int slash = key.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? GENERAL_SECTION : key.left(slash);
}

QString nameOf(QString const& key)
{
    return key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
}

QString unquoted(QString const& value)
{
    const bool isQuoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    return isQuoted ? value.mid(1, value.size() - 2) : value;
}

} // namespace

bool IniText::parse(QByteArray const& bytes)
{
    m_values.clear();
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0)
        return false;
    QString section = GENERAL_SECTION;
    for (QString const& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20; }))
            return false;
        const int equals = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            section = line.mid(1, line.size() - 2).trimmed();
        else if (equals > 0)
            setValue(fullKey(section, line.left(equals).trimmed()), unquoted(line.mid(equals + 1).trimmed()));
        else
            return false;
    }
    return true;
}

bool IniText::contains(QString const& key) const
{
    return std::any_of(m_values.begin(), m_values.end(), [&](auto const& kept) { return kept.first == key; });
}

QString IniText::value(QString const& key) const
{
    const auto kept = std::find_if(m_values.begin(), m_values.end(), [&](auto const& pair) { return pair.first == key; });
    return kept == m_values.end() ? QString() : kept->second;
}

void IniText::setValue(QString const& key, QString const& value)
{
    const auto kept = std::find_if(m_values.begin(), m_values.end(), [&](auto const& pair) { return pair.first == key; });
    if (kept != m_values.end())
        kept->second = value;
    else
        m_values.emplace_back(key, value);
}

QByteArray IniText::text() const
{
    // The sections in the order their first key came, General first.
    QStringList sections{GENERAL_SECTION};
    for (auto const& kept : m_values) {
        if (!sections.contains(sectionOf(kept.first)))
            sections.append(sectionOf(kept.first));
    }
    QString text;
    for (QString const& section : sections) {
        QString lines;
        for (auto const& kept : m_values) {
            if (sectionOf(kept.first) == section)
                lines += nameOf(kept.first) + QLatin1Char('=') + kept.second + QLatin1Char('\n');
        }
        if (!lines.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QLatin1Char('[') + section
                + QStringLiteral("]\n") + lines;
    }
    return text.toUtf8();
}

} // namespace Kestrune
