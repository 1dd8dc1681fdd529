#include "FunctionManager.h"

namespace Kestrune {

FunctionManager::FunctionManager(QObject* parent)
    : QObject(parent)
{
}

FunctionManager::~FunctionManager() = default;

} // namespace Kestrune
