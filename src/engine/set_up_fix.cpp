// The run set-up and the sample data file reader. See set_up_fix.h and
// docs/sample-data-file.md for the layout this reader takes.
#include "set_up_fix.h"

#include "Argon.h"            // "Ar" and "He" companion files, "4039ArDiff.txt"
#include "detrital.h"         // "Hy" companion file: the detrital model's arrays
#include "hediff.h"
#include "hediff_models.h"    // GetUThSmZoning, the 200-interval series tables
#include "hediff_profile.h"   // "Pr" companion file
#include "hediff_stepheat.h"  // "43" companion file and its diffusivity fit
#include "bound_text.h"
#include "fission_track_ages.h"
#include "input_limits.h"     // physical limits of the values read
#include "ketch.h"            // KnownAnnealingModel
#include "osl.h"              // "OS" companion file
#include "projection_flag.h"
#include "text_lines.h"       // PathIsDirectory
#include "run_file_list.h"
#include "text_reading.h"     // ReadTextLine, ParseDecimal
#include "track.h"            // single-grain fission-track ages
#include "checked_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Which constraint lines each data set's file held (for "CentralAges.txt",
// the run control and the profile's temperature difference).
int hasBoxLine[MAXSETS];
int hasPresentDayLine[MAXSETS];
int depositionBoxLine[MAXSETS];

namespace {

constexpr int LINEBUF = 4096;          // longest line of a sample data file
constexpr int MAXFIELDS = 16;          // fields looked at on one line
constexpr double PI = 3.14159265358979323846;

int fixesPresentDay[MAXSETS];
// Line of each set's first grain row (lengths follow the grains), so that a
// detrital grain the reader cannot use is named by its line.
int firstGrainLine[MAXSETS];

// ---- Failure report -----------------------------------------------------------

int reportV(const char* where, int line, const char* format, va_list args)
{
    // Over-long messages are cut at the buffer's end: a path may take 1000 bytes.
    char what[SETUP_MESSAGE_SIZE / 2];
    if (std::vsnprintf(what, sizeof what, format, args) < 0) what[0] = '\0';
    int written = line > 0
        ? std::snprintf(SetupMessage, sizeof SetupMessage, "%s, line %d: %s", where, line, what)
        : std::snprintf(SetupMessage, sizeof SetupMessage, "%s: %s", where, what);
    if (written < 0) SetupMessage[0] = '\0';
    std::printf("%s\n", SetupMessage);
    return 1;
}

int report(const char* where, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    reportV(where, line, format, args);
    va_end(args);
    return 1;
}

// ---- Line source ----------------------------------------------------------------

struct FileCloser {
    std::FILE* f = nullptr;
    explicit FileCloser(std::FILE* file) : f(file) {}
    ~FileCloser() { if (f) std::fclose(f); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
};

// Why the last openFile refused its file (a folder, a pipe, a device), or null.
const char* s_openRefusal = nullptr;

// Only a regular file: a pipe would hold the reader, a device flood it, and
// a folder read as an empty file.
std::FILE* openFile(const char* path)
{
    return OpenTextFile(path, "r", &s_openRefusal);
}

// One text file read line by line, with the current line split into fields.
struct LineSource {
    FileCloser file;
    const char* name;
    int openError = 0;   // errno of a failed open
    int lineNo = 0;
    char text[LINEBUF + 2] = {};
    char* field[MAXFIELDS] = {};
    int nfields = 0;
    const char* fault = nullptr;  // why the last line is not text
    // A sample file may come from a program that writes decimal commas; it
    // is read as it is, never rewritten, so the commas are read as points.
    bool decimalCommas = false;
    char written[LINEBUF + 2] = {};  // the current line before its commas became points

    LineSource(const char* path) : file(openFile(path)), name(path) { openError = file.f ? 0 : errno; }
    // Lines of a text already in memory, named as the file it is meant for.
    LineSource(std::FILE* stream, const char* path) : file(stream), name(path) {}

    // Why the file could not be opened.
    int failOpen()
    {
        if (s_openRefusal) return report(name, 0, "%s", s_openRefusal);
        return report(name, 0, "cannot open the file (%s)", std::strerror(openError));
    }

    int fail(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        reportV(name, lineNo, format, args);
        va_end(args);
        return 1;
    }

    // A refusal of what an earlier line said, found only later.
    int failAt(int line, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        reportV(name, line, format, args);
        va_end(args);
        return 1;
    }
};

enum ReadResult { LINE_OK, LINE_EOF, LINE_TOO_LONG, LINE_NOT_TEXT };

// Reads the next line and splits it at blanks and tabs (and the other white
// space an editor may leave between fields).
ReadResult nextLine(LineSource& src)
{
    src.nfields = 0;
    const int got = ReadTextLine(src.file.f, src.text, sizeof src.text, src.lineNo + 1, &src.fault);
    src.lineNo++;  // the line read, or the one that was expected
    if (got == 0) return LINE_EOF;
    if (got == -1) return LINE_TOO_LONG;
    if (got == -2) return LINE_NOT_TEXT;
    size_t len = std::strlen(src.text);
    while (len > 0 && (src.text[len - 1] == '\n' || src.text[len - 1] == '\r')) src.text[--len] = '\0';
    std::memcpy(src.written, src.text, len + 1);
    if (src.decimalCommas) std::replace(src.text, src.text + len, ',', '.');
    static const char blanks[] = " \t\r\v\f";
    for (char* p = std::strtok(src.text, blanks); p && src.nfields < MAXFIELDS; p = std::strtok(nullptr, blanks))
        src.field[src.nfields++] = p;
    return LINE_OK;
}

// Why token is no value the run can keep, or null when it is one. The run
// keeps most values in single precision, where a larger magnitude would read
// as infinity.
const char* numberFault(const char* token, double* value)
{
    double v = 0;
    const int parsed = ParseDecimal(token, &v);
    if (parsed == DECIMAL_NOT_A_NUMBER || (parsed == DECIMAL_NOT_FINITE && std::isnan(std::strtod(token, nullptr))))
        return "is not a number";
    if (parsed == DECIMAL_NOT_FINITE || std::fabs(v) > LARGEST_STORED_VALUE)
        return "lies beyond 3.4e38, the largest magnitude the run keeps";
    *value = v;
    return nullptr;
}

bool parseDouble(const char* token, double* value) { return numberFault(token, value) == nullptr; }

bool parseInt(const char* token, int* value)
{
    double v = 0;
    if (!parseDouble(token, &v) || v != std::floor(v) || std::fabs(v) > 1e9) return false;
    *value = static_cast<int>(v);
    return true;
}

// Reads the next line as at least `least` and at most `most` numbers (more
// fields are left alone). *count receives how many were read.
int readNumbers(LineSource& src, const char* what, double* v, int least, int most, int* count = nullptr)
{
    ReadResult r = nextLine(src);
    if (r == LINE_EOF) return src.fail("file ends where the %s line belongs", what);
    if (r == LINE_NOT_TEXT) return src.fail("%s", src.fault);
    if (r == LINE_TOO_LONG) return src.fail("%s line longer than %d characters", what, LINEBUF);
    if (src.nfields < least)
        return src.fail("%s line holds %d field(s), %d expected", what, src.nfields, least);
    int n = src.nfields < most ? src.nfields : most;
    for (int i = 0; i < n; i++)
        if (const char* fault = numberFault(src.field[i], &v[i]))
            return src.fail("%s line: field %d \"%s\" %s", what, i + 1, src.field[i], fault);
    if (count) *count = n;
    return 0;
}

int readInts(LineSource& src, const char* what, int* v, int n)
{
    double d[MAXFIELDS];
    if (readNumbers(src, what, d, n, n)) return 1;
    for (int i = 0; i < n; i++)
        if (!parseInt(src.field[i], &v[i]))
            return src.fail("%s line: field %d \"%s\" is not an integer", what, i + 1, src.field[i]);
    return 0;
}

bool startsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
    return true;
}

// Looked at, not opened: opening a named pipe would wait for a writer. The
// reader of the file then refuses what is no regular file, naming it.
bool fileExists(const char* path)
{
    struct stat info;
    return ::stat(path, &info) == 0;
}

// ---- Per-sample state -------------------------------------------------------------

template <typename T>
void freeRow(T*& p)
{
    std::free(p);
    p = nullptr;
}

// Clears everything the reader sets for data set s, so that a set-up that
// reads fewer analyses than the last one leaves no stale values behind.
//
// DummySample is not cleared: the run assembly marks ignored samples in it
// before the set-up, and the reader only adds the placeholder samples.
void clearSample(int s)
{
    hasBoxLine[s] = hasPresentDayLine[s] = fixesPresentDay[s] = depositionBoxLine[s] = 0;
    Detrital[s] = 0;
    NOTRACKS[s] = OnlyVR[s] = IGNORE_PREDEP[s] = 0;
    HaveOSL[s] = HaveProfile[s] = Nprofile[s] = 0;
    NCompBins[s] = 0;
    Store_kinetic_par[s] = 0;
    lengthredperturb[s] = 0;
    MN_crystal[s] = MN_obstrack[s] = 0;
    MNHe[s] = MNHe43[s] = MNHensteps[s] = MNAr[s] = NumberOSL[s] = 0;
    HeRaddamSample[s] = 0;
    NVR[s] = MVRconstrain[s] = MySampleVR[s] = MVRScaleSampled[s] = MNVR_E[s] = 0;
    MVR[s] = MVRErr[s] = 0;
    MVRalpha[s] = 1;
    MFTalpha[s] = 1;
    MHe43alpha[s] = 0;
    M_IsZoned[s] = M_IsZonedInput[s] = 0;
    MySampleHeZoning[s] = MySampleHe43[s] = 0;
    He43Moves[s] = 5;
    He43MovesMin[s] = He43MovesMax[s] = 0;
    Present_temp[s] = Present_temp_cen[s] = Present_temp_err[s] = 0;
    for (int k = 0; k < MAXFIXED; k++)
        time_fixed[s][k] = temp_fixed[s][k] = time_cen_fixed[s][k] = time_err_fixed[s][k] =
            temp_cen_fixed[s][k] = temp_err_fixed[s][k] = 0;
    pre_depn[s][0] = pre_depn[s][1] = 0;
    for (int a = 0; a < MAXHE; a++) {
        for (int f = 0; f < NHEFIELDS; f++) MHe_obs[a][f][s] = 0;
        MHealpha[a][s] = 1;
        MySampleHe[a][s] = 0;
        BrokenCrystal[s][a] = 0;
        for (int k = 0; k < 4; k++) BrokenCrystalSize[s][a][k] = 0;
        MHeVaryeU[s][a] = 0;
    }
    freeRow(HeSin[s]);
    freeRow(HeClosureTime[s]);
}

// ---- Header lines ---------------------------------------------------------------------

struct SampleHeader {
    int nConstraintLines = 0;
    int countLine = 0;  // the line of zeta, rho-d and Nd
};

int readTitle(LineSource& src, int s)
{
    ReadResult r = nextLine(src);
    if (r == LINE_EOF) return src.fail("file is empty (the sample title belongs here)");
    if (r == LINE_NOT_TEXT) return src.fail("%s", src.fault);
    if (r == LINE_TOO_LONG) return src.fail("title line longer than %d characters", LINEBUF);
    if (src.nfields > 0 && startsWithNoCase(src.field[0], "dummy")) {
        DummySample[s] = 1;
        NDummyFiles++;
    }
    return 0;
}

// Field i of the current line as the file wrote it (the comma that the
// reading turned into a point included).
std::string writtenField(const LineSource& src, int i)
{
    return std::string(src.written + (src.field[i] - src.text), std::strlen(src.field[i]));
}

// Tracks counted are whole numbers: a comma in one is a thousands separator
// (5,000), which read as a decimal comma would count 5; so are points that
// group thousands (5.000).
int refuseThousandsPointsInCount(LineSource& src, const char* what, int i)
{
    const std::string written = writtenField(src, i);
    if (!CountWithThousandsPoints(written.c_str())) return 0;
    const std::string field = "field " + std::to_string(i + 1);
    return src.fail("%s line: %s", what, ThousandsPointsRefusal(field.c_str(), written.c_str()).c_str());
}

int refuseSeparatorInCount(LineSource& src, const char* what, int i)
{
    if (refuseThousandsPointsInCount(src, what, i)) return 1;
    const std::string written = writtenField(src, i);
    if (written.find(',') == std::string::npos) return 0;
    return src.fail("%s line: field %d \"%s\" holds a comma: tracks counted are a whole number, written without a "
                    "thousands separator",
                    what, i + 1, written.c_str());
}

int readCounts(LineSource& src, int s, SampleHeader& h)
{
    double v[6];
    if (readNumbers(src, "location (X Y elevation)", v, 3, 3)) return 1;
    X[s] = static_cast<float>(v[0]);
    Y[s] = static_cast<float>(v[1]);
    Depth[s] = static_cast<float>(v[2]);
    if (!ElevationFits(v[2])) {
        const int digits = DigitsToTellApart(std::fabs(v[2]), LARGEST_ELEVATION_M);
        return src.fail("elevation %.*g m lies outside -%.*g to %.*g m", digits, v[2], digits, LARGEST_ELEVATION_M,
                        digits, LARGEST_ELEVATION_M);
    }

    if (readNumbers(src, "count (constraints, lengths, grains, zeta, rho-d, Nd)", v, 6, 6)) return 1;
    h.countLine = src.lineNo;
    for (int i : {0, 1, 2, 5})
        if (refuseSeparatorInCount(src, "count (constraints, lengths, grains, zeta, rho-d, Nd)", i)) return 1;
    int counts[3];
    for (int i = 0; i < 3; i++)
        if (!parseInt(src.field[i], &counts[i]) || counts[i] < 0)
            return src.fail("count line: field %d \"%s\" is not a count", i + 1, src.field[i]);
    static_assert(MAXFIXED + 1 == MOST_CONSTRAINT_LINES, "a box per fixed point and the present day");
    if (counts[0] > MOST_CONSTRAINT_LINES)
        return src.fail("%d constraint lines, at most %d", counts[0], MOST_CONSTRAINT_LINES);
    if (counts[1] > MAXLENGTHS)
        return src.fail("%d track lengths, at most %d", counts[1], MAXLENGTHS);
    if (counts[2] > MAXGRAINS)
        return src.fail("%d counted grains, at most %d", counts[2], MAXGRAINS);
    // Without them the counted grains would date to nothing and silently drop
    // out of the likelihood.
    const char* constants[3] = {"zeta", "rho-d", "Nd"};
    for (int i = 0; i < 3 && counts[2] > 0; i++)
        if (!(v[3 + i] > 0))
            return src.fail("%s is %g: it must be positive to date the %d counted grains", constants[i], v[3 + i],
                            counts[2]);
    // zeta x rho-d is some 1e8 years; below a year every grain dates to
    // nothing and no history could give the counts.
    if (counts[2] > 0 && v[3] * v[4] < SMALLEST_ZETA_RHOD)
        return src.fail("zeta x rho-d is %g: below %g year the %d counted grains date to nothing", v[3] * v[4],
                        SMALLEST_ZETA_RHOD, counts[2]);
    const double largest[3] = {LARGEST_ZETA, LARGEST_RHO_D, MOST_DOSIMETER_TRACKS};
    for (int i = 0; i < 3 && counts[2] > 0; i++)
        if (v[3 + i] > largest[i]) {
            const int digits = DigitsToTellApart(v[3 + i], largest[i]);
            return src.fail("%s %.*g is above %.*g, more than any fission-track count has", constants[i], digits,
                            v[3 + i], digits, largest[i]);
        }
    if (counts[2] > 0 && v[5] < FEWEST_DOSIMETER_TRACKS) {
        const int digits = DigitsToTellApart(v[5], FEWEST_DOSIMETER_TRACKS);
        return src.fail("Nd %.*g is below %.*g: the dosimeter's tracks counted are at least one", digits, v[5],
                        digits, FEWEST_DOSIMETER_TRACKS);
    }
    h.nConstraintLines = counts[0];
    MN_obstrack[s] = counts[1];
    MN_crystal[s] = counts[2];
    Mzeta[s] = v[3];
    Mrho_d[s] = v[4];
    Mtotco[s] = v[5];
    return 0;
}

int readCompositionBins(LineSource& src, int s)
{
    int n = 0;
    if (readInts(src, "composition-bin count", &n, 1)) return 1;
    if (n < 0 || n > MAXCOMPBINS) return src.fail("%d composition bins, at most %d", n, MAXCOMPBINS);
    NCompBins[s] = n;
    for (int b = 0; b < n; b++) {
        double v[2];
        if (readNumbers(src, "composition-bin", v, 2, 2)) return 1;
        if (!CompositionFits(v[0]) || !CompositionFits(v[1]))
            return src.fail("composition bin %d: bounds %g and %g lie outside -%g to %g", b + 1, v[0], v[1],
                            LARGEST_COMPOSITION, LARGEST_COMPOSITION);
        CompBinL[s][b] = v[0];
        CompBinU[s][b] = v[1];
    }
    return 0;
}

int readModelLines(LineSource& src, int s)
{
    if (readInts(src, "annealing-model", &annealmodel[s], 1)) return 1;
    if (!KnownAnnealingModel(annealmodel[s]))
        return src.fail("annealing-model code %d is not known (100, 102, 105, 106, 107 or 108)", annealmodel[s]);

    double v[3] = {0, 0, 0};
    if (readNumbers(src, "kinetic-parameter", v, 2, 3)) return 1;
    int code = 0;
    if (!parseInt(src.field[0], &code))
        return src.fail("kinetic-parameter line: code \"%s\" is not an integer", src.field[0]);
    // A leading "-" (also "-0") announces composition bins.
    bool bins = src.field[0][0] == '-';
    if (std::abs(code) > 5)
        return src.fail("kinetic-parameter code %d is not one of 0 to 5", code);
    kinpar[s] = std::abs(code);
    if (!KineticParameterFits(kinpar[s], v[1])) {
        const KineticRange range = KineticParameterRange(kinpar[s]);
        return src.fail("kinetic parameter %s %g%s%s lies outside %g to %g%s", range.name, v[1],
                        range.unit[0] ? " " : "", range.unit, range.lo, range.hi, range.hiOpen ? " (below it)" : "");
    }
    kinetic_par[s] = v[1];
    Store_kinetic_par[s] = v[1];
    kinetic_par_error[s] = std::fabs(v[2]);
    MySampleFT[s] = std::fabs(v[2]) > 0;
    if (kinpar[s] == 5) Marrick = 1;
    if (bins && readCompositionBins(src, s)) return 1;

    if (readNumbers(src, "initial-length", v, 2, 2)) return 1;
    if (!parseInt(src.field[0], &setinitiallength[s]))
        return src.fail("initial-length line: flag \"%s\" is not an integer", src.field[0]);
    // The sign is a flag (sampled during the run).
    if (!(std::fabs(v[1]) > 0) || std::fabs(v[1]) > LONGEST_TRACK_UM)
        return src.fail("initial track length %g um lies outside 0 to %g um", std::fabs(v[1]), LONGEST_TRACK_UM);
    initiallength[s] = static_cast<float>(v[1]);
    if (initiallength[s] < 0) {   // a negative length is sampled during the run
        lengthredperturb[s] = 1;
        HaveLLo = 1;
    }
    if (readInts(src, "projected-length flag", &Projected[s], 1)) return 1;
    // 1 projected, -1 not (the sample dialogs); 2 and 0 the same as the
    // synthetic-sample writer puts them.
    if (Projected[s] < -1 || Projected[s] > 2)
        return src.fail("projected-length flag %d is not 1 (projected), -1 (not projected), 2 or 0", Projected[s]);
    if (readInts(src, "Cf-irradiation flag", &Cftracks[s], 1)) return 1;
    return readInts(src, "etchant flag", &UCL[s], 1);
}

void storeStratigraphicBox(int s, int k, const double* v)
{
    // A negative time means: no predepositional history before deposition.
    if (v[0] < 0) IGNORE_PREDEP[s] = 1;
    time_cen_fixed[s][k] = time_fixed[s][k] = static_cast<float>(std::fabs(v[0]));
    time_err_fixed[s][k] = static_cast<float>(std::fabs(v[1]));
    temp_cen_fixed[s][k] = temp_fixed[s][k] = static_cast<float>(v[2]);
    temp_err_fixed[s][k] = static_cast<float>(std::fabs(v[3]));
    double oldest = std::fabs(v[0]) + std::fabs(v[1]);
    if (oldest > StratTimeMax) StratTimeMax = oldest;
    ConstrainStratAge = 1;
}

// A negative error fixes the present-day temperature. In a file with two or
// more constraint lines the present-day line always fixes it: a positive
// error there is taken as negative.
void storePresentDay(int s, const double* v, int nConstraintLines)
{
    Present_temp[s] = Present_temp_cen[s] = static_cast<float>(v[0]);
    Present_temp_err[s] = static_cast<float>(std::fabs(v[1]));
    hasPresentDayLine[s] = 1;
    if (std::signbit(v[1]) || nConstraintLines >= 2) {
        fixesPresentDay[s] = 1;
        NumberFixPresTemp++;
        FixPresTemp = 0;
    }
}

// A temperature and its error (either sign) lie within the temperatures a
// rock can have.
int checkTemperatureRange(LineSource& src, const char* what, double centre, double error)
{
    const double low = centre - std::fabs(error), high = centre + std::fabs(error);
    if (low < LOWEST_TEMPERATURE_C - LIMIT_ROUNDING)
        return src.fail("%s %g +- %g C reaches below absolute zero (%g C)", what, centre, std::fabs(error),
                        LOWEST_TEMPERATURE_C);
    if (high > HIGHEST_TEMPERATURE_C + LIMIT_ROUNDING)
        return src.fail("%s %g +- %g C reaches above %g C", what, centre, std::fabs(error), HIGHEST_TEMPERATURE_C);
    return 0;
}

// A deposition box: the time's sign is a flag, its magnitude and error lie
// within the age of the Earth and the present.
int checkBox(LineSource& src, const double* v)
{
    if (std::fabs(v[0]) + std::fabs(v[1]) > OLDEST_TIME_MA + LIMIT_ROUNDING)
        return src.fail("constraint time %g +- %g Ma reaches beyond %g Ma", std::fabs(v[0]), std::fabs(v[1]),
                        OLDEST_TIME_MA);
    if (DepositionBoxReachesPastThePresent(v[0], v[1]))
        return src.fail("constraint time %g +- %g Ma reaches past the present (0 Ma): its range is at most the time",
                        std::fabs(v[0]), std::fabs(v[1]));
    return checkTemperatureRange(src, "constraint temperature", v[2], v[3]);
}

// Constraint lines are told apart by their field count: four a deposition
// box, two the present-day temperature.
int readConstraints(LineSource& src, int s, SampleHeader& h)
{
    int boxes = 0;
    for (int i = 0; i < h.nConstraintLines; i++) {
        double v[4];
        int n = 0;
        if (readNumbers(src, "constraint", v, 2, 4, &n)) return 1;
        if (n == 4) {
            if (boxes == MAXFIXED) return src.fail("more than %d constraint boxes", MAXFIXED);
            if (checkBox(src, v)) return 1;
            if (boxes == 0) depositionBoxLine[s] = src.lineNo;
            storeStratigraphicBox(s, boxes++, v);
            hasBoxLine[s] = 1;
        } else if (n == 2) {
            if (hasPresentDayLine[s]) return src.fail("a second present-day temperature line");
            if (checkTemperatureRange(src, "present-day temperature", v[0], v[1])) return 1;
            storePresentDay(s, v, h.nConstraintLines);
        } else {
            return src.fail("constraint line holds 3 fields: 4 (box) or 2 (present-day) expected");
        }
    }
    return 0;
}

// A summary value lies between 0 (none measured) and hi, the field after it
// between 0 and spreadHi. That field is not scored: the central age's error,
// and after the lengths their errors or, in Tessalyn's component files, a
// dispersion and a chi-square probability (%).
int readSummaryLine(LineSource& src, const char* what, double hi, double spreadHi, const char* unit, double* v)
{
    if (readNumbers(src, what, v, 2, 2)) return 1;
    if (v[0] < 0 || v[0] > hi) return src.fail("%s %g %s lies outside 0 to %g %s", what, v[0], unit, hi, unit);
    if (v[1] < 0 || v[1] > spreadHi)
        return src.fail("%s: the field after %g is %g, outside 0 to %g", what, v[0], v[1], spreadHi);
    return 0;
}

int readSummaryLines(LineSource& src, int s)
{
    double v[2];
    if (readSummaryLine(src, "central-age", OLDEST_TIME_MA, OLDEST_TIME_MA, "Ma", v)) return 1;
    MFT_age[s] = v[0];
    MFTage_error[s] = v[1];
    if (readSummaryLine(src, "mean-track-length", LONGEST_TRACK_UM, LARGEST_MEAN_LENGTH_SPREAD, "um", v)) return 1;
    MMean_length[s] = v[0];
    Mlength_error[s] = v[1];
    if (readSummaryLine(src, "length standard-deviation", LONGEST_TRACK_UM, LARGEST_SUMMARY_SPREAD, "um", v))
        return 1;
    Msd[s] = v[0];
    Msd_error[s] = v[1];
    return 0;
}

int checkTrack(LineSource& src, int t, double length, double angle)
{
    if (!(length > 0) || length > LONGEST_TRACK_UM)
        return src.fail("track %d: length %g um lies outside 0 to %g um", t + 1, length, LONGEST_TRACK_UM);
    if (angle < 0 || angle > LARGEST_C_AXIS_ANGLE)
        return src.fail("track %d: c-axis angle %g lies outside 0 to %g degrees", t + 1, angle, LARGEST_C_AXIS_ANGLE);
    return 0;
}

// A grain's or a track's composition is of the sample's kinetic kind and
// holds that kind's bound, as the sample's own value and every import do (a
// Dpar of 12 um is a slip); a negative one marks a value not measured.
int compositionPastItsKind(LineSource& src, int s, const char* what, int index, double value)
{
    if (value < 0 || KineticParameterFits(kinpar[s], value)) return 0;
    const KineticRange range = KineticParameterRange(kinpar[s]);
    const int digits = DigitsToTellApart(value, range.hi);
    return src.fail("%s %d: composition %.*g lies above %s's %.*g%s%s", what, index + 1, digits, value, range.name,
                    digits, range.hi, range.unit[0] ? " " : "", range.unit);
}

int readGrainsAndLengths(LineSource& src, int s)
{
    firstGrainLine[s] = src.lineNo + 1;
    for (int g = 0; g < MN_crystal[s]; g++) {
        double v[3] = {0, 0, 0};
        // Ni may be a laser-ablation equivalent with a decimal comma; Ns is counted.
        if (readNumbers(src, "grain count", v, 2, 3) || refuseSeparatorInCount(src, "grain count", 0) ||
            refuseThousandsPointsInCount(src, "grain count", 1))
            return 1;
        if (v[0] < 0 || v[1] < 0)
            return src.fail("grain %d: Ns %g and Ni %g are track counts, never negative", g + 1, v[0], v[1]);
        // Ni may be the equivalent count of a laser-ablation age, which is
        // fractional; Ns is always counted.
        if (std::floor(v[0]) != v[0])
            return src.fail("grain %d: Ns %g is a count of tracks, a whole number", g + 1, v[0]);
        if (v[0] + v[1] > MOST_TRACKS_PER_GRAIN)
            return src.fail("grain %d: Ns %g and Ni %g are more than the %g tracks one grain can show", g + 1, v[0],
                            v[1], MOST_TRACKS_PER_GRAIN);
        if (!CompositionFits(v[2]))
            return src.fail("grain %d: composition %g lies outside -%g to %g", g + 1, v[2], LARGEST_COMPOSITION,
                            LARGEST_COMPOSITION);
        if (compositionPastItsKind(src, s, "grain", g, v[2])) return 1;
        MNs[s][g] = v[0];
        MNi[s][g] = v[1];
        MGrainComp[s][g] = v[2];
        if (v[2] < 0) Marrick = 1;
    }
    // Angles are present when the projection code is 1 or -1; otherwise a
    // second field is the composition. Three fields are always length, angle,
    // composition.
    const bool angles = ProjectionFlagCarriesAngles(Projected[s]);
    for (int t = 0; t < MN_obstrack[s]; t++) {
        double v[3] = {0, 0, 0};
        int n = 0;
        if (readNumbers(src, "track-length", v, 1, 3, &n)) return 1;
        const bool angle = n == 3 || (n == 2 && angles);
        if (checkTrack(src, t, v[0], angle ? v[1] : 0.0)) return 1;
        MLength[s][t] = v[0];
        MLengthAngle[s][t] = angle ? v[1] : 0;
        MLengthComp[s][t] = n == 3 ? v[2] : (n == 2 && !angles ? v[1] : 0);
        if (!CompositionFits(MLengthComp[s][t]))
            return src.fail("track %d: composition %g lies outside -%g to %g", t + 1, MLengthComp[s][t],
                            LARGEST_COMPOSITION, LARGEST_COMPOSITION);
        if (compositionPastItsKind(src, s, "track", t, MLengthComp[s][t])) return 1;
        if (MLengthComp[s][t] < 0) Marrick = 1;
    }
    return 0;
}

// The counting constants date the grains to a central age within the age of
// the Earth, as the count sheet, its imports and Tessalyn hold them: a zeta
// or rho-d some times too large dates every grain past it, and the run would
// fit histories to ages no rock has. Named at the line of the constants.
int checkCountsDateWithinTheEarth(LineSource& src, int s, const SampleHeader& h)
{
    if (MN_crystal[s] < 1) return 0;
    const double age =
        ftages::centralAge(MNs[s], MNi[s], MN_crystal[s], Mtotco[s], Mzeta[s], Mrho_d[s]).age;
    if (!(age > OLDEST_TIME_MA)) return 0;
    const int digits = DigitsToTellApart(age, OLDEST_TIME_MA);
    return src.failAt(h.countLine,
                      "zeta %g and rho-d %g date the %d counted grains to a central age of %.*g Ma, older than "
                      "the Earth (%.*g Ma)",
                      Mzeta[s], Mrho_d[s], MN_crystal[s], digits, age, digits, OLDEST_TIME_MA);
}

// ---- Helium block ----------------------------------------------------------------------

// Field numbers of an analysis record in MHe_obs.
enum HeField { HE = 0, HE_U = 1, HE_TH = 2, HE_AGE = 3, HE_ERR = 4, HE_RADIUS = 5,
               HE_DIM2 = 6, HE_DIM3 = 7, HE_SM = 11 };

// Zone rows run from the centre to the edge: the zoning model interpolates
// between neighbouring radii, and concentrations are never negative.
int checkZone(LineSource& src, int k, const double* v, double previousRadius)
{
    if (v[0] < 0 || (k > 0 && !(v[0] > previousRadius)))
        return src.fail("zone %d: radius %g um must be above the previous zone's (radii ascend from 0 at the centre)",
                        k + 1, v[0]);
    if (v[1] < 0 || v[2] < 0 || v[3] < 0)
        return src.fail("zone %d: U %g, Th %g and Sm %g ppm are concentrations, never negative", k + 1, v[1], v[2],
                        v[3]);
    return 0;
}

// Zones hold the grain's parents: He without any is no age.
int checkZonesHoldParents(LineSource& src, int s, int n)
{
    const double he = MHe_obs[0][HE][s];
    if (!(he > 0)) return 0;
    for (int k = 0; k < n; k++)
        if (Z_USpatialInput[s][k] > 0 || Z_ThSpatialInput[s][k] > 0 || Z_SmSpatialInput[s][k] > 0) return 0;
    return src.fail("zoned He analysis 1: He content %g with no U, Th or Sm in any of its %d zones", he, n);
}

// The outermost a zone or a profile point of He analysis a may lie (um).
double outermostRadiusUm(int a, int s)
{
    return OutermostGrainRadiusUm(MHe_obs[a][HE_RADIUS][s], BrokenCrystalSize[s][a][0], BrokenCrystalSize[s][a][1],
                                  BrokenCrystalSize[s][a][2]);
}

int readZoning(LineSource& src, int s)
{
    int count = 0;
    if (readInts(src, "zone count", &count, 1)) return 1;
    int n = std::abs(count);
    if (n < 1 || n > MAXZONES) return src.fail("%d zones, 1 to %d allowed", n, MAXZONES);
    M_IsZoned[s] = M_IsZonedInput[s] = count;
    for (int k = 0; k < n; k++) {
        double v[4];
        if (readNumbers(src, "zone", v, 4, 4)) return 1;
        if (checkZone(src, k, v, k > 0 ? Z_R_zonedInput[s][k - 1] : -1.0)) return 1;
        if (v[0] > outermostRadiusUm(0, s))
            return src.fail("zone %d: radius %g um lies outside the grain of He analysis 1 (at most %g um from "
                            "its centre)", k + 1, v[0], outermostRadiusUm(0, s));
        Z_R_zonedInput[s][k] = v[0];
        Z_USpatialInput[s][k] = v[1];
        Z_ThSpatialInput[s][k] = v[2];
        Z_SmSpatialInput[s][k] = v[3];
        Z_R_zoned[s][k] = v[0] * 1e-6;   // microns to metres
        Z_USpatial[s][k] = v[1];
        Z_ThSpatial[s][k] = v[2];
        Z_SmSpatial[s][k] = v[3];
    }
    if (checkZonesHoldParents(src, s, n)) return 1;
    int flags[3];
    if (readInts(src, "zoning-variation", flags, 3)) return 1;
    int code = flags[0], lo = flags[1], hi = flags[2];
    if (lo == 0) lo = 1;
    if (std::abs(lo) > n) lo = (lo < 0 ? -1 : 1) * (n - 1);
    if (std::abs(hi) > 11) hi = (hi < 0 ? -1 : 1) * 10;
    if (code <= 4) MySampleHeZoning[s] = 1;
    if (lo == hi && (code == 0 || code == 4)) {
        lo = (lo < 0 ? -1 : 1) * (n - 1);
        hi = (hi < 0 ? -1 : 1) * (n - 1);
        code = 1;
    } else if (code == 1 || code == 2 || code == 3 || code == 5) {
        lo = hi = count;
    }
    He43Moves[s] = code;
    He43MovesMin[s] = lo;
    He43MovesMax[s] = hi;
    return 0;
}

int mineralCode(const char* letter)
{
    switch (letter[0]) {
    case 'A': case 'a': return 0;
    case 'Z': case 'z': return 1;
    case 'K': case 'k': return 3;
    default: return 2;
    }
}

// Damage codes a file may give one analysis: 0 none, 1 to 6 the models
// (negative: the same model with its trapping energy sampled, -2 Willett's),
// 10 to 16 the same with the default undamaged kinetics substituted.
bool analysisDamageCode(int code)
{
    return (code >= -6 && code <= 6) || (code >= 10 && code <= 16);
}

// The sample's damage-model line may also say 7 (each analysis names its
// own model) or 8 (Willett), as the sample settings dialog writes them.
bool sampleDamageCode(int code)
{
    return analysisDamageCode(code) || code == 7 || code == 8;
}

// Damage code as the models use it, from the code as read and the mineral.
int adjustedDamageCode(int code, int mineral)
{
    if (code == -2) {   // Willett: the Flowers form with the flag Arbel
        Arbel = 1;
        code = 2;
    }
    if (mineral == 1) return code > 0 ? 3 : code;
    if (mineral == 0) return code == 3 ? 1 : code;
    return 0;
}

void setDiffusionByCode(int a, int s)
{
    switch (MRaddam[a][s]) {
    case 1: MDo[a][s] = 2e-7f; MEa[a][s] = 109200.0f; break;
    case 2: MDo[a][s] = 6.0714e-05f; MEa[a][s] = 122300.0f; break;
    case 3: MDo[a][s] = 19.3188f; MEa[a][s] = 165000.0f; break;
    case 10:
        if (HeMineral[a][s] == 1) { MDo[a][s] = 4.6e-05f; MEa[a][s] = 169000.0f; }
        else { MDo[a][s] = 0.005f; MEa[a][s] = 138000.0f; }
        break;
    default: break;
    }
}

// The mineral/kinetic line: 3 fields (ejection, D0, Ea) or 6/7 fields
// (letter, ejection, D0, Ea, damage code, geometry[, eU variation %]).
// *codeRead receives the damage code as written (for the parameter line).
int readMineralLine(LineSource& src, int a, int s, int* codeRead)
{
    ReadResult r = nextLine(src);
    if (r == LINE_EOF) return src.fail("file ends where the mineral line of He analysis %d belongs", a + 1);
    if (r == LINE_NOT_TEXT) return src.fail("%s", src.fault);
    if (r == LINE_TOO_LONG) return src.fail("mineral line longer than %d characters", LINEBUF);
    int n = src.nfields;
    if (n != 3 && n != 6 && n != 7)
        return src.fail("mineral line of He analysis %d holds %d fields: 3, 6 or 7 expected", a + 1, n);
    int first = n == 3 ? 0 : 1;
    double v[MAXFIELDS] = {};
    for (int i = first; i < n; i++)
        if (const char* fault = numberFault(src.field[i], &v[i]))
            return src.fail("mineral line: field %d \"%s\" %s", i + 1, src.field[i], fault);
    int code = HeRaddamSample[s];
    if (n == 3) {
        // The older form: no letter, no code and no damage-parameter line
        // after it, so the sample's code must not be one that needs them.
        if (std::abs(code) >= 4 && std::abs(code) <= 6)
            return src.fail("the 3-field mineral line of He analysis %d carries no damage parameters, "
                            "which the sample's damage code %d needs", a + 1, code);
        HeMineral[a][s] = code == 3 ? 1 : 0;   // no letter: apatite unless the sample says zircon
        HeMineralP[a][s] = 2;
    } else {
        HeMineral[a][s] = mineralCode(src.field[0]);
        if (!parseInt(src.field[4], &code) || !parseInt(src.field[5], &HeMineralP[a][s]))
            return src.fail("mineral line: damage and geometry codes must be integers");
        if (HeMineralP[a][s] < 0 || HeMineralP[a][s] > 2)
            return src.fail("mineral line of He analysis %d: geometry code %d is not 0 (slab), 1 (cylinder) "
                            "or 2 (sphere)", a + 1, HeMineralP[a][s]);
        if (n == 7) {
            if (!EUVariationFits(v[6]))
                return src.fail("mineral line of He analysis %d: the eU variation %g %% lies outside 0 to %g %%", a + 1,
                                v[6], LARGEST_EU_VARIATION_PERCENT);
            MHeVaryeU[s][a] = static_cast<float>(v[6]);
            if (v[6] > 0) eUvary = 1;
        }
    }
    if (v[first] < 0 || v[first] > LONGEST_EJECTION_UM)
        return src.fail("mineral line of He analysis %d: the ejection distance %g um lies outside 0 to %g um", a + 1,
                        v[first], LONGEST_EJECTION_UM);
    // The diffusion and damage models divide by D0 and raise e to -Ea/RT.
    if (!(v[first + 1] > 0))
        return src.fail("mineral line of He analysis %d: D0 %g m2/s must be positive", a + 1, v[first + 1]);
    if (v[first + 1] < SMALLEST_STORED_POSITIVE)
        return src.fail("mineral line of He analysis %d: D0 %g m2/s lies below %g m2/s, the smallest the run keeps",
                        a + 1, v[first + 1], SMALLEST_STORED_POSITIVE);
    if (v[first + 2] < 0)
        return src.fail("mineral line of He analysis %d: Ea %g J/mol is negative", a + 1, v[first + 2]);
    if (!analysisDamageCode(code))
        return src.fail("He analysis %d: damage-model code %d names no model (0 to 6, negative for a sampled trapping "
                        "energy, or 10 to 16)", a + 1, code);
    *codeRead = code;
    MHe_eject[a][s] = static_cast<float>(v[first] * 1e-6);   // microns to metres
    MDo[a][s] = static_cast<float>(v[first + 1]);
    MEa[a][s] = static_cast<float>(v[first + 2]);
    MRaddam[a][s] = adjustedDamageCode(code, HeMineral[a][s]);
    setDiffusionByCode(a, s);
    return 0;
}

// Damage-model parameters: c Eb C1 C2 C3 [EbMin EbMax]; energies in kJ/mol.
int readDamageParameters(LineSource& src, int a, int s, int codeRead)
{
    double v[7];
    int least = codeRead < 0 ? 7 : 5;
    if (readNumbers(src, "damage-parameter", v, least, 7)) return 1;
    if (!TrappingEnergyFits(v[1]))
        return src.fail("He analysis %d: Eb %g kJ/mol of its G2015 model lies outside 0 to %g kJ/mol", a + 1, v[1],
                        LARGEST_TRAPPING_ENERGY_KJ_MOL);
    MG2015c[a][s] = v[0];
    MG2015Eb[a][s] = static_cast<float>(v[1] * 1000.0);
    for (int k = 0; k < 3; k++) MG2015coeffs[k][a][s] = static_cast<float>(v[2 + k]);
    if (codeRead < 0) {
        const double eb = v[1], lower = v[5], upper = v[6];
        if (!EbRangeInOrder(lower, upper)) {
            const int digits = DigitsToTellApart(lower, upper);
            return src.fail("He analysis %d: the Eb range of its G2015 model runs from %.*g down to %.*g kJ/mol: "
                            "its lower bound comes first", a + 1, digits, lower, digits, upper);
        }
        if (!EbWithinItsRange(eb, lower, upper)) {
            const int digits = DigitsToTellApart(eb, eb < lower ? lower : upper);
            return src.fail("He analysis %d: Eb %.*g kJ/mol of its G2015 model lies outside its range %.*g to %.*g "
                            "kJ/mol, where the run samples it", a + 1, digits, eb, digits, lower, digits, upper);
        }
        MG2015EbMin[a][s] = static_cast<float>(lower * 1000.0);
        MG2015EbMax[a][s] = static_cast<float>(upper * 1000.0);
        Ebvary = 1;
    }
    return 0;
}

// Signs of the age and error: both negative ignore the analysis, the age alone
// resamples the age, the error alone resamples the error (hierarchical).
void storeAgeFlags(int a, int s, double age, double err)
{
    // The flags are minus signs written before the texts, so "-0" counts.
    bool ageFlag = std::signbit(age), errFlag = std::signbit(err);
    if (ageFlag && errFlag) MySampleHe[a][s] = -1;
    else if (ageFlag) MySampleHe[a][s] = 1;
    else if (errFlag) {
        MySampleHe[a][s] = 2;
        HIERACHICAL = 1;
    }
    MHe_obs[a][HE_AGE][s] = static_cast<float>(std::fabs(age));
    MHe_obs[a][HE_ERR][s] = static_cast<float>(std::fabs(err));
}

// Grain size: a negative second dimension marks a broken crystal (1T), a
// negative first one as well a 0T fragment; whole grains get the radius of
// the equivalent sphere.
void storeGrainSize(int a, int s, double d1, double d2, double d3)
{
    BrokenCrystalSize[s][a][0] = static_cast<float>(std::fabs(d1));
    BrokenCrystalSize[s][a][1] = static_cast<float>(std::fabs(d2));
    BrokenCrystalSize[s][a][2] = static_cast<float>(std::fabs(d3));
    MHe_obs[a][HE_RADIUS][s] = static_cast<float>(std::fabs(d1));
    MHe_obs[a][HE_DIM2][s] = static_cast<float>(d2);
    MHe_obs[a][HE_DIM3][s] = static_cast<float>(d3);
    if (d2 < 0) {
        BrokenCrystal[s][a] = d1 < 0 ? 2 : 1;
        if (HaveBrokenCrystals == 0) HaveBrokenCrystals = 1;
    } else if (d2 > 0) {
        double third = d3 > 0 ? d3 : d2;   // no thickness: square section
        MHe_obs[a][HE_RADIUS][s] = static_cast<float>(equivalent_sphere(d2, third, d1));
    }
}

// Ages and their errors (signs removed) as the He likelihood can score them;
// an ignored analysis (both signs) is not scored, so its error may be 0.
int checkHeAge(LineSource& src, int a, double age, double error, bool ignored)
{
    if (age > OLDEST_TIME_MA) {
        const int digits = DigitsToTellApart(age, OLDEST_TIME_MA);
        return src.fail("He analysis %d: age %.*g Ma is beyond %.*g Ma", a + 1, digits, age, digits, OLDEST_TIME_MA);
    }
    if (error == 0 && !ignored) return src.fail("He analysis %d: the age error is 0", a + 1);
    if ((error < SMALLEST_AGE_ERROR_MA && !ignored) || error > OLDEST_TIME_MA) {
        const int digits = DigitsToTellApart(error, error > OLDEST_TIME_MA ? OLDEST_TIME_MA : SMALLEST_AGE_ERROR_MA);
        return src.fail("He analysis %d: age error %.*g Ma lies outside %g to %g Ma", a + 1, digits, error,
                        SMALLEST_AGE_ERROR_MA, OLDEST_TIME_MA);
    }
    return 0;
}

// An analysis without an age has it from the ingrowth equation, which
// needs He or a parent and gives no age past the Earth's.
int computeHeAge(LineSource& src, int a, int s)
{
    const float he = MHe_obs[a][HE][s], u = MHe_obs[a][HE_U][s], th = MHe_obs[a][HE_TH][s],
                sm = MHe_obs[a][HE_SM][s];
    if (he == 0 && u == 0 && th == 0 && sm == 0)
        return src.fail("He analysis %d: no age given, and no He, U, Th or Sm to compute it from", a + 1);
    const double age = Calc_Age(u, th, he, sm);
    // Calc_Age leaves its He and parents for get_age: He left over after the
    // ingrowth of the Earth's age has no age.
    const bool pastTheEarth = get_age(static_cast<float>(secmy * OLDEST_TIME_MA)) > 0.0f;
    if (pastTheEarth || !(age >= 0 && age <= OLDEST_TIME_MA))
        return src.fail("He analysis %d: He %g with U %g, Th %g and Sm %g ppm gives no age within 0 to %g Ma",
                        a + 1, he, u, th, sm, OLDEST_TIME_MA);
    MHe_obs[a][HE_AGE][s] = static_cast<float>(age);
    return 0;
}

int readAnalysis(LineSource& src, int a, int s)
{
    double v[9];
    int n = 0;
    if (readNumbers(src, "He analysis", v, 8, 9, &n)) return 1;
    if (n == 8) {   // older form without Sm: shift age .. thickness up by one
        for (int i = 8; i > 3; i--) v[i] = v[i - 1];
        v[3] = 0;
    }
    // A zoned grain carries a minus sign before U, Th and Sm (also before a 0).
    bool zoned = std::signbit(v[1]) || std::signbit(v[2]) || (n == 9 && std::signbit(v[3]));
    if (v[0] < 0) return src.fail("He analysis %d: He content %g is negative", a + 1, v[0]);
    static const char* const parents[4] = {"", "U", "Th", "Sm"};
    for (int k = 1; k <= 3; k++)
        if (std::fabs(v[k]) > MOST_PPM) {
            const int digits = DigitsToTellApart(std::fabs(v[k]), MOST_PPM);
            return src.fail("He analysis %d: %s %.*g ppm lies outside 0 to %.*g ppm", a + 1, parents[k], digits,
                            std::fabs(v[k]), digits, MOST_PPM);
        }
    // He without a parent would date the grain to infinity.
    if (!zoned && v[0] > 0 && v[1] == 0 && v[2] == 0 && v[3] == 0)
        return src.fail("He analysis %d: He content %g with no U, Th or Sm", a + 1, v[0]);
    MHe_obs[a][HE][s] = static_cast<float>(v[0]);
    MHe_obs[a][HE_U][s] = static_cast<float>(std::fabs(v[1]));
    MHe_obs[a][HE_TH][s] = static_cast<float>(std::fabs(v[2]));
    MHe_obs[a][HE_SM][s] = static_cast<float>(std::fabs(v[3]));
    storeAgeFlags(a, s, v[4], v[5]);
    // Judged as written: in single precision 1e-6 Ma reads as just below itself.
    if (checkHeAge(src, a, std::fabs(v[4]), std::fabs(v[5]), MySampleHe[a][s] == -1)) return 1;
    storeGrainSize(a, s, v[6], v[7], v[8]);
    if (!(MHe_obs[a][HE_RADIUS][s] > 0))
        return src.fail("He analysis %d: the grain size must be positive", a + 1);
    if (MHe_obs[a][HE_RADIUS][s] < SMALLEST_GRAIN_RADIUS_UM || MHe_obs[a][HE_RADIUS][s] > LARGEST_GRAIN_RADIUS_UM)
        return src.fail("He analysis %d: a grain radius of %g um lies outside %g to %g um", a + 1,
                        MHe_obs[a][HE_RADIUS][s], SMALLEST_GRAIN_RADIUS_UM, LARGEST_GRAIN_RADIUS_UM);
    if (MHe_obs[a][HE_AGE][s] == 0 && computeHeAge(src, a, s)) return 1;
    if (zoned) {
        if (a != 0) return src.fail("He analysis %d is zoned: only the first analysis may be", a + 1);
        if (readZoning(src, s)) return 1;
    }
    int codeRead = 0;
    if (readMineralLine(src, a, s, &codeRead)) return 1;
    if (HeErrorMarkBesideVariation(MySampleHe[a][s] == 1, MySampleHe[a][s] == 2, MHeVaryeU[s][a], codeRead)) {
        if (MHeVaryeU[s][a] > 0)
            return src.fail("He analysis %d: its error is marked for resampling (a minus sign before the error) beside "
                            "an eU variation of %g %%; the run varies one of them: mark its age instead to vary its "
                            "eU, or give no eU variation", a + 1, MHeVaryeU[s][a]);
        return src.fail("He analysis %d: its error is marked for resampling (a minus sign before the error) beside "
                        "the sampled Eb of damage code %d; the run varies one of them: mark its age instead to vary "
                        "its Eb, or give the code without its minus sign", a + 1, codeRead);
    }
    int absCode = std::abs(codeRead);
    if (absCode >= 4 && absCode <= 6 && readDamageParameters(src, a, s, codeRead)) return 1;
    return 0;
}

// The largest reflectance the law exp(a + b Fr) gives for a reacted fraction
// Fr between the sums of the negative and of the positive reaction weights.
double highestReflectance(int s)
{
    double low = 0, high = 0;
    for (int k = 0; k < MNVR_E[s]; k++) (MVRF[k][s] < 0 ? low : high) += MVRF[k][s];
    return std::exp(std::fmax(0.0, std::fmax(MVRb[s] * low, MVRb[s] * high)) + MVRa[s]);
}

int readVitrinite(LineSource& src, int s)
{
    double v[4];
    if (readNumbers(src, "vitrinite observation", v, 2, 2)) return 1;
    double vr = v[0], err = v[1];
    if (std::fabs(vr) > HIGHEST_REFLECTANCE || std::fabs(err) > HIGHEST_REFLECTANCE)
        return src.fail("vitrinite reflectance %g +- %g %%Ro: values past %g %%Ro are no reflectance", std::fabs(vr),
                        std::fabs(err), HIGHEST_REFLECTANCE);
    const int observationLine = src.lineNo;
    int calibrate = 0;
    if (readInts(src, "vitrinite calibration", &calibrate, 1)) return 1;
    if (readNumbers(src, "vitrinite coefficient (a b c d)", v, 4, 4)) return 1;
    const int coefficientLine = src.lineNo;
    MVRa[s] = static_cast<float>(v[0]);
    MVRb[s] = static_cast<float>(v[1]);
    MVRc[s] = static_cast<float>(v[2]);
    MVRd[s] = static_cast<float>(v[3]);
    int n = 0;
    if (readInts(src, "vitrinite reaction count", &n, 1)) return 1;
    if (n < 0 || n > MAXVRREACT) return src.fail("%d vitrinite reactions, at most %d", n, MAXVRREACT);
    MNVR_E[s] = n;
    for (int k = 0; k < n; k++) {
        double r[3];
        if (readNumbers(src, "vitrinite reaction", r, 3, 3)) return 1;
        if (r[0] < 0 || r[2] < 0)
            return src.fail("vitrinite reaction %d: activation energy %g and frequency factor %g are never negative",
                            k + 1, r[0], r[2]);
        if (r[1] < 0) return src.fail("vitrinite reaction %d: its weight %g is a fraction, never negative", k + 1, r[1]);
        MVREa[k][s] = r[0];
        MVRF[k][s] = r[1];
        MVRA[k][s] = r[2];
    }
    if (IGNORE_ALL[s]) calibrate = 0;
    // The error divides the misfit of a calibrating observation and the fit
    // the summaries show for any other: 0 only where it is not scored.
    // A calibrating observation is a measured reflectance: peat starts near 0.2 %Ro.
    if (calibrate && std::fabs(vr) < SMALLEST_REFLECTANCE_ERROR)
        return report(src.name, observationLine, "vitrinite reflectance %g %%Ro is no measured reflectance",
                      std::fabs(vr));
    if ((calibrate || err != 0) && std::fabs(err) < SMALLEST_REFLECTANCE_ERROR)
        return report(src.name, observationLine, "vitrinite error %g %%Ro is below %g %%Ro", std::fabs(err),
                      SMALLEST_REFLECTANCE_ERROR);
    if (highestReflectance(s) > HIGHEST_REFLECTANCE)
        return report(src.name, coefficientLine,
                      "the reflectance law exp(%g + %g Fr) with these reaction weights reaches %g %%Ro, past %g %%Ro",
                      MVRa[s], MVRb[s], highestReflectance(s), HIGHEST_REFLECTANCE);
    // A minus sign on the error resamples the set's error scale, one on the
    // value the value itself, whatever the other data of the run resample.
    if (calibrate && std::signbit(err)) HIERACHICAL = 1;
    if (calibrate && (std::signbit(err) || std::signbit(vr))) MySampleVR[s] = 1;
    if (calibrate && std::signbit(err)) MVRScaleSampled[s] = 1;
    MVR[s] = static_cast<float>(std::fabs(vr));
    MVRErr[s] = static_cast<float>(std::fabs(err));
    MVRconstrain[s] = calibrate;
    NVR[s] = 1;
    NOVITRINITE = 0;
    return 0;
}

// Optional count line after the length rows (or after the analyses): the end
// of the file or an empty line means none.
int readOptionalCount(LineSource& src, const char* what, int* count, bool* present)
{
    ReadResult r = nextLine(src);
    *present = false;
    if (r == LINE_EOF || (r == LINE_OK && src.nfields == 0)) return 0;
    if (r == LINE_NOT_TEXT) return src.fail("%s", src.fault);
    if (r == LINE_TOO_LONG) return src.fail("%s line longer than %d characters", what, LINEBUF);
    if (!parseInt(src.field[0], count))
        return src.fail("%s line: \"%s\" is not an integer", what, src.field[0]);
    *present = true;
    return 0;
}

int readHeliumAndVitrinite(LineSource& src, int s)
{
    int count = 0;
    bool present = false;
    if (readOptionalCount(src, "He count", &count, &present)) return 1;
    if (!present) return 0;   // the file ends after the length rows
    if (count > MAXHE) return src.fail("%d He analyses, at most %d", count, MAXHE);
    if (count < 0) return readVitrinite(src, s);   // vitrinite count of a sample without He
    if (count == 0) return 0;
    if (readInts(src, "damage-model", &HeRaddamSample[s], 1)) return 1;
    if (!sampleDamageCode(HeRaddamSample[s]))
        return src.fail("damage-model code %d names no model (0 to 8, negative for a sampled trapping energy, or 10 to "
                        "16)", HeRaddamSample[s]);
    if (HeRaddamSample[s] == -2) Arbel = 1;   // Willett for the whole sample
    for (int a = 0; a < count; a++) {
        if (readAnalysis(src, a, s)) return 1;
        MNHe[s] = a + 1;
    }
    int vrCount = 0;
    if (readOptionalCount(src, "vitrinite count", &vrCount, &present)) return 1;
    return present && vrCount != 0 ? readVitrinite(src, s) : 0;
}

// ---- Companion files -----------------------------------------------------------------------

// Builds the name of a companion file and tells whether it exists.
bool companionExists(const char* path, const char* infix, char* name, int size)
{
    return companionFileName(path, infix, name, size) == 0 && fileExists(name);
}

// A reader's own message ("<file>, line <N>: ...") becomes the set-up's.
int reportFrom(const char* message)
{
    std::snprintf(SetupMessage, sizeof SetupMessage, "%s", message);
    std::printf("%s\n", SetupMessage);
    return 1;
}

// "43": 4He/3He step heating of the sample's first He analysis; its
// diffusivity fit is made once while the program is open and later taken
// back from "43HeDiffRERUN.txt".
int readStepHeating(const char* name, int s)
{
    if (MNHe[s] < 1)
        return report(name, 0, "4He/3He data belong to the sample's first He analysis, and the sample has none");
    if (LoadHe43Sample(name, s, MDo[0][s], MEa[0][s])) {
        if (SetupMessage[0] == '\0') report(name, 0, "the 4He/3He release cannot be fitted");
        return 1;
    }
    fill_he_series_tables200();
    return 0;
}

// "Ar" (40Ar/39Ar) or, failing that, "He" (4He in the same layout): the
// observed release and its laboratory schedule, then the sample's head of
// "4039ArDiff.txt", created by the set-up's first such sample.
int readMultiDomain(const char* path, int s)
{
    char name[PATHBUF + 8];
    bool argon = companionExists(path, "Ar", name, sizeof name);
    if (!argon && !companionExists(path, "He", name, sizeof name)) return 0;
    const int create = HaveAr == 0;
    if ((argon ? Get_ArData(name, s) : Get_HeMDDData(name, s))) return reportFrom(ArgonFileMessage);
    if (WriteArgonObservedHead(s, create))
        return report(name, 0, "cannot write %s4039ArDiff.txt", myfoo ? myfoo : "");
    return 0;
}

// ---- Detrital sample and its catchment hypsometry ("Hy") ------------------------------------
// A sample with a "Hy" companion file is the run's detrital sample: its
// counted grains, track lengths and He analyses are single grains from a
// river, and the companion file gives the catchment's hypsometric curve.
// It is the last data file of a run whose other files are the vertical
// profile (real and placeholder samples) that the detrital model reads.

constexpr int DETRITAL_MAX_SIZE_CLASSES = 9;   // grain-size classes per mineral
constexpr double SIZE_CLASS_STEP = 10.0;        // um between class radii, about
constexpr double AFT_RANGE_ERRORS = 3.0;        // AFT grid reaches each age + 3 errors
constexpr double HE_RANGE_ERRORS = 10.0;        // He grid: the oldest age + 10 errors

template <typename T>
int freshArray(T*& p, int n)
{
    std::free(p);
    p = static_cast<T*>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(T)));
    return p == nullptr;
}

// "Hy": a head line "points mode", then one line per point, lowest first:
// the cumulative curve's value and the elevation (m).
int readHypsometryHead(LineSource& src)
{
    int head[2];
    if (readInts(src, "hypsometry head (points, mode)", head, 2)) return 1;
    if (head[0] < 2 || head[0] > MAXHYPSO)
        return src.fail("%d hypsometric points, 2 to %d allowed", head[0], MAXHYPSO);
    if (head[1] < 0 || head[1] > 2) return src.fail("hypsometry mode %d is not 0, 1 or 2", head[1]);
    const int n = head[0] + 1;   // one spare point, zero-filled
    if (freshArray(HypsoElev, n) || freshArray(HypsoProb, n) || freshArray(HypsoPPo, n) ||
        freshArray(HypsoPPoInitial, n))
        return src.fail("out of memory for %d hypsometric points", head[0]);
    NHypsometry = head[0];
    DoHyp = head[1];
    return 0;
}

// The placeholder profile of a detrital sample puts a base and a top sample
// this far beyond the catchment's lowest and highest points.
constexpr float PROFILE_END_MARGIN = 100.0f;   // m

int readHypsometryPoint(LineSource& src, int i)
{
    double v[2];
    if (readNumbers(src, "hypsometry point (curve value, elevation)", v, 2, 2)) return 1;
    if (v[0] < 0) return src.fail("curve value %g is negative", v[0]);
    // Its placeholder samples, written from these points, are read as samples.
    const double highest = LARGEST_ELEVATION_M - PROFILE_END_MARGIN;
    if (std::fabs(v[1]) > highest) {
        const int digits = DigitsToTellApart(std::fabs(v[1]), highest);
        return src.fail("elevation %.*g m lies outside -%.*g to %.*g m (the placeholder samples go %g m beyond)",
                        digits, v[1], digits, highest, digits, highest, PROFILE_END_MARGIN);
    }
    if (i > 0 && v[0] < HypsoProb[i - 1])
        return src.fail("curve value %g falls below the point before (%g): the curve is cumulative", v[0],
                        HypsoProb[i - 1]);
    if (i > 0 && !(v[1] > HypsoElev[i - 1]))
        return src.fail("elevation %g m is not above the point before (%g m): the points ascend", v[1],
                        HypsoElev[i - 1]);
    HypsoProb[i] = v[0];
    HypsoElev[i] = v[1];
    return 0;
}

// Only empty lines may follow the points: a further point means the head
// line's count is wrong.
int refuseExtraPoints(LineSource& src)
{
    for (;;) {
        ReadResult r = nextLine(src);
        if (r == LINE_EOF) return 0;
        if (r == LINE_NOT_TEXT) return src.fail("%s", src.fault);
        if (r == LINE_TOO_LONG || src.nfields > 0)
            return src.fail("more hypsometric points than the %d of the head line", NHypsometry);
    }
}

int readHypsometryFile(const char* name)
{
    LineSource src(name);
    if (!src.file.f) return src.failOpen();
    if (readHypsometryHead(src)) return 1;
    for (int i = 0; i < NHypsometry; i++)
        if (readHypsometryPoint(src, i)) return 1;
    if (refuseExtraPoints(src)) return 1;
    Convert_Hypsometry_to_WeightD(NHypsometry, HypsoPPo, HypsoProb);
    for (int i = 0; i < NHypsometry; i++) HypsoPPoInitial[i] = HypsoPPo[i];
    return 0;
}

// Composition group of a grain or length: the first of the sample's bins
// that holds it; 0 when the sample has no bins; -1 when none holds it.
int detritalGroupOf(int s, double comp)
{
    if (NCompBins[s] == 0) return 0;
    for (int g = 0; g < NCompBins[s]; g++)
        if (comp >= CompBinL[s][g] && comp <= CompBinU[s][g]) return g;
    return -1;
}

void setGroupShares(double* share, const int* group, int n)
{
    for (int g = 0; g < MAXCOMPBINS; g++) share[g] = 0;
    if (NDetritalComp == 0) {
        share[0] = 1;
        return;
    }
    for (int i = 0; i < n; i++) share[group[i]] += 1.0 / n;
}

int takeDetritalGrainAges(const char* path, int s)
{
    NDetritalAFT = MN_crystal[s];
    if (freshArray(DetritalAge, NDetritalAFT) || freshArray(DetritalAgeError, NDetritalAFT) ||
        freshArray(DetritalAgeComp, NDetritalAFT))
        return report(path, 0, "out of memory for %d detrital grains", NDetritalAFT);
    if (NDetritalAFT > 0 && !(Mzeta[s] > 0 && Mrho_d[s] > 0))
        return report(path, 3, "zeta and rho-d must be positive to date the detrital grains");
    double fewest = 10000, most = 0;
    for (int g = 0; g < NDetritalAFT; g++) {
        const int line = firstGrainLine[s] + g;
        const double ns = MNs[s][g], ni = MNi[s][g];
        if (ns < 0 || !(ni > 0))
            return report(path, line, "detrital grain %d: Ns %g and Ni %g do not date a grain (Ni must be positive)",
                          g + 1, ns, ni);
        DetritalAgeComp[g] = detritalGroupOf(s, MGrainComp[s][g]);
        if (DetritalAgeComp[g] < 0)
            return report(path, line, "detrital grain %d: composition %g lies in none of the %d composition bins",
                          g + 1, MGrainComp[s][g], NCompBins[s]);
        FTSingleGrainAge(ns, ni, Mzeta[s], Mrho_d[s], Mtotco[s], &DetritalAge[g], &DetritalAgeError[g]);
        fewest = std::fmin(fewest, ns + ni);
        most = std::fmax(most, ns + ni);
    }
    MN_DetritalObs_Min = static_cast<int>(std::floor(fewest));
    MN_DetritalObs_Max = static_cast<int>(std::ceil(most));
    setGroupShares(DetritalPropAFTA, DetritalAgeComp, NDetritalAFT);
    return 0;
}

int takeDetritalLengths(const char* path, int s)
{
    NDetritalLength = MN_obstrack[s];
    if (freshArray(DetritalLength, NDetritalLength) || freshArray(DetritalLengthComp, NDetritalLength))
        return report(path, 0, "out of memory for %d detrital track lengths", NDetritalLength);
    for (int t = 0; t < NDetritalLength; t++) {
        DetritalLength[t] = MLength[s][t];
        DetritalLengthComp[t] = detritalGroupOf(s, MLengthComp[s][t]);
        if (DetritalLengthComp[t] < 0)
            return report(path, firstGrainLine[s] + MN_crystal[s] + t,
                          "detrital track length %d: composition %g lies in none of the %d composition bins",
                          t + 1, MLengthComp[s][t], NCompBins[s]);
    }
    setGroupShares(DetritalPropAFTL, DetritalLengthComp, NDetritalLength);
    return 0;
}

// Grain-size classes of one mineral: class radii from the smallest grain
// radius up, about 10 um apart, at most 9 (a single class when the radii
// lie within about 1 um).
struct SizeClasses {
    int count = 0;
    double smallest = 0, step = 0;
};

SizeClasses sizeClassesOf(const float* radius, int n)
{
    SizeClasses c;
    if (n == 0) return c;
    double lo = radius[0], hi = radius[0];
    for (int i = 1; i < n; i++) {
        lo = std::fmin(lo, radius[i]);
        hi = std::fmax(hi, radius[i]);
    }
    const int intervals = static_cast<int>((hi - lo) / SIZE_CLASS_STEP) + 1;
    c.smallest = lo;
    c.step = (hi - lo) / intervals;
    if (c.step < 1.0) {
        c.count = 1;
        return c;
    }
    c.count = intervals + 1;
    if (c.count > DETRITAL_MAX_SIZE_CLASSES) {
        c.count = DETRITAL_MAX_SIZE_CLASSES;
        c.step = (hi - lo) / (DETRITAL_MAX_SIZE_CLASSES - 1);
    }
    return c;
}

// The class a grain counts in: the first whose radius reaches the grain's
// (as the detrital likelihood walks the classes), the last at most.
int sizeClassOf(const SizeClasses& c, double radius)
{
    int k = 0;
    while (k < c.count - 1 && radius > c.smallest + k * c.step + 1e-9) k++;
    return k;
}

void setClassShares(double* share, int* classes, const float* radius, int n)
{
    const SizeClasses c = sizeClassesOf(radius, n);
    *classes = c.count;
    for (int r = 0; r < DETRITAL_MAXCLASSES; r++) share[r] = 0;
    for (int i = 0; i < n; i++) share[sizeClassOf(c, radius[i])] += 1.0 / n;
}

// The analyses of one mineral in the order of their radii (a stable order:
// equal radii keep the file's order).
std::vector<int> analysesByRadius(int s, int mineral)
{
    std::vector<int> order;
    for (int a = 0; a < MNHe[s]; a++)
        if (HeMineral[a][s] == mineral) order.push_back(a);
    for (size_t i = 1; i < order.size(); i++)
        for (size_t k = i; k > 0 && MHe_obs[order[k]][HE_RADIUS][s] < MHe_obs[order[k - 1]][HE_RADIUS][s]; k--)
            std::swap(order[k], order[k - 1]);
    return order;
}

void storeDetritalHeGrain(int i, int a, int s)
{
    DetritalHeAge[i] = MHe_obs[a][HE_AGE][s];
    DetritalHeAgeError[i] = MHe_obs[a][HE_ERR][s];
    DetritalHeR[i] = MHe_obs[a][HE_RADIUS][s];
    DetritalHeeU[i] = MHe_obs[a][HE_U][s] + 0.235f * MHe_obs[a][HE_TH][s];
}

int takeDetritalHeGrains(const char* path, int s)
{
    const std::vector<int> apatite = analysesByRadius(s, 0), zircon = analysesByRadius(s, 1);
    NDetritalAHe = static_cast<int>(apatite.size());
    NDetritalZHe = static_cast<int>(zircon.size());
    if (NDetritalAHe + NDetritalZHe < MNHe[s])
        std::printf("%s: %d He analyses are neither apatite nor zircon; the detrital model leaves them out\n", path,
                    MNHe[s] - NDetritalAHe - NDetritalZHe);
    const int n = NDetritalAHe + NDetritalZHe;
    if (freshArray(DetritalHeAge, n) || freshArray(DetritalHeAgeError, n) || freshArray(DetritalHeR, n) ||
        freshArray(DetritalHeeU, n))
        return report(path, 0, "out of memory for %d detrital He grains", n);
    for (int i = 0; i < NDetritalAHe; i++) storeDetritalHeGrain(i, apatite[i], s);
    for (int i = 0; i < NDetritalZHe; i++) storeDetritalHeGrain(NDetritalAHe + i, zircon[i], s);
    setClassShares(DetritalPropAHeR, &NDetritalAHeGrains, DetritalHeR, NDetritalAHe);
    setClassShares(DetritalPropZHeR, &NDetritalZHeGrains, DetritalHeR + NDetritalAHe, NDetritalZHe);
    return 0;
}

// Upper end of an He grid: the oldest grain's age plus ten of its errors.
float heAgeRangeTop(int first, int n)
{
    int oldest = -1;
    for (int i = first; i < first + n; i++)
        if (oldest < 0 || DetritalHeAge[i] > DetritalHeAge[oldest]) oldest = i;
    return oldest < 0 ? 0.0f : static_cast<float>(DetritalHeAge[oldest] + HE_RANGE_ERRORS * DetritalHeAgeError[oldest]);
}

void setDetritalAgeRanges()
{
    Detrital_AgeMin_Obs = DetritalAHe_AgeMin_Obs = DetritalZHe_AgeMin_Obs = 0;
    double top = 0;
    for (int g = 0; g < NDetritalAFT; g++)
        top = std::fmax(top, DetritalAge[g] + AFT_RANGE_ERRORS * DetritalAgeError[g]);
    Detrital_AgeMax_Obs = static_cast<float>(top);
    DetritalAHe_AgeMax_Obs = heAgeRangeTop(0, NDetritalAHe);
    DetritalZHe_AgeMax_Obs = heAgeRangeTop(NDetritalAHe, NDetritalZHe);
}

void resetDetritalData()
{
    FreeDetritalStateArrays();
    NHypsometry = DoHyp = 0;
    NDetritalAFT = NDetritalLength = NDetritalAHe = NDetritalZHe = 0;
    NDetritalComp = NDetritalAHeGrains = NDetritalZHeGrains = 0;
    MN_DetritalObs_Min = 10000;
    MN_DetritalObs_Max = 0;
}

// The set-up's "Detrital.txt" starts empty; the sampler appends to it.
void createDetritalFile()
{
    if (!myfoo) return;
    std::string name = std::string(myfoo) + "Detrital.txt";
    FileCloser out(OpenOutputFile(name.c_str(), BinaryOutput ? "wb" : "w"));
    if (!out.f) std::printf("Cannot create %s\n", name.c_str());
}

// ---- Placeholder profile for a detrital sample opened alone ---------------------------------
// The shell asks the user how many placeholder samples to spread over the
// catchment's elevations; the reader writes them beside the detrital sample
// and the set-up stops, so that the user opens them together with it.

// The placeholder files' names start with the sample file's path up to the
// "." of its extension (the whole path without one; a "." in a folder name
// does not count, so that the files stay beside the sample).
std::string placeholderStem(const char* path)
{
    std::string stem(path);
    const size_t slash = stem.find_last_of('/');
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.erase(dot);
    return stem;
}

// Appends printf-formatted text to out.
void appendFormat(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[512];
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof line) {
        out.append(line, static_cast<size_t>(n));
        return;
    }
    std::vector<char> longer(static_cast<size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(longer.data(), longer.size(), format, args);
    va_end(args);
    out.append(longer.data(), static_cast<size_t>(n));
}

// One He analysis per grain-size class of the mineral, with the class
// radius, the ejection and diffusion values of the detrital sample's first
// grain of that mineral, and no damage model.
void appendPlaceholderHe(std::string& out, int s, int mineral)
{
    const std::vector<int> grains = analysesByRadius(s, mineral);
    if (grains.empty()) return;
    std::vector<float> radius;
    for (int a : grains) radius.push_back(MHe_obs[a][HE_RADIUS][s]);
    const SizeClasses c = sizeClassesOf(radius.data(), static_cast<int>(radius.size()));
    const int a = grains.front();
    for (int k = 0; k < c.count; k++) {
        appendFormat(out, "0 1 1 0 1.0 0.1 %.10g 0 0\n", c.smallest + k * c.step);
        appendFormat(out, "%c %.7g %.7g %.7g 0 %d\n", mineral == 0 ? 'A' : 'Z', MHe_eject[a][s] * 1e6, MDo[a][s],
                     MEa[a][s], HeMineralP[a][s]);
    }
}

int placeholderHeCount(int s, int mineral)
{
    const std::vector<int> grains = analysesByRadius(s, mineral);
    std::vector<float> radius;
    for (int a : grains) radius.push_back(MHe_obs[a][HE_RADIUS][s]);
    return sizeClassesOf(radius.data(), static_cast<int>(radius.size())).count;
}

// A placeholder sample at elevation z in the layout of a sample data file:
// the detrital sample's place, counting constants and fission-track model,
// no data of its own.
PlaceholderFile placeholderFile(const std::string& name, int s, float z)
{
    PlaceholderFile file{name, std::string()};
    std::string& out = file.text;
    appendFormat(out, "dummy sample at %g m\n%.7g %.7g %g\n", z, X[s], Y[s], z);
    appendFormat(out, "0 0 0 %.10g %.10g %.10g\n%d\n", Mzeta[s], Mrho_d[s], Mtotco[s], annealmodel[s]);
    appendFormat(out, "%d %.10g 0\n%d %.10g\n%d\n%d\n%d\n", kinpar[s], kinetic_par[s], setinitiallength[s],
                 std::fabs(initiallength[s]), Projected[s], Cftracks[s], UCL[s]);
    out += "0 0\n0 0\n0 0\n";
    const int he = placeholderHeCount(s, 0) + placeholderHeCount(s, 1);
    if (he == 0) return file;
    appendFormat(out, "%d\n0\n", he);
    appendPlaceholderHe(out, s, 0);
    appendPlaceholderHe(out, s, 1);
    return file;
}

// Elevations zmin + k (zmax - zmin) / (n - 1), whole metres, k = 0..n-1, and
// a base and a top sample beyond the two ends, base first.
std::vector<PlaceholderFile> placeholderProfile(const char* path, int s, int n)
{
    const std::string stem = placeholderStem(path);
    const float zmin = static_cast<float>(HypsoElev[0]), zmax = static_cast<float>(HypsoElev[NHypsometry - 1]);
    const float spacing = (zmax - zmin) / static_cast<float>(n - 1);
    std::vector<PlaceholderFile> files;
    for (int k = 0; k < n; k++) {
        const int z = static_cast<int>(zmin + static_cast<float>(k) * spacing);
        const std::string elevation = std::to_string(z);
        if (k == 0) files.push_back(placeholderFile(stem + elevation + "_BASE.txt", s, z - PROFILE_END_MARGIN));
        files.push_back(placeholderFile(stem + "Dummy" + elevation + ".txt", s, static_cast<float>(z)));
        if (k == n - 1) files.push_back(placeholderFile(stem + elevation + "_TOP.txt", s, z + PROFILE_END_MARGIN));
    }
    return files;
}

// Two placeholders a whole metre apart or less share a name: the later
// would silently take the earlier's place.
bool placeholderNamesShared(const std::vector<PlaceholderFile>& files)
{
    for (size_t i = 0; i < files.size(); i++)
        for (size_t j = i + 1; j < files.size(); j++)
            if (files[i].path == files[j].path) return true;
    return false;
}

// Without the shell (a set-up run alone) nobody can be asked: the files are
// written together only when none of their names is taken.
int writePlaceholdersUnasked(const std::vector<PlaceholderFile>& files, std::string* problem)
{
    for (const PlaceholderFile& f : files)
        if (IdentifyFile(f.path).exists) {
            *problem = f.path + " exists and is not replaced";
            return PLACEHOLDERS_FAILED;
        }
    std::vector<std::unique_ptr<ReplacementFile>> pending;
    std::vector<ReplacementFile*> set;
    for (const PlaceholderFile& f : files) {
        pending.push_back(std::make_unique<ReplacementFile>());
        ReplacementFile& out = *pending.back();
        set.push_back(&out);
        if (!out.open(f.path) || !out.write(f.text) || !out.finishWriting()) {
            *problem = f.path + ": " + out.error();
            return PLACEHOLDERS_FAILED;
        }
    }
    if (CommitTogether(set)) return PLACEHOLDERS_WRITTEN;
    for (const ReplacementFile* out : set)
        if (out->failed()) *problem = out->target() + ": " + out->error();
    return PLACEHOLDERS_FAILED;
}

std::vector<std::string> placeholderFilesWritten;

// The only data file of a run is a detrital sample: with the shell's
// question installed, writes the placeholder profile the user asks for and
// stops the set-up (the sample needs that profile). The shell reads the
// outcome from PlaceholderProfileAsked and PlaceholderProfileWritten.
int makePlaceholderProfile(const char* path, const char* hyName, int s)
{
    resetDetritalData();
    if (readHypsometryFile(hyName)) return 1;
    const int n = SetUpDummyFilesHook(1, static_cast<float>(HypsoElev[0]),
                                      static_cast<float>(HypsoElev[NHypsometry - 1]));
    PlaceholderProfileAsked = n;
    if (n < 2)
        return report(path, 0, "%d placeholder samples asked for: at least 2 span the catchment; none written", n);
    const std::vector<PlaceholderFile> files = placeholderProfile(path, s, n);
    if (placeholderNamesShared(files))
        return report(path, 0,
                      "%d placeholder samples asked for, but the catchment spans %g m: samples less than a whole "
                      "metre apart would share a name; none written (ask for fewer)",
                      n, HypsoElev[NHypsometry - 1] - HypsoElev[0]);
    std::string problem;
    const int outcome = WritePlaceholderFilesHook ? WritePlaceholderFilesHook(files, &problem)
                                                  : writePlaceholdersUnasked(files, &problem);
    if (outcome == PLACEHOLDERS_DECLINED)
        return report(path, 0, "%d placeholder samples asked for; at your choice the files of their names stay as "
                               "they were: none written", n);
    if (outcome != PLACEHOLDERS_WRITTEN)
        return report(path, 0, "the placeholder samples cannot be written (%s); none written", problem.c_str());
    for (const PlaceholderFile& f : files) placeholderFilesWritten.push_back(f.path);
    PlaceholderProfileWritten = 1;
    return report(path, 0, "%d placeholder samples written beside it; open them together with it", n);
}

// The run's place for a detrital sample: the last of several data files.
int refuseMisplacedDetrital(const char* path, const char* hyName, int s)
{
    if (NFILES <= 1 && s == 0 && SetUpDummyFilesHook) return makePlaceholderProfile(path, hyName, s);
    if (NFILES <= 1)
        return report(path, 0,
                      "companion file %s holds hypsometry data: a detrital sample is run after a vertical profile "
                      "of samples (real or placeholder) spanning the catchment; open them together with it",
                      hyName);
    if (HaveDetrital != 0 && HaveDetrital != s + 1)
        return report(path, 0, "a second detrital sample (data file %d is one already); a run takes one",
                      HaveDetrital);
    if (s != NFILES - 1)
        return report(path, 0, "the detrital sample must be the last data file of the run (it is file %d of %d)",
                      s + 1, NFILES);
    return 0;
}

int takeDetritalSample(const char* path, const char* hyName, int s)
{
    resetDetritalData();
    if (readHypsometryFile(hyName)) return 1;
    NDetritalComp = NCompBins[s];
    for (int g = 0; g < NDetritalComp; g++) {
        DetritalCompL[g] = CompBinL[s][g];
        DetritalCompU[g] = CompBinU[s][g];
    }
    if (takeDetritalGrainAges(path, s) || takeDetritalLengths(path, s) || takeDetritalHeGrains(path, s)) return 1;
    if (NDetritalAFT + NDetritalLength + NDetritalAHe + NDetritalZHe == 0)
        return report(path, 0, "the detrital sample holds no grain, track length or He grain");
    setDetritalAgeRanges();
    if (AllocateDetritalStateArrays())
        return report(path, 0, "the detrital model's arrays cannot be allocated");
    return 0;
}

int readDetritalSample(const char* path, const char* hyName, int s)
{
    if (refuseMisplacedDetrital(path, hyName, s)) return 1;
    if (takeDetritalSample(path, hyName, s)) {
        resetDetritalData();   // a refused sample leaves no counts behind
        return 1;
    }
    Detrital[s] = 1;
    HaveDetrital = s + 1;
    createDetritalFile();
    return 0;
}

// A directory where a companion file belongs is named as such before any
// reader takes it for an empty or a truncated file. ("He" is not looked at
// when there is an "Ar" companion, which is then the one read.)
int refuseCompanionDirectories(const char* path)
{
    char name[PATHBUF + 8];
    const bool argon = companionExists(path, "Ar", name, sizeof name);
    for (const char* infix : {"Hy", "43", "Ar", "He", "OS", "Pr"}) {
        if (argon && std::strcmp(infix, "He") == 0) continue;
        if (companionFileName(path, infix, name, sizeof name) == 0 && PathIsDirectory(name))
            return report(name, 0, "%s", TEXT_IS_DIRECTORY);
    }
    return 0;
}

int readCompanionFiles(const char* path, int s)
{
    char name[PATHBUF + 8];
    if (refuseCompanionDirectories(path)) return 1;
    if (companionExists(path, "Hy", name, sizeof name) && readDetritalSample(path, name, s)) return 1;
    if (companionExists(path, "43", name, sizeof name) && readStepHeating(name, s)) return 1;
    if (readMultiDomain(path, s)) return 1;
    if (companionExists(path, "OS", name, sizeof name) && Get_OSLData(name, s)) return reportFrom(OSLFileMessage);
    // A profile is measured across the grain of He analysis 1.
    const double outermost = MNHe[s] > 0 ? outermostRadiusUm(0, s) : 0.0;
    if (companionExists(path, "Pr", name, sizeof name) && Get_ProfileData(name, s, outermost))
        return reportFrom(ProfileFileMessage);
    return 0;
}

// ---- He model series tables ------------------------------------------------------------------

void fillSeriesTables(int s)
{
    for (int n = 0; n < 50; n++) {
        double m = n + 1;
        for (int j = 0; j <= 50; j++) HeSin2[n][j] = std::sin(m * PI * j / 50.0);
    }
    if (Detrital[s] || MNHe[s] == 0) return;
    HeSin[s] = static_cast<HeSinTable*>(std::calloc(static_cast<size_t>(MNHe[s]), sizeof(HeSinTable)));
    for (int a = 0; a < MNHe[s]; a++) {
        double r = MHe_obs[a][HE_RADIUS][s] * 1e-6;
        double r2 = r * r;
        for (int n = 0; n < 50; n++) {
            double m = n + 1;
            HeSin[s][a][n][0] = 2.0 * m * PI / r2;
            for (int j = 1; j <= 50; j++) {
                double xi = j / 50.0;
                HeSin[s][a][n][j] = 2.0 * std::sin(m * PI * xi) / (r2 * xi);
            }
        }
    }
}

// ---- Run-wide derived values --------------------------------------------------------------------

void resetRunFlags()
{
    Marrick = 0;
    NDummyFiles = 0;
    NumberFixPresTemp = 0;
    FixPresTemp = 1;
    Arbel = 0;
    eUvary = Ebvary = 0;
    NOVITRINITE = 1;
    HIERACHICAL = 0;
    HaveLLo = 0;
    ConstrainStratAge = 0;
    StratTimeMax = 0;
    HaveFT = HaveFTZr = HaveHe = HaveHeZr = HaveKAr = 0;
    HaveHe43 = HaveAr = HaveOSLData = HaveDetrital = 0;
    He43MDD = 0;
    NSUM_DATA = 0;
    TmaxVR = 0;
}

void deriveDataPresence(int N)
{
    for (int s = 0; s < N; s++) {
        bool tracks = MN_crystal[s] > 0 || MN_obstrack[s] > 0;
        NOTRACKS[s] = !tracks;
        OnlyVR[s] = !tracks && MNHe[s] == 0 && NVR[s] > 0;
        if (tracks) {
            // Tagami (106) and Yamada (107, 108) are the zircon annealing models.
            if (annealmodel[s] >= 106 && annealmodel[s] <= 108) HaveFTZr = 1;
            else HaveFT = 1;
        }
        for (int a = 0; a < MNHe[s]; a++) {
            if (HeMineral[a][s] == 0) HaveHe = 1;
            if (HeMineral[a][s] == 1) HaveHeZr = 1;
            if (HeMineral[a][s] == 3) HaveKAr = 1;
        }
        NSUM_DATA += (MN_crystal[s] > 0) + MN_obstrack[s] + MNHe[s] + NVR[s] + NumberOSL[s];
    }
}

// Peak temperature implied by a reflectance value: the burial-heating
// relation of Barker and Pawlewicz (1994), T = (ln Ro + 1.68) / 0.0124.
void deriveVitriniteTmax(int N)
{
    float highest = 0;
    bool any = false;
    for (int s = 0; s < N; s++) {
        if (!NVR[s] || MVR[s] <= 0) continue;
        float t = static_cast<float>((std::log(MVR[s]) + 1.68) / 0.0124);
        if (!any || t > highest) highest = t;
        any = true;
    }
    TmaxVR = any ? static_cast<float>(std::ceil(highest / 10.0f) * 10.0f + 10.0f) : 0.0f;
}

void deriveProfile(int N)
{
    if (nzr1R < 0 && nzr2R < 0) {
        // A detrital sample (always the last) is no part of the profile.
        nzr1 = HaveDetrital == N && N > 1 ? N - 2 : N - 1;
        nzr2 = 0;
    } else {
        nzr1 = (nzr1R >= 0 && nzr1R < N) ? nzr1R : N - 1;
        nzr2 = (nzr2R >= 0 && nzr2R < N) ? nzr2R : 0;
    }
    if (N == 1) {
        ElevationDiff = ElevationDiffModel = 1;
    } else {
        ElevationDiff = std::fabs(Depth[0] - Depth[N - 1]) * 0.001f;
        ElevationDiffModel = std::fabs(Depth[nzr1] - Depth[nzr2]) * 0.001f;
    }
    DeltaT = -1;
    dTdz = -1;
    // Only the files of the top and the bottom sample can fix the difference.
    if (!fixesPresentDay[0] || !fixesPresentDay[N - 1]) return;
    DeltaT = Present_temp[N - 1] - Present_temp[0];
    float metres = std::fabs(Depth[0] - Depth[N - 1]);
    if (metres > 0) dTdz = std::fabs(DeltaT) / metres;   // no gradient over zero height
    bool defaultReferences = nzr1 == N - 1 && nzr2 == 0;
    if (N >= 2 && !defaultReferences && ElevationDiff > 0) DeltaT *= ElevationDiffModel / ElevationDiff;
    if (DeltaT <= 0) DeltaT = std::fabs(30.0f * ElevationDiffModel);
}

// History span: the oldest age the data speak of (an observed age plus twice
// its error, or a deposition age plus its error), rounded up to a multiple
// of 5 Ma, at least 5 Ma and at most the age of the Earth: an old age with a
// wide error would otherwise send the prior's histories before the Earth was.
double historySpan(int N)
{
    double oldest = StratTimeMax;
    for (int s = 0; s < N; s++) {
        if (MN_crystal[s] > 0) oldest = std::fmax(oldest, MFT_age[s] + 2.0 * std::fabs(MFTage_error[s]));
        for (int a = 0; a < MNHe[s]; a++)
            oldest = std::fmax(oldest, MHe_obs[a][HE_AGE][s] + 2.0 * MHe_obs[a][HE_ERR][s]);
    }
    double span = std::ceil(oldest / 5.0) * 5.0;
    return std::fmin(std::fmax(span, 5.0), OLDEST_TIME_MA);
}

float oldestObservedAge(int N)
{
    double oldest = 0;
    for (int s = 0; s < N; s++) {
        if (MN_crystal[s] > 0) oldest = std::fmax(oldest, MFT_age[s]);
        for (int a = 0; a < MNHe[s]; a++) oldest = std::fmax(oldest, MHe_obs[a][HE_AGE][s]);
    }
    return static_cast<float>(oldest);
}

int hostIsLittleEndian()
{
    const int one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

} // namespace

void DeriveProfileReferences(int N)
{
    if (N >= 1 && N <= MAXSETS) deriveProfile(N);
}

// ---- Public operations ------------------------------------------------------------------------

int (*SetUpDummyFilesHook)(int i, float zmin, float zmax) = nullptr;
int (*WritePlaceholderFilesHook)(const std::vector<PlaceholderFile>& files, std::string* problem) = nullptr;
int SetupRefusedFile = -1;
int PlaceholderProfileAsked = -1;
int PlaceholderProfileWritten = 0;

const std::vector<std::string>& PlaceholderProfileFiles()
{
    return placeholderFilesWritten;
}

int companionFileName(const char* path, const char* infix, char* out, int size)
{
    // The run assembly looks for the "43" file by the same rule (last "." of
    // the whole path), so both must agree even for a dot in a folder name.
    std::string name(path);
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) dot = name.size();
    name.insert(dot, infix);
    if (static_cast<int>(name.size()) >= size) return 1;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 0;
}

namespace {

// The sample's own lines, from the title to the vitrinite block (the
// companion files aside), into data set s.
int readSampleLines(LineSource& src, int s)
{
    src.decimalCommas = true;
    SampleHeader h;
    return readTitle(src, s) || readCounts(src, s, h) || readModelLines(src, s) || readConstraints(src, s, h) ||
           readSummaryLines(src, s) || readGrainsAndLengths(src, s) || checkCountsDateWithinTheEarth(src, s, h) ||
           readHeliumAndVitrinite(src, s);
}

// Runs in a child process, whose copy of the run state the reader may fill
// as it likes: reads text with read and writes the reader's refusal, if any,
// to fd.
template <class Read>
[[noreturn]] void reportRefusalOf(const std::string& text, const std::string& name, int fd, Read read)
{
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);   // the reader prints what it refuses
    std::string copy = text;
    std::FILE* stream = copy.empty() ? nullptr : ::fmemopen(&copy[0], copy.size(), "r");
    LineSource src(stream, name.c_str());
    src.decimalCommas = true;
    if (!MemorySet) allocateRunState();
    clearSample(0);
    SetupMessage[0] = '\0';
    if (read(src)) {
        const size_t n = std::strlen(SetupMessage);
        if (::write(fd, SetupMessage, n) != static_cast<ssize_t>(n)) ::_exit(2);
    }
    ::_exit(0);
}

// What read, run on text in a child process, refuses: "" when it takes the
// text (or when no child can be started).
template <class Read>
std::string refusalReadInChild(const std::string& text, const std::string& name, Read read)
{
    // The children inherit the run state's arrays instead of each allocating
    // and zeroing its own: a sheet checks its text at every press of OK.
    if (!MemorySet) allocateRunState();
    int fds[2];
    if (::pipe(fds) != 0) return std::string();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::string();
    }
    if (child == 0) {
        ::close(fds[0]);
        reportRefusalOf(text, name, fds[1], read);
    }
    ::close(fds[1]);
    std::string refusal;
    char buffer[1024];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) refusal.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR) break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (refusal.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        refusal = name + ": the sample reader stopped on this text";
    return refusal;
}

std::vector<std::string> dataSetFileNames;

} // namespace

void ForgetAllDataSets()
{
    dataSetFileNames.clear();
    for (int s = 0; s < MAXSETS; s++) clearSample(s);
    ForgetDataSet();
}

std::string SampleTextRefusal(const std::string& text, const std::string& name)
{
    return refusalReadInChild(text, name, [](LineSource& src) { return readSampleLines(src, 0); });
}

HeAnalysisRefusal HeAnalysisTextRefusal(const std::string& text, int analysis, int sampleCode)
{
    HeAnalysisRefusal refusal;
    if (analysis < 0 || analysis >= MAXHE) {
        refusal.what = "He analysis " + std::to_string(analysis + 1) + ": a sample holds at most " +
                       std::to_string(MAXHE) + " analyses";
        return refusal;
    }
    // The reader's message names the text and its line: "analysis, line N: what".
    const std::string name = "analysis";
    const std::string said = refusalReadInChild(text, name, [analysis, sampleCode](LineSource& src) {
        HeRaddamSample[0] = sampleCode;
        Arbel = sampleCode == -2 ? 1 : 0;
        return readAnalysis(src, analysis, 0);
    });
    if (said.empty()) return refusal;
    const std::string lead = name + ", line ";
    if (said.compare(0, lead.size(), lead) == 0) {
        char* end = nullptr;
        const long line = std::strtol(said.c_str() + lead.size(), &end, 10);
        if (end && end[0] == ':' && end[1] == ' ') {
            refusal.line = static_cast<int>(line);
            refusal.what = end + 2;
            return refusal;
        }
    }
    refusal.what = said.compare(0, name.size() + 2, name + ": ") == 0 ? said.substr(name.size() + 2) : said;
    return refusal;
}

int MGet_Data1(const char* path, int s)
{
    SetupMessage[0] = '\0';
    if (s < 0 || s >= MAXSETS) return report(path, 0, "data set %d out of range 0 to %d", s, MAXSETS - 1);
    if (!MemorySet) allocateRunState();
    clearSample(s);
    LineSource src(path);
    if (!src.file.f) return src.failOpen();
    if (readSampleLines(src, s)) return 1;
    if (readCompanionFiles(path, s)) return 1;
    // The zonation of the zoned grain on the radial grid of its model (200
    // intervals with 4He/3He data, else 50).
    if (M_IsZoned[s] != 0) GetUThSmZoning(1, s, MNHe43[s], M_IsZoned[s], 0, 0);
    HeClosureTime[s] = static_cast<float*>(std::calloc(static_cast<size_t>(MNHe[s] + 1), sizeof(float)));
    fillSeriesTables(s);
    return 0;
}

int writeCentralAges()
{
    std::string name = std::string(myfoo ? myfoo : "") + "CentralAges.txt";
    FileCloser out(OpenOutputFile(name.c_str(), "w"));
    if (!out.f) return report(name.c_str(), 0, "cannot create the file");
    std::FILE* f = out.f;
    for (int s = 0; s < ndata_sets; s++) {
        int box = hasBoxLine[s];
        int presentDay = hasPresentDayLine[s];
        float sign = IGNORE_PREDEP[s] ? -1.0f : 1.0f;
        std::fprintf(f, "%f %f %f\n", MFT_age[s], MMean_length[s], Msd[s]);
        std::fprintf(f, "%d %d %f %f\n", annealmodel[s], kinpar[s], kinetic_par[s], kinetic_par_error[s]);
        std::fprintf(f, "%d %f %d %d %d\n", setinitiallength[s], initiallength[s], Projected[s], Cftracks[s], UCL[s]);
        std::fprintf(f, "%d %d\n", box, presentDay);
        if (box)
            std::fprintf(f, "%f %f %f %f\n", sign * time_cen_fixed[s][0], sign * time_err_fixed[s][0],
                         temp_cen_fixed[s][0], temp_err_fixed[s][0]);
        if (presentDay > 0 || box == 0)
            std::fprintf(f, "%lf %lf\n", static_cast<double>(Present_temp_cen[s]),
                         static_cast<double>(Present_temp_err[s]));
        std::fprintf(f, "%d %d %d %d %d %f %d\n", MNHe[s], HeRaddamSample[s], MNAr[s], NVR[s],
                     MVRconstrain[s], MVR[s], MNHe43[s]);
    }
    return 0;
}

const char* DataSetFileName(int s)
{
    if (s < 0 || s >= static_cast<int>(dataSetFileNames.size())) return "";
    return dataSetFileNames[s].c_str();
}

float setup(int N, double* TimeMaxRet, int* Hierachical, int dirlength, char* directory)
{
    dataSetFileNames.clear();
    SetupMessage[0] = '\0';
    SetupRefusedFile = -1;
    PlaceholderProfileAsked = -1;
    PlaceholderProfileWritten = 0;
    placeholderFilesWritten.clear();
    if (dirlength < 0 || !directory) return report("setup", 0, "no working directory given"), -1.0f;
    std::free(myfoo);
    myfoo = static_cast<char*>(std::malloc(static_cast<size_t>(dirlength) + 1));
    std::memcpy(myfoo, directory, static_cast<size_t>(dirlength));
    myfoo[dirlength] = '\0';
    foolength = dirlength;
    MYLITTLEENDIAN = hostIsLittleEndian();

    std::string listName = std::string(myfoo) + "TRACKMCMCFILES.txt";
    if (N < 1) return report(listName.c_str(), 0, "no data files in the run"), -1.0f;
    if (N > MAXFILES)
        return report(listName.c_str(), MAXFILES + 1, "%d data files, at most %d", N, MAXFILES), -1.0f;
    std::vector<RunFileListEntry> listed;
    RunFileListProblem listProblem;
    if (!ReadRunFileList(listName, MAXFILES, &listed, &listProblem))
        return report(listName.c_str(), listProblem.line, "%s", listProblem.what.c_str()), -1.0f;

    allocateRunState();
    resetRunFlags();
    resetDetritalData();
    BeginHe43Setup();   // this set-up's "43HeDiff.txt" starts afresh
    NFILES = ndata_sets = N;
    for (int i = 0; i < N; i++) {
        if (i >= static_cast<int>(listed.size()))
            return report(listName.c_str(), listed.empty() ? 1 : listed.back().line + 1,
                          "the list ends after %d of %d data files", i, N),
                   -1.0f;
        if (listed[i].path.size() >= PATHBUF) {
            SetupRefusedFile = i;
            return report(listName.c_str(), listed[i].line, "path longer than %d bytes", PATHBUF - 1), -1.0f;
        }
        char path[PATHBUF + 2];
        std::snprintf(path, sizeof path, "%s", listed[i].path.c_str());
        NDATA = i;
        const std::string& listedPath = listed[i].path;
        dataSetFileNames.push_back(listedPath.substr(listedPath.find_last_of("/\\") + 1));
        if (MGet_Data1(path, i)) {
            SetupRefusedFile = i;
            return -1.0f;
        }
    }
    deriveDataPresence(N);
    deriveVitriniteTmax(N);
    deriveProfile(N);
    if (writeCentralAges()) return -1.0f;
    if (TimeMaxRet) *TimeMaxRet = historySpan(N);
    if (Hierachical) *Hierachical = HIERACHICAL;
    return oldestObservedAge(N);
}

int freeAllSetupMemory()
{
    FreeDetritalStateArrays();
    releaseRunState();
    // The zoning factors GetUThSmZoning allocated for the reader's zoned grains.
    for (int s = 0; s < MAXSETS; s++) {
        freeRow(SplaceU[s]);
        freeRow(SplaceTh[s]);
        freeRow(SplaceSm[s]);
    }
    return 0;
}
