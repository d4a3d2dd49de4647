#pragma once

#include <QString>
// Grain quantities the helium sheet shows while an analysis is typed: the
// alpha-ejection distance from the parent contents, the grain's mass and
// equivalent-sphere radius from its dimensions, and the sphere's alpha
// retention factor Ft. The age itself comes from the engine's age equation
// (Calc_Age).

namespace he_grain {

enum Mineral { Apatite = 1, Zircon = 2, PotassiumBearing = 3, OtherMineral = 4 };
enum Fragment { WholeGrain = 0, OneTermination = 1, NoTermination = 2 };

// Mean alpha stopping distance (microns) of the 238U, 235U, 232Th and 147Sm
// chains weighted by their present-day alpha production, which goes by
// atoms: ppm over the element's molar mass; 0 for K-Ar/Ar and other
// minerals, and for a grain without parents.
float ejectionDistance(float U, float Th, float Sm, int mineral);

// Grain density in kg/m3: 4650 for zircon, 3200 otherwise.
double density(int mineral);

// Radius of the sphere with the same surface-to-volume ratio (3V/S).
double blockRadius(double length, double width, double thickness);
double cylinderRadius(double length, double radius);

// Equivalent radius of a grain of length L, width W and thickness T (an
// empty thickness is 0: a square section; a width of 0: a sphere of radius
// L). A broken grain (fragment) takes 1.5 R |W| / (R + |W|) with R the
// whole grain's radius (or L when the width is not positive).
double equivalentRadius(double length, double width, double thickness, Fragment fragment);

// Rounded to 0.01 micron.
double roundedRadius(double radius);

// Alpha retention of a sphere of the given radius: 1 - 3x/4 + x^3/16 with x
// the ejection distance over the radius.
double sphereFt(double ejection, double radius);

// The x (ejection distance over radius) of a sphere with retention Ft: the
// trigonometric root of x^3/16 - 3x/4 + (1 - Ft) = 0.
double ejectionRatioForFt(double ft);

// An age worked out from the contents as its field shows it: five
// significant digits or more (two decimals at least, six at most), so that
// the age saved moves less than 0.01 % from the one worked out.
QString ageText(double ageMa);
// The error offered beside a worked-out age: three decimals, and as many
// more (up to the field's six) as a young age's error needs so that it is
// not shown, and saved, as 0.
QString offeredErrorText(double errorMa);

} // namespace he_grain
