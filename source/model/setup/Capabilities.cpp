#include "Capabilities.h"

#include "Paths.h"
#include "StoredFile.h"
#include "ViewHooks.h"
#include "language/Language.h"
#include "setup/AccessControl.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include <sys/utsname.h>

namespace Kestrune {

namespace {

// A stamp is one short line of text.
constexpr qint64 MAX_STAMP_SIZE = 256;

// The first line of a stamp file; empty when there is none. A stamp that is
// no short line of text is reported and left where it is.
QString firstLineOf(QString const& fixedPath)
{
    const QString path = Quarl::Paths::resolve(fixedPath);
    QByteArray bytes;
    const storedfiles::ReadResult result = StoredFile::read(path, MAX_STAMP_SIZE, bytes);
    if (result == storedfiles::ReadResult::MISSING)
        return QString();
    const QString line = QString::fromUtf8(bytes.left(bytes.indexOf('\n'))).trimmed();
    const bool isText = std::all_of(line.begin(), line.end(), [](QChar c) { return c.isPrint() && c != QChar::ReplacementCharacter; });
    if (result == storedfiles::ReadResult::DAMAGED || line.isEmpty() || !isText) {
        StoredFile::reportDamaged(path, QStringLiteral("is no stamp"));
        return QString();
    }
    return line;
}

// The kernel's release names the system's version; its version field is a
// build stamp ("#1 SMP PREEMPT ..."), longer than the page's line.
QString operatingSystemVersion()
{
    struct utsname name = {};
    if (uname(&name) != 0)
        return QString();
    return QString::fromUtf8(name.release);
}

} // namespace

const QString Capabilities::FILE_SYSTEM_VERSION_FILE = QStringLiteral("/etc/rootfs_build_timestamp");
const QString Capabilities::FPGA_TIMESTAMP_FILE =
    QStringLiteral("/sys/devices/platform/soc/soc:base-fpga-region/ff249540.sysid/sysid/timestamp");

Capabilities::Capabilities()
    : m_serialNumber(QStringLiteral("000000"))
    , m_devOrizeBuild(QStringLiteral("220519"))
    , m_operatingSystemVersion(operatingSystemVersion())
    , m_fileSystemVersion(firstLineOf(FILE_SYSTEM_VERSION_FILE))
{
}

Capabilities::~Capabilities() = default;

void Capabilities::initialize()
{
    // The store is written only through setSerialNumber, but an item that
    // would not pass its checks is not let into file names and answers.
    QString stored;
    if (QObject* pStorage = ViewHooks::instance(ViewHooks::REMOTE_STORAGE))
        QMetaObject::invokeMethod(pStorage, "serialNumber", Qt::DirectConnection, Q_RETURN_ARG(QString, stored));
    if (isValidSerialNumber(stored))
        setText(m_serialNumber, stored);
    updateFpgaVersion();
}

void Capabilities::updateFpgaVersion()
{
    QString line = firstLineOf(FPGA_TIMESTAMP_FILE);
    const int blank = line.indexOf(QLatin1Char(' '));
    if (blank > 0)
        line.truncate(blank);
    bool ok = false;
    const unsigned long long seconds = line.toULongLong(&ok);
    if (ok)
        setDevOrizeFpgaVersion(seconds);
    else if (!line.isEmpty())
        StoredFile::reportDamaged(Quarl::Paths::resolve(FPGA_TIMESTAMP_FILE), QStringLiteral("holds no time"));
}

void Capabilities::setDevOrizeFpgaVersion(unsigned long long secondsSinceEpoch)
{
    setText(m_devOrizeFpgaVersion,
        QDateTime::fromSecsSinceEpoch(qint64(secondsSinceEpoch)).toString(QStringLiteral("yyMMdd hh:mm:ss")));
}

void Capabilities::setInGuardVersion(unsigned int version)
{
    setText(m_inGuardVersion, releaseText(version));
}

// The inguard reports its FPGA's version in the word layout of its own.
void Capabilities::setInGuardFpgaVersion(unsigned int version)
{
    setText(m_inGuardFpgaVersion, releaseText(version));
}

QString Capabilities::releaseText(unsigned int version)
{
    return QStringLiteral("%1.%2").arg(version >> 16).arg(version & 0xFFu, 2, 10, QLatin1Char('0'));
}

void Capabilities::setFrontPanelVersion(unsigned int version)
{
    setText(m_frontPanelVersion, QString::number(version));
}

void Capabilities::setModelNumberAsEnumeration(MODEL_NUMBER model)
{
    m_model.store(model);
}

Capabilities::MODEL_NUMBER Capabilities::modelNumberAsEnumeration() const
{
    return m_model.load();
}

bool Capabilities::is6170A() const
{
    return modelNumberAsEnumeration() == MODEL_6170A;
}

QString Capabilities::modelNumberAsString(MODEL_NUMBER model)
{
    return model == MODEL_6170A ? QStringLiteral("6170A") : QStringLiteral("6130A");
}

QString Capabilities::modelNumberAsString() const
{
    return modelNumberAsString(modelNumberAsEnumeration());
}

QString Capabilities::serialNumber() const
{
    return text(m_serialNumber);
}

short Capabilities::setSerialNumber(QString const& serialNumber)
{
    AccessControl const* access = AccessControl::instance();
    if (access == nullptr)
        return AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED;
    const short refusal = access->checkFactoryAccess();
    if (refusal != 0)
        return refusal;
    if (!isValidSerialNumber(serialNumber))
        return MR_INVALID_PARAMETER;
    int written = 0;
    if (QObject* pStorage = ViewHooks::instance(ViewHooks::REMOTE_STORAGE))
        QMetaObject::invokeMethod(pStorage, "setSerialNumber", Qt::DirectConnection, Q_RETURN_ARG(int, written),
            Q_ARG(QString, serialNumber));
    if (written == 0)
        return MR_SERIAL_NUMBER_NOT_STORED;
    setText(m_serialNumber, serialNumber);
    return 0;
}

bool Capabilities::isValidSerialNumber(QString const& serialNumber)
{
    static const QRegularExpression s_pattern(
        QStringLiteral("\\A[A-Za-z0-9_-]{1,%1}\\z").arg(SERIAL_NUMBER_SIZE));
    return s_pattern.match(serialNumber).hasMatch();
}

QString Capabilities::devOrizeVersion() const
{
    return QStringLiteral("%1.%2").arg(1).arg(30, 2, 10, QLatin1Char('0'));
}

QString Capabilities::inGuardVersion() const
{
    return text(m_inGuardVersion);
}

QString Capabilities::inGuardFpgaVersion() const
{
    return text(m_inGuardFpgaVersion);
}

QString Capabilities::frontPanelVersion() const
{
    return text(m_frontPanelVersion);
}

QString Capabilities::devOrizeFpgaVersion() const
{
    return text(m_devOrizeFpgaVersion);
}

QString Capabilities::make() const
{
    return language::translateToString(STR_QUARL);
}

QStringList Capabilities::fullVersion() const
{
    std::shared_lock<std::shared_mutex> locker(m_lock);
    return {
        QStringLiteral("OG v") + devOrizeVersion() + QLatin1Char(' ') + m_devOrizeBuild,
        QStringLiteral("FPGA ") + m_devOrizeFpgaVersion,
        QStringLiteral("OS ") + m_operatingSystemVersion,
        QStringLiteral("FS ") + m_fileSystemVersion,
        QStringLiteral("IG v") + m_inGuardVersion,
        QStringLiteral("FPGA ") + m_inGuardFpgaVersion,
        QStringLiteral("FP ") + m_frontPanelVersion,
    };
}

QString Capabilities::instrumentName() const
{
    if (is6170A())
        return QStringLiteral("6170A ") + language::translateToString(STR_INSTRUMENT_NAME_A);
    return QStringLiteral("6130A 8") + QChar(189) + QLatin1Char(' ')
        + language::translateToString(STR_INSTRUMENT_NAME_B);
}

QString Capabilities::text(QString const& field) const
{
    std::shared_lock<std::shared_mutex> locker(m_lock);
    return field;
}

void Capabilities::setText(QString& field, QString const& value)
{
    std::lock_guard<std::shared_mutex> locker(m_lock);
    field = value;
}

} // namespace Kestrune
