#pragma once

#include <QString>

// Keeps a second copy of the program from running. The guard is a lock on a
// file named after the key in the program's own folder, which the kernel
// releases when its holder dies, however it dies.
class RunGuard
{
public:
    explicit RunGuard(QString const& key);
    ~RunGuard();

    bool isAnotherRunning();
    bool tryToRun();
    void release();

    QString lockFileName() const { return m_lockFileName; }
    // Why the last tryToRun() could not take the lock; empty when another
    // instance held it.
    QString errorString() const { return m_errorString; }

private:
    const QString m_key;
    const QString m_lockFileName;
    QString m_errorString;
    int m_fd = -1;
};
