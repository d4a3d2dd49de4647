#include "hediff_profile.h"

#include <cstdio>

#include "input_limits.h"
#include "text_lines.h"

char ProfileFileMessage[PROFILE_MESSAGE_SIZE];

namespace {

constexpr int kPointFields = 5;

// One measured spot as it stands in the file (radius in microns, raw
// concentration in the file's own unit).
struct ProfilePoint {
    double radiusMicrons;
    double age;
    double ageErr;
    double conc;
    double concErr;
};

struct ProfileFile {
    int count = 0;
    ProfilePoint points[MAXPROFILEPOINTS];
};

int read_count(TextFile& r, int* count)
{
    const int got = TextNextRecord(&r);
    if (got < 0) return 1;
    if (got == 0) return TextFailAt(&r, 0, "the file holds no point count (it is empty or only comments)");
    if (TextExpectFields(&r, 1, "point count line")) return 1;
    long n = 0;
    if (!TextParseInteger(r.field[0], &n))
        return TextFail(&r, "the point count is not a whole number: \"%s\"", r.field[0]);
    if (n < 1 || n > MAXPROFILEPOINTS)
        return TextFail(&r, "%ld profile points: 1 to %d are allowed", n, MAXPROFILEPOINTS);
    *count = static_cast<int>(n);
    return 0;
}

int read_point(TextFile& r, ProfilePoint* p)
{
    if (TextExpectFields(&r, kPointFields, "point line (radius um, age Ma, age error Ma, concentration, error)"))
        return 1;
    if (TextNumberField(&r, 0, "radius, um", 0.0, false, &p->radiusMicrons)) return 1;
    if (TextNumberField(&r, 1, "observed age, Ma", 0.0, false, &p->age)) return 1;
    if (TextNumberField(&r, 2, "age error, Ma", 0.0, true, &p->ageErr)) return 1;
    if (TextNumberField(&r, 3, "concentration", 0.0, false, &p->conc)) return 1;
    if (TextNumberField(&r, 4, "concentration error", 0.0, false, &p->concErr)) return 1;
    // The He likelihood squares (age misfit / error) in single precision.
    if (p->age > OLDEST_TIME_MA) return TextFail(&r, "field 2 (observed age, Ma) is beyond %g Ma", OLDEST_TIME_MA);
    if (p->ageErr < SMALLEST_AGE_ERROR_MA || p->ageErr > OLDEST_TIME_MA)
        return TextFail(&r, "field 3 (age error, Ma) is %g, outside %g to %g Ma", p->ageErr, SMALLEST_AGE_ERROR_MA,
                        OLDEST_TIME_MA);
    return 0;
}

// The He model interpolates between neighbouring radii and appends a point
// just beyond the outermost one, so two points at one radius, or a single
// point at the centre, would make it divide by zero.
int check_radius(TextFile& r, const ProfileFile& d, int k, double outermost)
{
    const double here = d.points[k].radiusMicrons;
    if (outermost > 0.0 && here > outermost)
        return TextFail(&r, "radius %g um lies outside the grain of He analysis 1 (at most %g um from its centre)",
                        here, outermost);
    if (k > 0 && !(here > d.points[k - 1].radiusMicrons))
        return TextFail(&r, "radius %g um is not above the previous point's %g um: radii must ascend", here,
                        d.points[k - 1].radiusMicrons);
    if (k == d.count - 1 && !(here > 0.0))
        return TextFail(&r, "the outermost point lies at radius 0 um: it must lie above 0");
    return 0;
}

int read_points(TextFile& r, ProfileFile* d, double outermost)
{
    for (int k = 0; k < d->count; k++) {
        const int got = TextNextRecord(&r);
        if (got < 0) return 1;
        if (got == 0) return TextFail(&r, "the file ends after %d of the %d announced points", k, d->count);
        if (read_point(r, &d->points[k]) || check_radius(r, *d, k, outermost)) return 1;
    }
    const int more = TextNextRecord(&r);
    if (more < 0) return 1;
    if (more > 0)
        return TextFail(&r, "more lines than the %d announced points (at most %d points)", d->count, MAXPROFILEPOINTS);
    return 0;
}

double largest_concentration(const ProfileFile& d)
{
    double largest = 0.0;
    for (int k = 0; k < d.count; k++)
        if (d.points[k].conc > largest) largest = d.points[k].conc;
    return largest;
}

void store_profile(int s, const ProfileFile& d, double scale)
{
    ClearProfileData(s);
    for (int k = 0; k < d.count; k++) {
        const ProfilePoint& p = d.points[k];
        Rprofile[s][k] = p.radiusMicrons * 1e-6;
        ProfileAgeObs[s][k] = p.age;
        ProfileAgeErr[s][k] = p.ageErr;
        UCa[s][k] = p.conc / scale;
        UCaSTORE[s][k] = p.conc;
        UCaErr[s][k] = p.concErr;
    }
    Nprofile[s] = d.count;
    HaveProfile[s] = 1;
}

}  // namespace

void ClearProfileData(int s)
{
    if (s < 0 || s >= MAXSETS) return;
    HaveProfile[s] = Nprofile[s] = 0;
    for (int k = 0; k < MAXPROFILE; k++)
        Rprofile[s][k] = UCa[s][k] = UCaSTORE[s][k] = UCaErr[s][k] = ProfileAgeObs[s][k] = ProfileAgeErr[s][k] = 0.0;
}

int Get_ProfileData(const char* path, int s) { return Get_ProfileData(path, s, 0.0); }

int Get_ProfileData(const char* path, int s, double outermostRadiusUm)
{
    ProfileFileMessage[0] = '\0';
    if (!path) path = "(no file name)";
    if (s < 0 || s >= MAXSETS)
        return TextComplain(ProfileFileMessage, sizeof ProfileFileMessage, 1, path, 0, "data set %d is outside 0..%d",
                            s, MAXSETS - 1);
    TextFile r;
    if (TextOpenRecords(&r, path, ProfileFileMessage, sizeof ProfileFileMessage)) return 1;
    ProfileFile d;
    const int status = read_count(r, &d.count) || read_points(r, &d, outermostRadiusUm);
    const bool readError = !status && std::ferror(r.fp);
    TextClose(&r);
    if (status) return 1;
    if (readError) return TextFail(&r, "read error after this line");
    const double largest = largest_concentration(d);
    if (!(largest > 0.0)) return TextFailAt(&r, 0, "every concentration is 0: at least one must be above 0");
    store_profile(s, d, largest);
    return 0;
}
