#pragma once

#include "QueuedType.h"
#include "Singleton.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <atomic>
#include <shared_mutex>

namespace Kestrune {

// The instrument's identity: model, serial number and the versions of its
// firmware parts. Written on the GUI and I/O threads and read from the remote
// threads as well, so the texts sit behind a lock and the model is atomic.
class Capabilities : public Quarl::Singleton<Capabilities>
{
public:
    enum MODEL_NUMBER : int {
        MODEL_UNKNOWN = -1,
        MODEL_6130A = 0,
        MODEL_6170A = 1,
    };

    static constexpr short MR_SERIAL_NUMBER_NOT_STORED = -26672;
    // Longest serial number in bytes the identity accepts.
    static constexpr int SERIAL_NUMBER_SIZE = 40;
    static constexpr short MR_INVALID_PARAMETER = -31763;
    static const QString FILE_SYSTEM_VERSION_FILE;
    static const QString FPGA_TIMESTAMP_FILE;

    Capabilities();
    ~Capabilities() override;

    // Once the non-volatile store is open.
    void initialize();
    void updateFpgaVersion();

    void setDevOrizeFpgaVersion(unsigned long long secondsSinceEpoch);
    void setInGuardVersion(unsigned int version);
    void setInGuardFpgaVersion(unsigned int version);
    void setFrontPanelVersion(unsigned int version);

    void setModelNumberAsEnumeration(MODEL_NUMBER model);
    MODEL_NUMBER modelNumberAsEnumeration() const;
    bool is6170A() const;
    static QString modelNumberAsString(MODEL_NUMBER model);
    QString modelNumberAsString() const;

    QString serialNumber() const;
    // Factory access only; the text must suit file names and *IDN?.
    short setSerialNumber(QString const& serialNumber);
    static bool isValidSerialNumber(QString const& serialNumber);

    unsigned char modificationLevel() const { return 0; }
    QString devOrizeVersion() const;
    QString inGuardVersion() const;
    QString inGuardFpgaVersion() const;
    QString frontPanelVersion() const;
    QString devOrizeFpgaVersion() const;

    QString make() const;
    QStringList fullVersion() const;
    QString instrumentName() const;

private:
    // The major version in the upper half word, the minor in the low byte:
    // 0x1000A reads 1.10.
    static QString releaseText(unsigned int version);
    QString text(QString const& field) const;
    void setText(QString& field, QString const& value);

    mutable std::shared_mutex m_lock;
    std::atomic<MODEL_NUMBER> m_model{MODEL_6130A};
    QString m_serialNumber;
    QString m_devOrizeBuild;
    QString m_inGuardVersion;
    QString m_inGuardFpgaVersion;
    QString m_frontPanelVersion;
    QString m_devOrizeFpgaVersion;
    QString m_operatingSystemVersion;
    QString m_fileSystemVersion;
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::Capabilities::MODEL_NUMBER)
