#include "SelfTest.h"

#include "language/Language.h"

namespace Kestrune {

SelfTest::SelfTest(QObject* parent)
    : QObject(parent)
    , m_statusText(language::translateToString(STR_NO_TESTS_PERFORMED))
{
}

SelfTest::~SelfTest() = default;

MRESULT SelfTest::setTest(SELFTEST test)
{
    if (test == m_test)
        return MR_OK;
    if (test < QUICK || test > FACTORY)
        return MR_INV_PARAM;
    m_test = test;
    emit testChanged(test);
    return MR_OK;
}

INTERNATIONAL_STRING SelfTest::convertToStringEnum(SELFTEST test)
{
    switch (test) {
    case FULL:
        return STR_SK_SELFTEST_FULL;
    case FACTORY:
        return STR_SK_SELFTEST_FACTORY;
    default:
        return STR_SK_SELFTEST_QUICK;
    }
}

} // namespace Kestrune
