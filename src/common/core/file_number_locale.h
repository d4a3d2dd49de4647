#pragma once
// Every file of either program holds its numbers with a decimal point,
// whatever the desktop's locale. The C library's number routines (strtod,
// sscanf, printf, atof and what is built on them, std::to_string among them)
// follow the locale's LC_NUMERIC, which an application object takes from the
// environment at its start: on a German or French desktop they would read
// "0.0" as 0 and write 0.5 as "0,5". This puts LC_NUMERIC back to the C locale
// and leaves the other categories (character set, messages, collation) as the
// desktop has them. Call it after anything that sets the locale from the
// environment; the windows' application object does so through the start-up
// hook in common/gui.
void KeepFileNumbersLocaleFree();

