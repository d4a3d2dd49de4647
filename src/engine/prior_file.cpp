// Readers of the thermal-history prior file "MTdata.txt": the box form that
// the prior dialog writes, and the single-path form of forward runs.
//
// Both forms are read line by line rather than with a free-running formatted
// read, so that a short line, a stray word or a missing line is refused with
// the file name and line number instead of silently shifting every value that
// follows it.
#include "prior_file.h"
#include "out_of_memory.h"

#include "input_limits.h"  // physical limits of times, temperatures and the grid
#include "run_state.h"     // myfoo, ndata_sets, StratTimeMax, offset and the working history
#include "text_lines.h"    // PathIsDirectory
#include "text_reading.h"  // TextBytesFault, ParseDecimal

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Globals of the prior.

int ntime = 0;
double* timee = nullptr;
double* etime = nullptr;
double* temp = nullptr;
double* etemp = nullptr;
int* ttfixed = nullptr;
int prior_capacity = 0;

int rnfixed = 0;
float rtime_fixed[PRIOR_MAX_FIXED];
float rtime_err_fixed[PRIOR_MAX_FIXED];
float rtemp_fixed[PRIOR_MAX_FIXED];
float rtemp_err_fixed[PRIOR_MAX_FIXED];

float offmin = 0.0f, offmax = 0.0f;
float poffmin = 0.0f, poffmax = 0.0f;
int joffset = 0;
int NFIX = 0;

double MaxdTdt = 0.0;
int NoReheat = 0;
float RateTolerance = 0.0f;
int FixPresTemp = 0;
double TimeMax = 0.0;

char PriorFileMessage[1200] = "";

// ---------------------------------------------------------------------------
// History arrays.

namespace {

// Grows one array to `entries`, zeroing the new tail; throws std::bad_alloc
// on failure as every engine allocation does (out_of_memory.h).
template <typename T>
void grow_array(T*& array, int old_entries, int entries, const char* name)
{
    void* grown = std::realloc(array, sizeof(T) * static_cast<size_t>(entries));
    if (grown == nullptr) {
        ThrowOutOfMemory(name);
    }
    array = static_cast<T*>(grown);
    const int kept = std::min(old_entries, entries);
    std::memset(array + kept, 0, sizeof(T) * static_cast<size_t>(entries - kept));
}

template <typename T>
void release_array(T*& array)
{
    std::free(array);
    array = nullptr;
}

}  // namespace

int AllocatePriorArrays(int entries)
{
    entries = std::max(entries, PRIOR_BASE_POINTS);
    // The working history that the forward model evaluates (rtime, rtemp and
    // their stores) holds the same points 0..ntime, so it grows with the
    // prior's arrays: a long prior would otherwise run past it.
    const bool all_there = timee && etime && temp && etemp && ttfixed && offset && rtime && rtemp &&
                           rtime_store && rtemp_store && offset_store;
    if (all_there && entries <= prior_capacity) return 0;
    // An array missing while others exist restarts from zero entries, so no
    // stale size is trusted.
    const int old = all_there ? prior_capacity : 0;
    grow_array(timee, timee ? old : 0, entries, "timee");
    grow_array(etime, etime ? old : 0, entries, "etime");
    grow_array(temp, temp ? old : 0, entries, "temp");
    grow_array(etemp, etemp ? old : 0, entries, "etemp");
    grow_array(ttfixed, ttfixed ? old : 0, entries, "ttfixed");
    grow_array(offset, offset ? old : 0, entries, "offset");
    grow_array(rtime, rtime ? old : 0, entries, "rtime");
    grow_array(rtemp, rtemp ? old : 0, entries, "rtemp");
    grow_array(rtime_store, rtime_store ? old : 0, entries, "rtime_store");
    grow_array(rtemp_store, rtemp_store ? old : 0, entries, "rtemp_store");
    grow_array(offset_store, offset_store ? old : 0, entries, "offset_store");
    prior_capacity = entries;
    return 0;
}

void ReleasePriorArrays()
{
    release_array(timee);
    release_array(etime);
    release_array(temp);
    release_array(etemp);
    release_array(ttfixed);
    release_array(offset);
    release_array(rtime);
    release_array(rtemp);
    release_array(rtime_store);
    release_array(rtemp_store);
    release_array(offset_store);
    prior_capacity = 0;
}

// ---------------------------------------------------------------------------
// Line reading with file and line in every complaint.

namespace {

constexpr char kPriorFileName[] = "MTdata.txt";
constexpr int kMinPointCount = 2;        // at least one history point and the present day
constexpr int kMaxPointCount = 100000;   // far above any drawn or boxed history

struct PriorLines {
    std::FILE* file = nullptr;
    std::string path;
    int line = 0;                     // number of the last line read
    std::vector<std::string> fields;  // fields of that line
    const char* fault = nullptr;      // why that line is not text

    PriorLines() = default;
    PriorLines(const PriorLines&) = delete;
    PriorLines& operator=(const PriorLines&) = delete;
    ~PriorLines()
    {
        if (file) std::fclose(file);
    }
};

// Records the failure in PriorFileMessage, prints it, and returns 1.
int refuse(const PriorLines& in, int line, const char* format, ...)
{
    char what[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    if (line > 0)
        std::snprintf(PriorFileMessage, sizeof PriorFileMessage, "%s, line %d: %s", in.path.c_str(), line, what);
    else
        std::snprintf(PriorFileMessage, sizeof PriorFileMessage, "%s: %s", in.path.c_str(), what);
    std::printf("%s\n", PriorFileMessage);
    return 1;
}

int open_prior(PriorLines& in)
{
    PriorFileMessage[0] = '\0';
    if (myfoo == nullptr) {
        in.path = kPriorFileName;
        return refuse(in, 0, "the working directory is not set (no set-up has run)");
    }
    in.path = std::string(myfoo) + kPriorFileName;
    const char* refused = nullptr;
    in.file = OpenTextFile(in.path.c_str(), "r", &refused);
    if (in.file == nullptr && refused) return refuse(in, 0, "%s", refused);
    if (in.file == nullptr) return refuse(in, 0, "cannot open the prior file (%s)", std::strerror(errno));
    return 0;
}

void split_fields(const std::string& text, std::vector<std::string>& fields)
{
    fields.clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) i++;
        const size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) i++;
        if (i > start) fields.push_back(text.substr(start, i - start));
    }
}

// Reads the next line that holds any field; blank lines are passed over as a
// formatted read would. Returns false at the end of the file, or at a line
// that is not text (fault then says why).
bool next_record(PriorLines& in)
{
    std::string text;
    for (;;) {
        if (!ReadBoundedLine(in.file, &text)) return false;
        if (text.back() == '\n') text.pop_back();
        in.line++;
        if ((in.fault = TextBytesFault(text.data(), text.size(), in.line == 1)) != nullptr) return false;
        if (in.line == 1) text.erase(0, ByteOrderMarkLength(text.data(), text.size()));
        split_fields(text, in.fields);
        if (!in.fields.empty()) return true;
    }
}

// Why next_record read nothing where what was expected.
int not_read(const PriorLines& in, const char* what)
{
    if (in.fault) return refuse(in, in.line, "%s", in.fault);
    return refuse(in, in.line + 1, "the file ends where %s was expected", what);
}

// Reads the next record and checks it holds between min_fields and
// max_fields fields.
int expect_record(PriorLines& in, size_t min_fields, size_t max_fields, const char* what)
{
    if (!next_record(in)) return not_read(in, what);
    const size_t n = in.fields.size();
    if (n < min_fields || n > max_fields) {
        if (min_fields == max_fields)
            return refuse(in, in.line, "%s needs %zu fields, found %zu", what, min_fields, n);
        return refuse(in, in.line, "%s needs %zu to %zu fields, found %zu", what, min_fields, max_fields, n);
    }
    return 0;
}

int field_double(const PriorLines& in, size_t k, double& value)
{
    const char* text = in.fields[k].c_str();
    double v = 0.0;
    if (ParseDecimal(text, &v) != DECIMAL_NUMBER)
        return refuse(in, in.line, "field %zu (\"%s\") is not a number", k + 1, text);
    value = v;
    return 0;
}

int field_float(const PriorLines& in, size_t k, float& value)
{
    double v = 0.0;
    if (field_double(in, k, v)) return 1;
    if (std::fabs(v) > LARGEST_STORED_VALUE)
        return refuse(in, in.line, "field %zu (\"%s\") lies beyond 3.4e38, the largest magnitude the run keeps",
                      k + 1, in.fields[k].c_str());
    value = static_cast<float>(v);
    return 0;
}

int field_int(const PriorLines& in, size_t k, int& value)
{
    const char* text = in.fields[k].c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < -2147483647L || v > 2147483647L)
        return refuse(in, in.line, "field %zu (\"%s\") is not a whole number", k + 1, text);
    value = static_cast<int>(v);
    return 0;
}

// Reads the point count and makes room for that many points: the arrays grow
// to count + 55 entries when the count exceeds 50.
int read_point_count(PriorLines& in, size_t max_fields, int& count)
{
    if (expect_record(in, 1, max_fields, "the number of points")) return 1;
    if (field_int(in, 0, count)) return 1;
    if (count < kMinPointCount || count > kMaxPointCount)
        return refuse(in, in.line, "the number of points is %d; it must be %d to %d", count, kMinPointCount,
                      kMaxPointCount);
    const int needed = (count > PRIOR_REALLOC_COUNT) ? count + PRIOR_REALLOC_EXTRA : PRIOR_BASE_POINTS;
    if (prior_capacity < needed || timee == nullptr) AllocatePriorArrays(std::max(needed, prior_capacity));
    return 0;
}

// ---------------------------------------------------------------------------
// Physical limits. A value past them is a slip of the pen, and the sampler
// sizes its history density grid by the prior: a box of 1e7 C or 1e7 Ma
// would ask for gigabytes and never finish.

int check_temperature(const PriorLines& in, const char* what, double centre, double half)
{
    if (TemperatureBoxReachesBelowZeroKelvin(centre, half))
        return refuse(in, in.line, "%s %g +- %g C reaches below absolute zero (%g C)", what, centre, std::fabs(half),
                      LOWEST_TEMPERATURE_C);
    if (TemperatureBoxReachesTooHot(centre, half))
        return refuse(in, in.line, "%s %g +- %g C reaches above %g C", what, centre, std::fabs(half),
                      HIGHEST_TEMPERATURE_C);
    return 0;
}

// A time lies between the present (0 Ma) and the age of the Earth. A box may
// reach below 0 Ma (it is then moved up), so only its centre must not.
int check_time(const PriorLines& in, const char* what, double centre, double half)
{
    if (centre < 0) return refuse(in, in.line, "%s %g Ma is negative: times count back from the present, 0 Ma", what, centre);
    if (TimeBoxReachesBeyondTheEarth(centre, half))
        return refuse(in, in.line, "%s %g +- %g Ma reaches beyond %g Ma, the age of the Earth", what, centre,
                      std::fabs(half), OLDEST_TIME_MA);
    return 0;
}

// An offset between the samples of a profile (a temperature difference, or a
// gradient in C/km) spans at most the whole temperature range.
int check_offset(const PriorLines& in, const char* what, double mean, double range)
{
    if (OffsetTooWide(mean, range))
        return refuse(in, in.line, "%s %g +- %g C is wider than the %g C between absolute zero and %g C", what, mean,
                      std::fabs(range), WIDEST_OFFSET_C, HIGHEST_TEMPERATURE_C);
    return 0;
}

// Extent of the history density grid that the prior asks the sampler for,
// gathered while the file is read, with the lines that set it.
struct GridExtent {
    double lowest = 0.0, highest = 0.0;  // temperatures (C)
    double oldest = 0.0;                 // time (Ma)
    double offsets = 0.0;                // widest offset either way (C)
    int offsetLine = 0;
    int boxLine = 0;                     // the general box, or the first point of a path
};

void widen_for_box(GridExtent& grid, double temp, double etemp, double time, double etime)
{
    grid.lowest = std::min(grid.lowest, temp - std::fabs(etemp));
    grid.highest = std::max(grid.highest, temp + std::fabs(etemp));
    grid.oldest = std::max(grid.oldest, time + std::fabs(etime));
}

void widen_for_offset(GridExtent& grid, double offset, int line)
{
    if (std::fabs(offset) <= grid.offsets) return;
    grid.offsets = std::fabs(offset);
    grid.offsetLine = line;
}

// The sampler keeps (data sets + 1) grids of one row per degree over the
// temperature extent and the offsets, by one column per Ma (at least 100
// columns) over the oldest box or deposition age. A grid larger than the run
// may take is refused here rather than exhausting the memory later; the
// general box (a path's first point) or the line of the widest offset is
// named, whichever axis is wider.
int check_grid(const PriorLines& in, const GridExtent& grid)
{
    const double rows = grid.highest - std::min(grid.lowest, 0.0) + 2.0 * grid.offsets + 4.0;
    const double columns = std::max({grid.oldest + 1.0, 2.0 * StratTimeMax, ntime + 1.0, 100.0}) + 10.0;
    const double cells = (ndata_sets + 1.0) * rows * columns;
    if (cells <= GRID_MAX_CELLS) return 0;
    const int line = grid.offsets > grid.highest - grid.lowest ? grid.offsetLine : grid.boxLine;
    return refuse(in, line,
                  "the history density grid of %d data sets would hold %.3g cells (%.0f temperature rows by %.0f "
                  "time columns each), more than the %.3g a run may take: narrow the boxes or the offsets",
                  ndata_sets, cells, rows, columns, GRID_MAX_CELLS);
}

void clear_offsets()
{
    offmin = offmax = 0.0f;
    poffmin = poffmax = 0.0f;
    joffset = NFIX = 0;
}

// ---------------------------------------------------------------------------
// Box form.

struct Box {
    double time, etime, temp, etemp;
};

// Moves a box that reaches below `floor` on one axis: the centre becomes
// (centre + half-range)/2 and the half-range half the new centre.
void clip_axis(double& centre, double& half, double floor)
{
    if (centre - std::fabs(half) < floor) {
        centre = (centre + half) / 2.0;
        half = centre / 2.0;
    }
}

void adjust_box(Box& box, const double* previous_time)
{
    if (previous_time != nullptr && std::fabs(box.time - *previous_time) < 1e-6) box.time -= 0.001;
    clip_axis(box.time, box.etime, 0.0);
    clip_axis(box.temp, box.etemp, -1000.0);
    if (box.etime == 0.0) box.etime = -0.001;
}

// A box line with a non-positive half-range on either axis is fixed.
bool box_is_fixed(const Box& box)
{
    return box.etime <= 0.0 || box.etemp <= 0.0;
}

// Stores point i; a fixed point also gets its own entry in the fixed-point
// tables.
int store_point(const PriorLines& in, int i, const Box& box, bool fixed)
{
    timee[i] = box.time;
    etime[i] = box.etime;
    temp[i] = box.temp;
    etemp[i] = box.etemp;
    offset[i] = 0.0f;
    ttfixed[i] = -1;
    if (!fixed) return 0;
    if (rnfixed >= PRIOR_MAX_FIXED)
        return refuse(in, in.line, "more than %d fixed points (zero or negative ranges)", PRIOR_MAX_FIXED);
    rtime_fixed[rnfixed] = static_cast<float>(box.time);
    rtime_err_fixed[rnfixed] = static_cast<float>(std::fabs(box.etime));
    rtemp_fixed[rnfixed] = static_cast<float>(box.temp);
    rtemp_err_fixed[rnfixed] = static_cast<float>(std::fabs(box.etemp));
    ttfixed[i] = rnfixed++;
    return 0;
}

// The rate limit is a magnitude (C/Ma), the no-reheating field a flag and the
// tolerance a temperature step: a negative limit or tolerance would forbid
// every history, a flag of 7 would read as reheating forbidden.
int check_rate_fields(const PriorLines& in)
{
    if (MaxdTdt < 0) return refuse(in, in.line, "the largest rate %g C/Ma is negative", MaxdTdt);
    if (!PriorRateFits(MaxdTdt))
        return refuse(in, in.line, "the largest rate %g C/Ma lies beyond 3.4e38, the largest magnitude the run keeps",
                      MaxdTdt);
    if (!NoReheatingFlagFits(NoReheat))
        return refuse(in, in.line, "the no-reheating flag is %d; it must be 0 or 1", NoReheat);
    if (RateTolerance < 0) return refuse(in, in.line, "the rate tolerance %g C is negative", RateTolerance);
    if (!PriorRateToleranceFits(RateTolerance))
        return refuse(in, in.line, "the rate tolerance %g C lies beyond 3.4e38, the largest magnitude the run keeps",
                      RateTolerance);
    return 0;
}

int read_box_line(PriorLines& in, int i, Box& box, GridExtent& grid)
{
    if (i == 0) {
        if (expect_record(in, 7, 7, "the general box line (time, range, temperature, range, rate, "
                                    "no-reheating flag, tolerance)"))
            return 1;
        if (field_double(in, 4, MaxdTdt) || field_int(in, 5, NoReheat) || field_float(in, 6, RateTolerance))
            return 1;
        if (check_rate_fields(in)) return 1;
    } else if (expect_record(in, 4, 4, "a constraint box line (time, range, temperature, range)")) {
        return 1;
    }
    if (field_double(in, 0, box.time) || field_double(in, 1, box.etime) || field_double(in, 2, box.temp) ||
        field_double(in, 3, box.etemp))
        return 1;
    if (check_time(in, "box time", box.time, box.etime) ||
        check_temperature(in, "box temperature", box.temp, box.etemp))
        return 1;
    widen_for_box(grid, box.temp, box.etemp, box.time, box.etime);
    if (i == 0) grid.boxLine = in.line;
    return 0;
}

int read_present_day(PriorLines& in, GridExtent& grid)
{
    if (expect_record(in, 2, 2, "the present-day line (temperature, range)")) return 1;
    Box now{0.0, 0.0, 0.0, 0.0};
    if (field_double(in, 0, now.temp) || field_double(in, 1, now.etemp)) return 1;
    if (check_temperature(in, "present-day temperature", now.temp, now.etemp)) return 1;
    widen_for_box(grid, now.temp, now.etemp, 0.0, 0.0);
    if (FixPresTemp == 0) now.etemp = 0.0;  // the samples' files fix it
    // Only its temperature range decides: the present day has no time range.
    return store_point(in, ntime, now, now.etemp <= 0.0);
}

int read_offset_line(PriorLines& in, GridExtent& grid)
{
    if (expect_record(in, 5, 5, "the offset line (switch, offset, range, present-day offset, range)")) return 1;
    int mode = 0;
    float mean = 0, range = 0, pmean = 0, prange = 0;
    if (field_int(in, 0, mode) || field_float(in, 1, mean) || field_float(in, 2, range) ||
        field_float(in, 3, pmean) || field_float(in, 4, prange))
        return 1;
    if (check_offset(in, "offset", mean, range) || check_offset(in, "present-day offset", pmean, prange)) return 1;
    widen_for_offset(grid, std::fabs(mean) + std::fabs(range), in.line);
    widen_for_offset(grid, std::fabs(pmean) + std::fabs(prange), in.line);
    joffset = NFIX = mode;
    offmin = mean - range;
    offmax = mean + range;
    poffmin = pmean - prange;
    poffmax = pmean + prange;
    return 0;
}

// Span of the model: the general box's oldest time, truncated and rounded up
// to a multiple of 5 Ma.
double history_span(const Box& general)
{
    int span = static_cast<int>(general.time + 2.0 * std::fabs(general.etime));
    const int over = span % 5;
    if (over > 0) span += 5 - over;
    return span;
}

void print_box_prior()
{
    std::printf("Prior: %d points\n", ntime + 1);
    for (int i = 0; i <= ntime; i++)
        std::printf("%d\t%f\t%f\t%f\t%f\t%d\n", i, timee[i], etime[i], temp[i], etemp[i], ttfixed[i]);
    std::printf("Max dTdt %f No reheating %d Rate tolerance %f Time span %f\n", MaxdTdt, NoReheat,
                RateTolerance, TimeMax);
    if (ndata_sets > 1)
        std::printf("Offsets %d %f %f %f %f\n", joffset, offmin, offmax, poffmin, poffmax);
}

// ---------------------------------------------------------------------------
// Single-path form.

// A history saved from the sampled-history plot starts with a sample header
// ("Reference sample ..." or "Standard sample ...") before the count.
bool is_sample_header(const PriorLines& in)
{
    const std::string& first = in.fields[0];
    return first.find("Ref") != std::string::npos || first.find("Sta") != std::string::npos;
}

// The point count of the single-path form; its line may carry the offset
// mode and the reference samples after it, which the sampler does not use.
int read_path_count(PriorLines& in, int& count)
{
    const long start = std::ftell(in.file);
    const int start_line = in.line;
    if (!next_record(in)) return not_read(in, "the number of points");
    if (!is_sample_header(in)) {
        std::fseek(in.file, start, SEEK_SET);
        in.line = start_line;
    }
    return read_point_count(in, 4, count);
}

int read_path_point(PriorLines& in, int i, double& previous_time, GridExtent& grid)
{
    if (expect_record(in, 2, 3, "a point line (time, temperature, offset)")) return 1;
    double t = 0.0, T = 0.0;
    float off = 0.0f;
    if (field_double(in, 0, t) || field_double(in, 1, T)) return 1;
    if (check_time(in, "point time", t, 0.0) || check_temperature(in, "point temperature", T, 0.0)) return 1;
    // The offset matters only for a profile; a history drawn without offsets
    // gives its points none.
    if (ndata_sets > 1 && in.fields.size() > 2 && (field_float(in, 2, off) || check_offset(in, "offset", off, 0.0)))
        return 1;
    widen_for_box(grid, T, 0.0, t, 0.0);
    widen_for_offset(grid, off, in.line);
    if (i == 0) grid.boxLine = in.line;
    if (i > 0 && std::fabs(t - previous_time) < 1e-20) t -= 1e-20;
    previous_time = t;
    timee[i] = t;
    temp[i] = T;
    etime[i] = etemp[i] = 0.0;
    offset[i] = off;
    return 0;
}

// Orders points 0..ntime by decreasing time, carrying temperature and offset
// (the half-ranges are all zero).
void sort_path_by_decreasing_time()
{
    const int n = ntime + 1;
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [](int a, int b) { return timee[a] > timee[b]; });
    std::vector<double> t(n), T(n);
    std::vector<float> off(n);
    for (int k = 0; k < n; k++) {
        t[k] = timee[order[k]];
        T[k] = temp[order[k]];
        off[k] = offset[order[k]];
    }
    std::copy(t.begin(), t.end(), timee);
    std::copy(T.begin(), T.end(), temp);
    std::copy(off.begin(), off.end(), offset);
}

// The youngest point becomes the present day at time 0, the one free point;
// every other point of the path is marked 0.
void mark_present_day()
{
    for (int i = 0; i < ntime; i++) ttfixed[i] = 0;
    ttfixed[ntime] = -1;
    timee[ntime] = 0.0;
}

int read_offset_value(PriorLines& in, const char* what, float& value, GridExtent& grid)
{
    if (expect_record(in, 1, 1, what) || field_float(in, 0, value) || check_offset(in, what, value, 0.0)) return 1;
    widen_for_offset(grid, value, in.line);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The readers.

int Get_TTData()
{
    PriorLines in;
    if (open_prior(in)) return 1;

    int count = 0;
    if (read_point_count(in, 1, count)) return 1;
    ntime = count - 1;
    rnfixed = 0;
    clear_offsets();

    Box general{0.0, 0.0, 0.0, 0.0};
    GridExtent grid;
    for (int i = 0; i < ntime; i++) {
        Box box{0.0, 0.0, 0.0, 0.0};
        if (read_box_line(in, i, box, grid)) return 1;
        adjust_box(box, i > 0 ? &timee[i - 1] : nullptr);
        if (store_point(in, i, box, box_is_fixed(box))) return 1;
        if (i == 0) general = box;
    }
    if (read_present_day(in, grid)) return 1;
    if (ndata_sets > 1 && read_offset_line(in, grid)) return 1;
    // The last line, the dialog's offset mode, is not the sampler's concern.
    if (check_grid(in, grid)) return 1;

    TimeMax = history_span(general);
    print_box_prior();
    return 0;
}

int Get_TTDataSYN()
{
    PriorLines in;
    if (open_prior(in)) return 1;

    int count = 0;
    if (read_path_count(in, count)) return 1;
    ntime = count - 1;
    rnfixed = 0;
    clear_offsets();

    double previous_time = 0.0;
    GridExtent grid;
    for (int i = 0; i <= ntime; i++)
        if (read_path_point(in, i, previous_time, grid)) return 1;
    sort_path_by_decreasing_time();
    mark_present_day();

    // A profile of many samples gives one fixed offset for the whole path.
    if (ndata_sets > 29) {
        float shared = 0.0f, present = 0.0f;
        if (read_offset_value(in, "the offset", shared, grid) ||
            read_offset_value(in, "the present-day offset", present, grid))
            return 1;
        offmin = offmax = shared;
        poffmin = poffmax = present;
        joffset = NFIX = 1;
    }
    return check_grid(in, grid);
}
