#include "countsdialog_import.h"

#include "bound_text.h"
#include "fission_track_ages.h"
#include "import_columns.h"
#include "input_limits.h"
#include "text_reading.h"
#include "run_state.h" // MAXGRAINS
#include "text_file_bytes.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace count_import {

// The sheet takes the grains that a run takes.
static_assert(MaxGrains == MAXGRAINS, "the count sheet and the run hold the same number of grains");

namespace {

const double LaserLambda = 1.5514e-10; // per year, for laser-ablation grain ages

QStringList tokensOf(const QString &line)
{
    return line.split(QLatin1Char(' '));
}

using import_columns::Quantity;

struct Reader
{
    const QStringList &lines; // cleaned
    const QStringList &raw;   // as the file has them: a table's rows keep their tabs
    int at = 0;
    bool atEnd() const { return at >= lines.size(); }
    QString next() { return atEnd() ? QString() : lines[at++]; }
    // The line taken last as the file has it, and its number.
    QString lastRaw() const { return raw.value(at - 1); }
    // Moves to the first line from here that satisfies test; false at the end.
    template <class Test> bool seek(Test test)
    {
        while (!atEnd()) {
            if (test(lines[at]))
                return true;
            ++at;
        }
        return false;
    }
};

// A value no sample can have, a line that is no grain or a section missing
// refuses the whole file: the sheet holds nothing of a file it could not
// read. The first fault found is told.
bool refuseFile(Result &r, int line, const QString &why)
{
    if (r.refusal.isEmpty())
        r.refusal = QStringLiteral("line %1: %2").arg(line).arg(why);
    return false;
}

// The same with the refusal already naming its line.
bool refusedAs(Result &r, const QString &lineAndWhy)
{
    if (r.refusal.isEmpty())
        r.refusal = lineAndWhy;
    return false;
}

// A line the file needs is not there: the last line is named, as the
// reading ended there, or the file is told to have none.
bool refuseMissing(Result &r, const Reader &in, const QString &what)
{
    return refusedAs(r, missingLineFault(in.lines.size(), what));
}

using import_columns::decimalText;

// Field k as a finite decimal number into *v; an absent field reads as 0, as
// the layouts leave optional trailing fields out.
bool decimalField(Result &r, int line, const QStringList &t, int k, const char *what, double *v)
{
    const QString text = token(t, k).trimmed();
    *v = 0.0;
    if (text.isEmpty() || decimalText(text, v))
        return true;
    return refuseFile(r, line, QStringLiteral("%1 \"%2\" is not a decimal number").arg(QLatin1String(what), text));
}

// Tracks counted (Ns, Ni, Nd) are whole numbers: a comma in one is a
// thousands separator, which read as a decimal comma would make 5,000
// tracks 5.
bool noCommaInCount(Result &r, int line, const QStringList &t, int k, const char *what)
{
    const QString text = token(t, k).trimmed();
    if (CountWithThousandsPoints(text.toUtf8().constData()))
        return refuseFile(r, line, QString::fromStdString(ThousandsPointsRefusal(what, text.toUtf8().constData())));
    if (!text.contains(QLatin1Char(',')))
        return true;
    return refuseFile(r, line, QStringLiteral("%1 \"%2\" holds a comma: tracks counted are a whole number, "
                                              "written without a thousands separator")
                                   .arg(QLatin1String(what), text));
}

// A track count: a whole number of tracks, none to MOST_TRACKS_PER_GRAIN.
bool countField(Result &r, int line, const QStringList &t, int k, const char *what, double *v)
{
    if (token(t, k).trimmed().isEmpty())
        return refuseFile(r, line, QStringLiteral("%1 is missing").arg(QLatin1String(what)));
    if (!noCommaInCount(r, line, t, k, what) || !decimalField(r, line, t, k, what, v))
        return false;
    if (*v < 0.0 || *v > MOST_TRACKS_PER_GRAIN || std::floor(*v) != *v)
        return refuseFile(r, line, QStringLiteral("%1 %2 is not a whole number of tracks from 0 to %3")
                                       .arg(QLatin1String(what), token(t, k).trimmed())
                                       .arg(MOST_TRACKS_PER_GRAIN, 0, 'g', 6));
    return true;
}

// A count as the sheet's count cells hold it: digits alone. A file may write
// the whole count 12 as "12.0"; the sheet shows it as 12.
QString countDigits(const QString &written, double value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(written).hasMatch() ? written : QString::number(value, 'f', 0);
}

// A value read is at most hi.
bool atMost(Result &r, int line, const char *what, double v, double hi)
{
    if (v <= hi)
        return true;
    const int digits = DigitsToTellApart(v, hi);
    return refuseFile(r, line, QStringLiteral("%1 %2 is above %3, more than any count has")
                                   .arg(QLatin1String(what))
                                   .arg(v, 0, 'g', digits)
                                   .arg(hi, 0, 'g', digits));
}

// A quantity that is positive by its nature (zeta, rho-d, Nd, an area, an
// error), at most hi.
bool positiveField(Result &r, int line, const QStringList &t, int k, const char *what, double *v,
                   double hi = LARGEST_STORED_VALUE)
{
    if (!decimalField(r, line, t, k, what, v))
        return false;
    if (*v > 0.0)
        return atMost(r, line, what, *v, hi);
    return refuseFile(r, line, QStringLiteral("%1 %2 is not above 0").arg(QLatin1String(what), token(t, k).trimmed()));
}

bool nonNegativeField(Result &r, int line, const QStringList &t, int k, const char *what, double *v, double hi)
{
    if (!decimalField(r, line, t, k, what, v))
        return false;
    if (*v >= 0.0)
        return atMost(r, line, what, *v, hi);
    return refuseFile(r, line, QStringLiteral("%1 %2 is below 0").arg(QLatin1String(what), token(t, k).trimmed()));
}

// Where a number stands: its line and its field there.
struct Field
{
    int line;
    QStringList tokens;
    int k;
};

// zeta, rho-d (times rhoDScale) and Nd of a calibration. Nd divides the
// ages' errors: a count of 0 would make every one of them infinite.
bool calibrationFields(Result &r, const Field &zeta, const Field &rhoD, const Field &nd, double rhoDScale = 1.0)
{
    r.hasCalibration = true;
    r.calibrationLine = rhoD.line;
    if (!positiveField(r, zeta.line, zeta.tokens, zeta.k, "zeta", &r.zeta, LARGEST_ZETA)
        || !positiveField(r, rhoD.line, rhoD.tokens, rhoD.k, "rho-d", &r.rhoD)
        || !noCommaInCount(r, nd.line, nd.tokens, nd.k, "Nd")
        || !positiveField(r, nd.line, nd.tokens, nd.k, "Nd", &r.nd, MOST_DOSIMETER_TRACKS))
        return false;
    if (r.nd < FEWEST_DOSIMETER_TRACKS)
        return refuseFile(r, nd.line, QStringLiteral("Nd %1 is below %2: the dosimeter's tracks counted are at least one")
                                          .arg(r.nd)
                                          .arg(FEWEST_DOSIMETER_TRACKS));
    // Nd is tracks counted, as in the sheet's Nd field: 1.500 is no count
    // (one and a half tracks, or 1500 on a German desktop).
    if (std::floor(r.nd) != r.nd)
        return refuseFile(r, nd.line, QStringLiteral("Nd %1 is not a whole number of tracks")
                                          .arg(token(nd.tokens, nd.k).trimmed()));
    r.rhoD *= rhoDScale;
    if (!atMost(r, rhoD.line, "rho-d", r.rhoD, LARGEST_RHO_D))
        return false;
    if (r.zeta * r.rhoD < SMALLEST_ZETA_RHOD)
        return refuseFile(r, rhoD.line, QStringLiteral("zeta x rho-d %1 is below %2").arg(r.zeta * r.rhoD).arg(SMALLEST_ZETA_RHOD));
    return true;
}

// The next line of the reader as a calibration field.
Field nextField(Reader &in, int k)
{
    const int line = in.at + 1;
    return {line, tokensOf(in.next()), k};
}

// A grain past what the sheet (and a run) can take refuses the whole file:
// taking the first ones would make a sample of part of the grains counted.
// The laser-ablation layout without a zeta s.e. line takes fewer.
bool roomFor(Result &r, int line, int capacity)
{
    if (r.grains.size() < capacity)
        return true;
    const QString holder = capacity == MaxGrains ? QStringLiteral("a sample holds")
                                                 : QStringLiteral("a laser-ablation file without a zeta s.e. line holds");
    return refuseFile(r, line, QStringLiteral("more than %1 grains, where %2 at most %1").arg(capacity).arg(holder));
}

// A grain holding the spontaneous and induced counts of fields ns and ni;
// false when they are no track counts.
bool grainFromCounts(Result &r, int line, const QStringList &t, Grain *g, int ns, int ni)
{
    g->line = line;
    g->nsText = token(t, ns).trimmed();
    g->niText = token(t, ni).trimmed();
    if (!countField(r, line, t, ns, "Ns", &g->ns) || !countField(r, line, t, ni, "Ni", &g->ni))
        return false;
    g->nsText = countDigits(g->nsText, g->ns);
    g->niText = countDigits(g->niText, g->ni);
    if (g->ns + g->ni <= MOST_TRACKS_PER_GRAIN)
        return true;
    return refuseFile(r, line, QStringLiteral("Ns + Ni %1 is above %2 tracks, more than a grain has")
                                   .arg(g->ns + g->ni, 0, 'f', 0)
                                   .arg(MOST_TRACKS_PER_GRAIN, 0, 'f', 0));
}

// A composition in the range of the kinetic parameter the file names (code
// 0 to 5), or within the range any of them has.
bool takeComposition(Result &r, int line, Grain &g, const QStringList &t, int k, int code)
{
    g.hasComposition = true;
    g.compositionText = token(t, k).trimmed();
    if (g.compositionText.count(QLatin1Char(',')) == 1 && !g.compositionText.contains(QLatin1Char('.')))
        g.compositionText.replace(QLatin1Char(','), QLatin1Char('.')); // the sheet's cells hold points
    if (!decimalField(r, line, t, k, "composition", &g.composition))
        return false;
    if (code >= 0 && code <= 5 && !KineticParameterFits(code, g.composition)) {
        const KineticRange range = KineticParameterRange(code);
        return refuseFile(r, line, QStringLiteral("composition %1 lies outside %2 %3 to %4 %5")
                                       .arg(g.compositionText, QLatin1String(range.name))
                                       .arg(range.lo)
                                       .arg(range.hi)
                                       .arg(QLatin1String(range.unit)).trimmed());
    }
    if (CompositionFits(g.composition))
        return true;
    return refuseFile(r, line, QStringLiteral("composition %1 lies outside -%2 to %2")
                                   .arg(g.compositionText)
                                   .arg(LARGEST_COMPOSITION));
}

QString companionLengthFile(const QString &fileName)
{
    QString name = fileName;
    name.remove(QStringLiteral("age"));
    return name + QStringLiteral("len");
}

void takeCompanion(Result &r, const QString &fileName)
{
    r.openedFileName = companionLengthFile(fileName);
    r.fileOpened = QFile::exists(r.openedFileName) ? 1 : 0;
}

// --- Grain tables: HeFTy and EarthChem ---

// The column header at the reader's next line, mapped onto a format; false
// (the file refused naming the header) when it reads no file. Its kinetic
// column gives the grains' compositions their kind.
bool tableHeader(Reader &in, Result &r, const import_columns::Format &format, import_columns::Header *header)
{
    in.next();
    *header = import_columns::readHeader(in.lastRaw(), in.at, format);
    if (!header->ok())
        return refusedAs(r, header->refusal);
    r.notice = header->notReadNotice();
    r.compositions = header->has(Quantity::Kinetic);
    if (r.compositions)
        r.kinPar = header->kineticKind;
    return true;
}

// The next grain row of a table, its fields one per column of the header;
// false at a row of another width (the file refused naming it).
bool tableRow(Reader &in, Result &r, const import_columns::Header &header, QStringList *fields)
{
    QString why;
    if (header.rowFields(in.lastRaw(), in.at, fields, &why))
        return true;
    return refusedAs(r, why);
}

// A grain's composition from its kinetic column; an empty cell is none.
bool compositionOfRow(Result &r, int line, Grain &g, const import_columns::Header &header, const QStringList &t)
{
    const int k = header.column(Quantity::Kinetic);
    if (k < 0 || token(t, k).trimmed().isEmpty())
        return true;
    return takeComposition(r, line, g, t, k, header.kineticKind);
}

// A grain row of counts, read by its header's columns.
bool countedGrain(Reader &in, Result &r, const import_columns::Header &header)
{
    const int lineNo = in.at;
    QStringList t;
    if (!tableRow(in, r, header, &t) || !roomFor(r, lineNo, MaxGrains))
        return false;
    Grain g;
    if (!grainFromCounts(r, lineNo, t, &g, header.column(Quantity::Ns), header.column(Quantity::Ni))
        || !compositionOfRow(r, lineNo, g, header, t))
        return false;
    r.grains << g;
    return true;
}

// --- HeFTy external detector ---

void parseTraditional(Reader &in, Result &r, const QString &fileName)
{
    in.next();
    const Field cal = nextField(in, 0);
    if (!calibrationFields(r, cal, {cal.line, cal.tokens, 2}, {cal.line, cal.tokens, 3}))
        return;
    import_columns::Header header;
    if (!tableHeader(in, r, import_columns::countColumns(), &header))
        return;
    while (!in.atEnd()) {
        if (in.next().isEmpty())
            continue;
        if (!countedGrain(in, r, header))
            return;
    }
    takeCompanion(r, fileName);
}

// --- HeFTy laser ablation ---

struct Calibration
{
    double zetaU = 0.0;
    double error = 0.0;
};

// The zeta and its error on the next line of the reader; false when the
// zeta is not a positive number.
bool readCalibration(Reader &in, Result &r, bool shortenAtLastPoint, Calibration *c)
{
    const int line = in.at + 1;
    QString clean = in.next();
    clean.remove(QLatin1Char('"'));
    QStringList t = tokensOf(clean);
    // Beside a decimal point, commas in the zeta are thousands separators:
    // 1,234.5 is 1234.5.
    if (shortenAtLastPoint && token(t, 0).contains(QLatin1Char('.')))
        t[0].remove(QLatin1Char(','));
    return positiveField(r, line, t, 0, "zeta", &c->zetaU, LARGEST_ZETA)
           && nonNegativeField(r, line, t, 1, "zeta error", &c->error, LARGEST_ZETA);
}

void laserAge(Grain &g, double area, double p, double sigmaP, const Calibration &c, bool withZetaSe)
{
    const double zetaTerm = c.zetaU != 0.0 ? c.error / c.zetaU : 0.0;
    if (g.ns > 0.0) {
        g.age = std::log(1.0 + LaserLambda * c.zetaU * g.ns / (p * area)) / LaserLambda / 1.0e6;
        g.ageError = g.age * std::sqrt(1.0 / g.ns + std::pow(sigmaP / p, 2) + zetaTerm * zetaTerm);
        g.ni = g.age;
    } else if (!withZetaSe) {
        const double n = std::pow(p / sigmaP, 2);
        const double rate = p / (sigmaP * sigmaP * area);
        g.age = 6446.414182111201 * std::log(1.0 + 0.5 * c.zetaU * 1.55125e-10 * rate / (n + 0.5));
        g.ageError = g.age * std::sqrt(2.0 + 1.0 / (n + 0.5) + zetaTerm * zetaTerm);
        g.ni = n;
    } else {
        const double n = p * p / (sigmaP * sigmaP);
        const double rho = p / (sigmaP * sigmaP * area);
        g.age = std::log(1.0 + LaserLambda * c.zetaU * rho * 0.5 / (n + 0.5)) / LaserLambda / 1.0e6;
        g.ageError = g.age * std::sqrt(2.0 + std::pow(sigmaP / p, 2) + zetaTerm * zetaTerm);
        g.ni = n;
    }
    g.niErr = g.ageError;
    g.laserAblation = true;
}

// An area or ratio far off the scale gives an age of nan or infinity, or
// one older than the Earth.
bool laserAgeFits(Result &r, int line, const Grain &g)
{
    const auto fits = [](double v) { return v >= 0.0 && v <= OLDEST_TIME_MA; };
    if (fits(g.age) && fits(g.ageError))
        return true;
    return refuseFile(r, line, QStringLiteral("area and ratio give the age %1 +- %2 Ma, outside 0 to %3 Ma")
                                   .arg(g.age, 0, 'g', 6)
                                   .arg(g.ageError, 0, 'g', 6)
                                   .arg(OLDEST_TIME_MA));
}

void parseLaser(Reader &in, Result &r, const QString &fileName, bool withZetaSe)
{
    Calibration c;
    if (!withZetaSe)
        in.next();
    if (!readCalibration(in, r, withZetaSe, &c))
        return;
    import_columns::Header header;
    if (!tableHeader(in, r, import_columns::laserCountColumns(), &header))
        return;
    const int capacity = withZetaSe ? MaxGrains : MaxLaGrains;
    while (!in.atEnd()) {
        const int lineNo = in.at + 1;
        const QString line = in.next();
        if (withZetaSe && line.contains(QLatin1String("length")))
            break;
        if (line.isEmpty())
            continue;
        QStringList t;
        if (!tableRow(in, r, header, &t) || !roomFor(r, lineNo, capacity))
            return;
        Grain g;
        g.nsText = token(t, header.column(Quantity::Ns));
        double area = 0.0, p = 0.0, sigmaP = 0.0;
        if (!countField(r, lineNo, t, header.column(Quantity::Ns), "Ns", &g.ns)
            || !positiveField(r, lineNo, t, header.column(Quantity::Area), "area", &area, LARGEST_LASER_SPOT_UM2)
            || !positiveField(r, lineNo, t, header.column(Quantity::Ratio), "ratio", &p, MOST_PPM)
            || !positiveField(r, lineNo, t, header.column(Quantity::RatioError), "ratio error", &sigmaP, MOST_PPM)
            || !compositionOfRow(r, lineNo, g, header, t))
            return;
        g.nsText = countDigits(g.nsText.trimmed(), g.ns);
        laserAge(g, area, p, sigmaP, c, withZetaSe);
        if (!laserAgeFits(r, lineNo, g))
            return;
        r.grains << g;
    }
    if (withZetaSe) {
        r.openedFileName = fileName;
        r.fileOpened = 1;
    } else {
        takeCompanion(r, fileName);
    }
}

void parseHeFTy(Reader &in, Result &r, const QString &fileName)
{
    r.runName = in.lines.value(0);
    r.sampleName = r.runName;
    if (!in.seek([](const QString &l) { return l.contains(QLatin1String("Zeta")) || l.contains(QLatin1String("zeta")); })) {
        refuseMissing(r, in, QStringLiteral("zeta line"));
        return;
    }
    const QString zetaLine = in.next();
    const bool traditional = zetaLine.contains(QLatin1String("Traditional"));
    const bool laser = zetaLine.contains(QLatin1String("LAICPMS"));
    r.marrick = zetaLine.contains(QLatin1String("zeta s.e."));
    if (!traditional && !laser && !r.marrick) {
        refuseFile(r, in.at, QStringLiteral("the zeta line names no calibration read here (Traditional, LAICPMS "
                                            "or zeta s.e.)"));
        return;
    }
    r.variant = traditional ? 'E' : (r.marrick ? 'M' : 'L');
    if (traditional)
        parseTraditional(in, r, fileName);
    else
        parseLaser(in, r, fileName, r.marrick);
    r.complete = true;
}

// --- TrackKey ---

// A grain row's composition columns: Cl in wt % (token 9), a value of no
// named kind (token 10) and Dpar (token 11); a column not measured holds 0.
const int TrackKeyFirstComposition = 9, TrackKeyLastComposition = 11;
const int TrackKeyRowFields = TrackKeyLastComposition + 1;

bool holdsComposition(const QStringList &t, int k)
{
    double v = 0.0;
    return decimalText(token(t, k).trimmed(), &v) && v != 0.0;
}

// The column that holds the file's compositions: the first that any grain
// fills, whether written 2 or 2.0; -1 when none does. A row of another
// width has its fields shifted: it tells no column (it is refused at its
// own line), lest a good row be refused for standing apart from it.
int trackKeyCompositionColumn(const QVector<QStringList> &rows)
{
    for (int k = TrackKeyFirstComposition; k <= TrackKeyLastComposition; ++k)
        for (const QStringList &t : rows)
            if (t.size() == TrackKeyRowFields && holdsComposition(t, k))
                return k;
    return -1;
}

QString trackKeyColumnName(int k)
{
    switch (k) {
    case 9: return QStringLiteral("field %1 (Cl wt %)").arg(k + 1);
    case 11: return QStringLiteral("field %1 (Dpar)").arg(k + 1);
    default: return QStringLiteral("field %1").arg(k + 1);
    }
}

// A grain row's compositions read by their columns: 0 there is "not
// measured". A value in the column of no named kind, or two kinds on one
// grain, cannot be told apart from a slip: the file is refused at its line
// rather than one of them dropped. A grain giving its composition in
// another column than the file's grains would mix two kinds in one mean.
bool compositionColumnsOfRow(Result &r, int line, const QStringList &t, int column)
{
    // A composition field is a number (0: not measured); nan or a word is
    // no "not measured".
    for (int k = TrackKeyFirstComposition; k <= TrackKeyLastComposition; ++k) {
        double v = 0.0;
        const QString text = token(t, k).trimmed();
        if (!text.isEmpty() && !decimalText(text, &v))
            return refuseFile(r, line, QStringLiteral("%1 \"%2\" is not a decimal number").arg(trackKeyColumnName(k), text));
    }
    const int unnamed = 10;
    if (holdsComposition(t, unnamed))
        return refuseFile(r, line, QStringLiteral("field %1 holds %2, a composition of no named kind (Cl wt % stands "
                                                  "in field %3, Dpar in field %4)")
                                       .arg(unnamed + 1)
                                       .arg(token(t, unnamed).trimmed())
                                       .arg(TrackKeyFirstComposition + 1)
                                       .arg(TrackKeyLastComposition + 1));
    if (holdsComposition(t, TrackKeyFirstComposition) && holdsComposition(t, TrackKeyLastComposition))
        return refuseFile(r, line, QStringLiteral("Cl %1 in field %2 and Dpar %3 in field %4: a grain gives one kind "
                                                  "of composition")
                                       .arg(token(t, TrackKeyFirstComposition).trimmed())
                                       .arg(TrackKeyFirstComposition + 1)
                                       .arg(token(t, TrackKeyLastComposition).trimmed())
                                       .arg(TrackKeyLastComposition + 1));
    for (int k = TrackKeyFirstComposition; k <= TrackKeyLastComposition; ++k)
        if (k != column && holdsComposition(t, k))
            return refuseFile(r, line, QStringLiteral("composition %1 stands in %2, where the other grains give theirs "
                                                      "in %3")
                                           .arg(token(t, k).trimmed(), trackKeyColumnName(k), trackKeyColumnName(column)));
    return true;
}

// The number of grains the first line announces before its first quote:
// digits only (no sign, point or word), at most what a sample holds.
bool announcedGrains(Result &r, const QString &firstLine, int *announced)
{
    const QString text = firstLine.split(QLatin1Char('"')).value(0).trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool whole = false;
    *announced = text.toInt(&whole);
    if (digits.match(text).hasMatch() && whole && *announced <= MaxGrains)
        return true;
    return refuseFile(r, 1, QStringLiteral("the number of grains \"%1\" is not a whole number from 0 to %2")
                                .arg(text)
                                .arg(MaxGrains));
}

// Lines past the grains announced: a grain row there would be lost.
bool nothingPastTheAnnouncedGrains(Result &r, Reader &in, int announced)
{
    if (!in.seek([](const QString &l) { return !l.trimmed().isEmpty(); }))
        return true;
    return refuseFile(r, in.at + 1, QStringLiteral("a line past the %1 grains announced on line 1").arg(announced));
}

void parseTrackKey(Reader &in, Result &r, const QString &fileName)
{
    const QString firstLine = in.next();
    const QStringList pieces = firstLine.split(QLatin1Char('"'));
    int announced = 0;
    if (!announcedGrains(r, firstLine, &announced))
        return;
    r.sampleName = pieces.value(7);
    // zeta, rho-d (in 1e5 tracks/cm2) and Nd stand on three lines of their own.
    const Field zeta = nextField(in, 1), rhoD = nextField(in, 3), nd = nextField(in, 4);
    if (!calibrationFields(r, zeta, rhoD, nd, 100000.0))
        return;
    in.next();
    QVector<QStringList> rows;
    QVector<int> rowLines;
    for (int i = 0; i < announced && !in.atEnd(); ++i) {
        rowLines << in.at + 1;
        rows << tokensOf(in.next());
    }
    // Each column is read as what it is: Cl turns compositions on with
    // Cl in wt %, Dpar with Dpar.
    const int column = trackKeyCompositionColumn(rows);
    if (column == TrackKeyFirstComposition || column == TrackKeyLastComposition) {
        r.compositions = true;
        r.kinPar = column == TrackKeyFirstComposition ? 3 : 0;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const int lineNo = rowLines[i];
        const QStringList &t = rows[i];
        // A TrackKey file has no column header: its fields stand in their
        // documented order, and a row of another width would give one of
        // them from a neighbouring column, or drop one.
        if (t.size() != TrackKeyRowFields) {
            refuseFile(r, lineNo, QStringLiteral("%1 fields where a grain row gives %2").arg(t.size()).arg(TrackKeyRowFields));
            return;
        }
        if (!roomFor(r, lineNo, MaxGrains))
            return;
        Grain g;
        if (!grainFromCounts(r, lineNo, t, &g, 1, 2))
            return;
        if (!compositionColumnsOfRow(r, lineNo, t, column))
            return;
        // A grain whose composition was not measured has none: it stays out
        // of the sample's mean instead of counting as 0.
        if (r.compositions && holdsComposition(t, column) && !takeComposition(r, lineNo, g, t, column, r.kinPar))
            return;
        r.grains << g;
    }
    if (r.grains.size() < announced)
        refuseFile(r, in.at, QStringLiteral("%1 grains announced, %2 read").arg(announced).arg(r.grains.size()));
    else
        nothingPastTheAnnouncedGrains(r, in, announced);
    r.openedFileName = fileName;
    r.fileOpened = 1;
    r.complete = true;
}

// --- EarthChem ---

double feetOrMetres(const QString &line, double value)
{
    const bool feet = line.contains(QLatin1String("eet")) || line.contains(QLatin1Char('\''));
    return feet ? value * 0.3048 : value;
}

// The sample's elevation in metres from a depth (sign -1) or elevation
// (sign 1) line, within what the count sheet's Z field takes.
bool elevationField(Result &r, int lineNo, const QString &line, const char *what, double sign)
{
    double value = 0.0;
    if (!decimalField(r, lineNo, tokensOf(line), 1, what, &value))
        return false;
    const double metres = sign * feetOrMetres(line, value);
    if (!ElevationFits(metres))
        return refuseFile(r, lineNo, QStringLiteral("%1 %2 gives an elevation of %3 m, outside -%4 to %4 m")
                                         .arg(QLatin1String(what), token(tokensOf(line), 1).trimmed())
                                         .arg(metres, 0, 'g', 8)
                                         .arg(LARGEST_ELEVATION_M, 0, 'g', 6));
    r.hasElevation = true;
    r.elevation = metres;
    return true;
}

void parseEarthChem(Reader &in, Result &r, const QString &fileName)
{
    r.openedFileName = fileName;
    r.fileOpened = 1;
    auto missing = [&](const char *what) { refuseMissing(r, in, QStringLiteral("%1 line").arg(QLatin1String(what))); };
    if (!in.seek([](const QString &l) { return l.contains(QLatin1String("Sample Number:")); }))
        return missing("\"Sample Number:\"");
    r.sampleName = token(tokensOf(in.next()), 2);
    bool dataFound = false;
    while (!in.atEnd() && !dataFound) {
        const QString line = in.next();
        const QStringList t = tokensOf(line);
        if (line.contains(QLatin1String("epth:"))) {
            if (!elevationField(r, in.at, line, "depth", -1.0))
                return;
        } else if (line.contains(QLatin1String("Elev"))) {
            if (!elevationField(r, in.at, line, "elevation", 1.0))
                return;
        } else if (line.contains(QLatin1String("Upper strat age:")) || line.contains(QLatin1String("Lower strat age:"))) {
            const bool upper = line.contains(QLatin1String("Upper"));
            double age = 0.0;
            if (!decimalField(r, in.at, t, 3, "stratigraphic age", &age))
                return;
            if (age < 0.0 || age > OLDEST_TIME_MA)
                return (void)refuseFile(r, in.at, QStringLiteral("stratigraphic age %1 Ma is not from 0 to %2").arg(age).arg(OLDEST_TIME_MA));
            (upper ? r.hasStratUpper : r.hasStratLower) = true;
            (upper ? r.stratUpper : r.stratLower) = float(age);
        }
        dataFound = line.contains(QLatin1String("*** AFT Data ***"));
    }
    if (!dataFound)
        return missing("\"*** AFT Data ***\"");
    auto noCounts = [&r] {
        r.grains.clear();
        r.compositions = false;
    };
    if (!in.seek([](const QString &l) { return l.contains(QLatin1String("Etch method:")) || l.contains(QLatin1String("alen:")); }))
        return missing("\"Etch method:\"");
    QString line = in.next();
    if (line.contains(QLatin1String("alen:")))
        return noCounts();
    if (line.contains(QLatin1String("5.0M")))
        r.inUCL = 1;
    else if (line.contains(QLatin1String("5.5M")))
        r.inUCL = 0;
    if (!in.seek([](const QString &l) { return l.contains(QLatin1String("zeta:")) || l.contains(QLatin1String("alen:")); }))
        return missing("\"zeta:\"");
    line = in.next();
    if (line.contains(QLatin1String("alen:")))
        return noCounts();
    const Field zeta{in.at, tokensOf(line), 1};
    in.next();
    const Field rhoD = nextField(in, 1), nd = nextField(in, 1);
    if (!calibrationFields(r, zeta, rhoD, nd))
        return;
    import_columns::Header header;
    if (!tableHeader(in, r, import_columns::countColumns(), &header))
        return;
    while (!in.atEnd()) {
        const QString row = in.next();
        if (row.contains(QLatin1String("aLen:")) || row.contains(QLatin1String("%Ro")))
            break;
        if (row.isEmpty())
            continue;
        if (!countedGrain(in, r, header))
            return;
    }
    r.complete = true;
}

// Whatever the kind of file, the sample has compositions when its grains
// carry them: the sheet then shows them, takes their mean and saves it with
// the kind the file names.
void takeCompositionsOfGrains(Result &r)
{
    r.compositions = std::any_of(r.grains.cbegin(), r.grains.cend(), [](const Grain &g) { return g.hasComposition; });
}

// The calibration dates the counted grains to a central age within the age of
// the Earth: zeta or rho-d a few times too large (5e4 for 350) give every
// grain some 10,000 Ma, which the sheet could then not save.
void refuseAgesBeyondTheEarth(Result &r)
{
    if (!r.refusal.isEmpty() || !r.hasCalibration || r.variant == 'L' || r.variant == 'M' || r.grains.isEmpty())
        return;
    QVector<double> ns, ni;
    for (const Grain &g : r.grains) {
        ns << g.ns;
        ni << g.ni;
    }
    const double age = ftages::centralAge(ns.constData(), ni.constData(), ns.size(), r.nd, r.zeta, r.rhoD).age;
    if (!(age > OLDEST_TIME_MA))
        return;
    refuseFile(r, r.calibrationLine,
               QStringLiteral("zeta %1 and rho-d %2 date the grains to a central age of %3 Ma, older than the "
                              "Earth (%4 Ma)")
                   .arg(r.zeta, 0, 'g', 6)
                   .arg(r.rhoD, 0, 'g', 6)
                   .arg(age, 0, 'f', 0)
                   .arg(OLDEST_TIME_MA));
}

} // namespace

int kindOf(const QString &fileName)
{
    if (fileName.contains(QLatin1String("-earthchem")))
        return EarthChemKind;
    if (fileName.endsWith(QLatin1String(".GRA")))
        return TrackKeyKind;
    return HeFTyKind;
}

QString fieldsOfLine(const QString &line)
{
    if (!line.contains(QLatin1Char('\t')))
        return line.simplified();
    QStringList cells = line.split(QLatin1Char('\t'));
    for (QString &cell : cells)
        cell = cell.simplified();
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(QLatin1Char(' '));
}


QStringList fileLines(const QByteArray &bytes)
{
    QStringList lines;
    QString problem;
    return decodeOutsideText(bytes, &lines, &problem) ? lines : QStringList();
}

QString cleanLine(const QString &line, int kind)
{
    QString clean = fieldsOfLine(line);
    // A comma separates TrackKey's fields; elsewhere it is read by the field
    // it stands in (a decimal comma, or a thousands separator that no count
    // may hold).
    if (kind == TrackKeyKind)
        clean.replace(QLatin1Char(','), QLatin1Char('\t'));
    return clean;
}

QStringList cleanLines(const QByteArray &bytes, int kind)
{
    QStringList lines = fileLines(bytes);
    for (QString &line : lines)
        line = cleanLine(line, kind);
    return lines;
}

QString token(const QStringList &tokens, int k)
{
    return k >= 0 && k < tokens.size() ? tokens[k] : QString();
}

double number(const QStringList &tokens, int k)
{
    return token(tokens, k).trimmed().toDouble();
}

namespace {
Result parseTabbed(const QStringList &lines, int kind, const QString &fileName);
} // namespace

Result parse(const QStringList &lines, int kind, const QString &fileName)
{
    // A spreadsheet's CSV of a HeFTy or EarthChem file is read as the
    // tab-separated file it was saved from; TrackKey's commas are its own.
    const import_columns::Separator separator =
        kind == TrackKeyKind ? import_columns::Separator::TabsOrBlanks : import_columns::separatorOf(lines);
    Result r = parseTabbed(import_columns::tabSeparated(lines, separator), kind, fileName);
    if (!r.refusal.isEmpty())
        r.refusal += import_columns::separatorNote(separator);
    return r;
}

namespace {

Result parseTabbed(const QStringList &lines, int kind, const QString &fileName)
{
    Result r;
    r.kind = kind;
    r.openedFileName = fileName;
    QStringList clean = lines;
    for (QString &line : clean)
        line = cleanLine(line, kind);
    Reader in{clean, lines};
    switch (kind) {
    case TrackKeyKind: parseTrackKey(in, r, fileName); break;
    case EarthChemKind: parseEarthChem(in, r, fileName); break;
    default: parseHeFTy(in, r, fileName); break;
    }
    takeCompositionsOfGrains(r);
    refuseAgesBeyondTheEarth(r);
    // A TrackKey line's commas became tabs to part its fields: a value the
    // refusal quotes shows them as the file holds them.
    if (kind == TrackKeyKind)
        r.refusal.replace(QLatin1Char('\t'), QLatin1Char(','));
    return r;
}

} // namespace

} // namespace count_import
