#pragma once
// The system's own text for an error number, in the language of the current
// locale, as the programs show it (through strerror): a test compares with
// it, not with English words, so that it passes on a German desktop too.
#include <QString>

#include <cstring>

inline QString systemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}
