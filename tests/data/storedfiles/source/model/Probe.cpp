// A model source that opens a file of the root with a QFile of its own.
#include "Paths.h"

#include <QFile>

QByteArray probe()
{
    // QFile notes(Quarl::Paths::resolve("/home/Kestrune/nv/notes.txt"));
    QFile notes(Quarl::Paths::resolve("/home/Kestrune/nv/notes.txt"));
    return notes.open(QIODevice::ReadOnly) ? notes.readAll() : QByteArray();
}
