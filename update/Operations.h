#pragma once

#include "UpdateInfo.h"

#include <string>

// The operations a package description's sections name. Each returns true
// on success; on failure it records its code in the run's errorCode.
namespace Quarl::update {

using Operation = bool (*)(std::string const& section, UpdateInfo& info);

bool TransferFile(std::string const& section, UpdateInfo& info);
bool ConfigUpdate(std::string const& section, UpdateInfo& info);
bool MSP430Update(std::string const& section, UpdateInfo& info);
bool FlashUpdate(std::string const& section, UpdateInfo& info);
bool Reboot(std::string const& section, UpdateInfo& info);
bool RemoveFiles(std::string const& section, UpdateInfo& info);
bool BackupFiles(std::string const& section, UpdateInfo& info);

// The operation of an "Operation" value (case matters); null for none.
Operation findOperation(std::string const& name);

} // namespace Quarl::update
