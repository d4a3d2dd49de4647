#pragma once

// Shortening of the six-decimal number texts of the run summary for the text
// lines and titles of the step-heating, profile and detrital plots.

#include <QString>

namespace plotdiff {

// Drops the last k + 2 characters, k being the index of the first "." (-1
// when there is none): 1234.567890 gives "1234." and 12.345678 "12.34".
QString cutNumber(const QString& text);

// Keeps two characters behind the first "." (the first two characters when
// there is no "."): -123.456789 gives "-123.45". A likelihood outside the
// prior gives the words of `likelihoodText`.
QString cutLikelihood(const QString& text);

// The sampler scores a history outside the prior (a heating or cooling rate
// past its limit) with a log-likelihood of -1e30: a penalty, not a fit.
bool isOutsidePrior(double likelihood);

// The likelihood to two decimals, or "outside the prior" for the penalty.
QString likelihoodText(double likelihood);

// Keeps three decimals: 0.731216 gives "0.731".
QString cutWeight(const QString& text);

} // namespace plotdiff
