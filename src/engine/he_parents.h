#pragma once
// The parents of radiogenic He: their molar masses, decay constants, alpha
// yields and isotope shares, in one place for the age equation, the grain
// model, the damage dose, the zoned grain's retention and the helium sheet.
//
// Contents are typed in ppm of the element (a mass fraction); He is made by
// atoms. A content therefore becomes atoms through the element's molar mass,
// and only then through the isotope's share of those atoms: 147Sm is 14.99 %
// of samarium's atoms, so ppm Sm x 0.1499 / 150.36 (not / 147) are the 147Sm
// atoms per microgram.

namespace he_parents {

// Standard atomic weights (g/mol) of the elements (IUPAC).
constexpr double kMolarU = 238.02891;
constexpr double kMolarTh = 232.0377;
constexpr double kMolarSm = 150.36;

// Decay constants per second: 238U and 235U after Jaffey et al. (1971),
// 232Th after Steiger & Jaeger (1977) (1.55125e-10, 9.8485e-10 and
// 4.9475e-11 per year; the values here lie within 0.02 % of them), 147Sm
// 6.54e-12 per year (Lugmair & Marti 1978).
constexpr double kLambdaU238 = 4.91482242e-18;
constexpr double kLambdaU235 = 3.120959769e-17;
constexpr double kLambdaTh232 = 1.567926585e-18;
constexpr double kLambdaSm147 = 2.0724e-19;

// Alphas per decay of each chain; samarium amounts are total Sm, so its
// yield folds in the 147Sm atom share (one alpha each).
constexpr double kAlphaU238 = 8.0;
constexpr double kAlphaU235 = 7.0;
constexpr double kAlphaTh232 = 6.0;
constexpr double kAlphaSm = 0.1499;

// Present-day 238U/235U atom ratio (Steiger & Jaeger 1977).
constexpr double kU238U235Ratio = 137.88;

}  // namespace he_parents
