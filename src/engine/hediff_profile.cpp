#include "hediff_profile.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

int report(const char* path, int line, const char* format, ...)
{
    char what[PROFILE_MESSAGE_SIZE / 2];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(what, sizeof what, format, args) < 0) what[0] = '\0';
    va_end(args);
    const int written = line > 0
        ? std::snprintf(ProfileFileMessage, sizeof ProfileFileMessage, "%s, line %d: %s", path, line, what)
        : std::snprintf(ProfileFileMessage, sizeof ProfileFileMessage, "%s: %s", path, what);
    if (written < 0) ProfileFileMessage[0] = '\0';
    std::printf("%s\n", ProfileFileMessage);
    return 1;
}

// Content lines of the file, split at blanks and tabs; blank lines and lines
// whose first non-blank character is '!' or '#' are comments.
struct RecordReader {
    std::ifstream in;
    const char* path = nullptr;
    int line = 0;
    std::string text;
    std::vector<std::string> fields;
};

void split_fields(const std::string& text, std::vector<std::string>* fields)
{
    fields->clear();
    const char* separators = " \t\r\n\v\f";
    size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        const size_t end = text.find_first_of(separators, start);
        fields->push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
}

// 1: the next record is in r.fields; 0: end of file.
int next_record(RecordReader& r)
{
    while (std::getline(r.in, r.text)) {
        r.line++;
        split_fields(r.text, &r.fields);
        if (r.fields.empty()) continue;
        const char first = r.fields[0][0];
        if (first == '!' || first == '#') continue;
        return 1;
    }
    return 0;
}

bool parse_number(const std::string& text, double* v)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(x)) return false;
    *v = x;
    return true;
}

bool parse_integer(const std::string& text, long* v)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE) return false;
    *v = x;
    return true;
}

int read_count(RecordReader& r, int* count)
{
    if (!next_record(r)) return report(r.path, 0, "the file holds no point count (it is empty or only comments)");
    if (r.fields.size() != 1)
        return report(r.path, r.line, "point count line: 1 field expected, %d found", static_cast<int>(r.fields.size()));
    long n = 0;
    if (!parse_integer(r.fields[0], &n))
        return report(r.path, r.line, "the point count is not a whole number: \"%s\"", r.fields[0].c_str());
    if (n < 1 || n > MAXPROFILEPOINTS)
        return report(r.path, r.line, "%ld profile points: 1 to %d are allowed", n, MAXPROFILEPOINTS);
    *count = static_cast<int>(n);
    return 0;
}

// Field i of the current record as a number that is at least lo (above lo
// when loOpen).
int number_field(const RecordReader& r, int i, const char* name, double lo, bool loOpen, double* v)
{
    const char* text = r.fields[static_cast<size_t>(i)].c_str();
    if (!parse_number(r.fields[static_cast<size_t>(i)], v))
        return report(r.path, r.line, "field %d (%s) is not a number: \"%s\"", i + 1, name, text);
    if (loOpen ? !(*v > lo) : !(*v >= lo))
        return report(r.path, r.line, "field %d (%s) is %s, it must be %s %g", i + 1, name, text,
                      loOpen ? "above" : "at least", lo);
    return 0;
}

int read_point(RecordReader& r, ProfilePoint* p)
{
    if (r.fields.size() != kPointFields)
        return report(r.path, r.line,
                      "point line (radius um, age Ma, age error Ma, concentration, error): %d fields expected, %d found",
                      kPointFields, static_cast<int>(r.fields.size()));
    if (number_field(r, 0, "radius, um", 0.0, false, &p->radiusMicrons)) return 1;
    if (number_field(r, 1, "observed age, Ma", 0.0, false, &p->age)) return 1;
    if (number_field(r, 2, "age error, Ma", 0.0, true, &p->ageErr)) return 1;
    if (number_field(r, 3, "concentration", 0.0, false, &p->conc)) return 1;
    return number_field(r, 4, "concentration error", 0.0, false, &p->concErr);
}

// The He model interpolates between neighbouring radii and appends a point
// just beyond the outermost one, so two points at one radius, or a single
// point at the centre, would make it divide by zero.
int check_radius(const RecordReader& r, const ProfileFile& d, int k)
{
    const double here = d.points[k].radiusMicrons;
    if (k > 0 && !(here > d.points[k - 1].radiusMicrons))
        return report(r.path, r.line, "radius %g um is not above the previous point's %g um: radii must ascend",
                      here, d.points[k - 1].radiusMicrons);
    if (k == d.count - 1 && !(here > 0.0))
        return report(r.path, r.line, "the outermost point lies at radius 0 um: it must lie above 0");
    return 0;
}

int read_points(RecordReader& r, ProfileFile* d)
{
    for (int k = 0; k < d->count; k++) {
        if (!next_record(r))
            return report(r.path, r.line, "the file ends after %d of the %d announced points", k, d->count);
        if (read_point(r, &d->points[k]) || check_radius(r, *d, k)) return 1;
    }
    if (next_record(r))
        return report(r.path, r.line, "more lines than the %d announced points (at most %d points)", d->count,
                      MAXPROFILEPOINTS);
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

int Get_ProfileData(const char* path, int s)
{
    ProfileFileMessage[0] = '\0';
    if (!path) path = "(no file name)";
    if (s < 0 || s >= MAXSETS) return report(path, 0, "data set %d is outside 0..%d", s, MAXSETS - 1);
    RecordReader r;
    r.path = path;
    r.in.open(path);
    if (!r.in) return report(path, 0, "cannot be opened");
    ProfileFile d;
    if (read_count(r, &d.count) || read_points(r, &d)) return 1;
    if (r.in.bad()) return report(path, r.line, "read error after this line");
    const double largest = largest_concentration(d);
    if (!(largest > 0.0)) return report(path, 0, "every concentration is 0: at least one must be above 0");
    store_profile(s, d, largest);
    return 0;
}
