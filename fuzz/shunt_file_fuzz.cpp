// The shunt file as found on the disk: any file is read without a crash, and
// the records read, once written, read back the same.
#include "ScratchFolder.h"
#include "setup/ShuntFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using Kestrune::ShuntData;
using Kestrune::ShuntFormat;

namespace {

// Created once and kept for the whole process, as Qt allows only one application object at a time.
QCoreApplication* s_pApplication = nullptr;
QDir s_folder;

void quiet(QtMsgType, QMessageLogContext const&, QString const&) {}

void check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

QString number(double value)
{
    // 17 significant digits tell any two different doubles apart. As text, a NaN also equals
    // itself, which it would not with ==.
    return QString::number(value, 'g', 17);
}

// Turns each shunt into one line of text, so that comparing two lists covers order, count and
// every field listed. The AC-DC points come last because their number varies; a point of 1000 and
// 0.5 becomes "1000=0.5".
QStringList describe(QList<ShuntData> const& shunts)
{
    QStringList described;
    for (ShuntData const& shunt : shunts) {
        QStringList fields = {QString::number(shunt.Id),
                              QString::number(shunt.IsImmediate),
                              shunt.AssetNumber,
                              shunt.Manufacturer,
                              shunt.Model,
                              shunt.SerialNumber,
                              number(shunt.ResistanceValue),
                              number(shunt.MaximumCurrent),
                              number(shunt.PowerRefLevel),
                              number(shunt.PowerCoefficient)};
        for (auto const& point : shunt.AcDcDifferences)
            fields << number(point.Frequency) + QLatin1Char('=') + number(point.AcDcDiff);
        described << fields.join(QLatin1Char('|'));
    }
    return described;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Installed before the application exists, so messages from its construction are dropped too.
    qInstallMessageHandler(quiet);
    // QCoreApplication keeps a reference to argc, so it gets the driver's own variable and not a
    // local copy.
    s_pApplication = new QCoreApplication(*argc, *argv);
    s_folder.setPath(QString::fromStdString(Fuzzing::scratchFolder("kestrune-shunt-fuzz")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString found = s_folder.filePath(QStringLiteral("found.json"));
    const QString written = s_folder.filePath(QStringLiteral("written.json"));
    {
        // The block closes the file, and so flushes it, before the reader opens it.
        QFile file(found);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input cannot be written");
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ShuntFormat reader;
    reader.setFileName(found);
    // The result is not checked, since arbitrary content may be refused. Whatever records the
    // reader then holds, perhaps none, must survive the round trip.
    reader.readData();
    const QList<ShuntData> shunts = reader.shuntData();

    // Writing and rereading use new objects, so nothing kept from the first read can hide a loss
    // in the file.
    ShuntFormat writer;
    writer.setFileName(written);
    check(writer.writeData(shunts), "the records read cannot be written");
    ShuntFormat again;
    again.setFileName(written);
    check(again.readData(), "the file written does not read");
    check(!again.isFileSetAside(), "the file written is set aside");
    check(describe(again.shuntData()) == describe(shunts), "the records read back differ");
    // Events the reads posted (the damaged file's report).
    QCoreApplication::processEvents();
    return 0;
}
