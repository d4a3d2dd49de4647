// The restart file "MTReRun.txt": written at the end of every run that ran
// its chain, with two blocks (the chain's last state, then the
// maximum-likelihood model); a later run of kind 1 starts from the first
// block, of kind 2 from the second, and removes the file.
//
// The reader checks the whole file against the run before it installs
// anything, so a short or malformed file leaves the run state untouched.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "he_variation.h"
#include "he_zoning.h"
#include "hediff_models.h"
#include "set_up_fix.h"
#include "input_limits.h"
#include "text_lines.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"

char RestartFileMessage[1200] = "";

namespace {

constexpr const char* RESTART_NAME = "MTReRun.txt";
constexpr int RESTART_MAX_LAST_POINT = MCMC_STORE_POINTS - 2;  // N of a full history (50 points)

// Code of the He variation a block records with a sampled analysis: what
// that analysis varies of its own, 1 its eU, 2 its Eb, else 0 (its error
// scale is recorded).
int HeVariationCode(int s, int a) { return HeVariesEU(s, a) ? 1 : (HeVariesEb(s, a) ? 2 : 0); }

int RunSets(void) { return std::max(0, std::min(ndata_sets, MAXSETS)); }

// fprintf that does nothing without a file: the model is installed even when
// the restart file cannot be written.
void Put(FILE* fp, const char* fmt, ...)
{
    if (!fp) return;
    va_list args;
    va_start(args, fmt);
    vfprintf(fp, fmt, args);
    va_end(args);
}

double ZoneValue(double* const* rows, int s, int k) { return rows[s] ? rows[s][k] : 0.0; }

void SetZoneValue(double* const* rows, int s, int k, double v)
{
    if (rows[s]) rows[s][k] = v;
}

// ---- Writing ---------------------------------------------------------------------------------

void WritePointsOfChainState(FILE* fp)
{
    Put(fp, "%d\n", N);
    for (int k = 0; k <= N; k++) {
        const bool stored = k < MCMC_STORE_POINTS;
        if (stored && DeltaT == 0) offmaxL[k] = 0.0f;
        Put(fp, " %d %f %f %f\n", ttfixed[k], timee[k], temp[k], offset[k]);
        if (stored) offset[k] = offmaxL[k];
    }
}

void WriteConstraintsOfChainState(FILE* fp)
{
    Put(fp, "%d\n", ConstrainStratAge);
    if (ConstrainStratAge != 1) return;
    for (int s = 0; s < RunSets(); s++)
        Put(fp, "%f %f %f %f\n", temp_fixed[s][0], time_fixed[s][0], pre_depn[s][0], pre_depn[s][1]);
}

// The ML path: its lines in the restart file and the run summary, and the
// path installed for the re-run.
void WritePointsOfMLModel(FILE* fp)
{
    const int last = std::min(ntimenmaxL, std::min(MCMC_STORE_POINTS, prior_capacity) - 1);
    Put(fp, "%d\n", last);
    Put(stream, "%d\n", last + 1);
    for (int k = 0; k <= last; k++) {
        Put(fp, " %d %lf %lf %lf\n", ttfixedMAX[k], timemaxL[k], tempmaxL[k], offmaxL[k]);
        Put(stream, " %d %lf %lf %lf\n", k, timemaxL[k], tempmaxL[k], offmaxL[k]);
        rtemp[k] = tempmaxL[k];
        rtime[k] = timemaxL[k];
        offset[k] = offmaxL[k];
    }
    ntimenmaxL = last;
}

// The ML constraint points become current, with their lines here and in the
// pre-depositional file, which is then complete.
void WriteConstraintsOfMLModel(FILE* fp)
{
    Put(fp, "%d\n", ConstrainStratAge);
    if (ConstrainStratAge != 1) return;
    for (int s = 0; s < RunSets(); s++) {
        temp_fixed[s][0] = temp_fixed_ML[s][0];
        time_fixed[s][0] = time_fixed_ML[s][0];
        pre_depn[s][0] = pre_depn_ML[s][0];
        pre_depn[s][1] = pre_depn_ML[s][1];
        Put(fp, "%lf %lf %lf %lf\n", temp_fixed_ML[s][0], time_fixed_ML[s][0], pre_depn_ML[s][0],
            pre_depn_ML[s][1]);
        RecordIndexAsFloat(stream5, "%d\t", s);
        RecordFloat(stream5, "%f\t", time_fixed[s][0]);
        RecordFloat(stream5, "%f\t", temp_fixed[s][0]);
        RecordFloat(stream5, "%f\t", pre_depn[s][0]);
        RecordFloat(stream5, "%f\n", pre_depn[s][1]);
    }
    CloseRunFile(&stream5);
}

// Written when the run resamples some He analysis or some 4He/3He error
// scale: a scale varies by its own mark, with no He analysis marked too.
void WriteHeGroup(FILE* fp, int s, bool ml)
{
    if ((SampleHe != 1 && SampleHe43 != 1) || Detrital[s]) return;
    Put(fp, "%d %d\n", s, MNHe[s]);
    for (int a = 0; a < ListedHeAnalyses(s); a++) {
        Put(fp, "%d\n", MySampleHe[a][s]);
        if (!(MySampleHe[a][s] > 0 || SampleHe43 == 1)) continue;
        const int code = HeVariationCode(s, a);
        if (ml) {
            MHe_obs[a][3][s] = MHe_obs_ML[a][s];
            MHealpha[a][s] = MHealpha_ML[a][s];
            if (code != 0) MHeVaryeU_P[s][a] = MHeVaryeU_ML[s][a];
        }
        // An analysis the chain does not resample (listed for a 4He/3He
        // scale) has no stored scale: its model's own is the chain's.
        const float chainScale = MySampleHe[a][s] > 0 ? MHealpha_store[a][s] : MHealpha[a][s];
        const float value = code == 0 ? (ml ? MHealpha_ML[a][s] : chainScale)
                                      : (ml ? MHeVaryeU_ML[s][a] : MHeVaryeU_C[s][a]);
        // The ML block carries the model's own age in use, so that a
        // restart from it starts every part at the model's values.
        Put(fp, "%d %f %f %d\n", a, ml ? MHe_obs_ML[a][s] : MHe_obs_store[a][s], value, code);
        if (a == 0 && SampleHe43 == 1) {
            if (ml) MHe43alpha[s] = MHe43alpha_ML[s];
            Put(fp, "%d %f\n", MySampleHe43[s], ml ? MHe43alpha_ML[s] : MHe43alpha_store[s]);
        }
    }
}

void WriteZoningGroup(FILE* fp, int s, bool ml)
{
    // The flag says whether this chain sampled the set's zonation: a zoned
    // set that asked for it without 4He/3He data kept its zones as read.
    const bool sampled = ZonationSampled(s);
    if (SampleHeZoning == 1) Put(fp, "%d %d\n", s, sampled ? 1 : 0);
    if (SampleHeZoning == 1 && sampled) {
        int count = ml ? M_IsZoned_ML[s] : M_IsZoned[s];
        if (std::abs(count) > MAXZONES) count = count < 0 ? -MAXZONES : MAXZONES;
        Put(fp, "%d\n", count);
        if (ml) M_IsZoned[s] = count;
        for (int k = 0; k < std::abs(count); k++) {
            const double r = ml ? ZoneValue(Z_R_zonedML, s, k) : ZoneValue(Z_R_zoned, s, k);
            const double u = ml ? ZoneValue(Z_USpatialML, s, k) : ZoneValue(Z_USpatial, s, k);
            const double th = ml ? ZoneValue(Z_ThSpatialML, s, k) : ZoneValue(Z_ThSpatial, s, k);
            const double sm = ml ? ZoneValue(Z_SmSpatialML, s, k) : ZoneValue(Z_SmSpatial, s, k);
            // Full precision: a radius rounded to the nanometre moves the
            // zone and the continued run would not start from the chain's model.
            Put(fp, "%.17g %.17g %.17g %.17g\n", r, u, th, sm);
            if (!ml) continue;
            SetZoneValue(Z_R_zoned, s, k, r);
            SetZoneValue(Z_USpatial, s, k, u);
            SetZoneValue(Z_ThSpatial, s, k, th);
            SetZoneValue(Z_SmSpatial, s, k, sm);
        }
        if (ml && M_IsZoned[s] != 0) GetUThSmZoning(-Niter, s, MNHe43[s], M_IsZoned[s], 1, 0);
        return;
    }
    // A zoned grain whose zoning is not sampled keeps its own zones: the ML
    // store never held them, and taking its empty zoning would re-run the
    // grain unzoned.
    if (ml && M_IsZoned[s] != 0) GetUThSmZoning(-Niter, s, MNHe43[s], M_IsZoned[s], 1, 0);
}

// Set s's data-parameter group: the chain's values (block 1) or the ML
// model's, which are installed as they are written (block 2).
void WriteParameterGroup(FILE* fp, int s, bool ml)
{
    if (SampleFT == 1) {
        if (ml) {
            kinetic_par[s] = kinetic_par_ML[s];
            MFTalpha[s] = MFTalpha_ML[s];
        }
        Put(fp, "%d\n", MySampleFT[s]);
        Put(fp, "%d %f %f\n", s, ml ? kinetic_par_ML[s] : kinetic_par[s], ml ? MFTalpha_ML[s] : MFTalpha_store[s]);
    }
    if (ml && SampleLLo == 1) lengthred[s] = lengthredML[s];
    WriteHeGroup(fp, s, ml);
    if (SampleVR == 1) {
        Put(fp, "%d\n", MySampleVR[s]);
        if (ml && MySampleVR[s] != 0) {
            MVR_obs_store[s] = MVR_obs_prior[s];
            MVR[s] = MVR_obs_ML[s];
            MVRalpha[s] = MVRalpha_ML[s];
        }
        Put(fp, "%d %f %f\n", s, ml ? MVR_obs_ML[s] : MVR_obs_store[s], ml ? MVRalpha_ML[s] : MVRalpha_store[s]);
    }
    if (SampleLLo == 1) {
        Put(fp, "%d\n", lengthredperturb[s]);
        Put(fp, "%d %f\n", s, ml ? lengthredML[s] : lengthred[s]);
    }
    WriteZoningGroup(fp, s, ml);
}

void PrepareFirstRerun(void)
{
    KTHIN = 1;
    store_best_LL = 0.0;
    ntime = N = ntimenmaxL;
    HECORRK = 0;
    for (int s = 0; s < MAXSETS; s++) NStepsLast[s] = 0;
    OSLwrite = 1;
}

}  // namespace

void WriteRestartFile(void)
{
    if (!timee || !temp || !offset || !ttfixed || !rtime || !rtemp) {
        printf("Restart file not written: the history arrays are not allocated\n");
        return;
    }
    stream4 = OpenRunFile(RESTART_NAME, "w+");
    if (!stream4) printf(" Stream4 = NULL ");
    FILE* fp = stream4;

    if (N > prior_capacity - 1) N = prior_capacity - 1;
    WritePointsOfChainState(fp);
    WriteConstraintsOfChainState(fp);
    Put(fp, "%d %d %d %d %d %d\n", SampleFT, SampleHe, SampleVR, SampleHe43, SampleLLo, SampleHeZoning);
    for (int s = 0; s < RunSets(); s++) WriteParameterGroup(fp, s, false);

    WritePointsOfMLModel(fp);
    WriteConstraintsOfMLModel(fp);
    for (int s = 0; s < RunSets(); s++) WriteParameterGroup(fp, s, true);
    if (FixPresTemp == 0)
        for (int s = 0; s < RunSets(); s++) Present_temp[s] = Present_temp_ML[s];

    CloseRunFile(&stream4);
    CloseRunFile(&OldestTrackStream);
    PrepareFirstRerun();
}

// ---- Reading ---------------------------------------------------------------------------------------
namespace {

struct RestartPoint {
    int fixed;
    float time, temperature, off;
};

// One data set's group as the file holds it; has* tell which lines were present.
struct RestartGroup {
    bool hasF = false;
    int sampleFT = 0;
    float kinetic = 0, ftAlpha = 0;
    bool hasH = false;
    int nHe = 0;
    int heFlag[MAXHE] = {};
    bool hasH2[MAXHE] = {};
    float heObs[MAXHE] = {}, heValue[MAXHE] = {};
    int heCode[MAXHE] = {};
    bool hasH3 = false;
    int sampleHe43 = 0;
    float he43Alpha = 0;
    bool hasV = false;
    int sampleVR = 0;
    float vrObs = 0, vrAlpha = 0;
    bool hasL = false;
    int perturb = 0;
    float lengthRatio = 0;
    bool hasZ = false;
    int sampleZoning = 0;
    bool hasZ1 = false;
    int zoneCount = 0;
    double zone[MAXZONES][4] = {};
};

struct RestartBlock {
    int last = 0;
    RestartPoint point[MCMC_STORE_POINTS] = {};
    int constrain = 0;
    float constraint[MAXSETS][4] = {};
    RestartGroup group[MAXSETS];
};

struct RestartFile {
    int flags[6] = {};  // SampleFT, SampleHe, SampleVR, SampleHe43, SampleLLo, SampleHeZoning
    RestartBlock block[2];
};

class RestartReader {
public:
    // sets: the data sets the file is read for. The run's own count reads
    // each group against its set as it is now; another count (a chain of
    // fewer or more samples than the run has) reads the layout alone.
    RestartReader(TextFile* tf, int sets) : tf_(tf), sets_(sets), ownSets_(sets == RunSets()) {}

    int Block(RestartBlock* b, int* flags, bool readFlags)
    {
        if (Points(b) || Constraints(b)) return 1;
        if (readFlags && Flags(flags)) return 1;
        for (int s = 0; s < sets_; s++)
            if (Group(&b->group[s], s, flags)) return 1;
        return 0;
    }

private:
    int Int(int* v, int lo, int hi, const char* what) { return CompanionReadInt(tf_, v, lo, hi, what); }

    int Numbers(double* v, int count, const char* what) { return CompanionReadNumbers(tf_, v, count, what); }

    // A value the run will start from lies where a sample or a chain can put
    // it: a huge time or temperature would overflow the history grid, an
    // error scale of 0 or 1e30 makes the misfit infinite.
    int Within(double v, double lo, double hi, const char* what)
    {
        if (v >= lo && v <= hi) return 0;
        return TextFail(tf_, "%s is %g, outside %g to %g", what, v, lo, hi);
    }
    int Flag(double v, const char* what)
    {
        if (v == 0 || v == 1) return 0;
        return TextFail(tf_, "%s is %g, not 0 or 1", what, v);
    }
    int Time(double v, const char* what) { return Within(v, 0.0, OLDEST_TIME_MA, what); }
    int Temperature(double v, const char* what)
    {
        return Within(v, LOWEST_TEMPERATURE_C, HIGHEST_TEMPERATURE_C, what);
    }
    int ErrorScale(double v, const char* what)
    {
        if (v > 0) return Within(v, 0.0, LARGEST_ERROR_SCALE, what);
        return TextFail(tf_, "%s is %g; an error scale is above 0", what, v);
    }
    // The value of an item its set does not vary (its flag 0): a set
    // without such data holds 0 for it (no reflectance, no 4He/3He scale),
    // which the run never starts from, so 0 stands for none.
    int UnvariedOr(int flag, double v, int (RestartReader::*check)(double, const char*), const char* what)
    {
        if (flag == 0 && v == 0) return 0;
        return (this->*check)(v, what);
    }
    int Reflectance(double v, const char* what) { return Within(v, SMALLEST_REFLECTANCE_ERROR, HIGHEST_REFLECTANCE, what); }
    int Kinetic(double v, int s)
    {
        if (kinpar[s] < 0 || kinpar[s] > 5 || KineticParameterFits(kinpar[s], v)) return 0;
        const KineticRange r = KineticParameterRange(kinpar[s]);
        return TextFail(tf_, "the kinetic parameter (%s) of set %d is %g, outside %g to %g %s", r.name, s, v, r.lo,
                        r.hi, r.unit);
    }

    // A line whose first field is the set index: it must be the set the group belongs to.
    int SetLine(double* v, int count, int s, const char* what)
    {
        if (Numbers(v, count, what)) return 1;
        if (v[0] != s) return TextFail(tf_, "%s names set %g where set %d was expected", what, v[0], s);
        return 0;
    }

    int Points(RestartBlock* b)
    {
        const int cap = std::min(RESTART_MAX_LAST_POINT, prior_capacity - 1);
        if (cap < 0) return TextFail(tf_, "the history arrays are not allocated");
        if (Int(&b->last, 0, cap, "the index of the present-day point")) return 1;
        for (int k = 0; k <= b->last; k++) {
            double v[4];
            if (Numbers(v, 4, "a history point line")) return 1;
            const int fixed = static_cast<int>(static_cast<float>(v[0]));
            if (fixed < -1 || fixed > PRIOR_MAX_FIXED - 1)
                return TextFail(tf_, "fixed-point index %d of history point %d is outside -1 to %d", fixed, k,
                                PRIOR_MAX_FIXED - 1);
            if (Time(v[1], "the time (Ma) of a history point") ||
                Temperature(v[2], "the temperature (C) of a history point") ||
                Within(v[3], -WIDEST_OFFSET_C, WIDEST_OFFSET_C, "the offset (C) of a history point"))
                return 1;
            b->point[k] = {fixed, static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])};
        }
        return 0;
    }

    int Constraints(RestartBlock* b)
    {
        if (Int(&b->constrain, 0, 1, "the stratigraphic-constraint switch")) return 1;
        if (b->constrain != 1) return 0;
        for (int s = 0; s < sets_; s++) {
            double v[4];
            if (Numbers(v, 4, "a stratigraphic-constraint line") ||
                Temperature(v[0], "the deposition temperature (C)") || Time(v[1], "the deposition time (Ma)") ||
                Time(v[2], "the pre-depositional time (Ma)") ||
                Temperature(v[3], "the pre-depositional temperature (C)"))
                return 1;
            for (int k = 0; k < 4; k++) b->constraint[s][k] = static_cast<float>(v[k]);
        }
        return 0;
    }

    int Flags(int* flags)
    {
        double v[6];
        if (Numbers(v, 6, "the line of the six sampling flags")) return 1;
        for (int k = 0; k < 6; k++) {
            if (v[k] != 0 && v[k] != 1) return TextFail(tf_, "sampling flag %d is %g, not 0 or 1", k + 1, v[k]);
            flags[k] = static_cast<int>(v[k]);
        }
        return 0;
    }

    int Group(RestartGroup* g, int s, const int* flags)
    {
        double v[4];
        if (flags[0] == 1) {
            g->hasF = true;
            if (Int(&g->sampleFT, -1, 1, "the fission-track sampling flag") || SetLine(v, 3, s, "the kinetic line") ||
                (ownSets_ && Kinetic(v[1], s)) ||
                UnvariedOr(g->sampleFT, v[2], &RestartReader::ErrorScale, "the fission-track error scale"))
                return 1;
            g->kinetic = static_cast<float>(v[1]);
            g->ftAlpha = static_cast<float>(v[2]);
        }
        if ((flags[1] == 1 || flags[3] == 1) && !(ownSets_ && Detrital[s]) && HeGroup(g, s, flags[3])) return 1;
        if (flags[2] == 1) {
            g->hasV = true;
            if (Int(&g->sampleVR, -1, 1, "the vitrinite sampling flag") || SetLine(v, 3, s, "the vitrinite line") ||
                UnvariedOr(g->sampleVR, v[1], &RestartReader::Reflectance, "the vitrinite reflectance (%Ro)") ||
                UnvariedOr(g->sampleVR, v[2], &RestartReader::ErrorScale, "the vitrinite error scale"))
                return 1;
            g->vrObs = static_cast<float>(v[1]);
            g->vrAlpha = static_cast<float>(v[2]);
        }
        if (flags[4] == 1) {
            g->hasL = true;
            if (Int(&g->perturb, 0, 1, "the initial-length sampling flag") ||
                SetLine(v, 2, s, "the initial-length line") ||
                Within(v[1], 1e-3, LONGEST_TRACK_UM, "the initial track length (um)"))
                return 1;
            g->lengthRatio = static_cast<float>(v[1]);
        }
        return flags[5] == 1 ? ZoningGroup(g, s) : 0;
    }

    int HeGroup(RestartGroup* g, int s, int he43Flag)
    {
        double v[4];
        g->hasH = true;
        if (SetLine(v, 2, s, "the He analysis count line")) return 1;
        // The file's own count of analyses lines follows; a sample with
        // analyses added or removed since takes its He values as it gives them.
        if (v[1] != std::floor(v[1]) || v[1] < 0 || v[1] > MAXHE)
            return TextFail(tf_, "the He analysis count %g is outside 0 to %d", v[1], MAXHE);
        g->nHe = static_cast<int>(v[1]);
        for (int a = 0; a < g->nHe; a++) {
            if (Int(&g->heFlag[a], -1, 2, "an He analysis sampling flag")) return 1;
            if (!(g->heFlag[a] > 0 || he43Flag == 1)) continue;
            g->hasH2[a] = true;
            if (Numbers(v, 4, "an He analysis line")) return 1;
            if (v[0] != a) return TextFail(tf_, "the He analysis line names analysis %g where %d was expected", v[0], a);
            if (v[3] != 0 && v[3] != 1 && v[3] != 2)
                return TextFail(tf_, "the He variation code is %g, not 0, 1 or 2", v[3]);
            if (Time(v[1], "the He age in use (Ma)")) return 1;
            // Code 0 carries an error scale; codes 1 and 2 an eU variation
            // (ppm) or a trapping energy, each some tens to hundreds.
            if (v[3] == 0 ? ErrorScale(v[2], "the He error scale")
                          : Within(v[2], -MOST_PPM, MOST_PPM, "the He eU variation or trapping energy"))
                return 1;
            g->heObs[a] = static_cast<float>(v[1]);
            g->heValue[a] = static_cast<float>(v[2]);
            g->heCode[a] = static_cast<int>(v[3]);
            if (a == 0 && he43Flag == 1) {
                g->hasH3 = true;
                if (Numbers(v, 2, "the 4He/3He scale line") || Flag(v[0], "the 4He/3He sampling flag") ||
                    UnvariedOr(static_cast<int>(v[0]), v[1], &RestartReader::ErrorScale, "the 4He/3He error scale"))
                    return 1;
                g->sampleHe43 = static_cast<int>(v[0]);
                g->he43Alpha = static_cast<float>(v[1]);
            }
        }
        return 0;
    }

    int ZoningGroup(RestartGroup* g, int s)
    {
        double v[4];
        g->hasZ = true;
        if (SetLine(v, 2, s, "the zoning line")) return 1;
        if (Flag(v[1], "the zoning sampling flag")) return 1;
        g->sampleZoning = static_cast<int>(v[1]);
        if (g->sampleZoning == 0) return 0;
        g->hasZ1 = true;
        if (Int(&g->zoneCount, -MAXZONES, MAXZONES, "the zone count")) return 1;
        for (int k = 0; k < std::abs(g->zoneCount); k++) {
            if (Numbers(v, 4, "a zone line") ||
                Within(v[0], 0.0, LARGEST_GRAIN_RADIUS_UM * 1e-6, "the zone radius (m)") ||
                Within(v[1], 0.0, MOST_PPM, "the zone's U (ppm)") ||
                Within(v[2], 0.0, MOST_PPM, "the zone's Th (ppm)") || Within(v[3], 0.0, MOST_PPM, "the zone's Sm (ppm)"))
                return 1;
            for (int c = 0; c < 4; c++) g->zone[k][c] = v[c];
        }
        return 0;
    }

    TextFile* tf_;
    int sets_;
    bool ownSets_;
};

// ---- The continued run and the sample as it is now ---------------------------------------------------
//
// A continued run starts from the chain's state, but the sample as it is
// now decides what the chain varies and within which bounds: each item's
// marks, eU variation, Eb range and error-scale range are the sample's, never
// the restart file's. A carried value of an item the sample no longer
// varies, or one outside the item's present bounds, gives way to the value
// the sample gives it, and a line of the run's log says so, naming the
// sample, the item and both values (the chain's moves never leave an item's
// bounds, so a start outside them would stay there).

std::string continuedRunNotes;

void AddNote(const std::string& line)
{
    continuedRunNotes += line;
    continuedRunNotes += '\n';
    Put(stream, "%s\n", line.c_str());
    std::printf("%s\n", line.c_str());
}

void NoteLine(int s, const char* item, const char* what)
{
    const char* file = s >= 0 ? DataSetFileName(s) : "";
    std::string line = "Continued run: ";
    if (s == CONTINUED_RUN_SAMPLES) line += "the samples";
    else if (s < 0) line += "the prior";
    else if (file[0]) line += file;
    else line += "sample " + std::to_string(s + 1);
    AddNote(line + ", " + item + ": " + what);
}

// The text of a printf format, however long.
std::string Formatted(const char* fmt, va_list args)
{
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, fmt, args);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(&text[0], text.size() + 1, fmt, again);
    va_end(again);
    return text;
}

void Note(int s, const char* item, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string what = Formatted(fmt, args);
    va_end(args);
    NoteLine(s, item, what.c_str());
}

// Two values differ beyond the six decimals the restart file keeps.
bool Differs(double carried, double present)
{
    return std::fabs(carried - present) > 5e-6 * std::max(1.0, std::fabs(present));
}

// One value the sample varies now: the carried value when it lies within
// the item's present bounds, else the value the sample starts it from.
struct Carried {
    int s;
    const char* item;
    const char* quantity;  // "eU variation", "age", ...
    const char* unit;      // " %", " Ma", "" ...
    double scale;          // from the stored value to the unit shown (J/mol to kJ/mol: 1e-3)
};

double CarryWithin(const Carried& c, double carried, double lo, double hi, double start)
{
    if (carried >= lo && carried <= hi) return carried;
    Note(c.s, c.item, "the carried %s %g%s lies outside the sample's present %g to %g%s; the run starts it at %g%s",
         c.quantity, carried * c.scale, c.unit, lo * c.scale, hi * c.scale, c.unit, start * c.scale, c.unit);
    return start;
}

// A carried value of an item the sample does not vary now.
void DropUnvaried(const Carried& c, double carried, double present)
{
    if (!Differs(carried, present)) return;
    Note(c.s, c.item, "the sample does not vary its %s now: the carried %g%s gives way to its %g%s", c.quantity,
         carried * c.scale, c.unit, present * c.scale, c.unit);
}

// The value an item starts the continued run from: what CarryWithin takes
// when the sample varies the item now, else its present value, noting a
// carried value that gives way.
double Reconcile(const Carried& c, bool varied, double carried, double present, double lo, double hi, double start)
{
    if (varied) return CarryWithin(c, carried, lo, hi, start);
    DropUnvaried(c, carried, present);
    return present;
}

void SetHeVariation(int s, int a, double v)
{
    MHeVaryeU_P[s][a] = MHeVaryeU_C[s][a] = MHeVaryeU_Store[s][a] = static_cast<float>(v);
}

void ReconcileHeAnalysis(const RestartGroup& g, int s, int a)
{
    char item[40];
    std::snprintf(item, sizeof item, "He analysis %d", a + 1);
    const int kind = HeVariationOf(s, a);
    const int code = g.heCode[a];
    const double observed = MHe_obs_prior[a][s], error = MHe_obs[a][4][s];
    const Carried age{s, item, "age in use", " Ma", 1.0};
    MHe_obs[a][3][s] = static_cast<float>(Reconcile(age, kind == HE_VARIES_AGE, g.heObs[a], MHe_obs[a][3][s],
                                                    std::max(0.0, observed - 3.0 * error), observed + 3.0 * error,
                                                    observed));

    const Carried scale{s, item, "error scale", "", 1.0};
    if (code == 0)
        MHealpha[a][s] = static_cast<float>(
            Reconcile(scale, kind == HE_VARIES_SCALE, g.heValue[a], MHealpha[a][s], HeMinIn, HeMaxIn, 1.0));

    const Carried eU{s, item, "eU variation", " %", 1.0};
    const double half = MHeVaryeU[s][a];
    if (code == 1 && kind == HE_VARIES_EU)
        SetHeVariation(s, a, CarryWithin(eU, g.heValue[a], -half, half, HeVariationStart(s, a)));
    else if (code == 1)
        DropUnvaried(eU, g.heValue[a], 0.0);

    const Carried eb{s, item, "Eb", " kJ/mol", 1e-3};
    if (code == 2 && kind == HE_VARIES_EB)
        SetHeVariation(s, a,
                       CarryWithin(eb, g.heValue[a], MG2015EbMin[a][s], MG2015EbMax[a][s], HeVariationStart(s, a)));
    else if (code == 2)
        DropUnvaried(eb, g.heValue[a], MG2015Eb[a][s]);
}

void ReconcileHe(const RestartGroup& g, int s)
{
    if (g.nHe != ListedHeAnalyses(s)) {
        Note(s, "He analyses",
             "the chain to continue had %d He analyses, the sample has %d now: their values start as the sample "
             "gives them",
             g.nHe, ListedHeAnalyses(s));
        return;
    }
    for (int a = 0; a < g.nHe; a++)
        if (g.hasH2[a]) ReconcileHeAnalysis(g, s, a);
    if (!g.hasH3) return;
    // A sample without 4He/3He data has no such scale; a run that varies
    // another sample's writes one for it all the same.
    if (MNHe43[s] == 0) {
        if (g.sampleHe43)
            Note(s, "4He/3He data", "the sample has no 4He/3He data now: the carried error scale %g is dropped",
                 g.he43Alpha);
        return;
    }
    const Carried he43{s, "4He/3He data", "error scale", "", 1.0};
    if (He43VariesScale(s))
        MHe43alpha[s] = MHe43alpha_store[s] =
            static_cast<float>(CarryWithin(he43, g.he43Alpha, He43ErrorMin[s], He43ErrorMax[s], MHe43alpha[s]));
    else
        DropUnvaried(he43, g.he43Alpha, MHe43alpha[s]);
}

void ReconcileFissionTrack(const RestartGroup& g, int s)
{
    const Carried kinetic{s, "fission-track data", "kinetic value", "", 1.0};
    const bool varied = MySampleFT[s] == 1 && kinpar[s] >= 0;
    const double prior = kinetic_par_prior[s], error = kinetic_par_error[s];
    double lo = prior - 3.0 * error, hi = prior + 3.0 * error;
    if (varied && kinpar[s] < MCMC_KINPAR_KINDS) {
        lo = std::max(lo, static_cast<double>(kinpar_limits[0][kinpar[s]]));
        hi = std::min(hi, static_cast<double>(kinpar_limits[1][kinpar[s]]));
    }
    kinetic_par[s] = Reconcile(kinetic, varied, g.kinetic, kinetic_par[s], lo, hi, prior);
    const Carried scale{s, "fission-track data", "error scale", "", 1.0};
    if (MySampleFT[s] == 1 && kinpar[s] >= 0 && HIERACHICAL == -1)
        MFTalpha[s] = MFTalpha_store[s] = static_cast<float>(CarryWithin(scale, g.ftAlpha, HeMinIn, HeMaxIn, 1.0));
    else
        DropUnvaried(scale, g.ftAlpha, MFTalpha[s]);
}

void ReconcileVitrinite(const RestartGroup& g, int s)
{
    const bool varied = MySampleVR[s] == 1 && MVRconstrain[s] == 1;
    const Carried value{s, "vitrinite", "reflectance", " %Ro", 1.0};
    const Carried scale{s, "vitrinite", "error scale", "", 1.0};
    const double prior = MVR_obs_prior[s], error = MVRErr[s];
    MVR[s] = static_cast<float>(Reconcile(value, varied && !VitriniteVariesScale(s), g.vrObs, MVR[s],
                                          prior - 3.0 * error, prior + 3.0 * error, prior));
    MVRalpha[s] = static_cast<float>(
        Reconcile(scale, varied && VitriniteVariesScale(s), g.vrAlpha, MVRalpha[s], HeMinIn, HeMaxIn, 1.0));
}

void ReconcileInitialLength(const RestartGroup& g, int s)
{
    const Carried ratio{s, "track lengths", "initial-length ratio", "", 1.0};
    lengthred[s] = Reconcile(ratio, lengthredperturb[s] != 0, g.lengthRatio, lengthred[s], lengthredmin,
                             lengthredmax, lengthred[s]);
}

void InstallZones(const RestartGroup& g, int s, int kind)
{
    M_IsZoned[s] = g.zoneCount;
    for (int k = 0; k < std::abs(g.zoneCount); k++) {
        SetZoneValue(Z_R_zoned, s, k, g.zone[k][0]);
        SetZoneValue(Z_USpatial, s, k, g.zone[k][1]);
        SetZoneValue(Z_ThSpatial, s, k, g.zone[k][2]);
        SetZoneValue(Z_SmSpatial, s, k, g.zone[k][3]);
        R_zonedS[s][k] = g.zone[k][0];
        USpatialS[s][k] = g.zone[k][1];
        ThSpatialS[s][k] = g.zone[k][2];
        SmSpatialS[s][k] = g.zone[k][3];
    }
    if (g.zoneCount == 0) return;
    Put(stream, "Loading %d\n", kind);
    GetUThSmZoning(0, s, MNHe43[s], M_IsZoned[s], 0, 0);
}

void ReconcileZoning(const RestartGroup& g, int s, int kind)
{
    if (!g.hasZ1) return;
    if (ZonationSampled(s)) {
        InstallZones(g, s, kind);
        return;
    }
    Note(s, "zoned He grain",
         "the sample does not sample its zonation now: the carried %d zones give way to its %d zones as read",
         std::abs(g.zoneCount), std::abs(M_IsZoned[s]));
}

void ReconcileGroup(const RestartGroup& g, int s, int kind)
{
    if (g.hasF) ReconcileFissionTrack(g, s);
    if (g.hasH) ReconcileHe(g, s);
    if (g.hasV) ReconcileVitrinite(g, s);
    if (g.hasL) ReconcileInitialLength(g, s);
    if (g.hasZ) ReconcileZoning(g, s, kind);
}

void InstallPoints(const RestartBlock& b)
{
    ntime = N = b.last;
    for (int k = 0; k <= b.last; k++) {
        const RestartPoint& p = b.point[k];
        timee[k] = rtime[k] = p.time;
        temp[k] = rtemp[k] = p.temperature;
        if (rtime_store) rtime_store[k] = p.time;
        if (rtemp_store) rtemp_store[k] = p.temperature;
        offset[k] = p.off;
        ttfixed[k] = p.fixed;
    }
}

// The deposition constraints the samples give now: carried values where the
// chain had them; the samples' switch stays.
void InstallConstraints(const RestartBlock& b)
{
    if (ConstrainStratAge != 1) {
        if (b.constrain == 1)
            Note(CONTINUED_RUN_SAMPLES, "deposition constraints",
                 "the samples have no deposition constraint now; the carried constraint values are dropped");
        return;
    }
    // Installed as carried: the start-state check puts each value its box
    // or the profile's order no longer allows where a new run starts it.
    for (int s = 0; s < RunSets(); s++) {
        temp_fixed[s][0] = b.constraint[s][0];
        time_fixed[s][0] = b.constraint[s][1];
        pre_depn[s][0] = b.constraint[s][2];
        pre_depn[s][1] = b.constraint[s][3];
        temp_fixed_AV[s][0] = temp_fixed_SD[s][0] = 0.0f;
        time_fixed_AV[s][0] = time_fixed_SD[s][0] = 0.0f;
        pre_depn_AV[s][0] = pre_depn_SD[s][0] = pre_depn_AV[s][1] = pre_depn_SD[s][1] = 0.0f;
    }
}

// Installs the block the run starts from (block 1 for kind 1, block 2 for
// kind 2) where the samples as they are now let it.
void InstallBlock(const RestartBlock& b, int kind)
{
    InstallPoints(b);
    InstallConstraints(b);
    for (int s = 0; s < RunSets(); s++) ReconcileGroup(b.group[s], s, kind);
}

// A chain of another number of samples: its history is the profile's and
// carries over; its per-sample values belong to samples the run no longer
// has as they were, so every sample starts its values as it gives them and
// its deposition at its box's centre.
void InstallBlockOfOtherSets(const RestartBlock& b, int fileSets)
{
    Note(CONTINUED_RUN_SAMPLES, "count",
         "the chain to continue had %d samples, the run has %d now: the thermal history is carried; each sample's "
         "data and deposition values start as the sample gives them",
         fileSets, RunSets());
    InstallPoints(b);
    if (ConstrainStratAge != 1) return;
    for (int s = 0; s < RunSets(); s++) {
        time_fixed[s][0] = time_cen_fixed[s][0];
        temp_fixed[s][0] = temp_cen_fixed[s][0];
        pre_depn[s][0] = time_cen_fixed[s][0] + std::fabs(time_err_fixed[s][0]);
        pre_depn[s][1] = temp_cen_fixed[s][0];
        temp_fixed_AV[s][0] = temp_fixed_SD[s][0] = 0.0f;
        time_fixed_AV[s][0] = time_fixed_SD[s][0] = 0.0f;
        pre_depn_AV[s][0] = pre_depn_SD[s][0] = pre_depn_AV[s][1] = pre_depn_SD[s][1] = 0.0f;
    }
}

// Reads the file for `sets` data sets: block 1, and block 2 when the run
// starts from it or the whole file must fit (wholeFile: nothing may follow).
int ParseRestart(const std::string& path, int sets, int RERUN, bool wholeFile, RestartFile* file, char* message,
                 size_t messageSize)
{
    TextFile tf;
    if (CompanionOpen(&tf, path.c_str(), message, messageSize)) return 1;
    RestartReader reader(&tf, sets);
    int failed = reader.Block(&file->block[0], file->flags, true);
    if (!failed && (RERUN == 2 || wholeFile)) failed = reader.Block(&file->block[1], file->flags, false);
    if (!failed && wholeFile) failed = CompanionExpectEnd(&tf);
    TextClose(&tf);
    return failed;
}

// The number of data sets the whole file is written for, when it is not
// the run's: 0 when no other count fits it.
int OtherSetsOfFile(const std::string& path, int RERUN)
{
    for (int sets = 1; sets <= MAXSETS; sets++) {
        if (sets == RunSets()) continue;
        auto trial = std::make_unique<RestartFile>();
        char message[400];
        if (ParseRestart(path, sets, RERUN, true, trial.get(), message, sizeof message) == 0) return sets;
    }
    return 0;
}

void PresentDayFromSample(void)
{
    if (FixPresTemp != 0) return;
    rtemp[N] = Present_temp[0];
    if (rtemp_store) rtemp_store[N] = Present_temp[0];
    if (stemp && N < stored_capacity) stemp[N] = Present_temp[0];
}

int RefuseRestart(void)
{
    printf("%s; the run stops before its chain\n", RestartFileMessage);
    return 1;
}

}  // namespace

const char* ContinuedRunNotes(void) { return continuedRunNotes.c_str(); }

void NoteContinuedRun(int s, const char* item, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string what = Formatted(fmt, args);
    va_end(args);
    NoteLine(s, item, what.c_str());
}

void NoteNewRun(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string what = Formatted(fmt, args);
    va_end(args);
    AddNote("New run: " + what);
}

void ForgetContinuedRunNotes(void) { continuedRunNotes.clear(); }

int ReadRestartFile(int RERUN)
{
    RestartFileMessage[0] = '\0';
    continuedRunNotes.clear();
    if (RERUN != 1 && RERUN != 2) return -1;
    const std::string path = std::string(myfoo ? myfoo : "") + RESTART_NAME;
    if (!timee || !temp || !offset || !ttfixed || !rtime || !rtemp) {
        std::snprintf(RestartFileMessage, sizeof RestartFileMessage, "%s: the history arrays are not allocated",
                      path.c_str());
        return RefuseRestart();
    }
    auto file = std::make_unique<RestartFile>();
    int fileSets = RunSets();
    const bool failed =
        ParseRestart(path, fileSets, RERUN, false, file.get(), RestartFileMessage, sizeof RestartFileMessage) != 0;
    // A file that the run's samples fit only in part may be a chain of
    // another number of samples: one that fits the whole file is taken so.
    auto whole = std::make_unique<RestartFile>();
    char unused[400];
    const bool fitsWhole = !failed && ParseRestart(path, fileSets, RERUN, true, whole.get(), unused, sizeof unused) == 0;
    if (!fitsWhole) {
        const int other = OtherSetsOfFile(path, RERUN);
        if (other == 0 && failed) return RefuseRestart();
        if (other != 0) {
            fileSets = other;
            RestartFileMessage[0] = '\0';
            ParseRestart(path, fileSets, RERUN, true, file.get(), RestartFileMessage, sizeof RestartFileMessage);
        }
    }

    const RestartBlock& from = file->block[RERUN - 1];
    if (ConstrainStratAge == 1 && from.constrain != 1) {
        std::snprintf(RestartFileMessage, sizeof RestartFileMessage,
                      "%s: the samples have deposition constraints now, which the chain to continue did not have: "
                      "start a new run",
                      path.c_str());
        return RefuseRestart();
    }
    if (fileSets == RunSets()) InstallBlock(from, RERUN);
    else InstallBlockOfOtherSets(from, fileSets);
    SettleHeVariationSwitches();
    PresentDayFromSample();
    return 0;
}

void RemoveRestartFile(void)
{
    const std::string path = std::string(myfoo ? myfoo : "") + RESTART_NAME;
    std::remove(path.c_str());
}
