// Implicit diffusion steps of the He grain model: the Crank-Nicolson finite
// differences for a uniform diffusivity (series fall-back and the cylinder
// of a broken crystal), the tridiagonal solver, production with per-parent
// ejection factors, and the finite-volume step in the modes of its grid.
#include "he_parents.h"
#include "hediff.h"
#include "hediff_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

constexpr double kCrankNicolson = 0.5;   // weight of the new time level
constexpr int kMaxSubSteps = 200;        // sub-steps of one diffusion step
constexpr int kMaxBrokenSubSteps = 50;   // ... for a broken-crystal cylinder
constexpr double kGas = 8.31451;         // J/(mol K)

}  // namespace

// ---------------------------------------------------------------------------
// Tridiagonal solve on rows 1..Nn (no pivoting: the callers' systems are
// diagonally dominant), eliminating from both ends towards a meeting row:
// the two halves are independent chains that run side by side, each half
// as long as one sweep over all rows. The elimination of the matrix alone is
// separate from the solve, so that a caller solving many right-hand sides
// with one matrix eliminates once; the solve is by multiplications.
namespace {

// Rows 1..meet-1 are eliminated downwards (pivots P), rows n..meet+1
// upwards (pivots Q), and the meeting row takes both (pivot R). Arrays of
// n + 1 entries.
struct TwistedFactors {
    double* inversePivot;  // 1/P_j above the meeting row, 1/R at it, 1/Q_j below
    double* fromAbove;     // a_j/P_{j-1}, rows 2..meet
    double* fromBelow;     // c_j/Q_{j+1}, rows meet..n-1
    double* back;          // c_j/P_j above the meeting row, a_j/Q_j below
    int meet;
};

// One step of the recurrence of the minors m_j = b_j m_{j-1} - ac m_{j-2}
// whose ratios are the pivots: it has no division in its chain, so the
// divisions for the pivots' inverses overlap instead of waiting for one
// another. Minors past 2^+-600 are scaled, with their predecessor, by a
// power of two (exactly).
void minors_step(double bj, double ac, double& previous, double& current, double* inversePivot)
{
    constexpr double kLarge = 0x1p600, kSmall = 0x1p-600;
    const double next = bj * current - ac * previous;
    *inversePivot = current / next;
    previous = current;
    current = next;
    if (std::fabs(current) > kLarge) {
        current *= kSmall;
        previous *= kSmall;
    } else if (std::fabs(current) < kSmall) {
        current *= kLarge;
        previous *= kLarge;
    }
}

void twisted_factor(const double* a, const double* b, const double* c, int n, TwistedFactors& e)
{
    const int m = (n + 1) / 2;
    e.meet = m;
    double* inverse = e.inversePivot;
    double topPrevious = 1.0, top = b[1], bottomPrevious = 1.0, bottom = b[n];
    if (m > 1) inverse[1] = 1.0 / b[1];
    if (n > m) inverse[n] = 1.0 / b[n];
    // The two chains side by side: row 1 + i from the top, row n - i from
    // the bottom (which has as many rows as the top, or one more).
    int i = 1;
    for (; i < m - 1; i++) {
        minors_step(b[1 + i], a[1 + i] * c[i], topPrevious, top, &inverse[1 + i]);
        minors_step(b[n - i], c[n - i] * a[n - i + 1], bottomPrevious, bottom, &inverse[n - i]);
    }
    for (; i < n - m; i++) minors_step(b[n - i], c[n - i] * a[n - i + 1], bottomPrevious, bottom, &inverse[n - i]);
    for (int j = 2; j <= m; j++) e.fromAbove[j] = a[j] * inverse[j - 1];
    for (int j = m; j < n; j++) e.fromBelow[j] = c[j] * inverse[j + 1];
    for (int j = 1; j < m; j++) e.back[j] = c[j] * inverse[j];
    for (int j = m + 1; j <= n; j++) e.back[j] = a[j] * inverse[j];
    double pivot = b[m];
    if (m > 1) pivot -= e.fromAbove[m] * c[m - 1];
    if (m < n) pivot -= e.fromBelow[m] * a[m + 1];
    inverse[m] = 1.0 / pivot;
}

void twisted_solve(const TwistedFactors& e, const double* f, int n, double* t)
{
    const int m = e.meet;
    // Eliminate towards the meeting row from both ends (t holds the
    // eliminated right-hand sides; the latest of each chain is carried in a
    // register), solve it, and substitute outwards. The top chain has
    // m - 1 rows, the bottom one n - m: as many, or one more.
    const int topRows = m - 1, bottomRows = n - m;
    double up = 0.0, down = 0.0;
    if (topRows > 0) t[1] = up = f[1];
    if (bottomRows > 0) t[n] = down = f[n];
    int i = 1;
    for (; i < topRows; i++) {
        t[1 + i] = up = f[1 + i] - e.fromAbove[1 + i] * up;
        t[n - i] = down = f[n - i] - e.fromBelow[n - i] * down;
    }
    for (; i < bottomRows; i++) t[n - i] = down = f[n - i] - e.fromBelow[n - i] * down;
    double meeting = f[m];
    if (topRows > 0) meeting -= e.fromAbove[m] * up;
    if (bottomRows > 0) meeting -= e.fromBelow[m] * down;
    t[m] = up = down = meeting * e.inversePivot[m];
    for (i = 1; i <= topRows; i++) {
        t[m - i] = up = t[m - i] * e.inversePivot[m - i] - e.back[m - i] * up;
        t[m + i] = down = t[m + i] * e.inversePivot[m + i] - e.back[m + i] * down;
    }
    for (; i <= bottomRows; i++) t[m + i] = down = t[m + i] * e.inversePivot[m + i] - e.back[m + i] * down;
}

}  // namespace

// The implicit steps solve the spherical diffusion equation for u = r C,
// du/dt = D d2u/dr2 + r P, by the Crank-Nicolson scheme (Crank & Nicolson
// 1947; Crank 1975, ch. 8), as Ketcham (2005, Rev. Mineral. Geochem. 58)
// describes for He; Gaussian elimination of a tridiagonal system (Press et
// al. 1992, sect. 2.4), here from both ends.
void tridiag(double* a, double* b, double* c, double* f, int Nn_, double* t)
{
    if (Nn_ < 1) return;
    constexpr int kStackRows = FD_MAX_NODES + 2;
    double stackStore[4 * kStackRows];
    std::vector<double> heapStore;
    double* store = stackStore;
    int rows = kStackRows;
    if (Nn_ + 1 > kStackRows) {
        rows = Nn_ + 2;
        heapStore.assign(4 * static_cast<size_t>(rows), 0.0);
        store = heapStore.data();
    }
    TwistedFactors e{store, store + rows, store + 2 * rows, store + 3 * rows, 0};
    twisted_factor(a, b, c, Nn_, e);
    twisted_solve(e, f, Nn_, t);
}

// ---------------------------------------------------------------------------
void get_prodF_FD(double time, double* U238n, double* U235n, double* T232n, double* Sm147n,
                  double SplaceU_, double SplaceTh_, double SplaceSm_, double* P, double* Pno_alpha)
{
    auto decay = [time](double* amount, double lambda) {
        const double survive = std::exp(-lambda * time);
        const double made = *amount * (1.0 - survive);
        *amount *= survive;
        return made;
    };
    const double p1 = decay(U238n, l238);
    const double p2 = decay(U235n, l235);
    const double p3 = decay(T232n, l232);
    const double p4 = decay(Sm147n, l147);
    *Pno_alpha = 8.0 * p1 + 7.0 * p2 + 6.0 * p3 + 0.1499 * p4;
    *P = (8.0 * p1 + 7.0 * p2) * SplaceU_ + 6.0 * p3 * SplaceTh_ + 0.1499 * p4 * SplaceSm_;
}

// ---------------------------------------------------------------------------
// Number of implicit sub-steps for a step of dtbig at diffusivity D. A zero
// (or negative) diffusivity has no stability limit, so one step suffices.
static int fd_substeps(double dtbig, double dr_, double D)
{
    if (!(D > 0.0)) return 1;
    const double n = std::floor(dtbig / (0.5 * dr_ * dr_ / D));
    if (!(n >= 1.0)) return 1;
    return n > kMaxSubSteps ? kMaxSubSteps : static_cast<int>(n);
}

namespace {

// The curvature terms beta/(2 dr r_i) of rows 2..n2 of the last grid and
// geometry asked for: the grain model's sub-steps all use one grid.
struct GridCurvature {
    double beta = 0.0, drr = 0.0;
    int rows = 0;
    double r[FD_MAX_NODES + 2];
    double curv[FD_MAX_NODES + 2];
};
GridCurvature lastGrid;

const double* grid_curvature(const double* rAfd, int n2, double beta, double drr)
{
    GridCurvature& g = lastGrid;
    bool same = g.rows == n2 && g.beta == beta && g.drr == drr;
    for (int i = 2; same && i <= n2; i++) same = g.r[i] == rAfd[i];
    if (!same) {
        g.rows = n2;
        g.beta = beta;
        g.drr = drr;
        for (int i = 2; i <= n2; i++) {
            g.r[i] = rAfd[i];
            g.curv[i] = beta / (2.0 * drr * rAfd[i]);
        }
    }
    return g.curv;
}

}  // namespace

void FiniteDiff(double* FD2, double D, double dtbig, double* rAfd, int n1, double HeProd,
                float* splace_, double beta, int Broken)
{
    if (n1 < 3 || n1 > FD_MAX_NODES) {
        printf("FiniteDiff: %d nodes is outside 3..%d; profile left unchanged\n", n1, FD_MAX_NODES);
        return;
    }
    const double drr = rAfd[2] - rAfd[1];
    int nstep = fd_substeps(dtbig, drr, D);
    if (Broken == 1 && nstep > kMaxBrokenSubSteps) {
        nstep = kMaxBrokenSubSteps;
        if (HaveBrokenCrystals == 2) {
            for (int i = 0; i <= n1; i++) FD2[i] = 0.0;
            return;
        }
    }
    const double prod = (nstep > 1) ? HeProd / nstep : HeProd;
    const double dt = dtbig / nstep;
    const double f1 = kCrankNicolson * dt * D;
    const double f2 = (1.0 - kCrankNicolson) * dt * D;
    const double dr2 = drr * drr;
    const int n2 = n1 - 1;

    // The matrix is the same at every sub-step: it is set up and eliminated
    // once, each sub-step forms its right-hand side and solves.
    double a[FD_MAX_NODES + 2], b[FD_MAX_NODES + 2], c[FD_MAX_NODES + 2], d[FD_MAX_NODES + 2];
    double inversePivot[FD_MAX_NODES + 2], fromAbove[FD_MAX_NODES + 2];
    double fromBelow[FD_MAX_NODES + 2], back[FD_MAX_NODES + 2];
    TwistedFactors e{inversePivot, fromAbove, fromBelow, back, 0};
    double w[FD_MAX_NODES + 2];
    const double* curv = grid_curvature(rAfd, n2, beta, drr);
    const double inverseDr2 = 1.0 / dr2;
    // Centre: zero gradient, the limit r -> 0 with a mirrored neighbour.
    a[1] = 0.0;
    b[1] = -1.0 - 2.0 * f1 * (beta + 1.0) * inverseDr2;
    c[1] = 2.0 * f1 * (beta + 1.0) * inverseDr2;
    for (int i = 2; i <= n2; i++) {
        a[i] = f1 * (inverseDr2 - curv[i]);
        b[i] = -1.0 - 2.0 * f1 * inverseDr2;
        c[i] = f1 * (inverseDr2 + curv[i]);
    }
    c[n2] = 0.0;  // coupling to the rim dropped: the rim holds 0
    twisted_factor(a, b, c, n2, e);
    FD2[n1] = 0.0;  // the rim is held at zero concentration
    for (int step = 0; step < nstep; step++) {
        for (int i = 1; i <= n1; i++) w[i] = FD2[i];
        d[1] = -w[1] - 2.0 * f2 * (beta + 1.0) * (w[2] - w[1]) * inverseDr2 - splace_[0] * prod;
        for (int i = 2; i <= n2; i++)
            d[i] = -w[i] - f2 * ((w[i - 1] - 2.0 * w[i] + w[i + 1]) * inverseDr2 + curv[i] * (w[i + 1] - w[i - 1]))
                   - splace_[i - 1] * prod;
        twisted_solve(e, d, n2, FD2);
        FD2[n1] = 0.0;
    }
}
// ---------------------------------------------------------------------------
// Finite-volume step (Patankar 1980, ch. 4: the flux between two shells
// through their interface). The grain is cut into Nn shells of width dr, each with
// its mean concentration at its middle; the rim face is held at 0, half a
// shell from the outer shell's middle. The retained He is the sum over the
// shells, so a thin depleted rim (a cold grain) is neither lost nor counted
// twice, as it was by a node on the rim itself, whose half-width shell took
// no production: that error fell only as dr, about 0.5 % of a cylinder's
// age on 50 intervals, here it falls as dr^2. The profile on the nodes
// p = 1 (centre) .. Nn+1 (rim) that the outputs read is formed from the shells.
//
// The diffusivity is uniform over the grain (every writer of Dmean_FD fills
// it so), so the semi-discrete system of a sub-step is dH/dt = D L H +
// production, with L fixed by the grid and the geometry.
//
// L is symmetric in the volume-weighted inner product, so it has real
// negative eigenvalues and volume-orthogonal modes. The profile is carried in
// those modes, and a sub-step at constant D and production rate advances each
// mode exactly: no stability or accuracy limit ties the step to dr^2/D, which
// bounded the explicit-size inner steps of an implicit scheme (up to 200 per
// sub-step, each a tridiagonal solve, 100-200 times the cost of the series
// path of a sphere). The modes of a grid and geometry are worked out once per
// process. The nodal profile is formed only where it is read: at the end of
// the call, for the fragment routines, and its centre and rim neighbour for the
// running integrals.
//
// The grain's own solution is one instance. A broken crystal also needs the
// profiles of the two shapes its fragments are cut from, a sphere (the
// terminations) and an infinite cylinder (the prism) of the grain's radius;
// where the grain's own geometry is not that shape a companion instance with
// the same production and diffusivities supplies it.
namespace {

constexpr int kMaxCylinderSubSteps = 50;  // as FiniteDiff for a broken-crystal cylinder
constexpr int kProductionGroups = 3;      // U chains, Th, Sm: the zoning factors differ

// Eigen-decomposition of a symmetric tridiagonal matrix by the implicit QL
// method with Wilkinson shifts: diag[0..n-1] becomes the eigenvalues and the
// columns of vectors (row-major n x n, identity on entry) the eigenvectors.
// offDiag[i] couples rows i and i+1; it is destroyed. Returns false when a
// value fails to converge.
bool symmetric_tridiagonal_eigen(int n, double* diag, double* offDiag, double* vectors)
{
    offDiag[n - 1] = 0.0;
    for (int l = 0; l < n; l++) {
        for (int iteration = 0;; iteration++) {
            int m = l;
            for (; m < n - 1; m++) {
                const double scale = std::fabs(diag[m]) + std::fabs(diag[m + 1]);
                if (std::fabs(offDiag[m]) <= 1e-16 * scale) break;
            }
            if (m == l) break;
            if (iteration == 60) return false;
            double g = (diag[l + 1] - diag[l]) / (2.0 * offDiag[l]);
            double r = std::hypot(g, 1.0);
            g = diag[m] - diag[l] + offDiag[l] / (g + std::copysign(r, g));
            double sine = 1.0, cosine = 1.0, p = 0.0;
            int i = m - 1;
            for (; i >= l; i--) {
                double f = sine * offDiag[i];
                const double b = cosine * offDiag[i];
                r = std::hypot(f, g);
                offDiag[i + 1] = r;
                if (r == 0.0) {
                    diag[i + 1] -= p;
                    offDiag[m] = 0.0;
                    break;
                }
                sine = f / r;
                cosine = g / r;
                g = diag[i + 1] - p;
                r = (diag[i] - g) * sine + 2.0 * cosine * b;
                p = sine * r;
                diag[i + 1] = g + p;
                g = cosine * r - b;
                for (int k = 0; k < n; k++) {
                    double* row = vectors + static_cast<size_t>(k) * n;
                    f = row[i + 1];
                    row[i + 1] = sine * row[i] + cosine * f;
                    row[i] = cosine * row[i] - sine * f;
                }
            }
            if (r == 0.0 && i >= l) continue;
            diag[l] -= p;
            offDiag[l] = g;
            offDiag[m] = 0.0;
        }
    }
    return true;
}

// The modes of the operator on n shells and geometry exponent geom, in units
// of the shell width: the physical rates are lambda D / dr^2.
struct FVModes {
    int n = 0;
    double geom = -1.0;
    bool ok = false;
    std::vector<double> lambda;     // eigenvalues (< 0)
    std::vector<double> toShell;    // n x n: shell c of mode i is toShell[c n + i] (profile = sum over modes)
    std::vector<double> fromShell;  // n x n: mode i of shell c is fromShell[c n + i] (volume-weighted projection)
    std::vector<double> retained;   // integral over r/rmax of r^geom H of each mode
    double producedWeight = 0.0;    // the same integral of a uniform unit concentration: 1/(geom + 1)
};

void build_modes(FVModes& m, int n, double geom)
{
    m.n = n;
    m.geom = geom;
    const double pw = geom + 1.0;
    // Shell c (1-based) spans [c-1, c]; its volume per unit solid angle and
    // its outer face area, in dr units.
    std::vector<double> volume(n + 1), area(n + 1), diag(n), off(n);
    for (int c = 1; c <= n; c++) {
        volume[c] = (std::pow(c, pw) - std::pow(c - 1, pw)) / pw;
        area[c] = std::pow(c, geom);
    }
    // Conductances: one width between shell middles, half a width from the
    // outer middle to the rim; no flux through the centre.
    for (int c = 1; c <= n; c++) {
        const double inner = c > 1 ? area[c - 1] : 0.0;
        const double outer = c < n ? area[c] : 2.0 * area[c];
        diag[c - 1] = -(inner + outer) / volume[c];
    }
    // Symmetrised couplings: the face area over sqrt of the two volumes.
    for (int c = 1; c < n; c++) off[c - 1] = area[c] / std::sqrt(volume[c] * volume[c + 1]);
    std::vector<double> q(static_cast<size_t>(n) * n, 0.0);
    for (int c = 0; c < n; c++) q[static_cast<size_t>(c) * n + c] = 1.0;
    m.ok = symmetric_tridiagonal_eigen(n, diag.data(), off.data(), q.data());
    m.lambda = diag;
    m.toShell.assign(q.size(), 0.0);
    m.fromShell.assign(q.size(), 0.0);
    m.retained.assign(n, 0.0);
    const double toFraction = 1.0 / std::pow(n, pw);
    for (int c = 1; c <= n; c++) {
        const double root = std::sqrt(volume[c]);
        for (int i = 0; i < n; i++) {
            const double qci = q[static_cast<size_t>(c - 1) * n + i];
            m.toShell[static_cast<size_t>(c - 1) * n + i] = qci / root;
            m.fromShell[static_cast<size_t>(c - 1) * n + i] = qci * root;
            m.retained[i] += volume[c] * toFraction * qci / root;
        }
    }
    m.producedWeight = 1.0 / pw;
}

// The modes of (Nn, geometry), built at their first use; a deque keeps the
// ones handed out in place as others are added.
const FVModes& modes_for(int n, double geom)
{
    static std::deque<FVModes> known;
    for (const FVModes& m : known)
        if (m.n == n && m.geom == geom) return m;
    known.emplace_back();
    build_modes(known.back(), n, geom);
    return known.back();
}

struct FVState {
    bool started = false;
    double geom = 2.0;       // exponent of r in the conservation law
    int maxSubSteps = kMaxSubSteps;
    bool emptyWhenCapped = false;  // the fast broken-crystal approximation applies
    const FVModes* modes = nullptr;
    double parent[4] = {};   // 238U, 235U, 232Th, 147Sm: every node holds the same amounts
    int groups = 1;          // production profiles: 1, or one per parent group of a zoned grain
    int zoned = 0;           // a zoned grain's analysis: its groups produce as the zoning has them
    double projected[kProductionGroups][HE_GRID_CAP];  // each production profile in modes
    double mode[HE_GRID_CAP];                            // the profile in modes
    double share[kProductionGroups] = {1.0, 1.0, 1.0};   // each group's volume mean of its node production
    double producedByGroup[kProductionGroups] = {};      // each group's He so far, per unit of its production
    double produced = 0.0;   // He made in the grain since the start, per unit volume, without ejection
    double Dmax1 = -1e10;    // largest diffusivity met (the broken-crystal approximation's test)
    bool stepped = false;    // has advanced at least one sub-step since configured
    // The nodal profile, formed from the modes when it is read.
    double rFD[HE_GRID_CAP], Henew[HE_GRID_CAP], HeProdSUM_FD[HE_GRID_CAP];
};
FVState fv;          // the grain's own solution (geometry pd)
FVState fvSphere;    // sphere companion of a broken non-spherical grain
FVState fvCylinder;  // cylinder companion of a broken grain that is not a cylinder
bool fragmentsWanted = false;
const HeZonedNodes* zonedNodes = nullptr;  // a zoned grain's own production, when given

// Production factor of node k (1-based) for parent group g.
double fv_factor(int k, int g, int s, int zoned)
{
    if (zoned && zonedNodes) return zonedNodes->deposited[g][k - 1];
    if (zoned && SplaceU[s] && SplaceTh[s] && SplaceSm[s]) {
        const double* rows[kProductionGroups] = {SplaceU[s], SplaceTh[s], SplaceSm[s]};
        return rows[g][k];
    }
    return splace[k - 1];
}

// He made at node k (1-based) by group g, without ejection, per unit of the group's production.
double fv_made(int k, int g, int zoned)
{
    return zoned && zonedNodes ? zonedNodes->made[g][k - 1] : 1.0;
}

// Volume mean of what group g of the zoned grain makes, a shell's being the
// mean of its two nodes'.
double zoned_share(double geom, int g)
{
    const int n = Nn;
    double made = 0.0;
    for (int c = 1; c <= n; c++)
        made += (std::pow(c, geom + 1.0) - std::pow(c - 1, geom + 1.0)) * 0.5 *
                (zonedNodes->made[g][c - 1] + zonedNodes->made[g][c]);
    return made / std::pow(n, geom + 1.0);
}

// Fresh state of geometry `geom` (2 sphere, 1 cylinder, 0 slab) with the
// run's parents and production factors.
void fv_configure(FVState& st, double geom, int maxSubSteps, bool emptyWhenCapped, int s, int zoned)
{
    st.started = true;
    st.stepped = false;
    st.geom = geom;
    st.maxSubSteps = maxSubSteps;
    st.emptyWhenCapped = emptyWhenCapped;
    st.modes = &modes_for(Nn, geom);
    st.parent[0] = U238FD[1];
    st.parent[1] = U235FD[1];
    st.parent[2] = T232FD[1];
    st.parent[3] = Sm147FD[1];
    st.produced = 0.0;
    st.Dmax1 = -1e10;
    const bool perParent = (zoned && zonedNodes) || (zoned && SplaceU[s] && SplaceTh[s] && SplaceSm[s]);
    st.groups = perParent ? kProductionGroups : 1;
    st.zoned = zoned;
    const int n = Nn;
    const FVModes& m = *st.modes;
    for (int g = 0; g < kProductionGroups; g++) {
        st.share[g] = 1.0;
        st.producedByGroup[g] = 0.0;
    }
    for (int g = 0; g < st.groups; g++) {
        double* out = st.projected[g];
        for (int i = 0; i < n; i++) out[i] = 0.0;
        // A shell's factor: the mean of its two nodes'.
        for (int c = 1; c <= n; c++) {
            const double f = 0.5 * (fv_factor(c, g, s, zoned) + fv_factor(c + 1, g, s, zoned));
            const double* row = &m.fromShell[static_cast<size_t>(c - 1) * n];
            for (int i = 0; i < n; i++) out[i] += row[i] * f;
        }
        if (zoned && zonedNodes) st.share[g] = zoned_share(st.geom, g);
    }
    for (int i = 0; i < n; i++) st.mode[i] = 0.0;
}

// He made over dt by each production group (decaying the parents).
void fv_produce(FVState& st, double dt, double made[kProductionGroups])
{
    const double lambdas[4] = {l238, l235, l232, l147};
    double decays[4];
    for (int i = 0; i < 4; i++) {
        const double survive = std::exp(-lambdas[i] * dt);
        decays[i] = st.parent[i] * (1.0 - survive);
        st.parent[i] *= survive;
    }
    const double uranium = he_parents::kAlphaU238 * decays[0] + he_parents::kAlphaU235 * decays[1];
    const double thorium = he_parents::kAlphaTh232 * decays[2];
    const double samarium = he_parents::kAlphaSm * decays[3];
    if (st.groups == 1) {
        made[0] = uranium + thorium + samarium;
    } else {
        made[0] = uranium;
        made[1] = thorium;
        made[2] = samarium;
    }
    for (int g = 0; g < st.groups; g++) {
        st.producedByGroup[g] += made[g];
        st.produced += made[g] * st.share[g];
    }
}

// Diffusivity of the nodes carried from the middle temperature to `to` (K).
double fv_carry(double Ea, double temp, double to, int damage)
{
    if (damage) return Dmean_FD[0];
    return Dmean_FD[0] * std::exp((-Ea / kGas) * (1.0 / to - 1.0 / temp));
}

constexpr double kModeGone = 708.3964185322641;  // -ln(DBL_MIN)

// Advances one instance over a sub-step of length dt: each mode decays at its
// rate for the sub-step's mean diffusivity and gains the production at a
// constant rate, exactly.
void fv_advance(FVState& st, bool trace, double dt, double temp, double TempOld, double TempNew, double Ea,
                int damage)
{
    st.stepped = true;
    const double Dstart = fv_carry(Ea, temp, TempOld, damage);
    const double Dmiddle = Dmean_FD[0];
    const double Dend = fv_carry(Ea, temp, TempNew, damage);
    st.Dmax1 = std::max(st.Dmax1, std::max(Dstart, Dend));

    // The step count of the explicit limit is logged, and decides the fast
    // broken-crystal approximation: a step too hot for it empties the profile.
    const double ratio = dt / (dr * dr * 0.5 / st.Dmax1);
    const int nstep = static_cast<int>(std::nearbyint(ratio));
    if (trace && HeTraceStream) fprintf(HeTraceStream, "nstep %d %lf\n", nstep, ratio);
    double made[kProductionGroups];
    fv_produce(st, dt, made);
    const int n = Nn;
    if (st.emptyWhenCapped && nstep > st.maxSubSteps) {
        for (int i = 0; i < n; i++) st.mode[i] = 0.0;
        return;
    }

    const double D = damage ? Dmiddle : (Dstart + 4.0 * Dmiddle + Dend) / 6.0;  // Simpson over the sub-step
    const double exponentPerLambda = D * dt / (dr * dr);
    const FVModes& m = *st.modes;
    for (int i = 0; i < n; i++) {
        const double x = m.lambda[i] * exponentPerLambda;  // <= 0
        double decay, gain;  // exp(x) and (1 - exp(x)) / -x
        if (x > -1e-8) {
            decay = 1.0 + x;
            gain = 1.0 + 0.5 * x;
        } else if (x < -kModeGone) {
            // The mode keeps less than the smallest normal number: its He is
            // gone, and the exp (with arithmetic on subnormal numbers) was a
            // third of a hot prism's cost.
            decay = 0.0;
            gain = 1.0 / -x;
        } else {
            decay = std::exp(x);
            gain = (1.0 - decay) / -x;
        }
        double source = made[0] * st.projected[0][i];
        for (int g = 1; g < st.groups; g++) source += made[g] * st.projected[g][i];
        st.mode[i] = st.mode[i] * decay + gain * source;
    }
}

// Mean concentration of shell c (1-based, 1..n) of the instance's profile.
double fv_shell(const FVState& st, int c)
{
    const int n = Nn;
    const double* row = &st.modes->toShell[static_cast<size_t>(c - 1) * n];
    double v = 0.0;
    for (int i = 0; i < n; i++) v += row[i] * st.mode[i];
    return v;
}

// The integrals over the shells; *mean receives the volume-averaged concentration.
HeFVResult fv_integrals(const FVState& st, double* mean)
{
    const FVModes& m = *st.modes;
    double retained = 0.0;
    for (int i = 0; i < Nn; i++) retained += m.retained[i] * st.mode[i];
    *mean = retained / m.producedWeight;
    double centre = 0.0;
    for (int g = 0; g < st.groups; g++) centre += st.producedByGroup[g] * fv_made(1, g, st.zoned);
    return {retained, st.produced * m.producedWeight, centre};
}

// Forms the nodal profile and production of the instance: the centre from the
// two inner shells (a profile flat at the centre), an interior node as the
// mean of the shells on either side, the rim at 0.
void fv_form_profile(FVState& st)
{
    const int n = Nn;
    double shell[HE_GRID_CAP] = {};
    for (int c = 1; c <= n; c++) shell[c] = fv_shell(st, c);
    st.Henew[1] = n > 1 ? (9.0 * shell[1] - shell[2]) / 8.0 : shell[1];
    for (int p = 2; p <= n; p++) st.Henew[p] = 0.5 * (shell[p - 1] + shell[p]);
    st.Henew[n + 1] = 0.0;
    for (int p = 1; p <= n + 1; p++) {
        st.rFD[p] = (p - 1) * dr;
        st.HeProdSUM_FD[p] = 0.0;
        for (int g = 0; g < st.groups; g++) st.HeProdSUM_FD[p] += st.producedByGroup[g] * fv_made(p, g, st.zoned);
    }
}

void copy_profile(const FVState& st, double* out)
{
    for (int ii = 0; ii <= Nn; ii++) out[ii] = st.Henew[ii + 1];
}

}  // namespace

void he_fv_reset()
{
    fv.started = false;
    fvSphere.started = fvCylinder.started = false;
    fragmentsWanted = false;
    zonedNodes = nullptr;
}

void he_fv_zoned_production(const HeZonedNodes* nodes)
{
    zonedNodes = nodes;
}

void he_fv_track_fragments()
{
    fragmentsWanted = true;
}

HeFVResult he_fv_step(double dt, double temp, double TempOld, double TempNew, double Ea, int damage,
                      int s, int a, int zoned, double rmax)
{
    (void)a;
    (void)rmax;
    const bool sphereCompanion = fragmentsWanted && ipd != 2;
    const bool cylinderCompanion = fragmentsWanted && ipd != 1;
    if (!fv.started) {
        if (sphereCompanion) fv_configure(fvSphere, 2.0, kMaxSubSteps, false, s, zoned);
        if (cylinderCompanion) fv_configure(fvCylinder, 1.0, kMaxCylinderSubSteps, HaveBrokenCrystals == 2, s, zoned);
        fv_configure(fv, pd, kMaxSubSteps, false, s, zoned);
    }
    if (!fv.modes->ok) {
        printf("He model: the diffusion modes of a %d-interval grid did not converge; profile left empty\n", Nn);
        return {0.0, 1.0, 0.0};
    }
    if (sphereCompanion) fv_advance(fvSphere, false, dt, temp, TempOld, TempNew, Ea, damage);
    if (cylinderCompanion) fv_advance(fvCylinder, false, dt, temp, TempOld, TempNew, Ea, damage);
    fv_advance(fv, true, dt, temp, TempOld, TempNew, Ea, damage);
    HeFVResult r = fv_integrals(fv, &HeA_av);
    if (r.HePtot == 0.0) r.HePtot = 1.0;
    return r;
}

double he_fv_final(int a, double rmax, double duration)
{
    const int last = Nn + 1;
    fv_form_profile(fv);
    copy_profile(fv, HeA);
    (void)rmax;
    const HeFVResult r = fv_integrals(fv, &HeA_av);
    for (int p = 1; p <= last && HeProfileWanted; p++) {
        Rhe[a][p - 1] = static_cast<float>(fv.rFD[p]);
        Hehe[a][p - 1] = static_cast<float>(fv.Henew[p]);
        HeProfile_age[a][p - 1] =
            fv.HeProdSUM_FD[p] != 0.0 ? HeRetentionAge(Hehe[a][p - 1] / fv.HeProdSUM_FD[p], duration) : 0.0;
    }
    if (HeProfileWanted) Rhe[a][0] = static_cast<float>(Nn);
    fv.started = false;
    // A grain that produced nothing has no age; the ratio would be 0/0.
    if (r.HePtot == 0.0) return 0.0;
    return HeRetentionAge(r.Hetot / r.HePtot, duration);
}

int he_fv_fragment_profiles(double rmax, double* sphere, double* cylinder, double* sphereMean)
{
    if (!fragmentsWanted) return 1;
    FVState& sph = (ipd == 2) ? fv : fvSphere;
    FVState& cyl = (ipd == 1) ? fv : fvCylinder;
    if (!sph.stepped || !cyl.stepped) return 1;
    fv_form_profile(sph);
    fv_form_profile(cyl);
    copy_profile(sph, sphere);
    copy_profile(cyl, cylinder);
    (void)rmax;
    fv_integrals(sph, sphereMean);
    return 0;
}
