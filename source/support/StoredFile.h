// The instrument's own files on the Qt side: bounded reads, whole writes that
// replace a link instead of writing through it, and the report of a damaged
// file (logged and queued for the remote error queue).
#pragma once

#include "StoredFiles.h"

#include <QByteArray>
#include <QString>

namespace Kestrune::StoredFile {

// The path as the system's calls take it.
std::string nativePath(QString const& path);

// The whole file when it is a regular file of at most maxBytes (see
// storedfiles::readWhole).
storedfiles::ReadResult read(QString const& path, qint64 maxBytes, QByteArray& bytes);

// Writes the file whole or not at all, replacing a link at path.
bool replace(QString const& path, QByteArray const& bytes);

// A damaged file the instrument rewrites: kept aside under a name of its own
// so that no later write loses it, then reported. The name it got, or empty.
QString setAsideDamaged(QString const& path, QString const& why);
// A damaged file whose readable part is still used: a copy of its bytes is
// kept under such a name and reported, the file staying where it is. Bytes
// kept before are neither copied nor reported again: false then.
bool keepCopyOfDamaged(QString const& path, QByteArray const& bytes, QString const& why);
// A descriptor of the regular file at path opened in place (see
// storedfiles::openInPlace); what stood there instead of a file is reported.
// -1 when it cannot be opened.
int openInPlace(QString const& path, int flags);
// Removes the temporaries that cut-short writes left in the folders below
// the root the instrument keeps its files in, and nothing else. Only one
// instance may run it: another's writes may be under way.
void removeLeftovers();

// A damaged file the instrument only reads (a system file): reported and
// left where it is.
void reportDamaged(QString const& path, QString const& why);

} // namespace Kestrune::StoredFile
