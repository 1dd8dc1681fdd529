#include "support/TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace Testing {

TemporaryRoot::TemporaryRoot()
    : m_previousRoot(qgetenv("KESTRUNE_ROOT"))
    , m_hadPreviousRoot(qEnvironmentVariableIsSet("KESTRUNE_ROOT"))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary root");
    for (char const* folder : {"home/Kestrune/nv", "home/Kestrune/log", "home/Kestrune/config",
                               "home/Kestrune/download", "dev", "media", "proc", "sys", "etc", "tmp"})
        QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
    qputenv("KESTRUNE_ROOT", QFile::encodeName(m_dir.path()));
}

TemporaryRoot::~TemporaryRoot()
{
    if (m_hadPreviousRoot)
        qputenv("KESTRUNE_ROOT", m_previousRoot);
    else
        qunsetenv("KESTRUNE_ROOT");
}

QString TemporaryRoot::path() const
{
    return m_dir.path();
}

QString TemporaryRoot::file(QString const& fixedPath) const
{
    return m_dir.path() + fixedPath;
}

void TemporaryRoot::write(QString const& fixedPath, QByteArray const& content) const
{
    const QString name = file(fixedPath);
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        throw std::runtime_error("cannot write " + name.toStdString());
}

QByteArray TemporaryRoot::read(QString const& fixedPath) const
{
    QFile in(file(fixedPath));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace Testing
