#include "out_of_memory.h"

#include <cstdio>
#include <new>

void ThrowOutOfMemory(const char* what)
{
    std::printf(" Out of memory : %s\n", what);
    std::fflush(stdout);
    throw std::bad_alloc();
}
