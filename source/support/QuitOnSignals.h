#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

// Turns the given POSIX signals (SIGINT and SIGTERM for the program) into a
// Qt signal on the event loop, so that Ctrl-C or a stop request runs the
// normal shutdown instead of ending the process in the middle of its work.
// The handler only writes the signal number to a socket pair; everything else
// happens on the thread that owns this object. One instance at a time.
class QuitOnSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignals(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~QuitOnSignals() override;

    QuitOnSignals(QuitOnSignals const&) = delete;
    QuitOnSignals& operator=(QuitOnSignals const&) = delete;

signals:
    void quitRequested(int signalNumber);

private:
    static void onSignal(int signalNumber);
    void onReadable();

    static int s_sockets[2];
    QSocketNotifier* m_pNotifier = nullptr;
    QList<int> m_signals;
};
