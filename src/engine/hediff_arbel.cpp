// Damage-dependent activation energy and frequency factor of the Willett
// damage model: tables of 900 damage values R (ln R evenly spaced from 0 to
// ln 1e8) with the effective Ea (kJ/mol) and ln(D0/a^2) at each, and their
// spline look-ups.
//
// Only twelve rows of the tables are known to full precision. They are the
// Arrhenius fit of the RDAAM trapping law (Flowers et al. 2009) over a
// temperature range, but no such fit reproduces the twelve rows to their
// printed precision, so the rows in between are filled by monotone piecewise
// cubic Hermite interpolation (Fritsch-Carlson) in the position, i.e. in ln R.
// That keeps Ea strictly increasing (the inverse look-up needs it) and puts
// the maximum of Do exactly at the known peak row.
#include "hediff_models.h"

#include <cmath>

namespace {

constexpr int kRows = 900;
constexpr double kLnRStep = 0.02049018992653211;   // ln(1e8) / 899

struct Anchor {
    int position;
    double Ea;   // kJ/mol
    double Do;   // ln(D0/a^2)
};

// The known rows (their R follows from the position).
constexpr Anchor kAnchors[] = {
    {1, 122.2932366686, 9.7330000023},   {100, 122.2932367424, 9.7330000172},
    {300, 122.2932417791, 9.7330010359}, {500, 122.2937892733, 9.7331097918},
    {600, 122.4093541990, 9.7555625388}, {650, 124.5893908454, 10.1785750208},
    {700, 142.7153889320, 13.5468716828}, {726, 152.1911789199, 14.6611767635},
    {750, 155.2509975643, 14.0534193238}, {800, 156.2416818049, 11.2607950699},
    {850, 156.2890551412, 8.2007049721}, {900, 156.2912532067, 5.1277995262},
};
constexpr int kNAnchors = sizeof(kAnchors) / sizeof(kAnchors[0]);

// Position 0 holds the undamaged values; only positions 1..900 are used.
double tableR[kRows + 1];
double tableEa[kRows + 1];
double tableDo[kRows + 1];
double y2EaOnR[kRows + 1];
double y2DoOnR[kRows + 1];
double y2ROnEa[kRows + 1];
bool tablesBuilt = false;
bool splinesFitted = false;

double sign_of(double v)
{
    return (v > 0.0) - (v < 0.0);
}

// Shape-preserving end slope (three-point formula, limited).
double pchip_end_slope(double h0, double h1, double d0, double d1)
{
    double m = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (sign_of(m) != sign_of(d0)) return 0.0;
    if (sign_of(d0) != sign_of(d1) && std::fabs(m) > 3.0 * std::fabs(d0)) return 3.0 * d0;
    return m;
}

// Fills out[p] for every position from the anchors' values (value(i)).
template <class Value>
void pchip_fill(Value value, double* out)
{
    double h[kNAnchors], delta[kNAnchors], slope[kNAnchors];
    for (int i = 0; i + 1 < kNAnchors; i++) {
        h[i] = kAnchors[i + 1].position - kAnchors[i].position;
        delta[i] = (value(i + 1) - value(i)) / h[i];
    }
    for (int i = 1; i + 1 < kNAnchors; i++) {
        if (delta[i - 1] * delta[i] <= 0.0) {
            slope[i] = 0.0;
        } else {
            const double w1 = 2.0 * h[i] + h[i - 1];
            const double w2 = h[i] + 2.0 * h[i - 1];
            slope[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i]);
        }
    }
    slope[0] = pchip_end_slope(h[0], h[1], delta[0], delta[1]);
    const int n = kNAnchors - 1;
    slope[n] = pchip_end_slope(h[n - 1], h[n - 2], delta[n - 1], delta[n - 2]);

    for (int i = 0; i + 1 < kNAnchors; i++) {
        const int p0 = kAnchors[i].position, p1 = kAnchors[i + 1].position;
        for (int p = p0; p <= p1; p++) {
            const double t = (p - p0) / h[i];
            const double t2 = t * t, t3 = t2 * t;
            out[p] = (2 * t3 - 3 * t2 + 1) * value(i) + (t3 - 2 * t2 + t) * h[i] * slope[i]
                     + (-2 * t3 + 3 * t2) * value(i + 1) + (t3 - t2) * h[i] * slope[i + 1];
        }
        out[p1] = value(i + 1);  // the known rows exactly
    }
}

void build_tables()
{
    for (int p = 1; p <= kRows; p++) tableR[p] = std::exp((p - 1) * kLnRStep);
    tableR[kRows] = 1e8;
    pchip_fill([](int i) { return kAnchors[i].Ea; }, tableEa);
    pchip_fill([](int i) { return kAnchors[i].Do; }, tableDo);
    tableR[0] = 0.0;
    tableEa[0] = 122.29323666837568;
    tableDo[0] = 9.73300002262048;
    tablesBuilt = true;
}

void fit_splines()
{
    if (!tablesBuilt) build_tables();
    spline(tableR, tableEa, kRows, 1e30, 1e30, y2EaOnR);
    spline(tableR, tableDo, kRows, 1e30, 1e30, y2DoOnR);
    spline(tableEa, tableR, kRows, 1e30, 1e30, y2ROnEa);
    splinesFitted = true;
}

}  // namespace

void ArbelTableRow(int p, double* R, double* Ea, double* Do)
{
    if (!tablesBuilt) build_tables();
    if (p < 1 || p > kRows) {
        *R = *Ea = *Do = 0.0;
        return;
    }
    *R = tableR[p];
    *Ea = tableEa[p];
    *Do = tableDo[p];
}

double ArbelEaDo(double Rx, int Ea_or_Do)
{
    // A look-up before the first fit would read unfitted second derivatives;
    // fit on first use instead.
    if (Ea_or_Do == 0 || !splinesFitted) fit_splines();
    // Arguments are held to the tabulated range. Beyond it the end cubics
    // run away: the inverse in particular turns an activation energy a hair
    // below the first row (the fully annealed value EL lies 2e-10 kJ/mol
    // below it) into a damage of 1e8 or more.
    double y = 0.0;
    switch (Ea_or_Do) {
    case 0:
        return 0.0;
    case 1:
        splint(tableR, tableEa, y2EaOnR, kRows, std::fmin(std::fmax(Rx, tableR[1]), tableR[kRows]), &y);
        return y;
    case 2:
        splint(tableR, tableDo, y2DoOnR, kRows, std::fmin(std::fmax(Rx, tableR[1]), tableR[kRows]), &y);
        return y;
    case -1:
        splint(tableEa, tableR, y2ROnEa, kRows, std::fmin(std::fmax(Rx, tableEa[1]), tableEa[kRows]), &y);
        return y;
    default:
        return 0.0;
    }
}
