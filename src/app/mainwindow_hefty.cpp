// Batch conversion of fission-track sample exports of the program HeFTy
// (external-detector counts, and laser-ablation "LAICPMS Ratio" and
// "LAICPMS-Uppm" data) into this program's sample data files, one beside
// each input. Laser-ablation ages get equivalent induced counts first.

#include "mainwindow.h"

#include "fission_track_ages.h"
#include "ni_calibration.h"
#include "user_prompts.h"

#include <QDir>
#include <QFile>
#include "checked_save_file.h"
#include <QTextStream>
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
    std::vector<double> ns, ni, age, ageError, grainKinetic;
    std::vector<double> length, angle, lengthKinetic;
    RunningMean kinetic;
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

float fieldFloat(const QString &line, int i)
{
    return ExportLines::fields(line).value(i).toFloat();
}

// Header part: stratigraphic ages, etchant, method, zeta, dosimeter and the
// column header. Returns the header's field count, or -1 with *error.
int readHeader(ExportLines &in, HeftySample &s, int *kineticType, QString *error)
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
            s.upperAge = fieldFloat(line, 1);
            s.lowerAge = fieldFloat(in.take(), 1);
            s.strat = true;
        }
    }
    if (!etch) {
        *error = QObject::tr("no line naming the etchant (\"Etch\")");
        return -1;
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
    s.zeta = fieldFloat(in.take(), 1);
    in.take();
    if (!s.laserAblation) {
        s.rhoD = fieldFloat(in.take(), 1);
        s.nd = fieldFloat(in.take(), 1);
    }
    const QString header = in.take();
    if (in.atEnd()) {
        *error = QObject::tr("the file ends before the grain table");
        return -1;
    }
    if (header.contains(QLatin1String("Dpar")))
        *kineticType = 0;
    else if (header.contains(QLatin1String("Cl")))
        *kineticType = 3;
    return ExportLines::fields(header).size();
}

// The grain rows up to the "aLen" line. False with *error when a row lacks
// the fields its data kind reads, or when there is no "aLen" line.
bool readGrains(ExportLines &in, HeftySample &s, int headerWidth, QString *error)
{
    int shift = 0;
    bool first = true, scan = true;
    while (!in.atEnd()) {
        const QString line = in.take();
        if (line.contains(QLatin1String("aLen"), Qt::CaseInsensitive))
            return true;
        const QStringList f = ExportLines::fields(line);
        if (first) {
            first = false;
            scan = f.size() > 3;
            shift = scan ? headerWidth - f.size() : 0;
        }
        if (!scan || line.trimmed().isEmpty())
            continue;
        const int needed = s.laserAblation ? 7 - shift : 2;
        if (f.size() < needed || needed < 1) {
            *error = QObject::tr("line %1: %2 fields, a grain row needs %3").arg(in.lineNumber()).arg(f.size())
                         .arg(needed);
            return false;
        }
        s.ns.push_back(f[0].toDouble());
        if (s.laserAblation) {
            s.ni.push_back(0.0);
            s.age.push_back(f[4 - shift].toDouble());
            s.ageError.push_back((f[5 - shift].toDouble() + f[6 - shift].toDouble()) / 2.0);
        } else {
            s.ni.push_back(f[1].toDouble());
        }
        s.grainKinetic.push_back(f.last().toFloat());
        s.kinetic.add(s.grainKinetic.back());
    }
    *error = QObject::tr("no line \"aLen\" after the grain table");
    return false;
}

bool readLengths(ExportLines &in, HeftySample &s, QString *error)
{
    QString line;
    if (!in.takeUntil(QStringLiteral("Length"), &line)) {
        *error = QObject::tr("no line \"Length\" heading the track lengths");
        return false;
    }
    while (!in.atEnd()) {
        const QStringList f = ExportLines::fields(in.take());
        if (f.size() < 2)
            continue;
        s.length.push_back(f[0].toDouble());
        s.angle.push_back(f[1].toDouble());
        s.lengthKinetic.push_back(f.value(4).toFloat());
        s.kinetic.add(f.last().toFloat());
    }
    return true;
}

QString g(double v)
{
    return QString::asprintf("%g", v);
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
        out << g(s.ns[i]) << ' ' << g(s.ni[i]) << ' ' << g(s.grainKinetic[i]) << '\n';
    for (int i = 0; i < nl; ++i)
        out << g(s.length[i]) << ' ' << g(s.angle[i]) << ' ' << g(s.lengthKinetic[i]) << '\n';
    out.flush();
    return text;
}

// Converts one export. The kinetic-parameter type carries over from the
// file before when the column header names none. False with *error.
bool convertExport(const QString &path, const QStringList &lines, int *kineticType, QString *error)
{
    ExportLines in(lines);
    HeftySample s;
    in.take();
    const int width = readHeader(in, s, kineticType, error);
    if (width < 0 || !readGrains(in, s, width, error) || !readLengths(in, s, error))
        return false;
    const QString stem = stemOf(path);
    const QString name = stem.mid(stem.lastIndexOf(QLatin1Char('/')) + 1) + s.suffix;
    const QString outName = stem + QStringLiteral("Corvane.txt");
    CheckedSaveFile out(outName);
    const QByteArray bytes = sampleDataText(name, s, *kineticType).toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QObject::tr("cannot write %1: %2").arg(outName, out.errorString());
        return false;
    }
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

void MainWindow::ConvertHeFTy()
{
    const QStringList names = prompts().openFileNames(this, tr("Select one or more Corvane files to open"),
                                                      QDir::currentPath(), tr("Data file (*)"));
    int kineticType = 0;
    QStringList refused;
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            prompts().warning(this, QStringLiteral("Corvane"),
                              tr("Cannot read file %1:\n%2.").arg(name, file.errorString()));
            return;
        }
        QStringList lines;
        QTextStream in(&file);
        while (!in.atEnd())
            lines << in.readLine();
        QString error;
        if (!convertExport(name, lines, &kineticType, &error))
            refused << tr("%1: %2").arg(name, error);
    }
    // A file whose layout is not a HeFTy export is named, not converted.
    if (!refused.isEmpty())
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("Not converted:\n%1").arg(refused.join(QLatin1Char('\n'))));
}
