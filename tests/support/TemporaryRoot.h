#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace Testing {

// A throw-away file-system root with the folders the instrument expects;
// KESTRUNE_ROOT points at it for the fixture's life and is restored after.
class TemporaryRoot
{
public:
    TemporaryRoot();
    ~TemporaryRoot();

    TemporaryRoot(TemporaryRoot const&) = delete;
    TemporaryRoot& operator=(TemporaryRoot const&) = delete;

    QString path() const;
    // The real location of a fixed instrument path inside this root.
    QString file(QString const& fixedPath) const;
    void write(QString const& fixedPath, QByteArray const& content) const;
    QByteArray read(QString const& fixedPath) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previousRoot;
    bool m_hadPreviousRoot;
};

} // namespace Testing
