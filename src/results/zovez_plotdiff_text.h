#pragma once

// Shortening of the six-decimal number texts of the run summary for the text
// lines and titles of the step-heating, profile and detrital plots.

#include <QString>

namespace plotdiff {

// Drops the last k + 2 characters, k being the index of the first "." (-1
// when there is none): 1234.567890 gives "1234." and 12.345678 "12.34".
QString cutNumber(const QString& text);

// Keeps two characters behind the first "." (the first two characters when
// there is no "."): -123.456789 gives "-123.45".
QString cutLikelihood(const QString& text);

// Keeps three decimals: 0.731216 gives "0.731".
QString cutWeight(const QString& text);

} // namespace plotdiff
