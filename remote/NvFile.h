// Files of the non-volatile store: paths below the configured root, bounded
// reads, writes that never leave a half-written file behind a power loss, and
// the faults met while reading them.
#pragma once

#include "nv.h"

#include <string>
#include <vector>

namespace nv {

// Group and script files stay small; anything larger is not ours.
constexpr std::size_t MAX_FILE_SIZE = 64 * 1024;

// The real location of a fixed path ("/home/Kestrune/nv/...").
std::string resolvePath(const std::string& fixedPath);

// CRC-16/KERMIT continued over bytes.
unsigned short crcOf(unsigned short crc, const std::string& bytes);

// A fault of a stored file or value, logged at once and kept for the error
// queue: it is queued once the store's lock is released (the queue reads the
// language from the store).
void noteFault(short code, const std::string& logLine);
std::vector<short> takeFaults();
// Keeps a damaged file aside and notes the fault; why completes "<path> ...".
void reportDamagedFile(const std::string& path, const char* why);

} // namespace nv
