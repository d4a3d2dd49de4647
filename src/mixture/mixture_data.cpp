#include "mixture_data.h"
#include "out_of_memory.h"
#include "checked_file.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bound_text.h"
#include "fission_track_ages.h"
#include "input_limits.h"
#include "text_reading.h"

std::vector<float> NewAge;
std::vector<float> NewAgeError;
char myreaderMessage[1024];

namespace {

const char* const kWorkingCopyName = ".tessalyndata.txt";

// One sample as read from the file; committed to the globals only when the
// whole file has been read, so a malformed file changes nothing.
struct MixtureSample {
    char title[200];
    // Held to the limits as written, before the globals narrow them.
    double depth;
    int nconstraints, nlengths, ncounts;
    double zeta, rhod, nd;
    float constraint[4], pconstraint[2];
    // One entry per grain of the file, sized once its count is known.
    std::vector<float> age, error, ns, ni, comp;
    std::vector<int> id;
    std::vector<float> length, angle;
    std::vector<int> lenid;
};

// Walks the numbers after the title line, keeping the line of each.
class NumberReader
{
public:
    NumberReader(const std::string& text, size_t start, int first_line)
        : text_(text), pos_(start), line_(first_line)
    {
    }

    // Reads the next number into value; on failure fills the message with
    // the line and what was expected there.
    bool readFloat(float* value, const char* what) { return next(what) && parseFloat(value, what); }
    bool readNumber(double* value, const char* what) { return next(what) && parseNumber(value, what); }
    bool readInt(int* value, const char* what) { return next(what) && parseInt(value, what); }
    // Tracks counted: as a number, but never with points between thousands.
    bool readCount(float* value, const char* what)
    {
        return next(what) && noThousandsPoints(what) && parseFloat(value, what);
    }
    bool readCount(double* value, const char* what)
    {
        return next(what) && noThousandsPoints(what) && parseNumber(value, what);
    }
    int line() const { return line_; }

private:
    bool next(const char* what)
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            if (text_[pos_] == '\n')
                line_++;
            pos_++;
        }
        if (pos_ >= text_.size()) {
            // Named by the last line that holds anything, not the empty end.
            std::snprintf(myreaderMessage, sizeof myreaderMessage, "line %d: the file ends where %s is expected",
                          last_line_ > 0 ? last_line_ : line_, what);
            return false;
        }
        last_line_ = line_;
        const size_t start = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])))
            pos_++;
        token_.assign(text_, start, pos_ - start);
        return true;
    }

    bool refuse(const char* what, const char* kind)
    {
        std::snprintf(myreaderMessage, sizeof myreaderMessage, "line %d: %s must be %s, not \"%.40s\"", line_, what,
                      kind, token_.c_str());
        return false;
    }

    bool noThousandsPoints(const char* what)
    {
        if (!CountWithThousandsPoints(token_.c_str()))
            return true;
        std::snprintf(myreaderMessage, sizeof myreaderMessage, "line %d: %s", line_,
                      ThousandsPointsRefusal(what, token_.c_str()).c_str());
        return false;
    }

    bool parseNumber(double* value, const char* what)
    {
        double v = 0.0;
        if (ParseDecimal(token_.c_str(), &v) != DECIMAL_NUMBER || !std::isfinite(static_cast<float>(v)))
            return refuse(what, "a number with a decimal point");
        *value = v;
        return true;
    }

    bool parseFloat(float* value, const char* what)
    {
        double v = 0.0;
        if (!parseNumber(&v, what))
            return false;
        *value = static_cast<float>(v);
        return true;
    }

    bool parseInt(int* value, const char* what)
    {
        long v = 0;
        if (!ParseDecimalInteger(token_.c_str(), &v) || v < -2147483647L || v > 2147483647L)
            return refuse(what, "a whole number");
        *value = static_cast<int>(v);
        return true;
    }

    const std::string& text_;
    size_t pos_;
    int line_;
    int last_line_ = 0;
    std::string token_;
};

bool readWholeFile(const char* path, std::string* text)
{
    const char* refused = nullptr;
    FILE* f = OpenTextFile(path, "rb", &refused);
    if (!f) {
        std::snprintf(myreaderMessage, sizeof myreaderMessage, "%s", refused ? refused : std::strerror(errno));
        return false;
    }
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        text->append(buf, got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok)
        std::snprintf(myreaderMessage, sizeof myreaderMessage, "the file could not be read to its end");
    return ok;
}

// The first line, without its line end, cut to the title's capacity.
size_t readTitle(const std::string& text, char* title, size_t capacity)
{
    size_t eol = text.find('\n');
    const size_t next = eol == std::string::npos ? text.size() : eol + 1;
    if (eol == std::string::npos)
        eol = text.size();
    if (eol > 0 && text[eol - 1] == '\r')
        eol--;
    const size_t n = eol < capacity - 1 ? eol : capacity - 1;
    std::memcpy(title, text.data(), n);
    title[n] = '\0';
    return next;
}

// What a measurement can give: the values travel into the exported Corvane
// sample files, whose reader holds them to the same table of limits, so a
// value it would refuse is refused here, where the user can mend it.
bool refuseValue(int line, const char* format, ...)
{
    char what[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    std::snprintf(myreaderMessage, sizeof myreaderMessage, "line %d: %s", line, what);
    return false;
}

bool within(double v, double lo, double hi, int line, const char* what)
{
    if (v >= lo && v <= hi)
        return true;
    const int digits = DigitsToTellApart(v, v > hi ? hi : lo);
    return refuseValue(line, "%s is %.*g, outside %.*g to %.*g", what, digits, v, digits, lo, digits, hi);
}

bool temperatureWithin(double centre, double error, int line, const char* what)
{
    const double e = std::fabs(error);
    if (!TemperatureBoxReachesBelowZeroKelvin(centre, e) && !TemperatureBoxReachesTooHot(centre, e))
        return true;
    return refuseValue(line, "%s %g +- %g C reaches outside %g to %g C", what, centre, e, LOWEST_TEMPERATURE_C,
                       HIGHEST_TEMPERATURE_C);
}

bool wholeCount(double v, int line, const char* what)
{
    if (v >= 0 && v == std::floor(v) && v <= MOST_TRACKS_PER_GRAIN)
        return true;
    const int digits = DigitsToTellApart(v, v > MOST_TRACKS_PER_GRAIN ? MOST_TRACKS_PER_GRAIN : std::floor(v));
    return refuseValue(line, "%s is %.*g; a track count is a whole number from 0 to %g", what, digits, v,
                       MOST_TRACKS_PER_GRAIN);
}

// Corvane's reader holds the two counts of a grain together to what one
// grain can show.
bool grainTracksWithin(double ns, double ni, int grain, int grains, int line)
{
    if (ns + ni <= MOST_TRACKS_PER_GRAIN)
        return true;
    return refuseValue(line, "Ns %g and Ni %g of grain %d of %d are more than the %g tracks one grain can show", ns,
                       ni, grain, grains, MOST_TRACKS_PER_GRAIN);
}

// The export writes each grain's composition, and the component's mean as
// its Dpar: a positive value must be one; a negative one stands for none
// (the export puts the component's mean in its place).
bool compositionWithin(double v, int line, const char* what)
{
    const KineticRange dpar = KineticParameterRange(0);
    if (v >= -LARGEST_COMPOSITION && v <= dpar.hi)
        return true;
    const int digits = DigitsToTellApart(v, v > dpar.hi ? dpar.hi : -LARGEST_COMPOSITION);
    return refuseValue(line, "%s is %.*g, outside %.*g to %.*g (a %s in %s, negative for none)", what, digits, v,
                       digits, -LARGEST_COMPOSITION, digits, dpar.hi, dpar.name, dpar.unit);
}

// A grain's counts date it by the counting constants; the exported files
// carry the counts, and Corvane takes no age past the Earth's. A grain
// without an induced track has no age (Corvane dates it 0).
bool countAgeWithin(const MixtureSample& s, int i, int line)
{
    if (!(s.ni[i] > 0))
        return true;
    const double age = ftages::ageOfRatio(ftages::ratioConstant(s.zeta, s.rhod), double(s.ns[i]) / s.ni[i]);
    if (age <= OLDEST_TIME_MA)
        return true;
    const int digits = DigitsToTellApart(age, OLDEST_TIME_MA);
    return refuseValue(line, "Ns %g and Ni %g date grain %d of %d to %.*g Ma with zeta %g and rhod %g, past %.*g Ma",
                       s.ns[i], s.ni[i], i + 1, s.ncounts, digits, age, s.zeta, s.rhod, digits, OLDEST_TIME_MA);
}

// Each counting constant by itself, as Corvane's reader holds it.
bool countingConstantsWithin(const MixtureSample& s, int line)
{
    const char* names[3] = {"zeta", "rhod", "Nd"};
    const double values[3] = {s.zeta, s.rhod, s.nd};
    const double largest[3] = {LARGEST_ZETA, LARGEST_RHO_D, MOST_DOSIMETER_TRACKS};
    for (int i = 0; i < 3; i++)
        if (values[i] > largest[i]) {
            const int digits = DigitsToTellApart(values[i], largest[i]);
            return refuseValue(line, "%s %.*g is above %.*g, more than any fission-track count has", names[i],
                               digits, values[i], digits, largest[i]);
        }
    if (s.nd < FEWEST_DOSIMETER_TRACKS) {
        const int digits = DigitsToTellApart(s.nd, FEWEST_DOSIMETER_TRACKS);
        return refuseValue(line, "Nd %.*g is below %.*g: the dosimeter's tracks counted are at least one", digits,
                           s.nd, digits, FEWEST_DOSIMETER_TRACKS);
    }
    return true;
}

bool countWithin(int count, int capacity, int line, const char* what)
{
    if (count >= 0 && count <= capacity)
        return true;
    std::snprintf(myreaderMessage, sizeof myreaderMessage, "line %d: %d %s is outside 0 to %d", line, count, what,
                  capacity);
    return false;
}

bool readHeader(NumberReader& in, MixtureSample* s)
{
    // The depth is the exported samples' elevation.
    if (!in.readNumber(&s->depth, "the depth") ||
        !within(s->depth, -LARGEST_ELEVATION_M, LARGEST_ELEVATION_M, in.line(), "the depth (m)"))
        return false;
    if (!in.readInt(&s->nconstraints, "the number of constraints") ||
        !countWithin(s->nconstraints, MOST_CONSTRAINT_LINES, in.line(), "constraints"))
        return false;
    if (!in.readInt(&s->nlengths, "the number of track lengths"))
        return false;
    const int lengths_line = in.line();
    if (!in.readInt(&s->ncounts, "the number of grains"))
        return false;
    const int counts_line = in.line();
    if (!in.readNumber(&s->zeta, "zeta") || !in.readNumber(&s->rhod, "rhod") || !in.readCount(&s->nd, "Nd"))
        return false;
    if (!countWithin(s->nlengths, MIX_MAX_LENGTHS, lengths_line, "track lengths") ||
        !countWithin(s->ncounts, MIX_MAX_GRAINS, counts_line, "grains"))
        return false;
    if (s->ncounts > 0 &&
        !(s->zeta > 0 && s->rhod > 0 && s->nd > 0 && double(s->zeta) * s->rhod >= SMALLEST_ZETA_RHOD))
        return refuseValue(in.line(), "zeta %g, rhod %g and Nd %g must be positive, zeta x rhod at least %g, to "
                                      "date the grains",
                           s->zeta, s->rhod, s->nd, SMALLEST_ZETA_RHOD);
    if (s->ncounts > 0 && !countingConstantsWithin(*s, in.line()))
        return false;
    for (int i = 0; i < 4; i++)
        if (!in.readFloat(&s->constraint[i], "a value of the constraint line"))
            return false;
    // The sign of the time is a flag (no history before deposition).
    if (!within(std::fabs(s->constraint[0]) + std::fabs(s->constraint[1]), 0.0, OLDEST_TIME_MA, in.line(),
                "the constraint time plus its range (Ma)"))
        return false;
    if (!temperatureWithin(s->constraint[2], s->constraint[3], in.line(), "the constraint temperature"))
        return false;
    // The component files carry this line to Corvane, whose reader takes no
    // deposition still to come.
    if (DepositionBoxReachesPastThePresent(s->constraint[0], s->constraint[1]))
        return refuseValue(in.line(), "the constraint time %g +- %g Ma reaches past the present (0 Ma): its range is "
                                      "at most the time",
                           std::fabs(s->constraint[0]), std::fabs(s->constraint[1]));
    for (int i = 0; i < 2; i++)
        if (!in.readFloat(&s->pconstraint[i], "a value of the present-day constraint"))
            return false;
    return temperatureWithin(s->pconstraint[0], s->pconstraint[1], in.line(), "the present-day temperature");
}

bool readGrains(NumberReader& in, MixtureSample* s)
{
    const size_t n = static_cast<size_t>(s->ncounts);
    for (std::vector<float>* v : {&s->age, &s->error, &s->ns, &s->ni, &s->comp})
        v->resize(n);
    s->id.resize(n);
    for (int i = 0; i < s->ncounts; i++) {
        char what[6][64];
        const char* field[6] = {"the age", "the error", "Ns", "Ni", "the composition", "the identifier"};
        for (int f = 0; f < 6; f++)
            std::snprintf(what[f], sizeof what[f], "%s of grain %d of %d", field[f], i + 1, s->ncounts);
        if (!in.readFloat(&s->age[i], what[0]) || !in.readFloat(&s->error[i], what[1]))
            return false;
        if (s->error[i] <= 0.0f)
            return refuseValue(in.line(), "the error of grain %d of %d is %g; errors must be positive", i + 1,
                               s->ncounts, s->error[i]);
        if (!within(s->age[i], 0.0, OLDEST_TIME_MA, in.line(), what[0]) ||
            !within(s->error[i], SMALLEST_GRAIN_AGE_ERROR_MA, OLDEST_TIME_MA, in.line(), what[1]))
            return false;
        if (!in.readCount(&s->ns[i], what[2]) || !wholeCount(s->ns[i], in.line(), what[2]) ||
            !in.readCount(&s->ni[i], what[3]) || !wholeCount(s->ni[i], in.line(), what[3]) ||
            !grainTracksWithin(s->ns[i], s->ni[i], i + 1, s->ncounts, in.line()) ||
            !countAgeWithin(*s, i, in.line()))
            return false;
        if (!in.readFloat(&s->comp[i], what[4]) || !compositionWithin(s->comp[i], in.line(), what[4]) ||
            !in.readInt(&s->id[i], what[5]))
            return false;
    }
    return true;
}

// A track has a length: Corvane's reader refuses one of 0.
bool lengthWithin(double v, int line, const char* what)
{
    if (v > 0 && v <= LONGEST_TRACK_UM)
        return true;
    return refuseValue(line, "%s is %g, outside 0 to %g (a track has a length)", what, v, LONGEST_TRACK_UM);
}

bool readLengths(NumberReader& in, MixtureSample* s)
{
    const size_t n = static_cast<size_t>(s->nlengths);
    s->length.resize(n);
    s->angle.resize(n);
    s->lenid.resize(n);
    for (int i = 0; i < s->nlengths; i++) {
        char what[3][64];
        const char* field[3] = {"the length", "the angle", "the grain identifier"};
        for (int f = 0; f < 3; f++)
            std::snprintf(what[f], sizeof what[f], "%s of track %d of %d", field[f], i + 1, s->nlengths);
        if (!in.readFloat(&s->length[i], what[0]) || !lengthWithin(s->length[i], in.line(), what[0]) ||
            !in.readFloat(&s->angle[i], what[1]) ||
            !within(s->angle[i], 0.0, LARGEST_C_AXIS_ANGLE, in.line(), what[1]) ||
            !in.readInt(&s->lenid[i], what[2]))
            return false;
    }
    return true;
}

// The export stem: the path without the file name's extension (from its last
// "." on), so that the outputs go beside the data file even when a folder's
// name holds a ".".
bool stemOf(const char* p, char* stem, int* length)
{
    const size_t total = std::strlen(p);
    const char* slash = std::strrchr(p, '/');
    const size_t nameStart = slash ? static_cast<size_t>(slash - p) + 1 : 0;
    const char* dot = std::strrchr(p + nameStart, '.');
    size_t n = dot && dot > p + nameStart ? static_cast<size_t>(dot - p) : total;
    if (n >= 500) {
        std::snprintf(myreaderMessage, sizeof myreaderMessage,
                      "the path is too long: its name without the extension must stay below 500 characters");
        return false;
    }
    std::memcpy(stem, p, n);
    stem[n] = '\0';
    *length = static_cast<int>(n);
    return true;
}

bool writeWorkingCopy(const std::string& path, const MixtureSample& s)
{
    FILE* f = OpenOutputFile(path.c_str(), "w");
    if (!f) {
        std::snprintf(myreaderMessage, sizeof myreaderMessage, "%s", std::strerror(errno));
        return false;
    }
    std::fprintf(f, "%d\n", s.ncounts);
    for (int i = 0; i < s.ncounts; i++)
        std::fprintf(f, "%lf %lf\n", static_cast<double>(s.age[i]), static_cast<double>(s.error[i]));
    const bool ok = !std::ferror(f);
    if (std::fclose(f) != 0 || !ok) {
        std::snprintf(myreaderMessage, sizeof myreaderMessage, "the working copy could not be written completely");
        return false;
    }
    return true;
}

// The samplers' arrays are malloc-owned (whoever replaces them frees them).
struct MallocFree {
    void operator()(double* p) const { std::free(p); }
};
using DataArray = std::unique_ptr<double, MallocFree>;

DataArray allocateData(int count, const char* name)
{
    double* a = static_cast<double*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(double)));
    if (!a) {
        ThrowOutOfMemory(name);
    }
    return DataArray(a);
}

// Puts the grains in the order of their ages, in the sample and in the
// samplers' arrays alike.
void sortByAge(MixtureSample* s, double* ages, double* errors)
{
    for (int i = 0; i < s->ncounts; i++) {
        ages[i] = s->age[i];
        errors[i] = s->error[i];
    }
    sort_array(ages, errors, s->ncounts);
    sort_array6(s->age.data(), s->error.data(), s->ns.data(), s->ni.data(), s->comp.data(), s->id.data(),
                s->ncounts);
}

// The samplers' arrays of a new sample, made before the working copy is
// written and any global changes, so that running out of memory leaves the
// loaded data and their working copy as they were.
struct SamplerData {
    DataArray ages, errors;
};

SamplerData allocateSamplerData(int count)
{
    SamplerData d;
    d.ages = allocateData(count, "xx");
    d.errors = allocateData(count, "err");
    return d;
}

// Needs no memory of its own, so it cannot stop half way.
void commit(MixtureSample& s, SamplerData& d, const char* stem, int stem_length)
{
    sortByAge(&s, d.ages.get(), d.errors.get());

    std::memcpy(dataTitle, s.title, sizeof dataTitle);
    Depth = static_cast<float>(s.depth);
    NConstraints = s.nconstraints;
    NLengthsNew = s.nlengths;
    NCountsNew = s.ncounts;
    zeta = static_cast<float>(s.zeta);
    rhod = static_cast<float>(s.rhod);
    Nd = static_cast<float>(s.nd);
    std::memcpy(Constraint, s.constraint, sizeof Constraint);
    std::memcpy(PConstraint, s.pconstraint, sizeof PConstraint);
    R1 = s.ncounts;
    // No chain has run on this file's grains yet: the count of the last
    // file's chain would cut this one's export short.
    R = 0;
    std::free(xx);
    std::free(err);
    xx = d.ages.release();
    err = d.errors.release();
    NewAge.swap(s.age);
    NewAgeError.swap(s.error);
    New_Ns.swap(s.ns);
    New_Ni.swap(s.ni);
    New_AgeComp.swap(s.comp);
    NewAgeID.swap(s.id);
    for (int i = 0; i < s.nlengths; i++) {
        Length[i] = s.length[i];
        Angle[i] = s.angle[i];
        NewLenID[i] = s.lenid[i];
    }
    std::memcpy(filer, stem, static_cast<size_t>(stem_length) + 1);
    il = stem_length;
}

template <typename T>
void exchange(T* a, int x, int y)
{
    const T t = a[x];
    a[x] = a[y];
    a[y] = t;
}

// The file's bytes as text: a UTF-8 byte-order mark is passed over; UTF-16,
// a NUL byte, lone carriage returns or an over-long line are refused with the
// line they stand on.
bool textOfFile(std::string* text)
{
    text->erase(0, ByteOrderMarkLength(text->data(), text->size()));
    const char* fault = TextBytesFault(text->data(), text->size(), true);
    if (!fault)
        return true;
    std::snprintf(myreaderMessage, sizeof myreaderMessage, "line %d: %s", TextFaultLine(text->data(), text->size(), fault),
                  fault);
    return false;
}

// Every complaint about the data file names it: "<file>, line <n>: ..." or "<file>: ...".
int refusedFile(const char* p)
{
    char what[sizeof myreaderMessage];
    std::snprintf(what, sizeof what, "%s", myreaderMessage);
    const bool aboutLine = std::strncmp(what, "line ", 5) == 0;
    std::snprintf(myreaderMessage, sizeof myreaderMessage, "%s%s %s", p, aboutLine ? "," : ":", what);
    return MYREADER_MALFORMED;
}

} // namespace

int myreader(const char* p, int dirlength, char* directory)
{
    myreaderMessage[0] = '\0';
    std::string text;
    char stem[500];
    int stem_length = 0;
    if (!stemOf(p, stem, &stem_length))
        return MYREADER_MALFORMED;
    if (!readWholeFile(p, &text) || !textOfFile(&text))
        return refusedFile(p);
    MixtureSample sample;
    const size_t body = readTitle(text, sample.title, sizeof sample.title);
    NumberReader in(text, body, 2);
    if (!readHeader(in, &sample) || !readGrains(in, &sample) || !readLengths(in, &sample))
        return refusedFile(p);

    size_t dirlen = directory ? std::strlen(directory) : 0;
    if (dirlength >= 0 && static_cast<size_t>(dirlength) < dirlen)
        dirlen = static_cast<size_t>(dirlength);
    const std::string copy = std::string(directory ? directory : "", dirlen) + kWorkingCopyName;
    SamplerData data = allocateSamplerData(sample.ncounts);
    if (!writeWorkingCopy(copy, sample))
        return MYREADER_NO_WORKING_COPY;

    commit(sample, data, stem, stem_length);
    set_run_directory(directory, dirlength);
    return R1;
}

void sort_array(double* array1, double* array2, int len)
{
    for (int x = 0; x < len; x++)
        for (int y = x + 1; y < len; y++)
            if (array1[x] > array1[y]) {
                exchange(array1, x, y);
                exchange(array2, x, y);
            }
}

void sort_array6(float* a1, float* a2, float* a3, float* a4, float* a5, int* a6, int len)
{
    for (int x = 0; x < len; x++)
        for (int y = x + 1; y < len; y++)
            if (a1[x] > a1[y]) {
                exchange(a1, x, y);
                exchange(a2, x, y);
                exchange(a3, x, y);
                exchange(a4, x, y);
                exchange(a5, x, y);
                exchange(a6, x, y);
            }
}
