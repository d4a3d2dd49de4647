#include "bound_text.h"

#include <cstdio>
#include <cstring>

int DigitsToTellApart(double value, double bound)
{
    if (value == bound) return 6;
    for (int digits = 6; digits < 17; digits++) {
        char a[64], b[64];
        std::snprintf(a, sizeof a, "%.*g", digits, value);
        std::snprintf(b, sizeof b, "%.*g", digits, bound);
        if (std::strcmp(a, b) != 0) return digits;
    }
    return 17;
}
