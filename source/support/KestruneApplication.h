#pragma once

#include <QApplication>

// The application object: an exception escaping event delivery is reported as
// error 0xA00B and the event counts as not handled; the program goes on.
class KestruneApplication : public QApplication
{
    Q_OBJECT
public:
    KestruneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
