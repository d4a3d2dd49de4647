#include "he_grain.h"

#include <cmath>

namespace he_grain {

namespace {

// Alpha stopping distances (microns) of the 238U, 235U, 232Th and 147Sm chains.
const float ApatiteStops[4] = {18.81f, 21.8f, 22.25f, 5.93f};
const float ZirconStops[4] = {15.55f, 18.05f, 18.43f, 4.76f};

// Alphas per chain over the half-life in Gyr; Sm weighted by the 147Sm abundance.
const double W238 = 1.789709172259508;  // 8 / 4.47
const double W235 = 9.943181818181818;  // 7 / 0.704
const double W232 = 0.4270462633451957; // 6 / 14.05
const double W147 = 0.0014141509433962265; // 0.1499 / 106
const double U238Share = 0.99274732;
const double U235Share = 0.00725268;
const double UWeight = 1.8488437002491358; // W238 * U238Share + W235 * U235Share

} // namespace

float ejectionDistance(float U, float Th, float Sm, int mineral)
{
    const float *stops = mineral == Apatite ? ApatiteStops : mineral == Zircon ? ZirconStops : nullptr;
    if (!stops)
        return 0.0f;
    const double concsum = UWeight * U + 6.0 * Th / 14.05 + 0.1499 * Sm / 106.0;
    const float r238 = float(W238 * U / concsum * U238Share);
    const float r235 = float(W235 * U / concsum * U235Share);
    const float r232 = float(W232 * Th / concsum);
    const float r147 = float(W147 * Sm / concsum);
    return stops[0] * r238 + stops[1] * r235 + stops[2] * r232 + stops[3] * r147;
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

double roundedRadius(double radius)
{
    return int(radius * 100.0 + 0.5) * 0.01;
}

double sphereFt(double ejection, double radius)
{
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

} // namespace he_grain
