/*
 * Keeps the store's root folder and the list of pending faults behind one mutex, and leaves the
 * file work to storedfiles. Faults are logged and collected here until takeFaults() hands their
 * codes over.
 */
#include "NvFile.h"

#include "StoredFiles.h"
#include "utilities.h"

#include <cstdio>
#include <mutex>

namespace nv {

namespace {

std::mutex s_mutex;
std::string s_root;
std::vector<short> s_faults;

} // namespace

void setRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_root = root;
    // Fixed paths begin with a slash, so /tmp/nv/ is kept as /tmp/nv and the joined path gets no
    // double one; a root of / becomes empty.
    while (!s_root.empty() && s_root.back() == '/')
        s_root.pop_back();
}

void setWriteFunction(WriteFunction write)
{
    storedfiles::setWriteFunction(write);
}

std::string resolvePath(const std::string& fixedPath)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_root + fixedPath;
}

unsigned short crcOf(unsigned short crc, const std::string& bytes)
{
    for (const char byte : bytes)
        crc = UTcrccalc(crc, static_cast<unsigned char>(byte));
    return crc;
}

void noteFault(short code, const std::string& logLine)
{
    std::fprintf(stderr, "%s\n", logLine.c_str());
    std::lock_guard<std::mutex> lock(s_mutex);
    s_faults.push_back(code);
}

void reportDamagedFile(const std::string& path, const char* why)
{
    const std::string keptAs = storedfiles::setAside(path);
    noteFault(DAMAGED_FILE_ERROR, "Non-volatile store: " + path + " " + why + "; defaults in use, "
                                      + (keptAs.empty() ? "the file could not be kept aside" : "kept as " + keptAs));
}

std::vector<short> takeFaults()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    std::vector<short> faults;
    // The swap under the lock empties the list, so each fault is handed out once.
    faults.swap(s_faults);
    return faults;
}

} // namespace nv
