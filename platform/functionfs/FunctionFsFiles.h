// The endpoint files of a mounted FunctionFS function. The driver does all its
// endpoint I/O through the active FunctionFsFiles so that tests can put a
// scripted control endpoint and socket pairs in place of the kernel's files.
#pragma once

#include <sys/types.h>

#include <string>

namespace functionfs {

// FunctionFS event types read from ep0.
enum : unsigned char { EVENT_BIND, EVENT_UNBIND, EVENT_ENABLE, EVENT_DISABLE, EVENT_SETUP, EVENT_SUSPEND };
enum : unsigned int { EVENT_SIZE = 12 };

class FunctionFsFiles
{
public:
    virtual ~FunctionFsFiles() = default;

    // Plain POSIX calls: -1 with errno on failure.
    virtual int open(const std::string& path, int flags);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* buffer, size_t size);
    virtual int close(int fd);
    // Ends a read blocked on fd (the kernel does that itself when the host
    // disables the function).
    virtual void wake(int fd);

    static FunctionFsFiles& active();
    static void install(FunctionFsFiles* files);
};

} // namespace functionfs
