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

// The distance (microns) a K-Ar/Ar grain is given: its J-factor.
constexpr float PotassiumJFactor = 9.54f;

// Mean alpha stopping distance (microns) of the 238U, 235U, 232Th and 147Sm
// chains weighted by their present-day alpha production, which goes by
// atoms: ppm over the element's molar mass; the J-factor for K-Ar/Ar; 0 for
// other minerals, and for a grain without parents.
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

// The length of a whole grain of the given width and thickness (a width of
// 0: a sphere, whose length is its radius; an empty thickness: a square
// section) whose equivalent radius is `radius`; -1 when no length gives it
// (a prism's radius stays below 1.5 W T / (W + T) however long it is).
double lengthForRadius(double radius, double width, double thickness);

// Rounded to 0.01 micron.
double roundedRadius(double radius);

// Alpha retention of a sphere of the given radius: 1 - 3x/4 + x^3/16 with x
// the ejection distance over the radius; 0 for a grain smaller than half the
// distance (every alpha leaves it), as the run takes it; 1 without ejection.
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

// ---- Units of the amounts ---------------------------------------------------------------

// The U, Th and Sm list and the He list of the sheet, in their order. The
// working file holds ppm and ncc per gram.
enum ParentUnit { Ppm = 0, ParentNmol = 1, ParentAtoms = 2 };
enum HeUnit { NccPerGram = 0, Ncc = 1, NmolPerGram = 2, HeNmol = 3, HeAtoms = 4 };
enum Parent { Uranium = 0, Thorium = 1, Samarium = 2 };

// A unit that gives the whole grain's amount, which the grain's mass turns
// into a content.
bool parentUnitNeedsMass(int unit);
bool heUnitNeedsMass(int unit);

// An amount of the parent in the unit given as ppm of a grain of the mass
// (grams).
double parentToPpm(double amount, int unit, int parent, double massGrams);
// An amount of He in the unit given as ncc per gram of a grain of the mass.
double heToNccPerGram(double amount, int unit, double massGrams);

// A grain's mass (grams) from its dimensions as the sheet takes them: a
// sphere of radius L without width, a block L x W x H (a square section
// without H), a cylinder of length H and radius |W| for a negative width.
// Also the equivalent-sphere radius and the shape's name; -1 grams when
// the dimensions give none.
struct GrainMass {
    double grams = -1.0;
    double radius = 0.0;
    const char *shape = "";
};
GrainMass grainMass(double L, double W, double H, int mineral);

// One analysis as the sheet holds it: the amounts as given (the text
// typed or read, in the unit picked beside it), the grain's dimensions and
// mineral. Everything the working file keeps of the amounts, and every
// value derived from them, is worked out from this alone, so that no order
// of typing, units or calculations can leave a value behind.
struct Amounts {
    QString text[3]; // U, Th, Sm as given
    int parentUnit = Ppm;
    QString he;
    int heUnit = NccPerGram;
    double length = 0, width = 0, thickness = 0;
    int mineral = Apatite;
    // False for a grain given by its radius alone (an infinite cylinder or
    // slab): it has no volume, so no mass turns its whole amounts into
    // contents; never a sphere's of that radius in its place.
    bool hasVolume = true;

    double massGrams() const;
    // False when a unit needs the grain's mass and the dimensions give none.
    bool convertible() const;
    // In the working file's units (ppm, ncc per gram); 0 for an empty text.
    double ppm(int parent) const;
    double nccPerGram() const;
    // The text the working file keeps: the text given when it is in the
    // file's unit (every digit of it), else the conversion in full.
    QString ppmText(int parent) const;
    QString nccPerGramText() const;
    // The mean ejection distance of the grain's parents (the mass cancels:
    // a grain of unknown size already has one).
    float ejection() const;
};

// A number converted into the working file's units, written with the
// digits that keep it within a part in 10^12 (fewer for a number so small
// that they would pass the fields' 20 decimals).
QString convertedText(double value);

} // namespace he_grain
