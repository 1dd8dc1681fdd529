#pragma once

#include <QObject>
#include <QPixmap>
#include <QSplashScreen>
#include <QVector>

class QWidget;

namespace Kestrune {

// The self test's display test (full-screen patterns stepped with Left and
// Right) and keyboard test (the name of every key pressed). Installed as an
// application event filter, so while a test runs the keys reach nothing else.
class ScreenTests : public QObject
{
    Q_OBJECT
public:
    // The patterns are built at the size of `screen`; the tests only run
    // while it is visible.
    explicit ScreenTests(QWidget* screen);

    void setupDisplayTests();
    void startDisplayTest();
    void nextDisplayTest();
    void previousDisplayTest();
    void stopDisplayTest();
    void displayTest(QPixmap const& pixmap);
    void startKeyboardTest();

    bool isDisplayTestActive() const { return m_isDisplayTestActive; }
    bool isKeyboardTestActive() const { return m_isKeyboardTestActive; }
    int patternIndex() const { return m_patternIndex; }
    int patternCount() const { return m_patterns.size(); }
    QSplashScreen* displayTestScreen() { return &m_displayTestScreen; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void selfTestKeyChanged(QString text);

private:
    void showPattern(int index);
    bool onKeyPress(int key);

    QWidget* m_pScreen;
    QSplashScreen m_displayTestScreen;
    QVector<QPixmap> m_patterns;
    int m_patternIndex = 0;
    bool m_isDisplayTestActive = false;
    bool m_isKeyboardTestActive = false;
};

} // namespace Kestrune
