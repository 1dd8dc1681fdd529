// Files of the non-volatile store: paths below the configured root, and
// writes that never leave a half-written file behind a power loss.
#pragma once

#include "nv.h"

#include <string>
#include <sys/types.h>

namespace nv {

// The real location of a fixed path ("/home/Kestrune/nv/...").
std::string resolvePath(const std::string& fixedPath);

// Writes text to tempPath (same folder), flushes it to the medium, gives it
// mode and renames it over path, then flushes the folder. On any failure the
// temporary is removed, path keeps its old content and the answer is false.
bool writeFileAtomically(const std::string& path, const std::string& tempPath, const std::string& text,
                         mode_t mode);

// The whole file; false when it cannot be read.
bool readFile(const std::string& path, std::string& text);

// CRC-16/KERMIT continued over bytes.
unsigned short crcOf(unsigned short crc, const std::string& bytes);

} // namespace nv
