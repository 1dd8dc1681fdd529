#pragma once

#include <QString>

// Keeps a second copy of the program from running. The guard is a lock on a
// file named after the key, which the kernel releases when its holder dies,
// however it dies.
class RunGuard
{
public:
    explicit RunGuard(QString const& key);
    ~RunGuard();

    bool isAnotherRunning();
    bool tryToRun();
    void release();

    QString lockFileName() const { return m_lockFileName; }

private:
    const QString m_key;
    const QString m_lockFileName;
    int m_fd = -1;
};
