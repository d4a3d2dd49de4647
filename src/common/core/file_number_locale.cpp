#include "file_number_locale.h"

#include <clocale>

void KeepFileNumbersLocaleFree()
{
    std::setlocale(LC_NUMERIC, "C");
}
