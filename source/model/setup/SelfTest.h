#pragma once

#include "MResult.h"
#include "Singleton.h"
#include "language/InternationalString.h"

#include <QObject>
#include <QString>

namespace Kestrune {

// The test choice of the diagnostics menu and the self test's status text.
class SelfTest : public QObject, public Quarl::Singleton<SelfTest>
{
    Q_OBJECT
public:
    enum SELFTEST { QUICK = 0, FULL = 1, FACTORY = 2 };
    Q_ENUM(SELFTEST)

    explicit SelfTest(QObject* parent = nullptr);
    ~SelfTest() override;

    MRESULT setTest(SELFTEST test);
    SELFTEST test() const { return m_test; }
    int testAsIndex() const { return m_test; }
    static INTERNATIONAL_STRING convertToStringEnum(SELFTEST test);

    QString statusText() const { return m_statusText; }
    void setStatusText(QString const& text) { m_statusText = text; }

signals:
    void testChanged(Kestrune::SelfTest::SELFTEST test);

private:
    SELFTEST m_test = QUICK;
    QString m_statusText;
};

} // namespace Kestrune
