// The order of the samples' deposition times: one place for the new run's
// draw, the start check and the deposition-time move.
#include "deposition_order.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "run_state.h"
#include "set_up_fix.h"

namespace {

int RunSets() { return std::max(0, std::min(ndata_sets, MAXSETS)); }

std::string Number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::vector<int> BoxedSets()
{
    std::vector<int> sets;
    for (int s = 0; s < RunSets(); s++)
        if (HasDepositionBox(s)) sets.push_back(s);
    return sets;
}

}  // namespace

bool HasDepositionBox(int s)
{
    return s >= 0 && s < MAXSETS && (time_cen_fixed[s][0] > 0.0f || time_err_fixed[s][0] > 0.0f);
}

double DepositionBoxYoungest(int s)
{
    return std::max(0.0, static_cast<double>(time_cen_fixed[s][0]) - std::fabs(time_err_fixed[s][0]));
}

double DepositionBoxOldest(int s)
{
    return static_cast<double>(time_cen_fixed[s][0]) + std::fabs(time_err_fixed[s][0]);
}

int BoxedSetAbove(int s)
{
    for (int r = std::min(s, RunSets()) - 1; r >= 0; r--)
        if (HasDepositionBox(r)) return r;
    return -1;
}

int BoxedSetBelow(int s)
{
    for (int r = std::max(s + 1, 0); r < RunSets(); r++)
        if (HasDepositionBox(r)) return r;
    return -1;
}

int YoungestEndingBoxFrom(int s)
{
    if (!HasDepositionBox(s)) return -1;
    int youngest = s;
    for (int r = BoxedSetBelow(s); r >= 0; r = BoxedSetBelow(r))
        if (DepositionBoxOldest(r) < DepositionBoxOldest(youngest)) youngest = r;
    return youngest;
}

void DepositionTimeWindow(int s, double* lo, double* hi)
{
    const int above = BoxedSetAbove(s);
    *lo = DepositionBoxYoungest(s);
    if (above >= 0) *lo = std::max(*lo, static_cast<double>(time_fixed[above][0]));
    *hi = DepositionBoxOldest(YoungestEndingBoxFrom(s));
}

std::string DepositionBoxPlace(int s)
{
    const char* file = DataSetFileName(s);
    std::string place = file[0] ? file : "sample " + std::to_string(s + 1);
    if (s >= 0 && s < MAXSETS && depositionBoxLine[s] > 0) place += ", line " + std::to_string(depositionBoxLine[s]);
    return place;
}

bool UnorderableDepositionBoxes(int* above, int* below)
{
    const std::vector<int> sets = BoxedSets();
    for (size_t j = 1; j < sets.size(); j++)
        for (size_t i = 0; i < j; i++)
            if (DepositionBoxYoungest(sets[i]) > DepositionBoxOldest(sets[j])) {
                *above = sets[i];
                *below = sets[j];
                return true;
            }
    return false;
}

std::string UnorderableBoxesText(void)
{
    int above = -1, below = -1;
    if (!UnorderableDepositionBoxes(&above, &below)) return "";
    return "the deposition box " + Number(DepositionBoxYoungest(above)) + " to " +
           Number(DepositionBoxOldest(above)) + " Ma (" + DepositionBoxPlace(above) +
           ") lies wholly older than the box " + Number(DepositionBoxYoungest(below)) + " to " +
           Number(DepositionBoxOldest(below)) + " Ma (" + DepositionBoxPlace(below) +
           ") of a sample below it, which is deposited first: the boxes cannot be ordered as the samples lie";
}

std::string OrderNewRunDepositionTimes(float (*draw)(void))
{
    const std::vector<int> sets = BoxedSets();
    int above = -1, below = -1;
    if (sets.empty() || UnorderableDepositionBoxes(&above, &below)) return "";
    std::vector<float> times;
    for (int s : sets) times.push_back(time_fixed[s][0]);
    std::sort(times.begin(), times.end());
    for (size_t k = 0; k < sets.size(); k++) time_fixed[sets[k]][0] = times[k];
    std::string redrawn;
    for (int s : sets) {
        double lo = 0, hi = 0;
        DepositionTimeWindow(s, &lo, &hi);
        const float sorted = time_fixed[s][0];
        if (sorted >= lo && sorted <= hi) continue;
        time_fixed[s][0] = static_cast<float>(lo + (hi - lo) * draw());
        redrawn += DepositionBoxPlace(s) + ": the deposition time " + Number(sorted) +
                   " Ma, put in the samples' order, lies outside " + Number(lo) + " to " + Number(hi) +
                   " Ma, which its box and the samples above and below it leave it; drawn again at " +
                   Number(time_fixed[s][0]) + " Ma\n";
    }
    return redrawn;
}
