// The skew-mixture parameter file "skewprevious.txt": read at the start of a
// run, rewritten with the measured acceptance rates after a completed run.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mixture_limits.h"
#include "skew_mixture.h"
#include "text_reading.h"

void SkewDefaultParams(SkewParams* p)
{
    std::memset(p, 0, sizeof *p);
    p->KPROP = 1;
    p->IPROP = 2;
    p->varphi = 1.0;
    p->signu = 0.45;
    p->sigm = 1.0;
    p->sigm1 = 0.2;
    p->sig_alpha = 0.01;
    p->sigmu = 0.035;
    p->sigl = 0.2;
    p->sigpi = 0.4;
    p->sigtr = 4.5;
    p->escale = 1.0;
    p->ithin = 1;
}

namespace {

// Walks the numeric fields of the file after its two text lines, keeping the
// line number of each field so a fault can be named.
struct FieldReader {
    const std::string& text;
    size_t pos;
    int line;
    int last_line; // line of the last field read: where a missing one belonged
    const char* path;
    char* msg;
    int msglen;
    bool failed;

    void fail(int at_line, const char* fmt, ...)
    {
        if (failed)
            return;
        failed = true;
        char what[256];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(what, sizeof what, fmt, ap);
        va_end(ap);
        if (msg && msglen > 0)
            std::snprintf(msg, msglen, "%s, line %d: %s", path, at_line, what);
    }

    // Next blank-separated token; false at the end of the file.
    bool token(std::string* out)
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n')) {
            if (text[pos] == '\n')
                line++;
            pos++;
        }
        if (pos >= text.size())
            return false;
        const size_t begin = pos;
        while (pos < text.size() && !(text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
            pos++;
        *out = text.substr(begin, pos - begin);
        last_line = line;
        return true;
    }

    double real(const char* what)
    {
        std::string t;
        if (failed)
            return 0.0;
        if (!token(&t)) {
            fail(last_line, "missing %s", what);
            return 0.0;
        }
        double v = 0.0;
        if (ParseDecimal(t.c_str(), &v) != DECIMAL_NUMBER)
            fail(line, "%s \"%s\" is not a number", what, t.c_str());
        return v;
    }

    int integer(const char* what)
    {
        std::string t;
        if (failed)
            return 0;
        if (!token(&t)) {
            fail(last_line, "missing %s", what);
            return 0;
        }
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(t.c_str(), &end, 10);
        if (end == t.c_str() || *end != '\0' || errno == ERANGE || v > 1000000000L || v < -1000000000L)
            fail(line, "%s \"%s\" is not an integer", what, t.c_str());
        return static_cast<int>(v);
    }

    // Reads a number and fails on the line it stood on when check is false.
    void require(bool check, int at_line, const char* what)
    {
        if (!failed && !check)
            fail(at_line, "%s", what);
    }
};

// The whole file into *text; false when it cannot be opened, with *refused
// saying why when it is a folder, a pipe, a device or far too large.
bool read_whole_file(const char* path, std::string* text, const char** refused)
{
    FILE* f = OpenTextFile(path, "rb", refused);
    if (!f)
        return false;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        text->append(buf, got);
    std::fclose(f);
    return true;
}

// Takes one line (with its line end) from text at *pos.
std::string take_line(const std::string& text, size_t* pos)
{
    const size_t begin = *pos;
    size_t end = text.find('\n', begin);
    end = (end == std::string::npos) ? text.size() : end + 1;
    *pos = end;
    return text.substr(begin, end - begin);
}

void read_numeric_fields(FieldReader& in, SkewParams* p)
{
    p->KPROP = in.integer("prior on the number of components");
    in.require(p->KPROP == 1 || p->KPROP == 2, in.last_line,
               "the prior on the number of components must be 1 (uniform) or 2 (Poisson)");
    if (p->KPROP == 2) {
        p->varphi = in.real("Poisson mean");
        in.require(p->varphi > 0.0 && p->varphi <= MIX_LARGEST_POISSON_MEAN, in.last_line,
                   "the Poisson mean must be positive and at most the largest number of components");
    }
    p->IPROP = in.integer("prior function of the shape parameters");
    in.require(p->IPROP == 1 || p->IPROP == 2, in.last_line, "the prior function of the shape must be 1 or 2");
    if (p->IPROP == 1) {
        p->sigtr = in.real("truncation-point proposal");
        in.require(MixProposalWidth(p->sigtr), in.last_line, "the truncation-point proposal must be at most 1e6");
        in.real("truncation-point acceptance rate");
    }
    // In the order the skew dialog writes them.
    p->ww1 = in.real("negative-skew weight");
    p->ww2 = in.real("symmetric weight");
    p->ww3 = in.real("positive-skew weight");
    in.require(p->ww1 >= 0.0 && p->ww2 >= 0.0 && p->ww3 >= 0.0 && std::isfinite(p->ww1 + p->ww2 + p->ww3) &&
                   p->ww1 + p->ww2 + p->ww3 > 0.0,
               in.last_line, "the skew-type weights must not be negative and must not all be 0");
    p->escale = in.real("error-scale field");
    in.require(p->escale != 0.0 && MixPositiveScale(std::fabs(p->escale)), in.last_line,
               "the error scale must not be 0 and at most 1e6 in size");
    if (p->escale < 0.0) {
        p->alpha_max = in.real("error-scale bound");
        p->alpha_min = in.real("error-scale bound");
        in.require(MixPositiveScale(p->alpha_max) && MixPositiveScale(p->alpha_min) && p->alpha_max != p->alpha_min,
                   in.last_line, "the error-scale bounds must be two different positive numbers, at most 1e6");
        p->sig_alpha = in.real("error-scale proposal");
        in.require(MixErrorScaleProposal(p->sig_alpha), in.last_line,
                   "the error-scale proposal must be 0 or positive, at most 1e6");
        in.real("error-scale acceptance rate");
    }
    p->SIGMA_BOUND = in.integer("sigma-bound flag");
    in.require(p->SIGMA_BOUND == 0 || p->SIGMA_BOUND == 1, in.last_line, "the sigma-bound flag must be 0 or 1");
    if (p->SIGMA_BOUND != 0) {
        p->sigma_min = in.real("lower sigma bound");
        p->sigma_max = in.real("upper sigma bound");
        in.require(MixPositiveScale(p->sigma_min) && MixPositiveScale(p->sigma_max) && p->sigma_min != p->sigma_max,
                   in.last_line, "the sigma bounds must be two different positive numbers, at most 1e6");
    } else {
        p->betafix = in.integer("sigma-bound placeholder");
    }
    static const char* const names[6] = {"location proposal", "inverse-scale proposal", "weight proposal",
                                         "shape proposal", "first-stage age proposal", "second-stage age proposal"};
    double* scales[6] = {&p->sigmu, &p->sigl, &p->sigpi, &p->signu, &p->sigm, &p->sigm1};
    for (int i = 0; i < 6; i++) {
        *scales[i] = in.real(names[i]);
        in.require(MixProposalWidth(*scales[i]), in.last_line, "a proposal must be at most 1e6 in size");
        if (scales[i] == &p->signu)
            in.require(p->signu > 0.0, in.last_line, "the shape proposal must be positive");
        in.real("acceptance rate");
    }
    p->BUIN = in.integer("burn-in");
    p->MAX = in.integer("post-burn-in count");
    p->ithin = in.integer("thinning interval");
    in.require(p->BUIN >= 0 && p->MAX >= 0 && p->ithin >= 1, in.last_line,
               "burn-in and post-burn-in must not be negative and the thinning must be at least 1");
}

} // namespace

int ReadSkewParams(const char* path, SkewParams* p, char* msg, int msglen)
{
    std::string text;
    if (msg && msglen > 0)
        msg[0] = '\0';
    const char* refused = nullptr;
    if (!read_whole_file(path, &text, &refused)) {
        if (!refused)
            return 1;
        if (msg && msglen > 0)
            std::snprintf(msg, msglen, "%s: %s", path, refused);
        return -1;
    }
    if (text.empty()) {
        if (msg && msglen > 0)
            std::snprintf(msg, msglen, "%s, line 1: empty parameter file", path);
        return -1;
    }
    // A NUL byte would cut a number short, UTF-16 text read as nothing.
    if (const char* fault = TextBytesFault(text.data(), text.size(), true)) {
        if (msg && msglen > 0)
            std::snprintf(msg, msglen, "%s, line %d: %s", path, TextFaultLine(text.data(), text.size(), fault), fault);
        return -1;
    }
    text.erase(0, ByteOrderMarkLength(text.data(), text.size()));
    SkewParams q = *p;
    size_t pos = 0;
    const std::string header = take_line(text, &pos);
    std::snprintf(q.header, sizeof q.header, "%.29s", header.c_str());
    const std::string fn = take_line(text, &pos);
    FieldReader in{text, pos, 3, 2, path, msg, msglen, false};
    if (fn.size() >= sizeof q.fn) {
        in.fail(2, "data-file line longer than %d characters", static_cast<int>(sizeof q.fn) - 1);
        return -1;
    }
    std::memcpy(q.fn, fn.c_str(), fn.size() + 1);
    read_numeric_fields(in, &q);
    if (in.failed)
        return -1;
    *p = q;
    return 0;
}

int WriteSkewParams(const char* path, const SkewParams* p, const SkewRates* r)
{
    std::string tmp;
    FILE* f = begin_replacement(path, tmp);
    if (!f)
        return -1;
    std::fprintf(f, "BAYESSKEW\n");
    std::fputs(p->fn, f);
    std::fprintf(f, "%d\n", p->KPROP);
    if (p->KPROP == 2)
        std::fprintf(f, "%lg\n", p->varphi);
    std::fprintf(f, "%d\n", p->IPROP);
    if (p->IPROP == 1)
        std::fprintf(f, "%lg %lg\n", p->sigtr, r->tpt);
    std::fprintf(f, "%lg %lg %lg\n", p->ww1, p->ww2, p->ww3);
    std::fprintf(f, "%lg\n", p->escale);
    if (p->escale < 0.0) {
        const double lo = p->alpha_min < p->alpha_max ? p->alpha_min : p->alpha_max;
        const double hi = p->alpha_min < p->alpha_max ? p->alpha_max : p->alpha_min;
        std::fprintf(f, "%lg %lg\n", lo, hi);
        std::fprintf(f, "%lg %lg\n", p->sig_alpha, r->alpha);
    }
    std::fprintf(f, "%d\n", p->SIGMA_BOUND);
    if (p->SIGMA_BOUND != 0) {
        const double lo = p->sigma_min < p->sigma_max ? p->sigma_min : p->sigma_max;
        const double hi = p->sigma_min < p->sigma_max ? p->sigma_max : p->sigma_min;
        std::fprintf(f, "%lg %lg\n", lo, hi);
    } else {
        std::fprintf(f, "%d\n", 0);
    }
    std::fprintf(f, "%lg %lg\n", p->sigmu, r->mu);
    std::fprintf(f, "%lg %lg\n", p->sigl, r->lambda);
    std::fprintf(f, "%lg %lg\n", p->sigpi, r->pi);
    std::fprintf(f, "%lg %lg\n", p->signu, r->nu);
    std::fprintf(f, "%lg %lg\n", p->sigm, r->m1);
    std::fprintf(f, "%lg %lg\n", p->sigm1, r->m2);
    std::fprintf(f, "%d %d %d\n", p->BUIN, p->MAX, p->ithin);
    return finish_replacement(f, tmp, path) ? 0 : -1;
}
