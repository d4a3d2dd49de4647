#pragma once
// A zoned (U-Th-Sm)/He grain as a zoning gives it, apart from any run: the
// exact volume means of its parents and the share of its alphas it keeps.
// The run corrects the zoned grain of a sample with this Ft, and the helium
// sheet shows the same Ft beside the grain while it is typed, with the
// means as the grain's bulk contents (the run's radial grid averages to
// them within its spacing).
//
// A zoning is a signed count n of zone points (negative: the contents are
// linear between points) and, per point from the centre to the grain's edge,
// its radius and U, Th and Sm (ppm). Stepwise, a point's contents hold from
// it out to the next point (the first point's also inside it); linear, they
// run straight between points. The last point is the grain's edge.

#include <vector>

struct GrainZoning {
    int signedCount = 0;
    const double *radius = nullptr;  // ascending, the last one the edge
    const double *U = nullptr;
    const double *Th = nullptr;
    const double *Sm = nullptr;
};

// A zoning that holds its own rows.
struct GrainZoningRows {
    int signedCount = 0;
    std::vector<double> radius, U, Th, Sm;

    void add(double r, double u, double th, double sm)
    {
        radius.push_back(r);
        U.push_back(u);
        Th.push_back(th);
        Sm.push_back(sm);
    }
    GrainZoning zoning() const { return GrainZoning{signedCount, radius.data(), U.data(), Th.data(), Sm.data()}; }
};

// The volume mean of one parent's contents over the sphere the zoning fills:
// 3/R^3 times the integral of c(r) r^2 from the centre to the edge R, worked
// out exactly for steps and straight pieces. One point is the grain's
// contents throughout; no edge above 0 gives the first point's contents.
double ZoningVolumeMean(const GrainZoning &zoning, const double *contents);

// Alpha-ejection factor Ft of the zoned grain: the share of its alphas that
// stop inside it, each parent's at its own stopping distance (238U chain for
// uranium, 232Th, 147Sm) and weighted by its present-day alpha production in
// atoms. Only the parents the analysis holds count (withU, withTh, withSm:
// its bulk content above 0). Radii in metres. Returns -1 when the zoning
// makes no alphas of those parents or has no edge above 0.
double ZoningRetainedFraction(const GrainZoning &zoning, bool withU, bool withTh, bool withSm);
