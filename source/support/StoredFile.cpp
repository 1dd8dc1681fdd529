#include "StoredFile.h"

#include "ViewHooks.h"

#include <QDebug>
#include <QFile>

namespace Kestrune::StoredFile {

namespace {

QString fromNative(std::string const& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

void report(QString const& path, QString const& why, QString const& keptAs)
{
    qWarning().noquote() << "Stored file" << path << why + QLatin1Char(';')
                         << (keptAs.isEmpty() ? QStringLiteral("it could not be kept aside")
                                              : QStringLiteral("kept as ") + keptAs);
    ViewHooks::notifyStoredFileDamaged();
}

} // namespace

std::string nativePath(QString const& path)
{
    return QFile::encodeName(path).toStdString();
}

storedfiles::ReadResult read(QString const& path, qint64 maxBytes, QByteArray& bytes)
{
    std::string text;
    const storedfiles::ReadResult result = storedfiles::readWhole(nativePath(path), std::size_t(maxBytes), text);
    bytes = QByteArray::fromStdString(text);
    return result;
}

bool replace(QString const& path, QByteArray const& bytes)
{
    return storedfiles::replace(nativePath(path), bytes.toStdString(), 0644);
}

QString setAsideDamaged(QString const& path, QString const& why)
{
    const QString keptAs = fromNative(storedfiles::setAside(nativePath(path)));
    report(path, why, keptAs);
    return keptAs;
}

QString keepCopyOfDamaged(QString const& path, QByteArray const& bytes, QString const& why)
{
    const QString keptAs = fromNative(storedfiles::keepCopy(nativePath(path), bytes.toStdString()));
    report(path, why, keptAs);
    return keptAs;
}

void reportDamaged(QString const& path, QString const& why)
{
    qWarning().noquote() << "Stored file" << path << why;
    ViewHooks::notifyStoredFileDamaged();
}

} // namespace Kestrune::StoredFile
