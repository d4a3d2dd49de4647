// The start state of a chain, checked against the prior and samples as they
// are now; a continuation's failing parts start where a new run starts them.
#include "start_state.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "deposition_order.h"
#include "he_zoning.h"
#include "hediff_models.h"
#include "random.h"
#include "set_up_fix.h"
#include "track.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"

namespace {

// Values come back from the restart file with six decimals and through
// single precision: a value this close to a bound lies on it.
constexpr double SLACK = 1e-4;

bool Within(double v, double lo, double hi) { return v >= lo - SLACK && v <= hi + SLACK; }

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...)
{
    va_list args, again;
    va_start(args, fmt);
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, fmt, args);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(&text[0], text.size() + 1, fmt, again);
    va_end(again);
    va_end(args);
    return text;
}

int RunSets() { return std::max(0, std::min(ndata_sets, MAXSETS)); }
int LastSet() { return RunSets() > 0 ? RunSets() - 1 : 0; }

std::string priorShownName = "the prior";

// ---- The start a new run takes ----------------------------------------------------------------

struct NewRunPoint {
    double time, temperature;
    float off;
    int fixed;
};
std::vector<NewRunPoint> newRunHistory;
std::vector<double> newRunBoxTemp, newRunBoxTempRange;  // the general box's, for the pre-depositional draw

// The prior's line of point k of the history a new run starts from (line 1
// holds the count, then one line per box, then the present day).
int PriorLineOfPoint(int k) { return k + 2; }

// The prior's box that stands for fixed point f, as the new run's history holds it.
int NewRunPointOfFixed(int f)
{
    for (size_t k = 0; k < newRunHistory.size(); k++)
        if (newRunHistory[k].fixed == f) return static_cast<int>(k);
    return -1;
}

std::string PriorLine(int line) { return Format("%s, line %d", priorShownName.c_str(), line); }

std::string FixedBoxText(int f)
{
    return Format("%g +- %g Ma, %g +- %g C", rtime_fixed[f], rtime_err_fixed[f], rtemp_fixed[f], rtemp_err_fixed[f]);
}

// ---- The rules ------------------------------------------------------------------------------------------

bool OffsetsSampled() { return SINGLE == 0 && RunSets() > 1; }

// The present-day offset as the run keeps it: the samples' own difference
// when they fix their present-day temperatures.
bool PresentOffsetFromSamples() { return FixPresTemp == 0 && SINGLE == 0; }

double SamplesPresentOffset() { return std::fabs(Present_temp[0] - Present_temp[LastSet()]); }

std::string PresentDayBreach()
{
    if (FixPresTemp == 0) {
        if (Within(temp[N], Present_temp[0], Present_temp[0])) return "";
        return Format("the present-day temperature %g C is not the samples' %g C", temp[N], Present_temp[0]);
    }
    if (Within(temp[N], ptempminpresent, ptempmaxpresent)) return "";
    return Format("the present-day temperature %g C lies outside %s's %g to %g C", temp[N], priorShownName.c_str(),
                  ptempminpresent, ptempmaxpresent);
}

std::string OffsetBreach()
{
    if (!OffsetsSampled()) return "";
    for (int k = 0; k < N; k++)
        if (!Within(offset[k], offmin, offmax))
            return Format("the offset %g C of point %d lies outside %s's %g to %g C", offset[k], k + 1,
                          priorShownName.c_str(), offmin, offmax);
    if (NFIX == -1)
        for (int k = 1; k < N; k++)
            if (offset[k] != offset[0]) return "the points before the present do not share one offset";
    if (PresentOffsetFromSamples()) {
        if (Within(offset[N], SamplesPresentOffset(), SamplesPresentOffset())) return "";
        return Format("the present-day offset %g C is not the samples' %g C", offset[N], SamplesPresentOffset());
    }
    if (Within(offset[N], poffmin, poffmax)) return "";
    return Format("the present-day offset %g C lies outside %s's %g to %g C", offset[N], priorShownName.c_str(),
                  poffmin, poffmax);
}

std::string PointText(int k) { return Format("point %d (%g Ma, %g C)", k + 1, timee[k], temp[k]); }

std::string PointBreach(int k)
{
    const int f = ttfixed[k];
    if (f < 0) {
        if (Within(timee[k], ptimemin, ptimemax) && Within(temp[k], ptempmin, ptempmax)) return "";
        return Format("%s lies outside the general box, %g to %g Ma and %g to %g C", PointText(k).c_str(), ptimemin,
                      ptimemax, ptempmin, ptempmax);
    }
    if (f >= rnfixed || NewRunPointOfFixed(f) < 0 || NewRunPointOfFixed(f) >= (int)newRunHistory.size() - 1)
        return Format("%s stands for a constraint box the prior no longer has", PointText(k).c_str());
    if (Within(timee[k], rtime_fixed[f] - rtime_err_fixed[f], rtime_fixed[f] + rtime_err_fixed[f]) &&
        Within(temp[k], rtemp_fixed[f] - rtemp_err_fixed[f], rtemp_fixed[f] + rtemp_err_fixed[f]))
        return "";
    return Format("%s lies outside its constraint box %s (%s)", PointText(k).c_str(), FixedBoxText(f).c_str(),
                  PriorLine(PriorLineOfPoint(NewRunPointOfFixed(f))).c_str());
}

// Every constraint box of the prior holds one point before the present.
std::string ConstraintBoxBreach()
{
    for (size_t b = 0; b + 1 < newRunHistory.size(); b++) {
        const int f = newRunHistory[b].fixed;
        if (f < 0) continue;
        int held = 0;
        for (int k = 0; k < N; k++) held += ttfixed[k] == f;
        if (held == 1) continue;
        return Format("the constraint box %s (%s) holds %d points of the history, not one", FixedBoxText(f).c_str(),
                      PriorLine(PriorLineOfPoint(static_cast<int>(b))).c_str(), held);
    }
    return "";
}

std::string RateBreach()
{
    for (int k = 0; k < N; k++) {
        const double dt = timee[k] - timee[k + 1];
        const double dT = temp[k] - temp[k + 1];
        // As every move keeps it, with deposition boxes or without.
        if (NoReheat && dT < 0)
            return Format("the history heats between %g and %g Ma, which %s forbids (%s)", timee[k], timee[k + 1],
                          priorShownName.c_str(), PriorLine(2).c_str());
        if (MaxdTdt <= 0 || !(dt > 0)) continue;
        if (std::fabs(dT) / dt > MaxdTdt && std::fabs(dT) > RateTolerance)
            return Format("the history changes by %g C/Ma between %g and %g Ma, above the largest rate %g C/Ma (%s)",
                          std::fabs(dT) / dt, timee[k], timee[k + 1], MaxdTdt, PriorLine(2).c_str());
    }
    return "";
}

std::string HistoryBreach()
{
    const int cap = std::min(MOVE_MAX_LAST_POINT, prior_capacity - 1);
    if (N < 1 || N > cap) return Format("the history has %d points, outside 2 to %d", N + 1, cap + 1);
    if (timee[N] != 0.0) return Format("the history's present-day point lies at %g Ma, not 0 Ma", timee[N]);
    for (int k = 0; k < N; k++)
        if (!(timee[k] > timee[k + 1])) return Format("%s is not older than the point after it", PointText(k).c_str());
    for (int k = 0; k < N; k++) {
        const std::string breach = PointBreach(k);
        if (!breach.empty()) return breach;
    }
    const std::string boxes = ConstraintBoxBreach();
    if (!boxes.empty()) return boxes;
    return RateBreach();
}

// ---- Deposition -------------------------------------------------------------------------------------------

struct DepositionBox {
    double timeLo, timeHi, timeCentre, tempLo, tempHi, tempCentre, predepYoungest, predepOldest;
};

DepositionBox BoxOf(int s)
{
    const double tc = time_cen_fixed[s][0], te = std::fabs(time_err_fixed[s][0]);
    const double Tc = temp_cen_fixed[s][0], Te = std::fabs(temp_err_fixed[s][0]);
    const double youngest = tc + te;
    const double oldest = std::max(youngest, static_cast<double>(std::max(PreDepUpperlimit, stimemax)));
    return {DepositionBoxYoungest(s), DepositionBoxOldest(s), tc, Tc - Te, Tc + Te, Tc, youngest, oldest};
}

bool PredepSampledOf(int s) { return OnlyVR[s] == 0 && IGNORE_PREDEP[s] == 0; }

std::string SetName(int s)
{
    const char* file = DataSetFileName(s);
    return file[0] ? file : Format("sample %d", s + 1);
}

// The boxed set above s, whose deposition time s's may not be younger than
// (-1: none, or s has no box).
int OrderedAbove(int s) { return HasDepositionBox(s) ? BoxedSetAbove(s) : -1; }

std::string DepositionBreach(int s)
{
    const DepositionBox b = BoxOf(s);
    const std::string place = DepositionBoxPlace(s);
    if (!HasDepositionBox(s) && time_fixed[s][0] != 0.0f)
        return Format("%s: the sample has no deposition box, yet its deposition time is %g Ma", place.c_str(),
                      time_fixed[s][0]);
    if (!Within(time_fixed[s][0], b.timeLo, b.timeHi))
        return Format("%s: the deposition time %g Ma lies outside its deposition box, %g to %g Ma", place.c_str(),
                      time_fixed[s][0], b.timeLo, b.timeHi);
    if (!Within(temp_fixed[s][0], b.tempLo, b.tempHi))
        return Format("%s: the deposition temperature %g C lies outside its deposition box, %g to %g C",
                      place.c_str(), temp_fixed[s][0], b.tempLo, b.tempHi);
    const int above = OrderedAbove(s);
    if (above >= 0 && time_fixed[s][0] < time_fixed[above][0] - SLACK)
        return Format("%s: the deposition time %g Ma is younger than %g Ma, the time of %s above it",
                      place.c_str(), time_fixed[s][0], time_fixed[above][0], DepositionBoxPlace(above).c_str());
    if (!PredepSampledOf(s)) return "";
    if (!Within(pre_depn[s][0], b.predepYoungest, b.predepOldest))
        return Format("%s: the pre-depositional time %g Ma lies outside %g to %g Ma", place.c_str(), pre_depn[s][0],
                      b.predepYoungest, b.predepOldest);
    if (!Within(pre_depn[s][1], tempmin1, tempmax1))
        return Format("%s: the pre-depositional temperature %g C lies outside %s's %g to %g C", place.c_str(),
                      pre_depn[s][1], priorShownName.c_str(), tempmin1, tempmax1);
    return "";
}

std::string DepositionsBreach()
{
    if (ConstrainStratAge != 1) return "";
    const std::string unorderable = UnorderableBoxesText();
    if (!unorderable.empty()) return unorderable;
    for (int s = 0; s < RunSets(); s++) {
        const std::string breach = DepositionBreach(s);
        if (!breach.empty()) return breach;
    }
    return "";
}

// ---- Zonation ------------------------------------------------------------------------------------------------

bool ZonationChecked(int s)
{
    return ZonationSampled(s) && M_IsZonedInput[s] != 0 && Z_R_zoned[s] && Z_USpatial[s] && Z_R_zonedInput[s] &&
           Z_USpatialInput[s];
}

int InputRadii(int s) { return std::min(std::abs(M_IsZonedInput[s]), MAXZONES); }

// Zone counts (radius entries less one) the zonation sampler keeps to; the
// count as read always among them.
void ZoneCountRange(int s, int* least, int* most)
{
    const int asRead = InputRadii(s) - 1;
    const int code = He43Moves[s];
    if (code == 0 || code == 4) {
        *least = std::min(std::max(1, std::abs(He43MovesMin[s])), asRead);
        *most = std::max(std::abs(He43MovesMax[s]) - 1, asRead);
    } else {
        *least = *most = asRead;
    }
}

// The zonation as the sample gives it, where a new run starts the grain.
bool ZonationAsRead(int s)
{
    const int n = InputRadii(s);
    if (M_IsZoned[s] != M_IsZonedInput[s]) return false;
    for (int k = 0; k < n; k++)
        if (Z_R_zoned[s][k] != Z_R_zonedInput[s][k] * 1e-6 || Z_USpatial[s][k] != Z_USpatialInput[s][k]) return false;
    return true;
}

std::string ZonationBreach(int s)
{
    if (ZonationAsRead(s)) return "";
    const int n = std::abs(M_IsZoned[s]);
    const int zones = n - 1;
    int least = 0, most = 0;
    ZoneCountRange(s, &least, &most);
    if (n < 2 || n > MAXZONES || zones < least || zones > most)
        return Format("%s: the zoned grain has %d zones, outside the sample's %d to %d", SetName(s).c_str(), zones,
                      least, most);
    const double outer = Z_R_zonedInput[s][InputRadii(s) - 1] * 1e-6;
    for (int k = 1; k < n; k++)
        if (!(Z_R_zoned[s][k] > Z_R_zoned[s][k - 1]))
            return Format("%s: the zone radii do not increase outwards", SetName(s).c_str());
    if (std::fabs(Z_R_zoned[s][n - 1] - outer) > 1e-9 * std::max(1.0, outer * 1e6))
        return Format("%s: the zones reach %g um where the sample's rows end at %g um", SetName(s).c_str(),
                      Z_R_zoned[s][n - 1] * 1e6, outer * 1e6);
    const double bulkU = MHe_obs[0][1][s];
    if (bulkU > 0)
        for (int k = 0; k < n; k++)
            if (!Within(Z_USpatial[s][k], 0.1 * bulkU, 10.0 * bulkU))
                return Format("%s: zone %d's U %g ppm lies outside the sample's %g to %g ppm", SetName(s).c_str(),
                              k + 1, Z_USpatial[s][k], 0.1 * bulkU, 10.0 * bulkU);
    return "";
}

std::string ZonationsBreach()
{
    for (int s = 0; s < RunSets(); s++) {
        if (!ZonationChecked(s)) continue;
        const std::string breach = ZonationBreach(s);
        if (!breach.empty()) return breach;
    }
    return "";
}

// ---- Putting a part where a new run starts it ---------------------------------------------------------

void Note(int s, const char* item, const std::string& what)
{
    NoteContinuedRun(s, item, "%s", what.c_str());
}

std::string HistoryText()
{
    std::string text;
    for (int k = 0; k <= N; k++) text += Format("%s%g Ma %g C", k ? ", " : "", timee[k], temp[k]);
    return text;
}

void SyncScoredHistory()
{
    ntime = N;
    EnsureStoredHistoryCapacity();
    for (int k = 0; k <= N; k++) {
        rtime[k] = timee[k];
        rtemp[k] = temp[k];
        if (rtime_store) rtime_store[k] = timee[k];
        if (rtemp_store) rtemp_store[k] = temp[k];
    }
    if (stemp && N < stored_capacity) stemp[N] = temp[N];
}

// The history in the single precision of the chain's records and restart
// file, so that the first likelihood scores the state the records show.
void HoldHistoryAsRecorded()
{
    for (int k = 0; k <= N; k++) {
        timee[k] = static_cast<float>(timee[k]);
        temp[k] = static_cast<float>(temp[k]);
    }
    SyncScoredHistory();
}

double NewRunPresentOffset()
{
    return PresentOffsetFromSamples() ? SamplesPresentOffset() : 0.5 * (poffmin + poffmax);
}

double NewRunPresentTemperature()
{
    return FixPresTemp == 0 ? Present_temp[0] : newRunHistory.empty() ? temp[N] : newRunHistory.back().temperature;
}

void InstallNewRunHistory()
{
    N = static_cast<int>(newRunHistory.size()) - 1;
    for (int k = 0; k <= N; k++) {
        timee[k] = newRunHistory[k].time;
        temp[k] = newRunHistory[k].temperature;
        offset[k] = newRunHistory[k].off;
        ttfixed[k] = newRunHistory[k].fixed;
    }
    OrderHistoryPoints();
    temp[N] = NewRunPresentTemperature();
    if (OffsetsSampled()) offset[N] = static_cast<float>(NewRunPresentOffset());
    if (NFIX != -1) NFIX = N;
}

void SettlePresentDay()
{
    if (!newRunHistory.empty()) ttfixed[N] = newRunHistory.back().fixed;
    const std::string breach = PresentDayBreach();
    if (breach.empty()) return;
    const double carried = temp[N];
    temp[N] = NewRunPresentTemperature();
    if (FixPresTemp == 0) return;
    if (ptempminpresent == ptempmaxpresent)
        Note(CONTINUED_RUN_PRIOR, "present-day temperature",
             Format("the carried %g C is not the fixed %g C; the run starts it at %g C", carried, ptempminpresent,
                    temp[N]));
    else
        Note(CONTINUED_RUN_PRIOR, "present-day temperature",
             Format("the carried %g C lies outside the present %g to %g C; the run starts it at %g C", carried,
                    ptempminpresent, ptempmaxpresent, temp[N]));
}

void SettleOffsets()
{
    if (!OffsetsSampled()) return;
    if (PresentOffsetFromSamples()) offset[N] = static_cast<float>(SamplesPresentOffset());
    const float start = static_cast<float>(0.5 * (offmin + offmax));
    std::string carried;
    for (int k = 0; k < N; k++) {
        if (Within(offset[k], offmin, offmax) && (NFIX != -1 || offset[k] == offset[0])) continue;
        carried += Format("%s%g", carried.empty() ? "" : ", ", offset[k]);
        offset[k] = start;
    }
    if (!carried.empty())
        Note(CONTINUED_RUN_PRIOR, "offsets",
             Format("the carried offsets %s C lie outside the present %g to %g C; the run starts them at %g C",
                    carried.c_str(), offmin, offmax, start));
    if (PresentOffsetFromSamples() || Within(offset[N], poffmin, poffmax)) return;
    const double was = offset[N];
    offset[N] = static_cast<float>(NewRunPresentOffset());
    Note(CONTINUED_RUN_PRIOR, "present-day offset",
         Format("the carried %g C lies outside the present %g to %g C; the run starts it at %g C", was, poffmin,
                poffmax, offset[N]));
}

void SettleHistory()
{
    const std::string breach = HistoryBreach();
    if (breach.empty() || newRunHistory.empty()) return;
    const std::string carried = HistoryText();
    InstallNewRunHistory();
    Note(CONTINUED_RUN_PRIOR, "thermal history",
         Format("%s: the carried history (%s) gives way to the one a new run starts from (%s)", breach.c_str(),
                carried.c_str(), HistoryText().c_str()));
}

float Uniform()
{
    float u = 0;
    UNIF(&u, &IX, &IY, &IZ);
    return u;
}

// A carried value outside its present bounds starts where a new run's lies.
void Carry(int s, const char* quantity, const char* unit, float* value, double lo, double hi, double start)
{
    if (Within(*value, lo, hi)) return;
    Note(s, "deposition box",
         Format("the carried %s %g%s lies outside the sample's present %g to %g%s; the run starts it at %g%s", quantity,
                *value, unit, lo, hi, unit, start, unit));
    *value = static_cast<float>(start);
}

// The pre-depositional temperature a new run draws (uniform over the
// prior's range, or around the general box), within the prior's range.
double NewRunPredepTemperature()
{
    const float u = Uniform();
    double T = tempmax1 - (tempmax1 - tempmin1) * u;
    if (!tempflag && !newRunHistory.empty() && !newRunBoxTempRange.empty())
        T = newRunBoxTemp[0] + (u - 0.5) * 2.0 * newRunBoxTempRange[0];
    return std::min(std::max(T, static_cast<double>(tempmin1)), static_cast<double>(tempmax1));
}

// A carried deposition time of a set that has no box now goes: the set has
// no deposition of its own.
bool SettleUnboxedDeposition(int s)
{
    if (HasDepositionBox(s)) return false;
    if (time_fixed[s][0] != 0.0f)
        Note(s, "deposition box",
             Format("the sample has no deposition box now: the carried deposition time %g Ma gives way to none (0 Ma)",
                    time_fixed[s][0]));
    time_fixed[s][0] = 0.0f;
    return true;
}

// A carried time that the order of the samples no longer allows (younger
// than the boxed set's above it, or older than a box below it allows)
// starts in the middle of what its box and those sets leave it.
void SettleDepositionOrder(int s)
{
    double lo = 0, hi = 0;
    DepositionTimeWindow(s, &lo, &hi);
    const double was = time_fixed[s][0];
    if (lo > hi || Within(was, lo, hi)) return;
    time_fixed[s][0] = static_cast<float>(0.5 * (lo + hi));
    const int above = BoxedSetAbove(s);
    const std::string why =
        was < lo ? Format("is younger than %g Ma, the time of %s above it", lo, DepositionBoxPlace(above).c_str())
                 : Format("is older than %g Ma, the oldest that the box of %s below it allows", hi,
                          DepositionBoxPlace(YoungestEndingBoxFrom(s)).c_str());
    Note(s, "deposition box",
         Format("the carried deposition time %g Ma %s; the run starts it at %g Ma", was, why.c_str(),
                time_fixed[s][0]));
}

void SettleDepositionOf(int s)
{
    const DepositionBox b = BoxOf(s);
    if (!SettleUnboxedDeposition(s)) {
        Carry(s, "deposition time", " Ma", &time_fixed[s][0], b.timeLo, b.timeHi, b.timeCentre);
        SettleDepositionOrder(s);
    }
    Carry(s, "deposition temperature", " C", &temp_fixed[s][0], b.tempLo, b.tempHi, b.tempCentre);
    if (!PredepSampledOf(s)) {
        pre_depn[s][0] = time_fixed[s][0] + 0.01f;
        pre_depn[s][1] = temp_fixed[s][0];
        return;
    }
    const double nearest = std::min(std::max(static_cast<double>(pre_depn[s][0]), b.predepYoungest), b.predepOldest);
    Carry(s, "pre-depositional time", " Ma", &pre_depn[s][0], b.predepYoungest, b.predepOldest, nearest);
    if (Within(pre_depn[s][1], tempmin1, tempmax1)) return;
    const double was = pre_depn[s][1];
    pre_depn[s][1] = static_cast<float>(NewRunPredepTemperature());
    Note(s, "deposition box",
         Format("the carried pre-depositional temperature %g C lies outside the prior's present %g to %g C; the run "
                "starts it at %g C",
                was, tempmin1, tempmax1, pre_depn[s][1]));
}

void SettleDepositions()
{
    if (ConstrainStratAge != 1) return;
    for (int s = 0; s < RunSets(); s++) SettleDepositionOf(s);
}

std::string ZonationText(int s)
{
    const int n = std::min(std::abs(M_IsZoned[s]), MAXZONES);
    std::string text = Format("%d zones out to %g um, U", std::max(0, n - 1), n > 0 ? Z_R_zoned[s][n - 1] * 1e6 : 0.0);
    for (int k = 0; k < n; k++) text += Format("%s %g", k ? "," : "", Z_USpatial[s][k]);
    return text + " ppm";
}

void InstallZonationAsRead(int s)
{
    const int n = InputRadii(s);
    M_IsZoned[s] = M_IsZonedInput[s];
    for (int k = 0; k < n; k++) {
        Z_R_zoned[s][k] = R_zonedS[s][k] = Z_R_zonedInput[s][k] * 1e-6;  // the rows are in microns
        Z_USpatial[s][k] = USpatialS[s][k] = Z_USpatialInput[s][k];
        if (Z_ThSpatial[s] && Z_ThSpatialInput[s]) Z_ThSpatial[s][k] = ThSpatialS[s][k] = Z_ThSpatialInput[s][k];
        if (Z_SmSpatial[s] && Z_SmSpatialInput[s]) Z_SmSpatial[s][k] = SmSpatialS[s][k] = Z_SmSpatialInput[s][k];
    }
    M_IsZonedS[s] = M_IsZoned[s];
    GetUThSmZoning(0, s, MNHe43[s], M_IsZoned[s], 0, 0);
}

void SettleZonations()
{
    for (int s = 0; s < RunSets(); s++) {
        if (!ZonationChecked(s)) continue;
        const std::string breach = ZonationBreach(s);
        if (breach.empty()) continue;
        const std::string carried = ZonationText(s);
        InstallZonationAsRead(s);
        Note(s, "zoned He grain",
             Format("%s: the carried zonation (%s) gives way to the sample's as read (%s)", breach.c_str(),
                    carried.c_str(), ZonationText(s).c_str()));
    }
}

int Refuse(const char* why, const std::string& breach, const char* remedy)
{
    std::snprintf(RestartFileMessage, sizeof RestartFileMessage, "%s: %s%s", why, breach.c_str(), remedy);
    std::printf("%s\n", RestartFileMessage);
    WriteSummary("%s\n", RestartFileMessage);
    return 1;
}

}  // namespace

void SetPriorShownName(const char* name)
{
    priorShownName = name && name[0] ? name : "the prior";
}

void KeepNewRunStart(void)
{
    newRunHistory.clear();
    newRunBoxTemp.clear();
    newRunBoxTempRange.clear();
    if (!timee || !temp || !offset || !ttfixed || N < 0) return;
    const float off = static_cast<float>(0.5 * (offmin + offmax));
    for (int k = 0; k <= N; k++) {
        newRunHistory.push_back({timee[k], temp[k], k < N ? off : static_cast<float>(0.5 * (poffmin + poffmax)),
                                 ttfixed[k]});
        newRunBoxTemp.push_back(temp[k]);
        newRunBoxTempRange.push_back(etemp ? std::fabs(etemp[k]) : 0.0);
    }
}

std::string StartStateBreach(void)
{
    // A history the prior gives as one path is the run's to score as it is:
    // no box bounds it.
    if (!PriorGivesOnePath())
        for (const std::string& breach : {PresentDayBreach(), OffsetBreach(), HistoryBreach()})
            if (!breach.empty()) return breach;
    for (const std::string& breach : {DepositionsBreach(), ZonationsBreach()})
        if (!breach.empty()) return breach;
    return "";
}

int SettleStartState(int continued)
{
    const std::string unorderable = ConstrainStratAge == 1 ? UnorderableBoxesText() : "";
    if (!unorderable.empty())
        return Refuse("The run cannot start", unorderable, "; move one of the boxes or correct an elevation");
    // In time order, as the chain puts the points before every iteration.
    OrderHistoryPoints();
    if (continued) {
        SettlePresentDay();
        SettleOffsets();
        SettleHistory();
        SettleDepositions();
        SettleZonations();
    }
    HoldHistoryAsRecorded();
    const std::string breach = StartStateBreach();
    if (breach.empty()) return 0;
    if (continued)
        return Refuse("The continued run cannot start inside the prior and samples as they are now", breach,
                      "; start a new run");
    return Refuse("The run cannot start inside the prior and samples", breach, "");
}
