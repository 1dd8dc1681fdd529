#pragma once

#include "support/RootDevices.h"
#include "support/TemporaryRoot.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <initializer_list>
#include <map>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Testing {

// Stand-ins for the FPGA register nodes "/dev/fgpioN" inside a temporary
// root. A recorded register is a FIFO whose read end stays open here, so
// every byte written to it can be taken in order; a plain register is a
// regular file whose first byte is the register's value.
class RegisterFiles
{
public:
    explicit RegisterFiles(TemporaryRoot const& root)
        : m_root(root)
    {
    }
    ~RegisterFiles()
    {
        for (auto const& entry : m_readers)
            ::close(entry.second);
    }

    RegisterFiles(RegisterFiles const&) = delete;
    RegisterFiles& operator=(RegisterFiles const&) = delete;

    static QString node(int number) { return QStringLiteral("/dev/fgpio%1").arg(number); }

    // The register bytes a test expects, as numbers.
    static QByteArray bytes(std::initializer_list<int> values)
    {
        QByteArray result;
        for (int value : values)
            result.append(char(value));
        return result;
    }

    void record(int number)
    {
        closeReader(number);
        const QByteArray path = QFile::encodeName(m_root.file(node(number)));
        ::unlink(path.constData());
        if (::mkfifo(path.constData(), 0600) != 0)
            throw std::runtime_error("cannot make " + path.toStdString());
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            throw std::runtime_error("cannot open " + path.toStdString());
        m_readers[number] = fd;
    }

    void recordAll(std::initializer_list<int> numbers)
    {
        for (int number : numbers)
            record(number);
    }

    // Every byte written to a recorded register since the last call.
    QByteArray take(int number)
    {
        QByteArray bytes;
        char buffer[256];
        ssize_t count;
        while ((count = ::read(m_readers.at(number), buffer, sizeof buffer)) > 0)
            bytes.append(buffer, int(count));
        return bytes;
    }

    void setValue(int number, QByteArray const& content) { m_root.write(node(number), content); }
    QByteArray value(int number) const { return m_root.read(node(number)); }

    // A node that opens but refuses every byte written to it.
    void makeUnwritable(int number)
    {
        closeReader(number);
        ::unlink(QFile::encodeName(m_root.file(node(number))).constData());
        rootDevice(m_root, node(number), MemoryDevice::FULL);
    }

    void remove(int number)
    {
        closeReader(number);
        ::unlink(QFile::encodeName(m_root.file(node(number))).constData());
    }

private:
    void closeReader(int number)
    {
        auto it = m_readers.find(number);
        if (it != m_readers.end()) {
            ::close(it->second);
            m_readers.erase(it);
        }
    }

    TemporaryRoot const& m_root;
    std::map<int, int> m_readers;
};

} // namespace Testing
