#pragma once
// Every forward model on a set of histories, each given as is and with 10
// and 100 times more points along the same path (the new points on the
// straight lines between the old), all at the models' own steps. A model's
// answer must not depend on how finely the sampler happens to give a history:
// its histories have few points. The He grains also run histories of their
// own (a slow burial of a grain of high eU, an age of a few thousand years,
// long hot holds) and against themselves with ten times finer steps and damage
// cohorts on the finest grid. Shared by the engine test, which asserts on
// a part of the set, and tools/forward_convergence_table, which prints the
// worst changes over all of it.
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Argon.h"
#include "BurnhamEasyRo.h"
#include "forward_resolution.h"
#include "hediff.h"
#include "hediff_models.h"
#include "ketch.h"
#include "osl.h"
#include "run_state.h"

namespace convergence {

struct History {
    std::string name;
    std::vector<double> time, temp;  // Ma (oldest first), deg C
    double heEU = 0.0;  // eU of the He grains on it (ppm); 0: the table's grain
};

inline History withMorePoints(const History& h, int factor)
{
    History q{h.name, {}, {}, h.heEU};
    for (size_t i = 0; i + 1 < h.time.size(); ++i)
        for (int k = 0; k < factor; ++k) {
            q.time.push_back(h.time[i] + (h.time[i + 1] - h.time[i]) * k / factor);
            q.temp.push_back(h.temp[i] + (h.temp[i + 1] - h.temp[i]) * k / factor);
        }
    q.time.push_back(h.time.back());
    q.temp.push_back(h.temp.back());
    return q;
}

inline History shifted(const History& h, double shiftC)
{
    History q = h;
    for (double& T : q.temp) T += shiftC;
    return q;
}

// Uniform numbers in [lo, hi) from a fixed seed, the same on every machine
// and standard library (splitmix64).
class Draws {
public:
    explicit Draws(uint64_t seed) : state_(seed) {}
    double uniform(double lo, double hi)
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return lo + (hi - lo) * static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    uint64_t state_;
};

// A random burial history from 60-300 Ma, then a late reheating to 85-125 C
// that peaks 0.3-8 Ma ago and cools to the present: the apatite ages it
// leaves are young, many under 10 Ma.
inline History randomLateReheating(Draws& d, int index)
{
    History h{"random late reheating " + std::to_string(index), {}, {}};
    double t = d.uniform(60.0, 300.0);
    h.time.push_back(t);
    h.temp.push_back(d.uniform(100.0, 140.0));
    const double peak = d.uniform(0.3, 8.0);
    const int middle = 2 + static_cast<int>(d.uniform(0.0, 4.0));
    for (int i = 0; i < middle; ++i) {
        t = peak + (t - peak) * d.uniform(0.3, 0.8);
        h.time.push_back(t);
        h.temp.push_back(d.uniform(20.0, 90.0));
    }
    h.time.push_back(peak);
    h.temp.push_back(d.uniform(85.0, 125.0));
    h.time.push_back(0.0);
    h.temp.push_back(d.uniform(5.0, 25.0));
    return h;
}

// Histories for apatite (the hotter systems run them shifted). Twelve
// drawn as written, eight at random with late reheatings; the first
// `count` of the interleaved list.
inline std::vector<History> histories(size_t count = 20)
{
    const std::vector<History> fixed = {
            {"reheating to 92 C until 70 ka", {110.0, 60.0, 0.07, 0.0}, {77.0, 55.0, 92.0, 25.0}},
            {"late reheating to 110 C", {200.0, 20.0, 2.0, 0.0}, {60.0, 40.0, 110.0, 15.0}},
            {"cooling through 1.5 Myr", {1.5, 0.0}, {120.0, 10.0}},
            {"hold at 95 C", {100.0, 0.0}, {95.0, 95.0}},
            {"monotonic cooling", {120.0, 0.0}, {140.0, 10.0}},
            {"burial and reheating", {150.0, 100.0, 60.0, 30.0, 0.0}, {20.0, 100.0, 50.0, 85.0, 15.0}},
            {"heating to 105 C", {120.0, 20.0, 0.0}, {10.0, 70.0, 105.0}},
            {"late peak at 100 C", {100.0, 5.0, 0.0}, {18.0, 100.0, 10.0}},
            {"late reheating to 90 C", {100.0, 10.0, 3.0, 0.0}, {20.0, 30.0, 90.0, 10.0}},
            {"fast cooling from 150 C", {20.0, 0.0}, {150.0, 10.0}},
            {"cooling from 130 C at 5 Ma", {60.0, 5.0, 0.0}, {130.0, 130.0, 10.0}},
            {"slow cooling", {300.0, 0.0}, {120.0, 20.0}}};
    Draws draws(45);
    std::vector<History> all;
    for (size_t i = 0, r = 0; all.size() < std::max<size_t>(count, 1) && (i < fixed.size() || r < 8);) {
        if (r < 8 && (all.size() % 3 == 2 || i >= fixed.size()))
            all.push_back(randomLateReheating(draws, static_cast<int>(++r)));
        else if (i < fixed.size())
            all.push_back(fixed[i++]);
    }
    all.resize(std::min(all.size(), count));
    return all;
}

// The first jagged path to 147 C today with its last 3 ka given every
// century at 141-153 C: given with 100 times its points or more, its points
// lie less than a year (1e-6 Ma) apart, where the He grains once pushed
// them past one another and refused the history (age 0).
inline History lastThousandsOfYearsEveryCentury()
{
    History h{"jagged to 147 C today, its last 3 ka every century",
              {22.1069, 19.3435, 16.5801, 13.8168, 11.0534, 8.29007, 5.52672, 2.76336},
              {97.8848, 63.0346, 119.496, 169.754, 134.025, 148.236, 71.4587, 64.9653}};
    for (int century = 30; century >= 1; --century) {
        h.time.push_back(century * 1e-4);
        h.temp.push_back(century % 2 == 0 ? 153.0 - 0.1 * century : 141.0 + 0.1 * century);
    }
    h.time.push_back(0.0);
    h.temp.push_back(147.0);
    return h;
}

// Jagged paths to 147 C today: from 98 C at 22 Ma (as given, its damaged
// prism's age was 1.2 % from the same path with more points) and from 27 C
// at 26 Ma (12 % with 500 times the points).
inline std::vector<History> hotJaggedHistories()
{
    return {{"jagged, 147 C today",
             {22.1069, 19.3435, 16.5801, 13.8168, 11.0534, 8.29007, 5.52672, 2.76336, 0.0},
             {97.8848, 63.0346, 119.496, 169.754, 134.025, 148.236, 71.4587, 64.9653, 147.0}},
            {"jagged from 27 C, 147 C today",
             {25.6521, 21.9876, 18.323, 14.6584, 10.9938, 7.32919, 3.66459, 0.0},
             {27.2491, 106.395, 42.4861, 117.474, 72.7416, 126.498, 34.2076, 147.0}},
            lastThousandsOfYearsEveryCentury()};
}

// The He grains' own histories: a grain of 600 ppm eU buried slowly over
// 400 Myr to 104 C, whose damage slows its He while its tracks die within a
// million years; a grain held open at 100 C until 5 ka; a grain of 64 ppm
// held at 105-116 C for 46 Myr and then cooled, whose last tracks of the hold
// outlive it and slow its He once it is cold; and a grain held at 85-88 C
// for 33 Myr, where its growing damage moves its diffusivity far more than
// the temperature does; and a jagged path heated to 147 C today, where a
// fresh track dies within centuries and the damage is that of the youngest
// tracks of the cohort still forming (ages of 0.2-0.35 ka).
inline std::vector<History> heliumHistories()
{
    return {{"slow burial of 600 ppm eU to 104 C", {400.0, 0.0}, {20.0, 104.0}, 600.0},
            {"open at 100 C until 5 ka", {10.0, 0.005, 0.0}, {20.0, 100.0, 15.0}},
            {"held at 116 C until 8 Ma, then cooled", {430.0, 85.0, 54.0, 8.0, 2.6, 1.1, 0.75, 0.0},
             {43.0, 44.0, 105.0, 116.0, 44.0, 67.0, 14.0, 13.0}, 64.0},
            {"held at 85-88 C from 37 to 3.8 Ma", {243.0, 85.0, 46.0, 37.0, 3.8, 0.0},
             {119.0, 67.0, 23.0, 85.0, 88.0, 12.0}, 93.0},
            hotJaggedHistories()[0]};
}

// Grains of 151 ppm eU held for 200 Myr at 92-104 C (cooling by 1.3 K over
// the hold), then cooled to 27 C over the last 10-300 ka: their He is that
// of the hold's last diffusion times, whose damage is that of tracks dying
// within a few million years, and the cooling's damage sub-steps are short
// against the hold's.
inline std::vector<History> holdScanHistories()
{
    std::vector<History> scan;
    for (double held : {92.0, 94.0, 96.0, 97.0, 98.0, 100.0, 102.0, 104.0})
        for (double cooled : {0.01, 0.046, 0.1, 0.3})
            scan.push_back({"held at " + std::to_string(held).substr(0, 5) + " C, cooled " +
                                    std::to_string(cooled).substr(0, 5) + " Ma ago",
                            {200.0 + cooled, cooled, 0.0}, {held, held - 1.3, 27.0}, 151.0});
    return scan;
}

// A random He grain's history (`index` picks its kind): a path of 2-7 points
// from 20-500 Ma at 0-130 C; a late reheating; a slow burial from 0-40 C
// to 60-110 C today; or a burial to a hold at 60-120 C, then a cooling; on
// a grain of 5-600 ppm eU (even in ln eU).
inline History randomHeliumHistory(Draws& d, int index)
{
    History h{"random He history " + std::to_string(index), {}, {}};
    h.heEU = std::exp(d.uniform(std::log(5.0), std::log(600.0)));
    switch (index % 4) {
    case 0: {
        const int points = 2 + static_cast<int>(d.uniform(0.0, 6.0));
        double t = d.uniform(20.0, 500.0);
        for (int i = 0; i < points; ++i) {
            h.time.push_back(t);
            h.temp.push_back(d.uniform(0.0, 130.0));
            t *= d.uniform(0.1, 0.8);
        }
        h.time.push_back(0.0);
        h.temp.push_back(d.uniform(0.0, 110.0));
        break;
    }
    case 1: {
        History r = randomLateReheating(d, index);
        r.name = h.name;
        r.heEU = h.heEU;
        return r;
    }
    case 2:
        h.time = {d.uniform(20.0, 500.0), 0.0};
        h.temp = {d.uniform(0.0, 40.0), d.uniform(60.0, 110.0)};
        break;
    default: {
        const double t0 = d.uniform(50.0, 500.0), t1 = t0 * d.uniform(0.2, 0.9), t2 = t1 * d.uniform(0.01, 0.9);
        h.time = {t0, t1, t2, 0.0};
        h.temp = {d.uniform(0.0, 40.0), d.uniform(60.0, 120.0), d.uniform(60.0, 120.0), d.uniform(0.0, 30.0)};
    }
    }
    return h;
}

// Apatites that are hot today (borehole samples): 60 C at 20 Ma, heated to
// 130-150 C by 10 Ma and held there, and a young age still at 120 C. Their
// youngest tracks anneal within thousands of years, so the fission-track
// steps near the present decide their ages and lengths.
inline std::vector<History> hotPresentHistories()
{
    std::vector<History> hot;
    for (double T : {130.0, 140.0, 150.0})
        hot.push_back({"held at " + std::to_string(static_cast<int>(T)) + " C since 10 Ma", {20.0, 10.0, 0.0},
                       {60.0, T, T}});
    hot.push_back({"young age, at 120 C today", {20.0, 10.0, 0.0}, {160.0, 160.0, 120.0}});
    return hot;
}

// ---- The models ------------------------------------------------------------------------

enum class Measure { Relative, Micrometres };

struct Quantity {
    std::string name;
    Measure measure;
    // The answers on a history: one value, or several (the argon step ages).
    std::function<std::vector<double>(const History&)> predict;
    bool helium = false;  // runs the He histories too, and against finer steps
};

// Ketcham et al. (2007) with rmr0 0.84, or the other law with Dpar 2 um.
inline FTKinetics fissionTrackKinetics(int model)
{
    FTKinetics kin;
    if (model == ANNEAL_KETCHAM2007)
        SetUpKinetics(&kin, model, KIN_RMR0, 0.84, 1, 0, 0, 1, 0.0, 1.0);
    else
        SetUpKinetics(&kin, model, KIN_DPAR, 2.0, 1, 0, 0, 1, 0.0, 1.0);
    return kin;
}

inline FTPrediction fissionTrack(int model, const History& h)
{
    const FTKinetics kin = fissionTrackKinetics(model);
    FTPrediction out{};
    ketch_main(static_cast<int>(h.time.size()), h.time.data(), h.temp.data(), &kin, &out);
    return out;
}

constexpr int kHeSet = 23;

struct HeGrain {
    int mineral;   // 0 apatite, 1 zircon
    int damage;    // 0 none, 2 RDAAM, 3 ZRDAAM
    int geometry;  // 2 sphere, 1 prism
    double Do, Ea; // m2/s, J/mol
};

// A 60 um grain of 80 ppm U and 40 ppm Th (or of the history's eU, half of
// it from Th) with 20 um stopping distances.
inline double heliumAge(const HeGrain& g, const History& given)
{
    const double U = given.heEU > 0.0 ? given.heEU / 1.235 : 80.0;
    const double Th = given.heEU > 0.0 ? U : 40.0;
    static float closure[MAXHE + 1];
    const History h = g.mineral == 1 ? shifted(given, 110.0) : given;
    HeMineral[0][kHeSet] = g.mineral;
    HeMineralP[0][kHeSet] = g.geometry;
    BrokenCrystal[kHeSet][0] = 0;
    MHeVaryeU_P[kHeSet][0] = 0.0f;
    MNHe[kHeSet] = 1;
    MNHe43[kHeSet] = 0;
    M_IsZoned[kHeSet] = 0;
    HaveProfile[kHeSet] = 0;
    HeClosureTime[kHeSet] = closure;
    MHe_obs[0][1][kHeSet] = static_cast<float>(U);
    MHe_obs[0][2][kHeSet] = static_cast<float>(Th);
    Arbel = eUvary = Ebvary = 0;
    std::vector<double> t = h.time, T = h.temp;
    const float age = get_he(0, static_cast<int>(t.size()) - 1, t.data(), T.data(), 60e-6f, 20e-6f,
                             static_cast<float>(g.Do), static_cast<float>(g.Ea), kHeSet, 0, g.damage, U, Th, 0.0, U,
                             Th, 0.0, U + 0.235 * Th, 0.83, 0.21, 120e-6, nullptr);
    HeClosureTime[kHeSet] = nullptr;
    return age;
}

constexpr int kArSet = 24;

// Set s as one spherical domain with forty 600 s laboratory steps 100 K
// apart from 700 K, its series summed to `tolerance`.
inline void setUpArgonDomain(int s, double D0, double E, double tolerance)
{
    MNAr[s] = 1;
    ndomains[s] = 1;
    geometry[s] = 1;
    ArD0[s][1] = D0;
    ArE[s][1] = E;
    Arfracvolume[s][1] = 1.0;
    labsteps[s] = 40;
    ArSeriesTolerance[s] = tolerance;
    for (int i = 1; i <= 40; ++i) {
        telabSTORE[s][i] = 700.0 + 100.0 * (i - 1);
        goal_loss[s][i] = i / 41.0;
        goal_age[s][i] = 10.0;
        goal_error[s][i] = 1.0;
        use_step[s][i] = 0;
    }
}

// The bulk age, then the ages of the steps that release at least 1 % of the
// gas (which steps those are depends on the laboratory alone).
inline std::vector<double> argonAges(double D0, double E, double shiftC, const History& given)
{
    setUpArgonDomain(kArSet, D0, E, 1e-10);
    ARGONDONE = 1;
    He43MDD = 0;
    History h = shifted(given, shiftC);
    lovera(0, kArSet, static_cast<int>(h.time.size()) - 1, h.time.data(), h.temp.data(), 0);
    ARGONDONE = 0;
    std::vector<double> ages{bulkage[kArSet]};
    for (int i = 1; i <= labsteps[kArSet]; ++i)
        if (cumloss39[kArSet][i] - cumloss39[kArSet][i - 1] >= 0.01) ages.push_back(Arage[kArSet][i]);
    return ages;
}

// The single-trap luminescence age of the history squeezed into its last
// 1 Myr at 20 C plus half its temperatures (deg C), the range the trap
// records: the reheatings then pass its 60 C closure within an interval,
// where the age once hung on where the history's points fall.
inline double luminescenceAge(const History& given)
{
    History h = given;
    const double span = given.time.front();
    for (double& t : h.time) t /= span;
    for (double& T : h.temp) T = 20.0 + 0.5 * T;
    return osl(h.temp.data(), h.time.data(), static_cast<int>(h.time.size()) - 1);
}

constexpr int kOslSet = 26;

// The full model appends a log of each evaluation to the run directory: here
// a scratch directory of the process's own, removed when the process ends.
inline char* luminescenceLogPrefix()
{
    static struct Scratch {
        std::string dir;
        Scratch()
        {
            std::string pattern = "/tmp/corvane_convergenceXXXXXX";
            if (mkdtemp(&pattern[0]) != nullptr) dir = pattern + "/";
        }
        ~Scratch()
        {
            std::error_code ignored;
            if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
        }
    } scratch;
    return scratch.dir.empty() ? myfoo : &scratch.dir[0];
}

// The trapped fraction of the full luminescence model at the present, with
// the kinetics of a feldspar without spread (dose rate 3 Gy/ka, D0 300 Gy,
// first-order filling and loss, E 1.6 eV, s 1e12 per second, rho' 10^-5.5),
// on the history as given: the late reheatings leave it young, the holds
// saturated.
inline double trappedFraction(const History& given)
{
    const double mean[NOSLPAR] = {3.0, 300.0, 1.0, 1.6, 12.0, 1.0, -5.5};
    for (int p = 1; p <= NOSLPAR; ++p) oslmean[kOslSet][p] = mean[p - 1];
    for (auto& row : oslcholesky[kOslSet])
        for (double& v : row) v = 0.0;
    std::vector<double> time = given.time, temp = given.temp;
    double misfit = 0.0;
    char* const runPrefix = myfoo;
    myfoo = luminescenceLogPrefix();
    const double fraction =
            oslTovin(1, kOslSet, 0, temp.data(), time.data(), static_cast<int>(time.size()) - 1, 0.5, 0.05, &misfit);
    myfoo = runPrefix;
    return fraction;
}

constexpr int kVitriniteSet = 25;

// Sweeney & Burnham (1990): activation energies 34..72 kcal/mol in steps of
// 2, one frequency factor of 1e13 per second, %Ro = exp(-1.6 + 3.7 F).
inline double easyRo(const History& h)
{
    static const double weights[20] = {0.03, 0.03, 0.04, 0.04, 0.05, 0.05, 0.06, 0.04, 0.04, 0.07,
                                       0.06, 0.06, 0.06, 0.05, 0.05, 0.04, 0.03, 0.02, 0.02, 0.01};
    MNVR_E[kVitriniteSet] = 20;
    for (int j = 0; j < 20; ++j) {
        MVREa[j][kVitriniteSet] = 4.184 * (34.0 + 2.0 * j);
        MVRA[j][kVitriniteSet] = 3.1558e26;  // per Myr
        MVRF[j][kVitriniteSet] = weights[j];
    }
    MVRa[kVitriniteSet] = -1.6f;
    MVRb[kVitriniteSet] = 3.7f;
    return VitriniteReflectance(kVitriniteSet, h.time.data(), h.temp.data(), static_cast<int>(h.time.size()));
}

inline std::vector<double> one(double v) { return {v}; }

// Fission tracks come first, so that a check may leave them out by name.
inline std::vector<Quantity> quantities()
{
    const HeGrain farley{0, 0, 2, 5e-3, 138000.0}, rdaamSphere{0, 2, 2, 5e-3, 138000.0},
            rdaamPrism{0, 2, 1, 5e-3, 138000.0}, zrdaam{1, 3, 2, 4.6e-5, 169000.0};
    return {
            {"AFT K99 age", Measure::Relative,
             [](const History& h) { return one(fissionTrack(ANNEAL_KETCHAM1999, h).age); }},
            {"AFT K99 MTL", Measure::Micrometres,
             [](const History& h) { return one(fissionTrack(ANNEAL_KETCHAM1999, h).meanLength); }},
            {"AFT K07 age", Measure::Relative,
             [](const History& h) { return one(fissionTrack(ANNEAL_KETCHAM2007, h).age); }},
            {"AFT K07 MTL", Measure::Micrometres,
             [](const History& h) { return one(fissionTrack(ANNEAL_KETCHAM2007, h).meanLength); }},
            {"AHe RDAAM sphere", Measure::Relative, [=](const History& h) { return one(heliumAge(rdaamSphere, h)); },
             true},
            {"AHe RDAAM prism", Measure::Relative, [=](const History& h) { return one(heliumAge(rdaamPrism, h)); },
             true},
            {"ZHe ZRDAAM sphere", Measure::Relative, [=](const History& h) { return one(heliumAge(zrdaam, h)); },
             true},
            {"AHe no damage", Measure::Relative, [=](const History& h) { return one(heliumAge(farley, h)); }, true},
            {"Ar K-feldspar domain +200 C", Measure::Relative,
             [](const History& h) { return argonAges(2.2e20, 49.2, 200.0, h); }},
            {"Ar hornblende domain +350 C", Measure::Relative,
             [](const History& h) { return argonAges(1.2e16, 64.0, 350.0, h); }},
            {"luminescence", Measure::Relative, [](const History& h) { return one(luminescenceAge(h)); }},
            {"luminescence trapped fraction", Measure::Relative,
             [](const History& h) { return one(trappedFraction(h)); }},
            {"Easy%Ro", Measure::Relative, [](const History& h) { return one(easyRo(h)); }},
    };
}


// Largest change between two sets of answers: relative, or in um.
inline double largestChange(const std::vector<double>& own, const std::vector<double>& other, Measure m)
{
    if (own.size() != other.size()) return HUGE_VAL;
    double worst = 0.0;
    for (size_t i = 0; i < own.size(); ++i) {
        if (!std::isfinite(own[i]) || !std::isfinite(other[i])) return HUGE_VAL;
        const double change = std::fabs(other[i] - own[i]);
        if (m == Measure::Micrometres)
            worst = std::max(worst, change);
        else if (own[i] != 0.0 || other[i] != 0.0)
            worst = std::max(worst, change / std::max(std::fabs(own[i]), std::fabs(other[i])));
    }
    return worst;
}

struct WorstChange {
    double change = 0.0;
    std::string history;
};

struct Row {
    WorstChange tenTimes, hundredTimes;
};

inline void keepWorst(WorstChange* w, double change, const std::string& history)
{
    if (change > w->change) *w = {change, history};
}

inline std::vector<double> predictFiner(const Quantity& q, const History& h)
{
    ScopedForwardRefinement finer(10, 4);
    return q.predict(h);
}

// The histories a quantity runs: the given ones, and the He grains' own.
inline std::vector<History> pathsOf(const Quantity& q, const std::vector<History>& given)
{
    std::vector<History> paths = given;
    if (q.helium)
        for (const History& h : heliumHistories()) paths.push_back(h);
    return paths;
}

inline Row convergenceRow(const Quantity& q, const std::vector<History>& given)
{
    Row row;
    for (const History& h : pathsOf(q, given)) {
        const std::vector<double> own = q.predict(h);
        keepWorst(&row.tenTimes, largestChange(own, q.predict(withMorePoints(h, 10)), q.measure), h.name);
        keepWorst(&row.hundredTimes, largestChange(own, q.predict(withMorePoints(h, 100)), q.measure), h.name);
    }
    return row;
}

// He grains: the worst change with ten times finer steps and damage cohorts
// on the finest grid (none for the other models).
inline WorstChange finerChange(const Quantity& q, const std::vector<History>& given)
{
    WorstChange worst;
    if (!q.helium) return worst;
    for (const History& h : pathsOf(q, given))
        keepWorst(&worst, largestChange(q.predict(h), predictFiner(q, h), q.measure), h.name);
    return worst;
}

// The fission-track quantities, which come first in quantities().
inline std::vector<Quantity> fissionTrackQuantities()
{
    std::vector<Quantity> all = quantities();
    all.resize(4);
    return all;
}

// What the models must hold: 0.1 % of an age (or %Ro), 0.02 um of a mean length.
inline double allowedChange(const Quantity& q) { return q.measure == Measure::Micrometres ? 0.02 : 0.001; }

}  // namespace convergence
