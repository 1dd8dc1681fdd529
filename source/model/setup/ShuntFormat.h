#pragma once

#include "setup/ShuntData.h"

#include <QList>
#include <QString>

namespace Kestrune {

// Reads and writes the shunt file, a JSON tree with one object per shunt
// under "Shunts". A file that does not parse, or holds a record of the wrong
// kind, is copied aside as "<name>.damaged" (or "-2", ... after an earlier
// one) and the readable records are used; it is never rewritten from such a
// read. One that is no file at all, or larger than a shunt file can be, is
// moved aside. Writes replace the file atomically.
class ShuntFormat
{
public:
    static const QString PATH;
    static const QString BAD_FILE_SUFFIX;

    ShuntFormat();
    virtual ~ShuntFormat();

    static ShuntData defaultImmediateShuntProperties();

    bool initialize();
    void setFileName(QString const& fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }

    // False for a missing, unreadable or unparsable file.
    bool readData();
    bool writeData(QList<ShuntData> const& shunts);
    // The records read, never empty: element 0 is the immediate shunt and
    // no other one is.
    QList<ShuntData>& shuntData();
    // The last read met a damaged file and set it aside.
    bool isFileSetAside() const { return m_isFileSetAside; }

private:
    void keepDamagedCopy(QByteArray const& text);
    void setAsideDamagedFile();

    QString m_fileName;
    QList<ShuntData> m_shunts;
    bool m_isFileSetAside = false;
};

} // namespace Kestrune
