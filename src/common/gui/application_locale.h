#pragma once
// Numbers read and written the same on every desktop. Every application
// object of either program, and of the window tests, calls this from its
// constructor right after it took the locale from the environment (Qt calls
// setlocale(LC_ALL, "") there): files keep a decimal point whatever the
// desktop's locale, and the windows show numbers as the programs always have,
// with a decimal point. Character set, messages and collation stay the
// desktop's.
void UseFileNumberLocales();
