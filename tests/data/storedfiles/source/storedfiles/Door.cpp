// The door itself opens files.
#include <fcntl.h>

int door(const char* path)
{
    return ::open(path, O_RDONLY);
}
