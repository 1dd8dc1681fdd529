/*
 * Hands endpoint I/O straight to the POSIX calls and keeps one process-wide pointer to the
 * implementation in use, which starts at the real files.
 */
#include "FunctionFsFiles.h"

#include <fcntl.h>
#include <unistd.h>

namespace functionfs {

namespace {

FunctionFsFiles s_realFiles;
FunctionFsFiles* s_active = &s_realFiles;

} // namespace

int FunctionFsFiles::open(const std::string& path, int flags)
{
    return ::open(path.c_str(), flags);
}

ssize_t FunctionFsFiles::read(int fd, void* buffer, size_t size)
{
    return ::read(fd, buffer, size);
}

ssize_t FunctionFsFiles::write(int fd, const void* buffer, size_t size)
{
    return ::write(fd, buffer, size);
}

int FunctionFsFiles::close(int fd)
{
    return ::close(fd);
}

void FunctionFsFiles::wake(int)
{
}

FunctionFsFiles& FunctionFsFiles::active()
{
    return *s_active;
}

// Only the pointer is kept, so files must outlive its use here.
void FunctionFsFiles::install(FunctionFsFiles* files)
{
    s_active = files ? files : &s_realFiles;
}

} // namespace functionfs
