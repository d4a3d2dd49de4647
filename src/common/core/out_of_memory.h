#pragma once
// What a routine of either engine does when an allocation fails: it says
// what it could not hold on standard output and throws std::bad_alloc. It
// never ends the program: the window that started the run catches the
// exception, says the run stopped for want of memory, and keeps the user's
// data and files.

[[noreturn]] void ThrowOutOfMemory(const char* what);
