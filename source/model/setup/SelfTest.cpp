#include "SelfTest.h"

namespace Kestrune {

SelfTest::SelfTest(QObject* parent)
    : QObject(parent)
{
}

SelfTest::~SelfTest() = default;

} // namespace Kestrune
