// Implicit diffusion steps of the He grain model: the Crank-Nicolson finite
// differences for a uniform diffusivity (series fall-back and the cylinder
// of a broken crystal), the Thomas solver, production with per-parent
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
// Thomas algorithm on rows 1..Nn (no pivoting: the callers' systems are
// diagonally dominant).
void tridiag(double* a, double* b, double* c, double* f, int Nn_, double* t)
{
    if (Nn_ < 1) return;
    double stackGam[FD_MAX_NODES + 2];
    std::vector<double> heapGam;
    double* gam = stackGam;
    if (Nn_ + 1 > FD_MAX_NODES + 2) {
        heapGam.assign(Nn_ + 2, 0.0);
        gam = heapGam.data();
    }
    double bet = b[1];
    t[1] = f[1] / bet;
    for (int j = 2; j <= Nn_; j++) {
        gam[j] = c[j - 1] / bet;
        bet = b[j] - a[j] * gam[j];
        t[j] = (f[j] - a[j] * t[j - 1]) / bet;
    }
    for (int j = Nn_ - 1; j >= 1; j--) t[j] -= gam[j + 1] * t[j + 1];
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

    double a[FD_MAX_NODES + 2], b[FD_MAX_NODES + 2], c[FD_MAX_NODES + 2], d[FD_MAX_NODES + 2];
    double w[FD_MAX_NODES + 2];
    FD2[n1] = 0.0;  // the rim is held at zero concentration
    for (int step = 0; step < nstep; step++) {
        for (int i = 1; i <= n1; i++) w[i] = FD2[i];
        // Centre: zero gradient, the limit r -> 0 with a mirrored neighbour.
        a[1] = 0.0;
        b[1] = -1.0 - 2.0 * f1 * (beta + 1.0) / dr2;
        c[1] = 2.0 * f1 * (beta + 1.0) / dr2;
        d[1] = -w[1] - 2.0 * f2 * (beta + 1.0) * (w[2] - w[1]) / dr2 - splace_[0] * prod;
        for (int i = 2; i <= n2; i++) {
            const double curv = beta / (2.0 * drr * rAfd[i]);
            a[i] = f1 * (1.0 / dr2 - curv);
            b[i] = -1.0 - 2.0 * f1 / dr2;
            c[i] = f1 * (1.0 / dr2 + curv);
            d[i] = -w[i] - f2 * ((w[i - 1] - 2.0 * w[i] + w[i + 1]) / dr2 + curv * (w[i + 1] - w[i - 1]))
                   - splace_[i - 1] * prod;
        }
        c[n2] = 0.0;  // coupling to the rim dropped: the rim holds 0
        tridiag(a, b, c, d, n2, FD2);
        FD2[n1] = 0.0;
    }
}

// ---------------------------------------------------------------------------
// Finite-volume Crank-Nicolson step with node-wise diffusivity. Nodes are
// p = 1 (centre) .. Nn+1 (rim); the state lives for one call of the grain
// model and carries diffusivities and production rates between sub-steps.
namespace {

struct FVState {
    bool started = false;
    double Dmax1 = -1e10;
    double rFD[HE_GRID_CAP], ddr[HE_GRID_CAP];
    double Heold[HE_GRID_CAP], Henew[HE_GRID_CAP];
    double Pold[HE_GRID_CAP], Pnew[HE_GRID_CAP];
    double Dold[HE_GRID_CAP], Dnew[HE_GRID_CAP], DnewS[HE_GRID_CAP], Dstart[HE_GRID_CAP];
    double aold[HE_GRID_CAP], bold[HE_GRID_CAP], cold[HE_GRID_CAP];
    double anew[HE_GRID_CAP], bnew[HE_GRID_CAP], cnew[HE_GRID_CAP], fnew[HE_GRID_CAP];
    double HeProdSUM_FD[HE_GRID_CAP];
    // Geometry of each interior row, fixed for the call: interface areas
    // r^pd at both faces and the inverse shell volume.
    double areaL[HE_GRID_CAP], areaR[HE_GRID_CAP], invVol[HE_GRID_CAP];
    double survive[4];  // decay factors of the parents over one inner step
    bool rateKnown = false;  // false until the first inner step has produced
};
FVState fv;

struct FVRow {
    double a, b, c;
};

// Operator row of interior node k for diffusivities D: conductances between
// nodes are harmonic means of D/dr, weighted by the interface areas r^pd.
FVRow fv_row(int k, const double* D)
{
    const double beta0 = D[k - 1] / fv.ddr[k - 1];
    const double beta1 = D[k] / fv.ddr[k];
    const double beta2 = D[k + 1] / fv.ddr[k + 1];
    const double B1 = 1.0 / (beta1 + beta0);
    const double B2 = 1.0 / (beta2 + beta1);
    const double vol = fv.invVol[k];
    const double rLp = fv.areaL[k], rRp = fv.areaR[k];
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

// Decay factors of one inner step, shared by every node.
void fv_decay_factors(double dth)
{
    fv.survive[0] = std::exp(-l238 * dth);
    fv.survive[1] = std::exp(-l235 * dth);
    fv.survive[2] = std::exp(-l232 * dth);
    fv.survive[3] = std::exp(-l147 * dth);
}

// Production of node k over dth (as get_prodF_FD, with the step's decay
// factors formed once): rate into Pnew[k], total into HeProdSUM_FD.
void fv_produce(int k, double dth, int s, int zoned)
{
    double fU, fTh, fSm;
    fv_factors(k, s, zoned, &fU, &fTh, &fSm);
    double* amounts[4] = {&U238FD[k], &U235FD[k], &T232FD[k], &Sm147FD[k]};
    double made[4];
    for (int i = 0; i < 4; i++) {
        made[i] = *amounts[i] * (1.0 - fv.survive[i]);
        *amounts[i] *= fv.survive[i];
    }
    const double Pno = 8.0 * made[0] + 7.0 * made[1] + 6.0 * made[2] + 0.1499 * made[3];
    const double P = (8.0 * made[0] + 7.0 * made[1]) * fU + 6.0 * made[2] * fTh + 0.1499 * made[3] * fSm;
    fv.HeProdSUM_FD[k] += Pno;
    fv.Pnew[k] = P / dth;
    // The history starts with production already running: the first inner
    // step takes its own rate as the rate at its start (a zero start rate
    // would drop half of that step's He while the production total counts it).
    if (!fv.rateKnown) fv.Pold[k] = fv.Pnew[k];
}

void fv_start(double temp, double TempOld, double Ea, int damage)
{
    const int last = Nn + 1;
    fv = FVState();
    fv.started = true;
    for (int p = 1; p <= last; p++) {
        fv.rFD[p] = (p - 1) * dr;
        fv.Dold[p] = fv_carry(p, Ea, temp, TempOld, damage);
        fv.Dmax1 = std::max(fv.Dmax1, fv.Dold[p]);
        fv.ddr[p] = dr;
    }
    fv.Dold[0] = fv.Dold[1];
    const double pw = pd + 1.0;
    for (int k = 2; k <= Nn; k++) {
        const double rL = fv.rFD[k] - fv.ddr[k] / 2.0;
        const double rR = fv.rFD[k] + fv.ddr[k] / 2.0;
        fv.invVol[k] = pw / (std::pow(rR, pw) - std::pow(rL, pw));
        fv.areaL[k] = std::pow(rL, pd);
        fv.areaR[k] = std::pow(rR, pd);
    }
    for (int k = 2; k <= Nn; k++) {
        const FVRow row = fv_row(k, fv.Dold);
        fv.aold[k] = row.a;
        fv.bold[k] = row.b;
        fv.cold[k] = row.c;
    }
    fv.aold[1] = 0.0;
    fv.bold[1] = fv.Dold[1] * (pd + 1.0) * (-2.0) / (fv.ddr[1] * fv.ddr[1]);
    fv.cold[1] = -fv.bold[1];
    fv.cold[last] = 0.0;
}

// Integrals of the profile Henew over the grain for the geometry in force.
HeFVResult fv_integrals(double rmax)
{
    HeFVResult r{0.0, 0.0, fv.HeProdSUM_FD[1]};
    double av = 0.0;
    const int last = Nn + 1;
    // As on the series path: a profile that does not fall towards the rim (a
    // closed grain) is counted with the rim at its neighbour's level, not
    // with the artificial step to the zero boundary value.
    double scale = 0.0;
    for (int p = 1; p <= Nn; p++) scale = std::fmax(scale, std::fabs(fv.Henew[p]));
    const bool level = (fv.Henew[1] - fv.Henew[Nn]) < 1e-20 + 1e-6 * scale;
    for (int p = 1; p <= last; p++) {
        const double He = (p == last && level) ? fv.Henew[Nn] : fv.Henew[p];
        const double w = (p == 1 || p == last) ? 0.5 : 1.0;
        const double dra = fv.ddr[p] / rmax;
        const double xi = fv.rFD[p] / rmax;
        double shape = 1.0, volume = 1.0;
        if (ipd == 2) {
            shape = xi * xi;
            volume = 3.0;
        } else if (ipd == 1) {
            shape = xi;
            volume = 2.0;
        }
        av += volume * w * He * shape * dra;
        r.Hetot += w * He * shape * dra;
        r.HePtot += w * fv.HeProdSUM_FD[p] * shape * dra;
    }
    HeA_av = av;
    return r;
}

}  // namespace

void he_fv_reset()
{
    fv.started = false;
}

HeFVResult he_fv_step(double dt, double temp, double TempOld, double TempNew, double Ea, int damage,
                      int s, int a, int zoned, double rmax)
{
    (void)a;
    const int last = Nn + 1;
    const double alpha = kCrankNicolson;
    if (!fv.started) fv_start(temp, TempOld, Ea, damage);

    for (int p = 1; p <= last; p++) {
        fv.Dnew[p] = fv.DnewS[p] = fv_carry(p, Ea, temp, TempNew, damage);
        fv.Dmax1 = std::max(fv.Dmax1, fv.Dnew[p]);
        fv.Dstart[p] = fv.Dold[p];
    }
    double dth = dr * dr * 0.5 / fv.Dmax1;
    const double ratio = dt / dth;
    int nstep = static_cast<int>(std::nearbyint(ratio));
    if (HeTraceStream) fprintf(HeTraceStream, "nstep %d %lf\n", nstep, ratio);
    if (!(nstep >= 1)) nstep = 1;  // also catches a ratio that is not a number
    if (nstep > kMaxSubSteps) nstep = kMaxSubSteps;
    dth = dt / nstep;

    const double r1sq = fv.ddr[1] * fv.ddr[1];
    fv_decay_factors(dth);
    for (int istep = 1; istep <= nstep; istep++) {
        for (int p = 1; p <= last; p++) {
            if (damage)
                fv.Dold[p] = fv.Dnew[p] = Dmean_FD[p - 1];
            else  // linear from the sub-step's start to its end value
                fv.Dnew[p] = fv.Dstart[p] + istep * (fv.DnewS[p] - fv.Dstart[p]) / nstep;
        }
        fv.Dnew[0] = fv.Dnew[1];
        fv.Dold[0] = fv.Dold[1];

        for (int k = 2; k <= Nn; k++) {
            fv_produce(k, dth, s, zoned);
            fv.fnew[k] = -fv.Heold[k]
                         - (1.0 - alpha) * dth * (fv.cold[k] * fv.Heold[k + 1] + fv.aold[k] * fv.Heold[k - 1] + fv.bold[k] * fv.Heold[k])
                         - alpha * dth * fv.Pnew[k] - (1.0 - alpha) * dth * fv.Pold[k];
            const FVRow row = fv_row(k, fv.Dold);
            fv.aold[k] = row.a;
            fv.bold[k] = row.b;
            fv.cold[k] = row.c;
            fv.anew[k] = row.a * alpha * dth;
            fv.cnew[k] = row.c * alpha * dth;
            fv.bnew[k] = row.b * alpha * dth - 1.0;
        }
        const double centre = fv.Dnew[1] * (pd + 1.0) * 2.0 * alpha * dth / r1sq;
        fv.anew[1] = 0.0;
        fv.bnew[1] = -1.0 - centre;
        fv.cnew[1] = centre;

        fv_produce(1, dth, s, zoned);
        fv_produce(last, dth, s, zoned);

        fv.fnew[1] = -fv.Heold[1] - (1.0 - alpha) * dth * (fv.cold[1] * fv.Heold[2] + fv.bold[1] * fv.Heold[1])
                     - alpha * dth * fv.Pnew[1] - (1.0 - alpha) * dth * fv.Pold[1];
        fv.aold[1] = 0.0;
        fv.bold[1] = fv.Dnew[1] * (pd + 1.0) * (-2.0) / fv.ddr[1] / fv.ddr[1];
        fv.cold[1] = fv.Dnew[1] * 2.0 * (pd + 1.0) / fv.ddr[1] / fv.ddr[1];
        if (HeTraceStream) fprintf(HeTraceStream, "fnew[1] %lf %lf %lf %lf \n", fv.Dnew[1], fv.ddr[1], fv.bold[1], fv.cold[1]);

        fv.cnew[Nn] = 0.0;
        fv.cold[Nn] = 0.0;
        tridiag(fv.anew, fv.bnew, fv.cnew, fv.fnew, Nn, fv.Henew);
        fv.Henew[last] = 0.0;
        fv.rateKnown = true;
        for (int p = 0; p <= last; p++) {
            fv.Heold[p] = fv.Henew[p];
            fv.Pold[p] = fv.Pnew[p];
            fv.Dold[p] = fv.Dnew[p];
        }
    }
    HeFVResult r = fv_integrals(rmax);
    if (r.HePtot == 0.0) r.HePtot = 1.0;
    return r;
}

double he_fv_final(int a, double rmax, double duration)
{
    const int last = Nn + 1;
    for (int ii = 0; ii <= Nn; ii++) HeA[ii] = fv.Henew[ii + 1];
    const HeFVResult r = fv_integrals(rmax);
    for (int p = 1; p <= last; p++) {
        Rhe[a][p - 1] = static_cast<float>(fv.rFD[p]);
        Hehe[a][p - 1] = static_cast<float>(fv.Henew[p]);
        HeProfile_age[a][p - 1] = fv.HeProdSUM_FD[p] != 0.0
                                      ? Hehe[a][p - 1] / fv.HeProdSUM_FD[p] * duration / secmy
                                      : 0.0;
    }
    Rhe[a][0] = static_cast<float>(Nn);
    fv.started = false;
    // A grain that produced nothing has no age; the ratio would be 0/0.
    if (r.HePtot == 0.0) return 0.0;
    return r.Hetot / r.HePtot * duration / secmy;
}
