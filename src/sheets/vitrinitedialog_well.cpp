// "Create data files": a well file of vitrinite measurements down a
// borehole becomes one VR-only sample data file per measurement, beside the
// well file. Each sample sits at the surface at its depositional age
// (interpolated between the dated stratigraphic tops), at its present-day
// temperature (interpolated in the temperature log, when there is one), and
// carries the sheet's kinetic settings.
//
// The whole well file is read and checked before any sample file is
// written; a fault is reported with the file and line and nothing is written.
// The sample files are written all together or not at all, after the user
// agreed to replace any earlier ones.

#include "vitrinitedialog.h"
#include "sheet_table.h"
#include "text_file_bytes.h"

#include "input_limits.h"
#include "shell_globals.h"
#include "user_prompts.h"

#include "checked_save_file.h"
#include "file_set_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextStream>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using sheet::general;

struct WellFile
{
    QString location;
    std::vector<float> tops, topAges;
    std::vector<float> tempDepths, temps, tempErrors, dTdz, errdTdz;
    std::vector<float> depths, vr, vrErrors;
    std::vector<int> vrLines; // line of each VR sample, for messages

    QStringList lines;
    int next = 0;
    QString fault;

    bool fail(int line, const QString &what)
    {
        fault = QObject::tr("line %1: %2").arg(line).arg(what);
        return false;
    }
    // A count line holds the count alone: "3 4" could be a count and a
    // value, and either reading would drop one without a word.
    bool readCount(const QString &what, int *count)
    {
        bool ok = false;
        const QStringList fields = sheet::valueFields(lines.value(next));
        *count = fields.size() == 1 ? fields[0].toInt(&ok) : 0;
        ++next;
        if (next > lines.size())
            return fail(next, QObject::tr("the file ends before the number of %1").arg(what));
        if (!ok || *count < 0)
            return fail(next, QObject::tr("\"%1\" is not a number of %2").arg(lines.value(next - 1), what));
        return true;
    }
    // One data line of exactly as many numbers as the given columns: a value
    // more would be dropped without a word.
    bool readRow(const QString &what, std::initializer_list<std::vector<float> *> columns)
    {
        ++next;
        if (next > lines.size())
            return fail(next, QObject::tr("the file ends before this %1").arg(what));
        const QStringList fields = sheet::valueFields(lines[next - 1]);
        if (fields.size() < int(columns.size()))
            return fail(next, QObject::tr("%1 values expected for a %2").arg(columns.size()).arg(what));
        if (fields.size() > int(columns.size()))
            return fail(next, QObject::tr("%1 values, where a %2 gives %3").arg(fields.size()).arg(what).arg(columns.size()));
        int i = 0;
        for (std::vector<float> *column : columns) {
            // Decimal numbers only: a nan or inf went into the sample files
            // written from the well, refused only by a later run.
            double value = 0;
            if (!sheet::readNumber(fields[i], &value))
                return fail(next, QObject::tr("\"%1\" is not a number").arg(fields[i]));
            column->push_back(float(value));
            ++i;
        }
        return true;
    }
    bool parse(bool calibrates);
    bool checkLocation();
    bool checkDepth(float depth);
    bool checkTop();
    bool checkTemperaturePoint();
    bool checkReflectance(bool calibrates);
    bool nothingPastTheSamples(int countLine, int announced);
};

// The location becomes the X and Y of every sample file, before the sample's
// elevation: two numbers, or the elevation would not be the third field.
bool WellFile::checkLocation()
{
    const QStringList fields = sheet::valueFields(location);
    if (fields.size() != 2)
        return fail(1, QObject::tr("the location should hold two numbers, X and Y, not %1").arg(fields.size()));
    for (const QString &field : fields) {
        double value = 0;
        if (!sheet::readNumber(field, &value))
            return fail(1, QObject::tr("\"%1\" in the location is not a number").arg(field));
    }
    return true;
}

bool WellFile::checkDepth(float depth)
{
    if (std::fabs(depth) <= DEEPEST_SAMPLE_M)
        return true;
    return fail(next, QObject::tr("the depth %1 m lies beyond %2 m").arg(general(depth)).arg(DEEPEST_SAMPLE_M));
}

bool WellFile::checkTop()
{
    const float age = topAges.back();
    if (!checkDepth(tops.back()))
        return false;
    if (age < 0 || age > OLDEST_TIME_MA)
        return fail(next, QObject::tr("the age %1 Ma lies outside 0 to %2 Ma").arg(general(age)).arg(OLDEST_TIME_MA));
    return true;
}

// A temperature and its error as the sample file's present-day line takes them.
QString temperatureProblem(float temp, float error)
{
    if (!TemperatureBoxReachesBelowZeroKelvin(temp, error) && !TemperatureBoxReachesTooHot(temp, error))
        return QString();
    return QObject::tr("%1 +- %2 C reaches outside %3 to %4 C")
        .arg(general(temp), general(std::fabs(error)))
        .arg(LOWEST_TEMPERATURE_C)
        .arg(HIGHEST_TEMPERATURE_C);
}

bool WellFile::checkTemperaturePoint()
{
    const QString problem = temperatureProblem(temps.back(), tempErrors.back());
    return checkDepth(tempDepths.back())
           && (problem.isEmpty() || fail(next, QObject::tr("the temperature %1").arg(problem)));
}

// The reflectance and its error as the sample reader takes them; a sample
// that calibrates the run needs a measured value and error.
bool WellFile::checkReflectance(bool calibrates)
{
    const float value = std::fabs(vr.back()), error = std::fabs(vrErrors.back());
    if (!checkDepth(depths.back()))
        return false;
    if (value > HIGHEST_REFLECTANCE || error > HIGHEST_REFLECTANCE)
        return fail(next, QObject::tr("the reflectance %1 +- %2 %Ro lies past %3 %Ro")
                              .arg(general(value), general(error))
                              .arg(HIGHEST_REFLECTANCE));
    if (calibrates && value < SMALLEST_REFLECTANCE_ERROR)
        return fail(next, QObject::tr("the reflectance %1 %Ro is no measured reflectance").arg(general(value)));
    if ((calibrates || error != 0) && error < SMALLEST_REFLECTANCE_ERROR)
        return fail(next, QObject::tr("the reflectance error %1 %Ro is below %2 %Ro")
                              .arg(general(error))
                              .arg(SMALLEST_REFLECTANCE_ERROR));
    return true;
}

bool WellFile::parse(bool calibrates)
{
    if (lines.isEmpty())
        return fail(1, QObject::tr("the file is empty"));
    location = lines[0];
    if (!checkLocation())
        return false;
    next = 1;
    int nTops = 0, nTemps = 0, nVR = 0;
    if (!readCount(QObject::tr("stratigraphic tops"), &nTops))
        return false;
    for (int i = 0; i < nTops; ++i)
        if (!readRow(QObject::tr("stratigraphic top (depth, age)"), {&tops, &topAges}) || !checkTop())
            return false;
    if (!readCount(QObject::tr("temperature points"), &nTemps))
        return false;
    for (int i = 0; i < nTemps; ++i) {
        if (!readRow(QObject::tr("temperature point (depth, temperature, error)"), {&tempDepths, &temps, &tempErrors})
            || !checkTemperaturePoint())
            return false;
        const bool first = i == 0;
        dTdz.push_back(first ? 0.0f : (temps[i] - temps[i - 1]) / (tempDepths[i] - tempDepths[i - 1]));
        errdTdz.push_back(first ? 0.0f
                                : std::sqrt(tempErrors[i - 1] * tempErrors[i - 1] + tempErrors[i] * tempErrors[i]));
    }
    if (!readCount(QObject::tr("VR samples"), &nVR))
        return false;
    const int countLine = next;
    // A well without a measurement gives no sample file: refused as every
    // lab file that brings no row is, rather than taken without a word.
    if (nVR == 0)
        return fail(countLine, QObject::tr("0 VR samples: the file holds no measurement to make a sample file of"));
    for (int i = 0; i < nVR; ++i) {
        if (!readRow(QObject::tr("VR sample (depth, VR, error)"), {&depths, &vr, &vrErrors})
            || !checkReflectance(calibrates))
            return false;
        vrLines.push_back(next);
    }
    return nothingPastTheSamples(countLine, nVR);
}

// A measurement past the count announced would get no sample file: the well
// file is refused rather than split short. Blank lines at its end are none.
bool WellFile::nothingPastTheSamples(int countLine, int announced)
{
    for (int i = next; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            return fail(i + 1, QObject::tr("a line past the %1 VR samples announced on line %2")
                                   .arg(announced)
                                   .arg(countLine));
    return true;
}

// Index of the first entry not shallower than z (n when all are shallower).
int firstNotShallower(const std::vector<float> &depths, float z)
{
    int k = 0;
    while (k < int(depths.size()) && depths[k] < z)
        ++k;
    return k;
}

float between(float z, float z0, float z1, float v0, float v1)
{
    return v0 + (v1 - v0) * (z - z0) / (z1 - z0);
}

struct VrSample
{
    float age = 0.0f, ageError = 0.0f;
    float temp = 0.0f, tempError = 0.0f;
};

// The depositional age needs a dated top on either side of the sample (or
// one at its very depth); ages are not extrapolated beyond the tops.
bool depositionalAge(const WellFile &w, float z, VrSample *s)
{
    const int k = firstNotShallower(w.tops, z);
    if (k < int(w.tops.size()) && w.tops[k] == z)
        s->age = w.topAges[k];
    else if (k == 0 || k == int(w.tops.size()))
        return false;
    else
        s->age = between(z, w.tops[k - 1], w.tops[k], w.topAges[k - 1], w.topAges[k]);
    s->ageError = float(0.05 * s->age);
    return true;
}

// Present-day temperature: interpolated between the points of the log,
// continued with the gradient of the nearest interval beyond its ends.
void presentTemperature(const WellFile &w, float z, VrSample *s)
{
    const int n = int(w.temps.size());
    const int j = firstNotShallower(w.tempDepths, z);
    if (j == n) {
        s->temp = w.temps[n - 1] + w.dTdz[n - 1] * (z - w.tempDepths[n - 1]);
        s->tempError = n > 1 ? w.errdTdz[n - 1] : w.tempErrors[0];
    } else if (j == 0) {
        s->temp = n > 1 ? w.temps[0] + w.dTdz[1] * (z - w.tempDepths[0]) : w.temps[0];
        s->tempError = (n > 1 && z != w.tempDepths[0]) ? w.errdTdz[1] : w.tempErrors[0];
    } else {
        s->temp = between(z, w.tempDepths[j - 1], w.tempDepths[j], w.temps[j - 1], w.temps[j]);
        s->tempError = between(z, w.tempDepths[j - 1], w.tempDepths[j], w.tempErrors[j - 1], w.tempErrors[j]);
    }
}

// The log continued beyond its ends may reach a temperature no rock has:
// the sample's line is named.
bool presentTemperatureWithinLimits(WellFile &w, size_t i, VrSample *s)
{
    presentTemperature(w, w.depths[i], s);
    const QString problem = temperatureProblem(s->temp, s->tempError);
    return problem.isEmpty()
           || w.fail(w.vrLines[i], QObject::tr("the present-day temperature the log gives at depth %1, %2")
                                       .arg(general(w.depths[i]), problem));
}

// The sample file of VR sample i: the well file's name without its
// extension (a "." in a folder name is no extension), "_VR_", i and ".txt".
QString sampleFileName(const QString &wellFile, int i)
{
    QString stem = wellFile;
    const int slash = stem.lastIndexOf(QLatin1Char('/'));
    const int dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot > slash + 1)
        stem.truncate(dot);
    return stem + QStringLiteral("_VR_") + QString::number(i) + QStringLiteral(".txt");
}

using SampleFile = FileText;

QString listed(const QStringList &names)
{
    return QStringLiteral("  ") + names.join(QStringLiteral("\n  "));
}

// Sample files of an earlier split of a well of the same name that this
// split does not write (its _VR_3 and _VR_4 after a well of three samples).
QStringList earlierSplitBeyond(const QString &wellName, int count)
{
    const QFileInfo first(sampleFileName(wellName, 0));
    QString prefix = first.fileName();
    prefix.chop(int(std::strlen("0.txt")));
    QStringList beyond;
    QDir folder = first.dir();
    for (const QString &file : folder.entryList({prefix + QStringLiteral("*.txt")}, QDir::Files)) {
        bool number = false;
        const int i = file.mid(prefix.size(), file.size() - prefix.size() - 4).toInt(&number);
        if (number && i >= count && file == QFileInfo(sampleFileName(wellName, i)).fileName())
            beyond << folder.absoluteFilePath(file);
    }
    return beyond;
}

// Existing sample files are replaced only when the user says so, and files of
// an earlier, longer split are named, so that a folder never holds a mixed
// set without the user knowing. Nothing is written after a No or a failure.
bool writeWellFiles(QWidget *parent, const QString &wellName, const std::vector<SampleFile> &files)
{
    const auto plan = [&] {
        FileSetPlan p;
        p.files = files;
        p.asideFiles = earlierSplitBeyond(wellName, int(files.size()));
        if (!p.asideFiles.isEmpty())
            p.aside = QObject::tr("These files of an earlier split of this well are not part of the new set and "
                                  "stay as they are:\n%1")
                          .arg(listed(p.asideFiles));
        p.closing = QObject::tr("Create the %1 VR only data files?").arg(files.size());
        return p;
    };
    return writeFileSetOrWarn(parent, QStringLiteral("Corvane"), plan, {},
                              QObject::tr("No VR only data file was written; earlier ones stay as they were."));
}

} // namespace

void VitriniteDialog::VRfiles()
{
    FilesDone = 0;
    const QString wellName = prompts().openFileName(this, tr("Open VR well data file"), QDir::currentPath(),
                                                    tr("VR well data file (*)"));
    if (wellName.isEmpty()) {
        CANCELLED = true;
        return;
    }
    WellFile well;
    QString why;
    if (!readOutsideTextLines(wellName, &well.lines, &why)) {
        sheet::warnCannotRead(this, QStringLiteral("Corvane"), wellName, why);
        VRfileradioButton->setChecked(false);
        return;
    }

    std::vector<VrSample> samples;
    bool read = well.parse(Calibrate);
    if (read) {
        samples.resize(well.depths.size());
        for (size_t i = 0; i < samples.size() && read; ++i) {
            const float z = well.depths[i];
            if (!depositionalAge(well, z, &samples[i]))
                read = well.fail(well.vrLines[i],
                                 tr("the sample at depth %1 lies outside the dated tops; its depositional age "
                                    "cannot be interpolated")
                                     .arg(general(z)));
            else if (!well.temps.empty())
                read = presentTemperatureWithinLimits(well, i, &samples[i]);
        }
    }
    if (!read) {
        prompts().warning(this, QStringLiteral("Corvane"), tr("Cannot read file %1:\n%2.").arg(wellName, well.fault));
        VRfileradioButton->setChecked(false);
        return;
    }

    const bool withTemperature = !well.temps.empty();
    const QString kinetics = QString::number(Calibrate ? 1 : 0) + QLatin1Char('\n') + coefficientLine(true)
                             + QLatin1Char('\n') + kineticBlock();
    std::vector<SampleFile> files;
    for (size_t i = 0; i < samples.size(); ++i) {
        const QString fileName = sampleFileName(wellName, int(i));
        QString name = QFileInfo(fileName).fileName();
        name.chop(4);
        QString text = name + QLatin1Char('\n');
        text += well.location + QLatin1Char(' ') + QString::number(-well.depths[i], 'f', 2) + QLatin1Char('\n');
        text += withTemperature ? QStringLiteral("2 0 0 0 0 0\n") : QStringLiteral("1 0 0 0 0 0\n");
        text += QStringLiteral("105\n0 0.0 0\n1 16.30\n0\n0\n0\n");
        text += general(samples[i].age) + QLatin1Char(' ') + general(samples[i].ageError)
                + QStringLiteral(" 20. 20.\n");
        if (withTemperature)
            text += general(samples[i].temp) + QLatin1Char(' ') + general(-samples[i].tempError) + QLatin1Char('\n');
        text += QStringLiteral("0.00 0\n0.00 0\n0.00 0\n-1\n");
        text += general(well.vr[i]) + QLatin1Char(' ') + general(well.vrErrors[i]) + QLatin1Char('\n');
        text += kinetics;
        files.push_back({fileName, text.toUtf8()});
    }
    if (!writeWellFiles(this, wellName, files)) {
        VRfileradioButton->setChecked(false);
        return;
    }
    FilesDone = int(samples.size());
    OKed = true;
    accept();
}
