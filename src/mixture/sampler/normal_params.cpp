// The normal sampler's parameter file: free-format numbers after two text
// lines, read with the line of every field known so that a bad field can be
// reported where it stands, and rewritten through a temporary file so that a
// failed write never destroys the user's settings.

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mixture_limits.h"
#include "normal_mixture.h"
#include "text_reading.h"

namespace {

struct Token {
    std::string text;
    int line;
};

void split_tokens(const std::string& line, int lineno, std::vector<Token>* out)
{
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            i++;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            i++;
        if (i > start)
            out->push_back({line.substr(start, i - start), lineno});
    }
}

// Walks the numeric fields in order and records the first fault.
class FieldReader {
public:
    FieldReader(const char* path, const std::vector<Token>& tokens, int last_line, char* message, int msglen)
        : path_(path), tokens_(tokens), last_line_(last_line), message_(message), msglen_(msglen)
    {
    }

    bool failed() const { return failed_; }
    int line_of_previous() const { return pos_ > 0 ? tokens_[pos_ - 1].line : last_line_; }

    double real(const char* what)
    {
        const Token* t = next(what);
        if (!t)
            return 0.0;
        double v = 0.0;
        if (ParseDecimal(t->text.c_str(), &v) != DECIMAL_NUMBER)
            fail(t->line, "expected a number for %s, found \"%s\"", what, t->text.c_str());
        return v;
    }

    int integer(const char* what)
    {
        const Token* t = next(what);
        if (!t)
            return 0;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(t->text.c_str(), &end, 10);
        if (end == t->text.c_str() || *end != '\0' || errno == ERANGE || v > 2147483647L || v < -2147483647L)
            fail(t->line, "expected an integer for %s, found \"%s\"", what, t->text.c_str());
        return static_cast<int>(v);
    }

    void check(bool ok, const char* what)
    {
        if (!ok)
            fail(line_of_previous(), "%s", what);
    }

private:
    const Token* next(const char* what)
    {
        if (failed_)
            return nullptr;
        if (pos_ >= tokens_.size()) {
            fail(last_line_, "the file ends before %s", what);
            return nullptr;
        }
        return &tokens_[pos_++];
    }

    template <typename... Args>
    void fail(int line, const char* fmt, Args... args)
    {
        if (failed_)
            return;
        failed_ = true;
        char detail[256];
        std::snprintf(detail, sizeof detail, fmt, args...);
        if (message_ && msglen_ > 0)
            std::snprintf(message_, msglen_, "%s, line %d: %s", path_, line, detail);
    }

    const char* path_;
    const std::vector<Token>& tokens_;
    size_t pos_ = 0;
    int last_line_;
    char* message_;
    int msglen_;
    bool failed_ = false;
};

void order_ascending(double* lo, double* hi)
{
    if (*lo > *hi) {
        const double t = *lo;
        *lo = *hi;
        *hi = t;
    }
}

// Keeps at most 98 characters of the data-file line plus its line end, so
// that the stored line always fits fn and still ends the line in the log.
void store_data_line(const std::string& line, char* fn)
{
    const bool had_end = !line.empty() && line.back() == '\n';
    std::string body = had_end ? line.substr(0, line.size() - 1) : line;
    if (body.size() > 98)
        body.resize(98);
    if (had_end)
        body.push_back('\n');
    std::memcpy(fn, body.c_str(), body.size() + 1);
}

void read_fields(FieldReader& rd, NormSettings* s)
{
    s->escale = rd.real("the error scale");
    rd.check(s->escale != 0.0 && MixPositiveScale(std::fabs(s->escale)),
             "the error scale must be a non-zero number, at most 1e6 in size");
    if (s->escale < 0.0) {
        s->alpha_min = rd.real("the lower error-scale bound");
        s->alpha_max = rd.real("the upper error-scale bound");
        rd.check(MixPositiveScale(s->alpha_min) && MixPositiveScale(s->alpha_max) && s->alpha_min != s->alpha_max,
                 "the error-scale bounds must be two different positive numbers, at most 1e6");
        order_ascending(&s->alpha_min, &s->alpha_max);
        s->sig_alpha = rd.real("the error-scale proposal");
        rd.check(MixErrorScaleProposal(s->sig_alpha), "the error-scale proposal must be 0 or positive, at most 1e6");
        rd.real("the error-scale acceptance rate");
    }
    s->sigma_bound = rd.integer("the sigma-range flag");
    rd.check(s->sigma_bound == 0 || s->sigma_bound == 1, "the sigma-range flag must be 0 or 1");
    if (s->sigma_bound != 0) {
        s->sigma_min = rd.real("the lower sigma bound");
        s->sigma_max = rd.real("the upper sigma bound");
        rd.check(MixPositiveScale(s->sigma_min) && MixPositiveScale(s->sigma_max) && s->sigma_min != s->sigma_max,
                 "the sigma bounds must be two different positive numbers, at most 1e6");
        order_ascending(&s->sigma_min, &s->sigma_max);
    } else {
        s->betafix = rd.integer("the integer after the sigma-range flag");
    }
    static const char* const pair_names[5][2] = {
        {"the mean proposal", "the mean acceptance rate"},
        {"the precision proposal", "the precision acceptance rate"},
        {"the weights proposal", "the weights acceptance rate"},
        {"the first-stage data proposal", "the first-stage acceptance rate"},
        {"the second-stage data proposal", "the second-stage acceptance rate"}};
    double* scales[5] = {&s->sigmu, &s->sigl, &s->sigpi, &s->sigm, &s->sigm1};
    for (int p = 0; p < 5; p++) {
        *scales[p] = rd.real(pair_names[p][0]);
        rd.check(MixProposalWidth(*scales[p]), "a proposal scale must be at most 1e6 in size");
        rd.real(pair_names[p][1]);
    }
    s->buin = rd.integer("the burn-in");
    rd.check(s->buin >= 0, "the burn-in must not be negative");
    s->post = rd.integer("the post-burn-in count");
    rd.check(s->post >= 0, "the post-burn-in count must not be negative");
    s->thin = rd.integer("the thinning");
    rd.check(s->thin >= 1, "the thinning must be at least 1");
    rd.check(static_cast<long long>(s->buin) + s->post <= 2147483647LL, "burn-in plus post-burn-in is too large");
}

} // namespace

void NormDefaultSettings(NormSettings* s)
{
    std::memset(s, 0, sizeof *s);
    s->escale = 1.0;
    s->alpha_min = 0.5;
    s->alpha_max = 2.0;
    s->sig_alpha = 0.1;
    s->sigma_bound = 0;
    s->betafix = 0;
    s->sigmu = 0.01;
    s->sigpi = 0.02;
    s->sigl = 0.01;
    s->sigm = 0.2;
    s->sigm1 = 0.04;
    // The parameter dialog's own defaults.
    s->buin = 5000;
    s->post = 10000;
    s->thin = 1;
}

int ReadNormParameterFile(const char* path, NormSettings* s, char* message, int msglen)
{
    NormDefaultSettings(s);
    if (message && msglen > 0)
        message[0] = '\0';
    const char* refused = nullptr;
    FILE* f = OpenTextFile(path, "r", &refused);
    if (!f && refused) {
        if (message && msglen > 0)
            std::snprintf(message, msglen, "%s: %s", path, refused);
        return NORM_PARAMS_MALFORMED;
    }
    if (!f)
        return NORM_PARAMS_MISSING;
    std::string line;
    int lineno = 0;
    const char* fault = nullptr;
    if (ReadBoundedLine(f, &line)) {
        lineno++; // header, not checked
        fault = TextBytesFault(line.data(), line.size(), true);
    }
    if (!fault && ReadBoundedLine(f, &line)) {
        lineno++;
        fault = TextBytesFault(line.data(), line.size(), false);
        store_data_line(line, s->fn);
    }
    std::vector<Token> tokens;
    while (!fault && ReadBoundedLine(f, &line)) {
        lineno++;
        fault = TextBytesFault(line.data(), line.size(), false);
        split_tokens(line, lineno, &tokens);
    }
    std::fclose(f);
    // A NUL byte would cut a number short, UTF-16 text read as nothing.
    if (fault) {
        if (message && msglen > 0)
            std::snprintf(message, msglen, "%s, line %d: %s", path, lineno, fault);
        return NORM_PARAMS_MALFORMED;
    }

    FieldReader rd(path, tokens, lineno > 0 ? lineno : 1, message, msglen);
    read_fields(rd, s);
    return rd.failed() ? NORM_PARAMS_MALFORMED : NORM_PARAMS_READ;
}

int WriteNormParameterFile(const char* path, const NormSettings* s, const double rates[6])
{
    std::string tmp;
    FILE* f = begin_replacement(path, tmp);
    if (!f)
        return -1;
    std::fprintf(f, "BAYESNORM");
    std::fprintf(f, "\n");
    // The data line keeps its place even when none was read (built-in
    // defaults), so that the file reads back with the same layout.
    std::fputs(s->fn, f);
    const size_t fnlen = std::strlen(s->fn);
    if (fnlen == 0 || s->fn[fnlen - 1] != '\n')
        std::fputs("\n", f);
    std::fprintf(f, "%lg\n", s->escale);
    if (s->escale < 0.0) {
        std::fprintf(f, "%lg %lg\n", s->alpha_min, s->alpha_max);
        std::fprintf(f, "%lg %lg\n", s->sig_alpha, rates[0]);
    }
    std::fprintf(f, "%d\n", s->sigma_bound);
    if (s->sigma_bound != 0)
        std::fprintf(f, "%lg %lg\n", s->sigma_min, s->sigma_max);
    else
        std::fprintf(f, "%d\n", s->betafix);
    const double scales[5] = {s->sigmu, s->sigl, s->sigpi, s->sigm, s->sigm1};
    for (int p = 0; p < 5; p++)
        std::fprintf(f, "%lg %lg\n", scales[p], rates[p + 1]);
    std::fprintf(f, "%d %d %d\n", s->buin, s->post, s->thin);
    return finish_replacement(f, tmp, path) ? 0 : -1;
}
