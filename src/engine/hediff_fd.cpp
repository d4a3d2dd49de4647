// Implicit diffusion steps of the He grain model: the Crank-Nicolson finite
// differences for a uniform diffusivity (series fall-back and the cylinder
// of a broken crystal), the tridiagonal solver, production with per-parent
// ejection factors, and the finite-volume step with node-wise diffusivity.
#include "hediff.h"
#include "hediff_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
// Finite-volume Crank-Nicolson step with node-wise diffusivity. Nodes are
// p = 1 (centre) .. Nn+1 (rim); the state lives for one call of the grain
// model and carries diffusivities and production rates between sub-steps.
//
// The grain's own solution is one instance. A broken crystal also needs the
// profiles of the two shapes its fragments are cut from, a sphere (the
// terminations) and an infinite cylinder (the prism) of the grain's radius;
// where the grain's own geometry is not that shape a companion instance with
// the same production and diffusivities supplies it.
namespace {

constexpr int kMaxCylinderSubSteps = 50;  // as FiniteDiff for a broken-crystal cylinder

struct FVState {
    bool started = false;
    double geom = 2.0;       // exponent of r in the conservation law
    int maxSubSteps = kMaxSubSteps;
    bool emptyWhenCapped = false;  // the fast broken-crystal approximation applies
    double* parent[4] = {nullptr, nullptr, nullptr, nullptr};  // per-node parents, 1-based
    double ownParents[4][HE_GRID_CAP];  // a companion's copy of the parents
    double Dmax1 = -1e10;
    double rFD[HE_GRID_CAP], ddr[HE_GRID_CAP];
    double Heold[HE_GRID_CAP], Henew[HE_GRID_CAP];
    double Pold[HE_GRID_CAP], Pnew[HE_GRID_CAP];
    double Dold[HE_GRID_CAP], Dnew[HE_GRID_CAP], DnewS[HE_GRID_CAP], Dstart[HE_GRID_CAP];
    double aold[HE_GRID_CAP], bold[HE_GRID_CAP], cold[HE_GRID_CAP];
    double anew[HE_GRID_CAP], bnew[HE_GRID_CAP], cnew[HE_GRID_CAP], fnew[HE_GRID_CAP];
    double HeProdSUM_FD[HE_GRID_CAP];
    // Geometry of each interior row, fixed for the call: interface areas
    // r^geom at both faces and the inverse shell volume.
    double areaL[HE_GRID_CAP], areaR[HE_GRID_CAP], invVol[HE_GRID_CAP];
    double survive[4];  // decay factors of the parents over one inner step
    bool rateKnown = false;  // false until the first inner step has produced
    bool stepped = false;    // has advanced at least one sub-step since configured
};
FVState fv;          // the grain's own solution (geometry pd)
FVState fvSphere;    // sphere companion of a broken non-spherical grain
FVState fvCylinder;  // cylinder companion of a broken grain that is not a cylinder
bool fragmentsWanted = false;

struct FVRow {
    double a, b, c;
};

// Finite volumes with a diffusivity of their own at every node (the damage
// of each shell, Flowers et al. 2009; Guenthner et al. 2013): the flux
// between two shells through their interface, with the harmonic mean that
// Patankar (1980, ch. 4) gives for the conductance of an interface.
// Operator row of interior node k for diffusivities D: conductances between
// nodes are harmonic means of D/dr, weighted by the interface areas r^geom.
FVRow fv_row(const FVState& st, int k, const double* D)
{
    const double beta0 = D[k - 1] / st.ddr[k - 1];
    const double beta1 = D[k] / st.ddr[k];
    const double beta2 = D[k + 1] / st.ddr[k + 1];
    const double B1 = 1.0 / (beta1 + beta0);
    const double B2 = 1.0 / (beta2 + beta1);
    const double vol = st.invVol[k];
    const double rLp = st.areaL[k], rRp = st.areaR[k];
    FVRow row;
    row.a = 2.0 * rLp * beta1 * B1 * beta0 * vol;
    row.c = 2.0 * rRp * beta1 * B2 * beta2 * vol;
    row.b = (2.0 * rRp * beta1 * (B2 * beta1 - 1.0) + (B1 * beta1 - 1.0) * 2.0 * rLp * beta1) * vol;
    return row;
}

// Diffusivity of node p carried from the middle temperature to `to` (K).
double fv_carry(int p, double Ea, double temp, double to, int damage)
{
    if (damage) return Dmean_FD[p - 1];
    return Dmean_FD[p - 1] * std::exp((-Ea / kGas) * (1.0 / to - 1.0 / temp));
}

void fv_factors(int k, int s, int zoned, double* fU, double* fTh, double* fSm)
{
    if (zoned && SplaceU[s] && SplaceTh[s] && SplaceSm[s]) {
        *fU = SplaceU[s][k];
        *fTh = SplaceTh[s][k];
        *fSm = SplaceSm[s][k];
    } else {
        *fU = *fTh = *fSm = splace[k - 1];
    }
}

// Decay factors over dth, shared by every node.
void fv_decay_factors(FVState& st, double dth)
{
    st.survive[0] = std::exp(-l238 * dth);
    st.survive[1] = std::exp(-l235 * dth);
    st.survive[2] = std::exp(-l232 * dth);
    st.survive[3] = std::exp(-l147 * dth);
}

// Production of node k over dth (as get_prodF_FD, with the step's decay
// factors formed once): rate into Pnew[k], total into HeProdSUM_FD.
void fv_produce(FVState& st, int k, double dth, int s, int zoned)
{
    double fU, fTh, fSm;
    fv_factors(k, s, zoned, &fU, &fTh, &fSm);
    double made[4];
    for (int i = 0; i < 4; i++) {
        double& amount = st.parent[i][k];
        made[i] = amount * (1.0 - st.survive[i]);
        amount *= st.survive[i];
    }
    const double Pno = 8.0 * made[0] + 7.0 * made[1] + 6.0 * made[2] + 0.1499 * made[3];
    const double P = (8.0 * made[0] + 7.0 * made[1]) * fU + 6.0 * made[2] * fTh + 0.1499 * made[3] * fSm;
    st.HeProdSUM_FD[k] += Pno;
    st.Pnew[k] = P / dth;
    // The history starts with production already running: the first inner
    // step takes its own rate as the rate at its start (a zero start rate
    // would drop half of that step's He while the production total counts it).
    if (!st.rateKnown) st.Pold[k] = st.Pnew[k];
}

// Fresh state of geometry `geom` (2 sphere, 1 cylinder, 0 slab). The grain's
// own instance decays the run's per-node parents; a companion decays its own
// copy of them, taken here before any production.
void fv_configure(FVState& st, double geom, bool companion, int maxSubSteps, bool emptyWhenCapped)
{
    st = FVState();
    st.geom = geom;
    st.maxSubSteps = maxSubSteps;
    st.emptyWhenCapped = emptyWhenCapped;
    double* globals[4] = {U238FD, U235FD, T232FD, Sm147FD};
    for (int i = 0; i < 4; i++) {
        if (companion) {
            for (int p = 0; p <= Nn + 1; p++) st.ownParents[i][p] = globals[i][p];
            st.parent[i] = st.ownParents[i];
        } else {
            st.parent[i] = globals[i];
        }
    }
}

// Centre row (node 1): zero gradient, the limit r -> 0.
double fv_centre_coefficient(const FVState& st, double D)
{
    return D * (st.geom + 1.0) * 2.0 / (st.ddr[1] * st.ddr[1]);
}

void fv_start(FVState& st, double temp, double TempOld, double Ea, int damage)
{
    const int last = Nn + 1;
    st.started = true;
    for (int p = 1; p <= last; p++) {
        st.rFD[p] = (p - 1) * dr;
        st.Dold[p] = fv_carry(p, Ea, temp, TempOld, damage);
        st.Dmax1 = std::max(st.Dmax1, st.Dold[p]);
        st.ddr[p] = dr;
    }
    st.Dold[0] = st.Dold[1];
    const double pw = st.geom + 1.0;
    for (int k = 2; k <= Nn; k++) {
        const double rL = st.rFD[k] - st.ddr[k] / 2.0;
        const double rR = st.rFD[k] + st.ddr[k] / 2.0;
        st.invVol[k] = pw / (std::pow(rR, pw) - std::pow(rL, pw));
        st.areaL[k] = std::pow(rL, st.geom);
        st.areaR[k] = std::pow(rR, st.geom);
    }
    for (int k = 2; k <= Nn; k++) {
        const FVRow row = fv_row(st, k, st.Dold);
        st.aold[k] = row.a;
        st.bold[k] = row.b;
        st.cold[k] = row.c;
    }
    st.aold[1] = 0.0;
    st.bold[1] = -fv_centre_coefficient(st, st.Dold[1]);
    st.cold[1] = -st.bold[1];
    st.cold[last] = 0.0;
}

// The fast broken-crystal approximation: a step too hot for the capped
// number of inner steps empties the profile. The parents still decay, and
// the next step starts from the diffusivities at this step's end.
void fv_empty_step(FVState& st, double dt, int s, int zoned)
{
    fv_decay_factors(st, dt);
    for (int p = 1; p <= Nn + 1; p++) fv_produce(st, p, dt, s, zoned);
    for (int p = 0; p <= Nn + 1; p++) {
        st.Heold[p] = st.Henew[p] = 0.0;
        st.Dold[p] = st.DnewS[p];
    }
    st.Dold[0] = st.Dold[1];
    st.rateKnown = false;  // the next step takes its own production rate
}

// Advances one instance over a sub-step of length dt.
void fv_advance(FVState& st, bool trace, double dt, double temp, double TempOld, double TempNew, double Ea,
                int damage, int s, int zoned)
{
    const int last = Nn + 1;
    const double alpha = kCrankNicolson;
    if (!st.started) fv_start(st, temp, TempOld, Ea, damage);
    st.stepped = true;

    for (int p = 1; p <= last; p++) {
        st.Dnew[p] = st.DnewS[p] = fv_carry(p, Ea, temp, TempNew, damage);
        st.Dmax1 = std::max(st.Dmax1, st.Dnew[p]);
        st.Dstart[p] = st.Dold[p];
    }
    double dth = dr * dr * 0.5 / st.Dmax1;
    const double ratio = dt / dth;
    int nstep = static_cast<int>(std::nearbyint(ratio));
    if (trace && HeTraceStream) fprintf(HeTraceStream, "nstep %d %lf\n", nstep, ratio);
    if (!(nstep >= 1)) nstep = 1;  // also catches a ratio that is not a number
    if (nstep > st.maxSubSteps) {
        if (st.emptyWhenCapped) {
            fv_empty_step(st, dt, s, zoned);
            return;
        }
        nstep = st.maxSubSteps;
    }
    dth = dt / nstep;

    fv_decay_factors(st, dth);
    for (int istep = 1; istep <= nstep; istep++) {
        for (int p = 1; p <= last; p++) {
            if (damage)
                st.Dold[p] = st.Dnew[p] = Dmean_FD[p - 1];
            else  // linear from the sub-step's start to its end value
                st.Dnew[p] = st.Dstart[p] + istep * (st.DnewS[p] - st.Dstart[p]) / nstep;
        }
        st.Dnew[0] = st.Dnew[1];
        st.Dold[0] = st.Dold[1];

        for (int k = 2; k <= Nn; k++) {
            fv_produce(st, k, dth, s, zoned);
            st.fnew[k] = -st.Heold[k]
                         - (1.0 - alpha) * dth * (st.cold[k] * st.Heold[k + 1] + st.aold[k] * st.Heold[k - 1] + st.bold[k] * st.Heold[k])
                         - alpha * dth * st.Pnew[k] - (1.0 - alpha) * dth * st.Pold[k];
            const FVRow row = fv_row(st, k, st.Dold);
            st.aold[k] = row.a;
            st.bold[k] = row.b;
            st.cold[k] = row.c;
            st.anew[k] = row.a * alpha * dth;
            st.cnew[k] = row.c * alpha * dth;
            st.bnew[k] = row.b * alpha * dth - 1.0;
        }
        const double centre = fv_centre_coefficient(st, st.Dnew[1]) * alpha * dth;
        st.anew[1] = 0.0;
        st.bnew[1] = -1.0 - centre;
        st.cnew[1] = centre;

        fv_produce(st, 1, dth, s, zoned);
        fv_produce(st, last, dth, s, zoned);

        st.fnew[1] = -st.Heold[1] - (1.0 - alpha) * dth * (st.cold[1] * st.Heold[2] + st.bold[1] * st.Heold[1])
                     - alpha * dth * st.Pnew[1] - (1.0 - alpha) * dth * st.Pold[1];
        st.aold[1] = 0.0;
        st.bold[1] = -fv_centre_coefficient(st, st.Dnew[1]);
        st.cold[1] = fv_centre_coefficient(st, st.Dnew[1]);
        if (trace && HeTraceStream)
            fprintf(HeTraceStream, "fnew[1] %lf %lf %lf %lf \n", st.Dnew[1], st.ddr[1], st.bold[1], st.cold[1]);

        st.cnew[Nn] = 0.0;
        st.cold[Nn] = 0.0;
        tridiag(st.anew, st.bnew, st.cnew, st.fnew, Nn, st.Henew);
        st.Henew[last] = 0.0;
        st.rateKnown = true;
        for (int p = 0; p <= last; p++) {
            st.Heold[p] = st.Henew[p];
            st.Pold[p] = st.Pnew[p];
            st.Dold[p] = st.Dnew[p];
        }
    }
}

// Integrals of the profile Henew over the grain for the instance's geometry;
// *mean receives the volume-averaged concentration.
HeFVResult fv_integrals(const FVState& st, double rmax, double* mean)
{
    HeFVResult r{0.0, 0.0, st.HeProdSUM_FD[1]};
    double av = 0.0;
    const int last = Nn + 1;
    // As on the series path: a profile that does not fall towards the rim (a
    // closed grain) is counted with the rim at its neighbour's level, not
    // with the artificial step to the zero boundary value.
    double scale = 0.0;
    for (int p = 1; p <= Nn; p++) scale = std::fmax(scale, std::fabs(st.Henew[p]));
    const bool level = (st.Henew[1] - st.Henew[Nn]) < 1e-20 + 1e-6 * scale;
    const int shapeCode = static_cast<int>(st.geom);
    for (int p = 1; p <= last; p++) {
        const double He = (p == last && level) ? st.Henew[Nn] : st.Henew[p];
        const double w = (p == 1 || p == last) ? 0.5 : 1.0;
        const double dra = st.ddr[p] / rmax;
        const double xi = st.rFD[p] / rmax;
        double shape = 1.0, volume = 1.0;
        if (shapeCode == 2) {
            shape = xi * xi;
            volume = 3.0;
        } else if (shapeCode == 1) {
            shape = xi;
            volume = 2.0;
        }
        av += volume * w * He * shape * dra;
        r.Hetot += w * He * shape * dra;
        r.HePtot += w * st.HeProdSUM_FD[p] * shape * dra;
    }
    *mean = av;
    return r;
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
}

void he_fv_track_fragments()
{
    fragmentsWanted = true;
}

HeFVResult he_fv_step(double dt, double temp, double TempOld, double TempNew, double Ea, int damage,
                      int s, int a, int zoned, double rmax)
{
    (void)a;
    if (!fv.started) {
        // Companions first: they copy the parents before the grain's own
        // instance decays them.
        const int own = ipd;
        if (fragmentsWanted && own != 2) fv_configure(fvSphere, 2.0, true, kMaxSubSteps, false);
        if (fragmentsWanted && own != 1)
            fv_configure(fvCylinder, 1.0, true, kMaxCylinderSubSteps, HaveBrokenCrystals == 2);
        fv_configure(fv, pd, false, kMaxSubSteps, false);
    }
    const bool sphereCompanion = fragmentsWanted && ipd != 2;
    const bool cylinderCompanion = fragmentsWanted && ipd != 1;
    if (sphereCompanion) fv_advance(fvSphere, false, dt, temp, TempOld, TempNew, Ea, damage, s, zoned);
    if (cylinderCompanion) fv_advance(fvCylinder, false, dt, temp, TempOld, TempNew, Ea, damage, s, zoned);
    fv_advance(fv, true, dt, temp, TempOld, TempNew, Ea, damage, s, zoned);
    HeFVResult r = fv_integrals(fv, rmax, &HeA_av);
    if (r.HePtot == 0.0) r.HePtot = 1.0;
    return r;
}

double he_fv_final(int a, double rmax, double duration)
{
    const int last = Nn + 1;
    copy_profile(fv, HeA);
    const HeFVResult r = fv_integrals(fv, rmax, &HeA_av);
    for (int p = 1; p <= last; p++) {
        Rhe[a][p - 1] = static_cast<float>(fv.rFD[p]);
        Hehe[a][p - 1] = static_cast<float>(fv.Henew[p]);
        HeProfile_age[a][p - 1] =
            fv.HeProdSUM_FD[p] != 0.0 ? HeRetentionAge(Hehe[a][p - 1] / fv.HeProdSUM_FD[p], duration) : 0.0;
    }
    Rhe[a][0] = static_cast<float>(Nn);
    fv.started = false;
    // A grain that produced nothing has no age; the ratio would be 0/0.
    if (r.HePtot == 0.0) return 0.0;
    return HeRetentionAge(r.Hetot / r.HePtot, duration);
}

int he_fv_fragment_profiles(double rmax, double* sphere, double* cylinder, double* sphereMean)
{
    if (!fragmentsWanted) return 1;
    const FVState& sph = (ipd == 2) ? fv : fvSphere;
    const FVState& cyl = (ipd == 1) ? fv : fvCylinder;
    if (!sph.stepped || !cyl.stepped) return 1;
    copy_profile(sph, sphere);
    copy_profile(cyl, cylinder);
    fv_integrals(sph, rmax, sphereMean);
    return 0;
}
