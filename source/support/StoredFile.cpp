#include "StoredFile.h"

#include "Paths.h"
#include "ViewHooks.h"

#include <QDebug>
#include <QFile>

namespace Kestrune::StoredFile {

namespace {

// Where the instrument writes its files: its settings and store, its
// scripts, its log, the stand-ins' state and the record files.
const char* const STORED_FOLDERS[] = {"/home/Kestrune/nv", "/home/Kestrune/config", "/home/Kestrune/log",
                                      "/var/lib/kestrune", "/var/lib/kestrune/network", "/media"};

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

bool keepCopyOfDamaged(QString const& path, QByteArray const& bytes, QString const& why)
{
    // Reported when first kept, not again at every start that finds it.
    if (!storedfiles::keptCopy(nativePath(path), bytes.toStdString()).empty())
        return false;
    report(path, why, fromNative(storedfiles::keepCopy(nativePath(path), bytes.toStdString())));
    return true;
}

int openInPlace(QString const& path, int flags)
{
    std::string setAsideAs;
    const int fd = storedfiles::openInPlace(nativePath(path), flags, 0644, setAsideAs);
    if (!setAsideAs.empty())
        report(path, QStringLiteral("is no file"), fromNative(setAsideAs));
    return fd;
}

void removeLeftovers()
{
    for (const char* folder : STORED_FOLDERS) {
        const QString path = Quarl::Paths::resolve(QString::fromLatin1(folder));
        const int removed = storedfiles::removeLeftovers(nativePath(path));
        if (removed > 0)
            qDebug().noquote() << "Removed" << removed << "leftover temporaries in" << path;
    }
}

void reportDamaged(QString const& path, QString const& why)
{
    qWarning().noquote() << "Stored file" << path << why;
    ViewHooks::notifyStoredFileDamaged();
}

} // namespace Kestrune::StoredFile
