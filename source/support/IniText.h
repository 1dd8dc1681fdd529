#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace Kestrune {

// The text of a small settings file: "key=value" lines in "[section]"s, as
// the instrument writes its settings and the network stand-in its state.
// It is read from and written to bytes, so that the file itself goes
// through the stored files whole. A key "section/name" lives in its
// section, any other key in "[General]".
class IniText
{
public:
    // False when the bytes are no such text: not UTF-8, control characters,
    // or a line that is neither a section, a comment nor a key=value pair.
    bool parse(QByteArray const& bytes);

    bool contains(QString const& key) const;
    // The value stored under key, its surrounding quotes taken off; empty
    // when missing.
    QString value(QString const& key) const;
    void setValue(QString const& key, QString const& value);

    QByteArray text() const;

private:
    std::vector<std::pair<QString, QString>> m_values;
};

} // namespace Kestrune
