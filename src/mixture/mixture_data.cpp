#include "mixture_data.h"
#include "checked_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

float NewAge[MIX_MAX_GRAINS];
float NewAgeError[MIX_MAX_GRAINS];
char myreaderMessage[1024];

namespace {

const char* const kWorkingCopyName = ".tessalyndata.txt";

// One sample as read from the file; committed to the globals only when the
// whole file has been read, so a malformed file changes nothing.
struct MixtureSample {
    char title[200];
    float depth;
    int nconstraints, nlengths, ncounts;
    float zeta, rhod, nd;
    float constraint[4], pconstraint[2];
    float age[MIX_MAX_GRAINS], error[MIX_MAX_GRAINS], ns[MIX_MAX_GRAINS], ni[MIX_MAX_GRAINS];
    float comp[MIX_MAX_GRAINS];
    int id[MIX_MAX_GRAINS];
    float length[MIX_MAX_LENGTHS], angle[MIX_MAX_LENGTHS];
    int lenid[MIX_MAX_LENGTHS];
};

MixtureSample sample; // too large for the stack of a GUI slot, and never needed twice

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
    bool readInt(int* value, const char* what) { return next(what) && parseInt(value, what); }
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

    bool parseFloat(float* value, const char* what)
    {
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(token_.c_str(), &end);
        if (*end != '\0' || errno == ERANGE || !std::isfinite(v) || !std::isfinite(static_cast<float>(v)))
            return refuse(what, "a number with a decimal point");
        *value = static_cast<float>(v);
        return true;
    }

    bool parseInt(int* value, const char* what)
    {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(token_.c_str(), &end, 10);
        if (*end != '\0' || errno == ERANGE || v < -2147483647L || v > 2147483647L)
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
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::snprintf(myreaderMessage, sizeof myreaderMessage, "%s", std::strerror(errno));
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
    if (!in.readFloat(&s->depth, "the depth") || !in.readInt(&s->nconstraints, "the number of constraints") ||
        !in.readInt(&s->nlengths, "the number of track lengths"))
        return false;
    const int lengths_line = in.line();
    if (!in.readInt(&s->ncounts, "the number of grains"))
        return false;
    const int counts_line = in.line();
    if (!in.readFloat(&s->zeta, "zeta") || !in.readFloat(&s->rhod, "rhod") || !in.readFloat(&s->nd, "Nd"))
        return false;
    if (!countWithin(s->nlengths, MIX_MAX_LENGTHS, lengths_line, "track lengths") ||
        !countWithin(s->ncounts, MIX_MAX_GRAINS, counts_line, "grains"))
        return false;
    for (int i = 0; i < 4; i++)
        if (!in.readFloat(&s->constraint[i], "a value of the constraint line"))
            return false;
    for (int i = 0; i < 2; i++)
        if (!in.readFloat(&s->pconstraint[i], "a value of the present-day constraint"))
            return false;
    return true;
}

bool readGrains(NumberReader& in, MixtureSample* s)
{
    for (int i = 0; i < s->ncounts; i++) {
        char what[6][64];
        const char* field[6] = {"the age", "the error", "Ns", "Ni", "the composition", "the identifier"};
        for (int f = 0; f < 6; f++)
            std::snprintf(what[f], sizeof what[f], "%s of grain %d of %d", field[f], i + 1, s->ncounts);
        if (!in.readFloat(&s->age[i], what[0]) || !in.readFloat(&s->error[i], what[1]))
            return false;
        if (s->error[i] <= 0.0f) {
            std::snprintf(myreaderMessage, sizeof myreaderMessage,
                          "line %d: the error of grain %d of %d is %g; errors must be positive", in.line(), i + 1,
                          s->ncounts, s->error[i]);
            return false;
        }
        if (!in.readFloat(&s->ns[i], what[2]) || !in.readFloat(&s->ni[i], what[3]) ||
            !in.readFloat(&s->comp[i], what[4]) || !in.readInt(&s->id[i], what[5]))
            return false;
    }
    return true;
}

bool readLengths(NumberReader& in, MixtureSample* s)
{
    for (int i = 0; i < s->nlengths; i++) {
        char what[3][64];
        const char* field[3] = {"the length", "the angle", "the grain identifier"};
        for (int f = 0; f < 3; f++)
            std::snprintf(what[f], sizeof what[f], "%s of track %d of %d", field[f], i + 1, s->nlengths);
        if (!in.readFloat(&s->length[i], what[0]) || !in.readFloat(&s->angle[i], what[1]) ||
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

double* allocateData(int count, const char* name)
{
    double* a = static_cast<double*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(double)));
    if (!a) {
        std::printf(" Out of memory : %s\n", name);
        std::exit(1);
    }
    return a;
}

void commit(const MixtureSample& s, const char* stem, int stem_length)
{
    std::memcpy(dataTitle, s.title, sizeof dataTitle);
    Depth = s.depth;
    NConstraints = s.nconstraints;
    NLengthsNew = s.nlengths;
    NCountsNew = s.ncounts;
    zeta = s.zeta;
    rhod = s.rhod;
    Nd = s.nd;
    std::memcpy(Constraint, s.constraint, sizeof Constraint);
    std::memcpy(PConstraint, s.pconstraint, sizeof PConstraint);
    R1 = s.ncounts;
    std::free(xx);
    std::free(err);
    xx = allocateData(R1, "xx");
    err = allocateData(R1, "err");
    for (int i = 0; i < R1; i++) {
        NewAge[i] = s.age[i];
        NewAgeError[i] = s.error[i];
        New_Ns[i] = s.ns[i];
        New_Ni[i] = s.ni[i];
        New_AgeComp[i] = s.comp[i];
        NewAgeID[i] = s.id[i];
        xx[i] = s.age[i];
        err[i] = s.error[i];
    }
    for (int i = 0; i < s.nlengths; i++) {
        Length[i] = s.length[i];
        Angle[i] = s.angle[i];
        NewLenID[i] = s.lenid[i];
    }
    std::memcpy(filer, stem, static_cast<size_t>(stem_length) + 1);
    il = stem_length;
    sort_array(xx, err, R1);
    sort_array6(NewAge, NewAgeError, New_Ns, New_Ni, New_AgeComp, NewAgeID, R1);
}

template <typename T>
void exchange(T* a, int x, int y)
{
    const T t = a[x];
    a[x] = a[y];
    a[y] = t;
}

} // namespace

int myreader(const char* p, int dirlength, char* directory)
{
    myreaderMessage[0] = '\0';
    std::string text;
    char stem[500];
    int stem_length = 0;
    if (!stemOf(p, stem, &stem_length) || !readWholeFile(p, &text))
        return MYREADER_MALFORMED;
    const size_t body = readTitle(text, sample.title, sizeof sample.title);
    NumberReader in(text, body, 2);
    if (!readHeader(in, &sample) || !readGrains(in, &sample) || !readLengths(in, &sample))
        return MYREADER_MALFORMED;

    size_t dirlen = directory ? std::strlen(directory) : 0;
    if (dirlength >= 0 && static_cast<size_t>(dirlength) < dirlen)
        dirlen = static_cast<size_t>(dirlength);
    const std::string copy = std::string(directory ? directory : "", dirlen) + kWorkingCopyName;
    if (!writeWorkingCopy(copy, sample))
        return MYREADER_NO_WORKING_COPY;

    set_run_directory(directory, dirlength);
    commit(sample, stem, stem_length);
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
