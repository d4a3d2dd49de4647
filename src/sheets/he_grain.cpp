#include "he_grain.h"

#include <algorithm>
#include <cmath>

#include "he_parents.h"

namespace he_grain {

namespace {

// Alpha stopping distances (microns) of the 238U, 235U, 232Th and 147Sm chains.
const float ApatiteStops[4] = {18.81f, 21.8f, 22.25f, 5.93f};
const float ZirconStops[4] = {15.55f, 18.05f, 18.43f, 4.76f};

} // namespace

float ejectionDistance(float U, float Th, float Sm, int mineral)
{
    // A K-Ar/Ar grain's distance is its J-factor, whatever its contents.
    if (mineral == PotassiumBearing)
        return PotassiumJFactor;
    const float *stops = mineral == Apatite ? ApatiteStops : mineral == Zircon ? ZirconStops : nullptr;
    if (!stops)
        return 0.0f;
    // He is made by atoms: each chain's alphas per second from its parent
    // atoms, the typed ppm over the element's molar mass.
    using namespace he_parents;
    const double uranium = U / kMolarU;
    const double U238Share = kU238U235Ratio / (kU238U235Ratio + 1.0);
    const double U235Share = 1.0 / (kU238U235Ratio + 1.0);
    const double weights[4] = {kAlphaU238 * kLambdaU238 * uranium * U238Share,
                               kAlphaU235 * kLambdaU235 * uranium * U235Share,
                               kAlphaTh232 * kLambdaTh232 * Th / kMolarTh,
                               kAlphaSm * kLambdaSm147 * Sm / kMolarSm};
    const double total = weights[0] + weights[1] + weights[2] + weights[3];
    if (!(total > 0.0))
        return 0.0f;
    double distance = 0.0;
    for (int chain = 0; chain < 4; ++chain)
        distance += stops[chain] * weights[chain] / total;
    return float(distance);
}

double density(int mineral)
{
    return mineral == Zircon ? 4650.0 : 3200.0;
}

double blockRadius(double length, double width, double thickness)
{
    return 1.5 * length * width * thickness / (length * (width + thickness) + width * thickness);
}

double cylinderRadius(double length, double radius)
{
    return 1.5 * length * radius / (length + radius);
}

double equivalentRadius(double length, double width, double thickness, Fragment fragment)
{
    if (thickness <= 0.0)
        thickness = width;
    double radius = length;
    if (width > 0.0)
        radius = blockRadius(length, width, thickness);
    if (fragment != WholeGrain) {
        const double whole = std::fabs(width > 0.0 ? radius : length);
        radius = 1.5 * whole * std::fabs(width) / (whole + std::fabs(width));
    }
    return radius;
}

double lengthForRadius(double radius, double width, double thickness)
{
    if (!(radius > 0.0))
        return -1.0;
    if (width == 0.0)
        return radius;
    if (!(width > 0.0))
        return -1.0;
    if (thickness <= 0.0)
        thickness = width;
    // blockRadius solved for the length: R (L (W + T) + W T) = 1.5 L W T.
    const double section = width * thickness;
    const double room = 1.5 * section - radius * (width + thickness);
    if (!(room > 0.0))
        return -1.0;
    return radius * section / room;
}

double roundedRadius(double radius)
{
    return int(radius * 100.0 + 0.5) * 0.01;
}

double sphereFt(double ejection, double radius)
{
    if (!(ejection > 1.0e-12) || !(radius > 0.0))
        return 1.0;
    if (ejection >= 2.0 * radius)
        return 0.0;
    const double rr = ejection / radius;
    return 1.0 - 0.75 * rr + 0.0625 * rr * rr * rr;
}

double ejectionRatioForFt(double ft)
{
    const double p = -12.0;
    const double q = 16.0 * (1.0 - ft);
    return 2.0 * std::sqrt(-p / 3.0)
           * std::cos(std::acos((1.5 * q / p) * std::sqrt(-3.0 / p)) * 0.33333 - 3.14159265359 * 0.6666666666666666);
}

QString ageText(double ageMa)
{
    // An Ft of 0 (a grain too small to keep any alphas) corrects to no finite age.
    const int magnitude = ageMa > 0 && std::isfinite(ageMa) ? int(std::floor(std::log10(ageMa))) : 0;
    const int decimals = std::max(2, std::min(6, 4 - magnitude));
    return QString::number(ageMa, 'f', decimals);
}

QString offeredErrorText(double errorMa)
{
    const int magnitude = errorMa > 0 && std::isfinite(errorMa) ? int(std::floor(std::log10(errorMa))) : 0;
    const int decimals = std::max(3, std::min(6, 1 - magnitude));
    return QString::number(errorMa, 'f', decimals);
}

// ---- Units of the amounts ---------------------------------------------------------------

namespace {

const double MolarVolume = 22413.6; // cc per mole
const double Avogadro = 6.022e23;
const double MolarMass[3] = {he_parents::kMolarU, he_parents::kMolarTh, he_parents::kMolarSm};

} // namespace

bool parentUnitNeedsMass(int unit)
{
    return unit == ParentNmol || unit == ParentAtoms;
}

bool heUnitNeedsMass(int unit)
{
    return unit == Ncc || unit == HeNmol || unit == HeAtoms;
}

double parentToPpm(double amount, int unit, int parent, double massGrams)
{
    const double molar = MolarMass[std::max(0, std::min(2, parent))];
    if (unit == ParentAtoms)
        return amount * 1e6 / Avogadro * molar / massGrams;
    if (unit == ParentNmol)
        return amount * 1e-9 * molar / massGrams * 1e6;
    return amount;
}

double heToNccPerGram(double amount, int unit, double massGrams)
{
    switch (unit) {
    case Ncc: return amount / massGrams;
    case NmolPerGram: return amount * MolarVolume;
    case HeNmol: return amount * MolarVolume / massGrams;
    case HeAtoms: return amount / (Avogadro * 1e-9 / MolarVolume) / massGrams;
    default: return amount;
    }
}

GrainMass grainMass(double L, double W, double H, int mineral)
{
    const double rho = density(mineral);
    GrainMass m;
    m.radius = L;
    if (L > 0 && H > 0 && W > 0) {
        m.grams = rho * H * W * L * 1000 * 1e-18;
        m.shape = "parallelapiped";
    }
    if (H <= 0)
        H = W;
    if (W == 0) {
        if (m.grams < 0) {
            m.grams = rho * 4.188666666666666 * L * L * L * 1000 * 1e-18;
            m.shape = "spherical";
        }
    } else if (W > 0) {
        if (m.grams < 0) {
            m.grams = rho * L * W * H * 1000 * 1e-18;
            m.shape = "parallelapiped";
        }
        m.radius = blockRadius(L, W, H);
    } else {
        W = -W;
        if (m.grams < 0) {
            m.grams = rho * W * 3.1415 * W * H * 1000 * 1e-18;
            m.shape = "cylindrical";
        }
        m.radius = cylinderRadius(L, W);
    }
    return m;
}

double Amounts::massGrams() const
{
    if (!hasVolume)
        return -1.0;
    return grainMass(length, width, thickness, mineral).grams;
}

bool Amounts::convertible() const
{
    return (!parentUnitNeedsMass(parentUnit) && !heUnitNeedsMass(heUnit)) || massGrams() > 0;
}

double Amounts::ppm(int parent) const
{
    const double mass = parentUnitNeedsMass(parentUnit) ? massGrams() : 1.0;
    return parentToPpm(text[parent].toDouble(), parentUnit, parent, mass);
}

double Amounts::nccPerGram() const
{
    const double mass = heUnitNeedsMass(heUnit) ? massGrams() : 1.0;
    return heToNccPerGram(he.toDouble(), heUnit, mass);
}

QString Amounts::ppmText(int parent) const
{
    if (parentUnit == Ppm || text[parent].isEmpty())
        return text[parent];
    return convertedText(ppm(parent));
}

QString Amounts::nccPerGramText() const
{
    if (heUnit == NccPerGram || he.isEmpty())
        return he;
    return convertedText(nccPerGram());
}

float Amounts::ejection() const
{
    // Each content over the same mass: any mass gives the same shares.
    double contents[3];
    for (int k = 0; k < 3; ++k)
        contents[k] = parentToPpm(text[k].toDouble(), parentUnit, k, 1.0);
    return ejectionDistance(float(contents[0]), float(contents[1]), float(contents[2]), mineral);
}

QString convertedText(double value)
{
    // Within the 20 decimals the amount fields take, so that the sheet reads
    // back what it writes: a content of 4e-11 ppm keeps 10 digits.
    const int exponent = value != 0.0 && std::isfinite(value) ? int(std::floor(std::log10(std::fabs(value)))) : 0;
    const int digits = std::min(12, 20 + exponent + 1);
    if (digits < 1)
        return QStringLiteral("0");
    return QString::number(value, 'g', digits);
}

} // namespace he_grain
