// Batch conversion of fission-track sample exports of the program HeFTy
// (external-detector counts, and laser-ablation "LAICPMS Ratio" and
// "LAICPMS-Uppm" data) into this program's sample data files, one beside
// each input. Laser-ablation ages get equivalent induced counts first.

#include "mainwindow.h"

#include "fission_track_ages.h"
#include "import_columns.h"
#include "input_limits.h"
#include "text_reading.h"
#include "ni_calibration.h"
#include "set_up_fix.h"
#include "text_file_bytes.h"
#include "user_prompts.h"

#include <QDir>
#include <QFile>
#include "checked_save_file.h"
#include "file_set_save.h"
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct RunningMean
{
    double mean = 0.0, sum = 0.0, variance = 0.0;
    int n = 0;
    // Sample statistics (sum of squared deviations) and the population
    // variance, both updated one value at a time.
    void add(double x)
    {
        ++n;
        const double d = x - mean;
        variance = (1.0 - 1.0 / n) * (variance + d * d / n);
        mean += d / n;
        sum += d * (x - mean);
    }
    double sampleSD() const { return n > 1 ? std::sqrt(sum / (n - 1)) : 0.0; }
    double populationSD() const { return std::sqrt(variance); }
};

struct HeftySample
{
    bool strat = false;
    float upperAge = 0.0f, lowerAge = 0.0f;
    int etchant = 1;
    bool laserAblation = false;
    QString suffix;
    float zeta = 0.0f, rhoD = 0.0f, nd = 0.0f;
    int rhoDLine = 0;
    std::vector<double> ns, ni, age, ageError, grainKinetic;
    std::vector<double> length, angle, lengthKinetic; // a kinetic value of NaN: none given
    RunningMean kinetic;
    // The sample's kinetic value is the mean of the values given: a cell
    // left empty is no value, not 0.
    void addKinetic(double v)
    {
        if (!std::isnan(v))
            kinetic.add(float(v));
    }
};

// The export's lines with their numbers, fields split at single tabs.
class ExportLines
{
public:
    explicit ExportLines(const QStringList &lines) : m_lines(lines) {}
    bool atEnd() const { return m_next >= m_lines.size(); }
    int lineNumber() const { return m_next; } // 1-based number of the line taken last
    QString take() { return m_lines.value(m_next++); }
    static QStringList fields(const QString &line) { return line.split(QLatin1Char('\t')); }
    // Takes lines until one contains text (any case); false at the end.
    bool takeUntil(const QString &text, QString *line)
    {
        while (!atEnd()) {
            *line = take();
            if (line->contains(text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

private:
    QStringList m_lines;
    int m_next = 0;
};

// What one number of the export may be: its name for a message and its
// physical range.
struct FieldRule
{
    const char *what;
    double lo, hi;
    bool emptyIsNone;    // an optional value left empty: no value (NaN), never 0
    bool aboveLo = false; // lo itself is refused (a quantity that is positive)
    bool hiIsSlip = false; // hi is no natural bound, only far beyond any value met
    bool belowHi = false;  // hi itself is refused (rmr0 must stay below 1)
    bool tracksCounted = false; // a whole number never written with points between thousands
};

const FieldRule StratAgeRule{"stratigraphic age (Ma)", 0.0, OLDEST_TIME_MA, false};
const FieldRule ZetaRule{"zeta", 0.0, LARGEST_ZETA, false, true, true};
const FieldRule RhoDRule{"rho-d", 0.0, LARGEST_RHO_D, false, true, true};
const FieldRule NdRule{"Nd", FEWEST_DOSIMETER_TRACKS, MOST_DOSIMETER_TRACKS, false, false, true, false, true};
const FieldRule CountRule{"track count", 0.0, MOST_TRACKS_PER_GRAIN, false, false, false, false, true};
const FieldRule AgeRule{"age (Ma)", 0.0, OLDEST_TIME_MA, false};
const FieldRule AgeErrorRule{"age error (Ma)", 0.0, OLDEST_TIME_MA, false};
const FieldRule LengthRule{"track length (um)", 0.0, LONGEST_TRACK_UM, false, true};
const FieldRule AngleRule{"c-axis angle (degrees)", 0.0, LARGEST_C_AXIS_ANGLE, false};

// A grain's or track's kinetic value in the range of the export's kinetic
// parameter: their mean becomes the sample's kinetic value.
FieldRule kineticRule(int kineticType)
{
    static const char *const names[] = {"kinetic value (Dpar, um)", "kinetic value (Cl, apfu)",
                                        "kinetic value (OH, apfu)", "kinetic value (Cl, wt %)",
                                        "kinetic value (rmr0)", "kinetic value (effective Cl, apfu)"};
    const KineticRange range = KineticParameterRange(kineticType);
    return {names[kineticType >= 0 && kineticType <= 5 ? kineticType : 5], range.lo, range.hi, true, range.loOpen, false,
            range.hiOpen};
}

// Field i of the line taken last as a decimal number within the rule's
// range (an empty optional one gives NaN, no value); false with *error
// ("line N: ...") otherwise.
bool fieldNumber(const ExportLines &in, const QStringList &f, int i, const FieldRule &rule, double *v, QString *error)
{
    const QString text = f.value(i).trimmed();
    *v = 0.0;
    if (text.isEmpty() && rule.emptyIsNone) {
        *v = std::nan("");
        return true;
    }
    if (rule.tracksCounted && CountWithThousandsPoints(text.toUtf8().constData())) {
        *error = QObject::tr("line %1: %2")
                     .arg(in.lineNumber())
                     .arg(QString::fromStdString(ThousandsPointsRefusal(rule.what, text.toUtf8().constData())));
        return false;
    }
    // A lone comma in a measured value is a decimal comma, as the count and
    // length imports read it; a track count is a whole number.
    if (!(rule.tracksCounted ? parseDecimalText(text, v) : import_columns::decimalText(text, v))) {
        *error = QObject::tr("line %1: %2 \"%3\" is not a decimal number").arg(in.lineNumber()).arg(rule.what, text);
        return false;
    }
    const bool below = *v < rule.lo || (rule.aboveLo && *v == rule.lo);
    if (!below && (rule.belowHi ? *v < rule.hi : *v <= rule.hi))
        return true;
    if (rule.hiIsSlip && !below)
        *error = QObject::tr("line %1: %2 %3 is above %4, more than any count has")
                     .arg(in.lineNumber())
                     .arg(rule.what, text)
                     .arg(rule.hi, 0, 'g', 6);
    else if (rule.hi < LARGEST_STORED_VALUE && !rule.hiIsSlip)
        *error = QObject::tr("line %1: %2 %3 lies outside %4 to %5")
                     .arg(in.lineNumber())
                     .arg(rule.what, text)
                     .arg(rule.lo, 0, 'g', 6)
                     .arg(rule.hi, 0, 'g', 6);
    else if (below)
        *error = QObject::tr("line %1: %2 %3 is %4 %5")
                     .arg(in.lineNumber())
                     .arg(rule.what, text, rule.aboveLo ? QObject::tr("not above") : QObject::tr("below"))
                     .arg(rule.lo, 0, 'g', 6);
    else
        *error = QObject::tr("line %1: %2 %3 lies beyond %4, the largest magnitude a sample file keeps")
                     .arg(in.lineNumber())
                     .arg(rule.what, text)
                     .arg(rule.hi, 0, 'g', 6);
    return false;
}

// A track count: a whole number as well.
bool countNumber(const ExportLines &in, const QStringList &f, int i, double *v, QString *error)
{
    if (!fieldNumber(in, f, i, CountRule, v, error))
        return false;
    if (std::floor(*v) == *v)
        return true;
    *error = QObject::tr("line %1: track count %2 is not a whole number").arg(in.lineNumber()).arg(f.value(i).trimmed());
    return false;
}

// Field 1 of the next line, single precision as the sample file keeps it.
bool nextLineValue(ExportLines &in, const FieldRule &rule, float *v, QString *error)
{
    const QStringList f = ExportLines::fields(in.take());
    double value = 0.0;
    if (!fieldNumber(in, f, 1, rule, &value, error))
        return false;
    *v = float(value);
    return true;
}

// Header part: stratigraphic ages, etchant, method, zeta and dosimeter, up
// to the grain table's column header. False with *error.
bool readHeader(ExportLines &in, HeftySample &s, QString *error)
{
    QString line;
    bool etch = false;
    while (!in.atEnd()) {
        line = in.take();
        if (line.contains(QLatin1String("Etch"), Qt::CaseInsensitive)) {
            etch = true;
            break;
        }
        if (line.contains(QLatin1String("Upper"), Qt::CaseInsensitive)) {
            double upper = 0.0;
            if (!fieldNumber(in, ExportLines::fields(line), 1, StratAgeRule, &upper, error)
                || !nextLineValue(in, StratAgeRule, &s.lowerAge, error))
                return false;
            s.upperAge = float(upper);
            s.strat = true;
        }
    }
    if (!etch) {
        *error = QObject::tr("no line naming the etchant (\"Etch\")");
        return false;
    }
    if (ExportLines::fields(line).size() < 2) {
        *error = QObject::tr("line %1: the etchant line has no tab-separated value; HeFTy exports separate their "
                             "fields by tabs")
                     .arg(in.lineNumber());
        return false;
    }
    s.etchant = ExportLines::fields(line).value(1) == QLatin1String("5.5M") ? 0 : 1;
    const QString method = in.take();
    if (method.contains(QLatin1String("Traditional"))) {
        s.suffix = QStringLiteral("_EDM");
    } else if (method.contains(QLatin1String("LAICPMS Ratio"))) {
        s.laserAblation = true;
        s.suffix = QStringLiteral("_LAICPMS_Ratio");
    } else if (method.contains(QLatin1String("LAICPMS-Uppm"))) {
        s.laserAblation = true;
        s.suffix = QStringLiteral("_LAICPMS_Uppm");
    }
    if (!nextLineValue(in, ZetaRule, &s.zeta, error))
        return false;
    in.take();
    if (!s.laserAblation && !nextLineValue(in, RhoDRule, &s.rhoD, error))
        return false;
    s.rhoDLine = in.lineNumber();
    if (!s.laserAblation && !nextLineValue(in, NdRule, &s.nd, error))
        return false;
    if (!s.laserAblation && double(s.zeta) * s.rhoD < SMALLEST_ZETA_RHOD) {
        *error = QObject::tr("line %1: zeta x rho-d %2 is below %3").arg(in.lineNumber() - 1).arg(double(s.zeta) * s.rhoD)
                     .arg(SMALLEST_ZETA_RHOD);
        return false;
    }
    return true;
}

// A table's column header, the line taken next, mapped onto its format; the
// columns it does not read are added to *notices. False with *error when it
// reads no table.
bool tableHeader(ExportLines &in, const import_columns::Format &format, import_columns::Header *header,
                 QStringList *notices, QString *error)
{
    const QString line = in.take();
    *header = import_columns::readHeader(line, in.lineNumber(), format);
    if (!header->ok()) {
        *error = header->refusal;
        return false;
    }
    if (!header->notReadNotice().isEmpty())
        *notices << header->notReadNotice();
    return true;
}

// A row's kinetic value from its header's kinetic column: NaN (none) when
// the header names none or the cell is empty.
bool kineticOfRow(const ExportLines &in, const import_columns::Header &header, const QStringList &f, double *kinetic,
                  QString *error)
{
    *kinetic = std::nan("");
    const int k = header.column(import_columns::Quantity::Kinetic);
    return k < 0 || fieldNumber(in, f, k, kineticRule(header.kineticKind), kinetic, error);
}

// The grain rows up to the "aLen" line, every row that holds something read
// as a grain by the columns its header names. False with *error when a row
// has another width than the header, or when there is no "aLen" line.
bool readGrains(ExportLines &in, HeftySample &s, const import_columns::Header &header, QString *error)
{
    using import_columns::Quantity;
    while (!in.atEnd()) {
        const QString line = in.take();
        if (line.contains(QLatin1String("aLen"), Qt::CaseInsensitive))
            return true;
        // A blank line is no grain row.
        if (line.trimmed().isEmpty())
            continue;
        QStringList f;
        if (!header.rowFields(line, in.lineNumber(), &f, error))
            return false;
        if (int(s.ns.size()) == MOST_COUNTED_GRAINS) {
            *error = QObject::tr("line %1: grain %2, but a sample file holds at most %3 grains; nothing is written")
                         .arg(in.lineNumber())
                         .arg(MOST_COUNTED_GRAINS + 1)
                         .arg(MOST_COUNTED_GRAINS);
            return false;
        }
        double ns = 0.0, ni = 0.0, age = 0.0, minus = 0.0, plus = 0.0, kinetic = 0.0;
        if (!countNumber(in, f, header.column(Quantity::Ns), &ns, error) || !kineticOfRow(in, header, f, &kinetic, error))
            return false;
        if (s.laserAblation) {
            if (!fieldNumber(in, f, header.column(Quantity::Age), AgeRule, &age, error)
                || !fieldNumber(in, f, header.column(Quantity::AgeErrorBelow), AgeErrorRule, &minus, error)
                || !fieldNumber(in, f, header.column(Quantity::AgeErrorAbove), AgeErrorRule, &plus, error))
                return false;
            s.age.push_back(age);
            s.ageError.push_back((minus + plus) / 2.0);
        } else if (!countNumber(in, f, header.column(Quantity::Ni), &ni, error)) {
            return false;
        } else if (ns + ni > MOST_TRACKS_PER_GRAIN) {
            // The run refuses a grain of more tracks, naming only the sample file.
            *error = QObject::tr("line %1: track counts %2 + %3 are above %4 tracks, more than a grain has")
                         .arg(in.lineNumber())
                         .arg(ns, 0, 'f', 0)
                         .arg(ni, 0, 'f', 0)
                         .arg(MOST_TRACKS_PER_GRAIN, 0, 'f', 0);
            return false;
        }
        s.ns.push_back(ns);
        s.ni.push_back(ni);
        s.grainKinetic.push_back(float(kinetic));
        s.addKinetic(kinetic);
    }
    *error = QObject::tr("no line \"aLen\" after the grain table");
    return false;
}

// The track rows after the "Length" line, read by the columns that line
// names. The tracks' kinetic values are of the grains' kind: a sample has
// one. *kineticType becomes the tracks' kind when they give one.
bool readLengths(ExportLines &in, HeftySample &s, const import_columns::Header &grains, int *kineticType,
                 QStringList *notices, QString *error)
{
    using import_columns::Quantity;
    QString line;
    if (!in.takeUntil(QStringLiteral("Length"), &line)) {
        *error = QObject::tr("no line \"Length\" heading the track lengths");
        return false;
    }
    const import_columns::Header header =
        import_columns::readHeader(line, in.lineNumber(), import_columns::convertedTrackColumns());
    if (!header.ok()) {
        *error = header.refusal;
        return false;
    }
    if (!header.notReadNotice().isEmpty())
        *notices << header.notReadNotice();
    if (header.has(Quantity::Kinetic) && grains.has(Quantity::Kinetic) && header.kineticKind != grains.kineticKind) {
        *error = QObject::tr("line %1: the tracks give %2 where the grains (line %3) give %4: a sample has one kind "
                             "of kinetic value")
                     .arg(header.line)
                     .arg(header.nameOf(Quantity::Kinetic))
                     .arg(grains.line)
                     .arg(grains.nameOf(Quantity::Kinetic));
        return false;
    }
    if (header.has(Quantity::Kinetic))
        *kineticType = header.kineticKind;
    while (!in.atEnd()) {
        const QString row = in.take();
        if (row.trimmed().isEmpty())
            continue;
        QStringList f;
        if (!header.rowFields(row, in.lineNumber(), &f, error))
            return false;
        if (int(s.length.size()) == MOST_TRACK_LENGTHS) {
            *error = QObject::tr("line %1: track %2, but a sample file holds at most %3 lengths; nothing is written")
                         .arg(in.lineNumber())
                         .arg(MOST_TRACK_LENGTHS + 1)
                         .arg(MOST_TRACK_LENGTHS);
            return false;
        }
        // The kinetic value written for a track is the one its mean takes.
        double length = 0.0, angle = 0.0, kinetic = 0.0;
        if (!fieldNumber(in, f, header.column(Quantity::Length), LengthRule, &length, error)
            || !fieldNumber(in, f, header.column(Quantity::Angle), AngleRule, &angle, error)
            || !kineticOfRow(in, header, f, &kinetic, error))
            return false;
        s.length.push_back(length);
        s.angle.push_back(angle);
        s.lengthKinetic.push_back(float(kinetic));
        s.addKinetic(kinetic);
    }
    return true;
}

// The calibration dates the counted grains to a central age within the age
// of the Earth: a zeta or rho-d a few times too large is named at the
// export's rho-d line, not at a line of a file that is never written.
bool countsDateWithinTheEarth(HeftySample &s, QString *error)
{
    if (s.laserAblation || s.ns.empty())
        return true;
    ftages::CentralAgeOptions options;
    options.noInducedAsOneGrain = true;
    const double age =
        ftages::centralAge(s.ns.data(), s.ni.data(), int(s.ns.size()), s.nd, s.zeta, s.rhoD, options).age;
    if (!(age > OLDEST_TIME_MA))
        return true;
    *error = QObject::tr("line %1: zeta %2 and rho-d %3 date the grains to a central age of %4 Ma, older than the "
                         "Earth (%5 Ma)")
                 .arg(s.rhoDLine)
                 .arg(double(s.zeta), 0, 'g', 6)
                 .arg(double(s.rhoD), 0, 'g', 6)
                 .arg(age, 0, 'f', 0)
                 .arg(OLDEST_TIME_MA);
    return false;
}

QString g(double v)
{
    return QString::asprintf("%g", v);
}

// A grain's or track's kinetic value as the last field of its line; none
// given leaves the field out, as the sample file's reader takes it.
QString kineticField(double v)
{
    return std::isnan(v) ? QString() : QLatin1Char(' ') + g(v);
}

// Output beside the input: the path without its file name's extension, then
// "Corvane.txt".
QString stemOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.left(dot) : path;
}

QString sampleDataText(const QString &name, HeftySample &s, int kineticType)
{
    const int nc = int(s.ns.size()), nl = int(s.length.size());
    double zeta = s.zeta, rhoD = s.rhoD, nd = s.nd;
    if (s.laserAblation && nc > 0)
        MainWindow::GetNi(nc, s.ns.data(), s.age.data(), s.ageError.data(), s.ni.data(), &zeta, &rhoD, &nd);
    float centralAge = 0.0f, stdErr = 0.0f, pChi = 0.0f;
    if (nc > 0)
        centralAge = MainWindow::GetCentral_age(s.ns.data(), s.ni.data(), nc, nd, zeta, rhoD, &stdErr, &pChi);
    RunningMean lengths;
    for (double l : s.length)
        lengths.add(l);
    const double mtl = lengths.mean, sd = lengths.sampleSD();

    QString text;
    QTextStream out(&text);
    out << name << '\n' << "0.0 0.0 0.0\n";
    out << (s.strat ? 1 : 0) << ' ' << nl << ' ' << nc << ' ' << g(float(zeta)) << ' ' << g(float(rhoD)) << ' '
        << g(float(nd)) << '\n';
    out << "105\n" << kineticType << ' ' << g(s.kinetic.mean) << ' ' << g(s.kinetic.populationSD()) << '\n';
    out << "1 16.3\n1\n0\n" << s.etchant << '\n';
    if (s.strat)
        out << g(0.5 * (s.upperAge + s.lowerAge)) << ' ' << g(0.5 * std::fabs(s.lowerAge - s.upperAge))
            << " 20.0 20.0\n";
    out << g(centralAge) << ' ' << g(stdErr) << '\n';
    out << g(mtl) << ' ' << g(0.1 * mtl) << '\n' << g(sd) << ' ' << g(0.1 * sd) << '\n';
    for (int i = 0; i < nc; ++i)
        out << g(s.ns[i]) << ' ' << g(s.ni[i]) << kineticField(s.grainKinetic[i]) << '\n';
    for (int i = 0; i < nl; ++i)
        out << g(s.length[i]) << ' ' << g(s.angle[i]) << kineticField(s.lengthKinetic[i]) << '\n';
    out.flush();
    return text;
}

// Converts one export. The kinetic-parameter type carries over from the
// file before when no column header names one. Columns not read are added
// to *notices. False with *error.
bool convertTabbedExport(const QString &path, const QStringList &lines, int *kineticType, QStringList *notices,
                         FileText *output, QString *error);

// A spreadsheet's CSV of an export is read as the tab-separated export it
// was saved from; a refusal names its separator. *output is the sample file
// the export gives, not yet written.
bool convertExport(const QString &path, const QStringList &lines, int *kineticType, QStringList *notices,
                   FileText *output, QString *error)
{
    const import_columns::Separator separator = import_columns::separatorOf(lines);
    if (convertTabbedExport(path, import_columns::tabSeparated(lines, separator), kineticType, notices, output,
                            error))
        return true;
    *error += import_columns::separatorNote(separator);
    return false;
}

bool convertTabbedExport(const QString &path, const QStringList &lines, int *kineticType, QStringList *notices,
                         FileText *output, QString *error)
{
    // An export saved with other separators ("|", ";", blanks) would lose
    // every value: HeFTy separates its fields by tabs.
    if (!lines.join(QLatin1Char('\n')).contains(QLatin1Char('\t'))) {
        *error = QObject::tr("no line holds a tab; HeFTy exports separate their fields by tabs (a spreadsheet's CSV "
                             "of one by semicolons or commas, between the names of its columns too)");
        return false;
    }
    ExportLines in(lines);
    HeftySample s;
    in.take();
    import_columns::Header grains;
    QStringList said;
    if (!readHeader(in, s, error)
        || !tableHeader(in, s.laserAblation ? import_columns::laserAgeColumns() : import_columns::countColumns(),
                        &grains, &said, error))
        return false;
    if (in.atEnd()) {
        *error = QObject::tr("the file ends before the grain table");
        return false;
    }
    int type = grains.has(import_columns::Quantity::Kinetic) ? grains.kineticKind : *kineticType;
    if (!readGrains(in, s, grains, error) || !readLengths(in, s, grains, &type, &said, error)
        || !countsDateWithinTheEarth(s, error))
        return false;
    // A sample file without data would take the place of a sample and give
    // a run nothing to fit.
    if (s.ns.empty() && s.length.empty()) {
        *error = QObject::tr("its grain table and its length table hold no row: the export gives no grain and no "
                             "track, so no sample file is written");
        return false;
    }
    *kineticType = type;
    const QString stem = stemOf(path);
    const QString name = stem.mid(stem.lastIndexOf(QLatin1Char('/')) + 1) + s.suffix;
    const QString outName = stem + QStringLiteral("Corvane.txt");
    const QByteArray bytes = sampleDataText(name, s, type).toUtf8();
    // What the export's values give (a central age, an equivalent count) is
    // checked by the run's own reader before anything is written.
    const std::string refusal = SampleTextRefusal(bytes.toStdString(), outName.toStdString());
    if (!refusal.empty()) {
        *error = QObject::tr("the sample file it gives would be refused, so nothing is written:\n%1")
                     .arg(QString::fromStdString(refusal));
        return false;
    }
    *output = {outName, bytes};
    for (const QString &notice : said)
        *notices << QObject::tr("%1, %2").arg(path, notice);
    return true;
}

} // namespace

float MainWindow::GetCentral_age(double *Ns, double *Ni, int N_crystal, double Nd, double zeta, double rho_d,
                                 float *std_err, float *Pchi)
{
    ftages::CentralAgeOptions options;
    options.noInducedAsOneGrain = true; // no finite age without induced tracks
    const ftages::CentralAge c = ftages::centralAge(Ns, Ni, N_crystal, Nd, zeta, rho_d, options);
    *std_err = float(c.stdErr);
    *Pchi = float(c.pChi);
    return float(c.age);
}

void MainWindow::GetNi(int N_crystals, double *Ns, double *age, double *ageError, double *Ni, double *zeta,
                       double *rhoD, double *Nd)
{
    std::vector<double> ageCalc(N_crystals), errorCalc(N_crystals);
    nicalibration::Grains grains;
    grains.n = N_crystals;
    grains.ns = Ns;
    grains.age = age;
    grains.ageError = ageError;
    grains.ni = Ni;
    grains.ageCalc = ageCalc.data();
    grains.errorCalc = errorCalc.data();
    using nicalibration::NdBound;
    using nicalibration::RhoDBound;
    using nicalibration::ZetaBound;
    const nicalibration::Calibration best = nicalibration::search(
        grains, {ZetaBound.defaultValue, RhoDBound.defaultValue, NdBound.defaultValue}, 0);
    *zeta = best.zeta;
    *rhoD = best.rho_d;
    *Nd = best.Nd;
}

namespace {

// An export converted, waiting to be written.
struct ConvertedExport
{
    QString source;
    FileText output;
    QStringList notices;
};

// Two exports of one name (Rock.txt and Rock.csv) give the same sample file:
// neither is written, and both are named. The others are left in *converted.
void refuseSharedOutputs(std::vector<ConvertedExport> *converted, QStringList *refused)
{
    QHash<QString, QStringList> sources;
    for (const ConvertedExport &c : *converted)
        sources[QFileInfo(c.output.name).absoluteFilePath()] << c.source;
    std::vector<ConvertedExport> kept;
    for (ConvertedExport &c : *converted) {
        const QStringList &same = sources[QFileInfo(c.output.name).absoluteFilePath()];
        if (same.size() == 1) {
            kept.push_back(std::move(c));
        } else if (same.first() == c.source) {
            *refused << QObject::tr("%1: these exports would all be converted to %2, each over the other; none is "
                                    "converted (give all but one another name)")
                            .arg(same.join(QStringLiteral(", ")), c.output.name);
        }
    }
    *converted = std::move(kept);
}

} // namespace

void MainWindow::ConvertHeFTy()
{
    const QStringList names = prompts().openFileNames(this, tr("Select one or more Corvane files to open"),
                                                      QDir::currentPath(), tr("Data file (*)"));
    int kineticType = 0;
    QStringList refused;
    std::vector<ConvertedExport> converted;
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        QByteArray bytes;
        QString error;
        // A file that cannot be read ends the conversion; those read before
        // it are still written.
        if (!readOutsideTextBytes(name, &bytes, &error)) {
            prompts().warning(this, QStringLiteral("Corvane"), tr("Cannot read file %1:\n%2.").arg(name, error));
            break;
        }
        QStringList lines;
        ConvertedExport c{name, {}, {}};
        if (decodeOutsideText(bytes, &lines, &error)
            && convertExport(name, lines, &kineticType, &c.notices, &c.output, &error))
            converted.push_back(std::move(c));
        else
            refused << tr("%1: %2").arg(name, error);
    }
    refuseSharedOutputs(&converted, &refused);
    QStringList notices;
    if (!converted.empty()) {
        const auto plan = [&converted] {
            FileSetPlan p;
            for (const ConvertedExport &c : converted)
                p.files.push_back(c.output);
            p.closing = converted.size() == 1
                            ? tr("Write the converted sample file?")
                            : tr("Write the %1 converted sample files?").arg(converted.size());
            return p;
        };
        QStringList problems;
        switch (writeFileSet(this, QStringLiteral("Corvane"), plan, &problems)) {
        case FileSetOutcome::Written:
            for (const ConvertedExport &c : converted)
                notices << c.notices;
            break;
        case FileSetOutcome::Declined:
            break;
        case FileSetOutcome::Refused:
        case FileSetOutcome::Failed:
            refused << problems;
            break;
        }
    }
    // Columns of a converted export that no sample file keeps are named once.
    if (!notices.isEmpty())
        prompts().information(this, tr("Convert HeFTy to Corvane data file(s)"),
                              tr("Converted without these columns:\n%1").arg(notices.join(QLatin1Char('\n'))));
    // A file whose layout is not a HeFTy export is named, not converted.
    if (!refused.isEmpty())
        prompts().warning(this, tr("Convert HeFTy to Corvane data file(s)"),
                          tr("Not converted:\n%1").arg(refused.join(QLatin1Char('\n'))));
}
