// The count sheet's working file "MCMCCOUNTS.txt" (written on OK, read back
// when the sheet is reopened) and the header lines it shares with the other
// sheets' working files.

#include "bound_text.h"
#include "place_line.h"
#include "cell.h"
#include "composition_summary.h"
#include "fission_track_ages.h"
#include "input_limits.h"
#include "text_reading.h"
#include "text_file_bytes.h"
#include "user_prompts.h"
#include "countresample.h"
#include "countsdialog.h"
#include "countsdialog_file.h"
#include "myagecompplot.h"
#include "personal_validators.h"
#include "zovez_p.h"
#include "shell_globals.h"
#include "sorting.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include "checked_save_file.h"

#include "sheet_table.h"
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {

const char *const CountsFileName = "MCMCCOUNTS.txt";
const char *const LengthsFileName = "MCMCLENGTHS.txt";

QString workingFile(const char *name)
{
    return MyDir + QLatin1Char('/') + QLatin1String(name);
}

// Nd as the count field shows it: the digits as the file holds them (as
// typed); an older file's 5000.000000 as the digits alone; any other text as
// the file holds it, for the field to refuse by name.
QString countText(const QString &text)
{
    double value = 0.0;
    if (text.contains(QLatin1Char('.')) && parseDecimalText(text, &value) && value == std::floor(value))
        return numberFieldText(value);
    return text;
}

double fieldNumber(const QStringList &fields, int i)
{
    return i < fields.size() ? fields[i].toDouble() : 0.0;
}

// Index of the composition group [lower, upper) holding x, or -1.
int groupOf(double x, const double *lower, const double *upper, int n)
{
    for (int i = 0; i < n; ++i)
        if (x >= lower[i] && x < upper[i])
            return i;
    return -1;
}

} // namespace

// ---- Layout -------------------------------------------------------------------------------

namespace counts_file {

QString formatDefault(double v)
{
    return QString::asprintf("%g", v);
}

QString formatRhoD(double v)
{
    return v > 100000.0 ? QString::asprintf("%#.8g", v) : QString::asprintf("%#.6g", v);
}

QString formatFixed(double v)
{
    return QString::asprintf("%f", v);
}

QStringList splitFields(const QString &line)
{
    return line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool parse(const QStringList &lines, Contents *c, QString *error)
{
    *c = Contents();
    int at = 0;
    auto missing = [&](const char *what) {
        *error = QStringLiteral("line %1: the file ends before %2").arg(at + 1).arg(QLatin1String(what));
        return false;
    };
    // A sheet left with "Sample" empty writes its file so: the name is asked
    // for where a sample is saved, not where the sheets hand on their values.
    if (lines.isEmpty()) {
        *error = QStringLiteral("line 1: the file is empty");
        return false;
    }
    c->name = lines[at++];
    if (at >= lines.size())
        return missing("the location line");
    c->location = sheet::readPlaceLine(lines[at++]);
    if (at >= lines.size() || lines[at].trimmed().isEmpty()) {
        c->headerOnly = true; // another sheet wrote only the shared header
        return true;
    }
    const QStringList counts = splitFields(lines[at]);
    bool ok = false;
    c->grains = counts.value(0).toInt(&ok);
    if (!ok || c->grains < 0 || c->grains > MaxGrains) {
        *error = QStringLiteral("line %1: the grain count \"%2\" is not a whole number from 0 to %3")
                     .arg(at + 1)
                     .arg(counts.value(0))
                     .arg(MaxGrains);
        return false;
    }
    c->zeta = counts.value(1);
    c->rhoD = counts.value(2);
    c->nd = counts.value(3);
    ++at;

    if (at >= lines.size())
        return missing("the composition line");
    const QStringList kinetic = splitFields(lines[at++]);
    c->kineticText = kinetic.mid(0, 2).join(QLatin1Char(' '));
    c->kinAv = fieldNumber(kinetic, 0);
    c->kinSD = fieldNumber(kinetic, 1);
    c->kinPar = compositionKindOf(kinetic);
    c->compositions = c->kinAv > -10.0 && c->kinSD > -10.0;
    c->bounds = c->compositions && kinetic.value(1).contains(QLatin1Char('-'));

    if (at >= lines.size())
        return missing("the group count");
    c->groups = splitFields(lines[at]).value(0).toInt(&ok);
    if (!ok || c->groups < 0 || c->groups > MaxGroups) {
        *error = QStringLiteral("line %1: the group count \"%2\" is not a whole number from 0 to %3")
                     .arg(at + 1)
                     .arg(splitFields(lines[at]).value(0))
                     .arg(MaxGroups);
        return false;
    }
    ++at;
    if (c->bounds) {
        for (int i = 0; i < c->groups; ++i) {
            if (at >= lines.size())
                return missing("the composition groups");
            const QStringList f = splitFields(lines[at++]);
            c->lower[i] = fieldNumber(f, 0);
            c->upper[i] = fieldNumber(f, 1);
        }
    } else {
        if (at >= lines.size())
            return missing("the age groups");
        const QStringList f = splitFields(lines[at++]);
        for (int i = 0; i < c->groups; ++i) {
            c->size[i] = f.value(3 * i).toInt();
            c->groupAge[i] = fieldNumber(f, 3 * i + 1);
            c->groupChi[i] = fieldNumber(f, 3 * i + 2);
        }
    }
    if (c->grains == 0)
        return true;

    if (at >= lines.size())
        return missing("the central age");
    c->centralAge = lines[at++];
    for (int i = 0; i < c->grains; ++i) {
        if (at >= lines.size())
            return missing("all the grains of line 3");
        // Single spaces: an empty composition after Ni is a field of its own.
        c->rows << lines[at++].split(QLatin1Char(' '));
    }
    return true;
}

namespace {

// text as a decimal number within lo to hi (lo itself only when loIncluded);
// otherwise why not, naming the field.
QString fieldFault(const QString &field, const QString &text, double lo, bool loIncluded, double hi, double *v)
{
    if (!parseDecimalText(text, v))
        return QObject::tr("%1: \"%2\" is not a number").arg(field, text);
    if ((loIncluded ? *v >= lo : *v > lo) && *v <= hi)
        return QString();
    const int digits = DigitsToTellApart(*v, *v > hi ? hi : lo);
    return QObject::tr("%1: %2 lies outside %3 to %4").arg(field, text).arg(lo, 0, 'g', digits).arg(hi, 0, 'g', digits);
}

// Tracks counted (Ns, Ni, Nd): a number within lo to hi, never written with
// points between thousands (5.000 would count 5 tracks for 5000).
QString countFault(const QString &field, const QString &text, double lo, double hi, double *v)
{
    const QByteArray written = text.trimmed().toUtf8();
    if (CountWithThousandsPoints(written.constData()))
        return QString::fromStdString(ThousandsPointsRefusal(field.toUtf8().constData(), written.constData()));
    return fieldFault(field, text, lo, true, hi, v);
}

// zeta and rho-d that date the grains past the age of the Earth: a typing
// slip in one of them (a zeta of 5e4 for 350).
QString ageBeyondTheEarth(double zeta, double rhoD, double nd, const QMap<int, QStringList> &rows)
{
    QVector<double> ns, ni;
    for (const QStringList &fields : rows) {
        ns << fields.value(0).toDouble();
        ni << fields.value(1).toDouble();
    }
    const double age = ftages::centralAge(ns.constData(), ni.constData(), ns.size(), nd, zeta, rhoD).age;
    if (!(age > OLDEST_TIME_MA))
        return QString();
    return QObject::tr("zeta and rho-d: %1 and %2 date the grains to a central age of %3 Ma, older than the Earth "
                       "(%4 Ma)")
        .arg(zeta, 0, 'g', 6)
        .arg(rhoD, 0, 'g', 6)
        .arg(age, 0, 'f', 0)
        .arg(OLDEST_TIME_MA);
}

} // namespace

QString grainFault(int row, const QStringList &fields)
{
    const QString at = QObject::tr("row %1, ").arg(row);
    for (int i : {0, 1})
        if (fields.value(i).trimmed().isEmpty())
            return QObject::tr("%1%2: no count: type the tracks counted, or clear the row").arg(at, i == 0 ? "Ns" : "Ni");
    double ns = 0, ni = 0, composition = 0;
    QString fault = countFault(at + "Ns", fields.value(0), 0, MOST_TRACKS_PER_GRAIN, &ns);
    if (fault.isEmpty() && std::floor(ns) != ns)
        fault = QObject::tr("%1Ns: %2 is no whole number of tracks").arg(at, fields.value(0));
    if (fault.isEmpty())
        fault = countFault(at + "Ni", fields.value(1), 0, MOST_TRACKS_PER_GRAIN - ns, &ni);
    if (fault.isEmpty() && !fields.value(2).isEmpty())
        fault = fieldFault(at + "Comp", fields.value(2), -LARGEST_COMPOSITION, true, LARGEST_COMPOSITION, &composition);
    return fault;
}

QString valueOutsideLimits(const QString &zeta, const QString &rhoD, const QString &nd, const QMap<int, QStringList> &rows)
{
    if (rows.isEmpty())
        return QString();
    double z = 0, r = 0, n = 0;
    QString fault = fieldFault(QObject::tr("zeta"), zeta, 0, false, LARGEST_ZETA, &z);
    if (fault.isEmpty())
        fault = fieldFault(QObject::tr("rho-d"), rhoD, 0, false, LARGEST_RHO_D, &r);
    if (fault.isEmpty())
        fault = countFault(QObject::tr("Nd"), nd, FEWEST_DOSIMETER_TRACKS, MOST_DOSIMETER_TRACKS, &n);
    if (fault.isEmpty() && z * r < SMALLEST_ZETA_RHOD)
        fault = QObject::tr("zeta x rho-d: %1 is below %2 year").arg(z * r).arg(SMALLEST_ZETA_RHOD);
    for (auto row = rows.cbegin(); row != rows.cend() && fault.isEmpty(); ++row)
        fault = grainFault(row.key(), row.value());
    if (fault.isEmpty())
        fault = ageBeyondTheEarth(z, r, n, rows);
    return fault;
}

} // namespace counts_file

// ---- Writing ------------------------------------------------------------------------------

void CountsDialog::warnFile(const QString &fileName, const QString &reason)
{
    prompts().warning(this, QStringLiteral("Corvane"),
                         QStringLiteral("Cannot write file %1:\n%2.").arg(fileName, reason));
}

// The age-composition plot whose groups the working file keeps: the sheet's
// own plot window once the groups were drawn on it; null without one.
const MyAgeCompPlot *CountsDialog::groupingPlot() const
{
    if (!agecompplot || !(CompBins || DoneCompPlot))
        return nullptr;
    return agecompplot->ageCompPlot();
}

bool CountsDialog::compositionGroupsSet() const
{
    if (const MyAgeCompPlot *plot = groupingPlot())
        return !plot->AgeOnly && plot->Ncomponents > 1;
    return Ncompositions > 1 && !AgevAgeCheck && (CompBins || REVIEWDATAFILE != 0);
}

void CountsDialog::writeGroupBlock(QTextStream &out, int n)
{
    // The groups drawn on the plot are the sample's: by composition they
    // travel as bounds (the sample file's bins, the length sheet's check),
    // by age as the groups' grains and ages (one sample file per group).
    const MyAgeCompPlot *plot = groupingPlot();
    if (plot)
        adoptPlotGroups(plot);
    // A single group is the whole sample: no bins.
    if (plot && !plot->AgeOnly && Composition && Ncompositions > 1) {
        writeCompositionBounds(out);
        return;
    }
    if (REVIEWDATAFILE != 0 && Ncompositions > 1 && Ncompositions <= MaxGroups) {
        writeCompositionBounds(out);
        return;
    }
    // A sample without grains has no composition of its grains to save.
    if (n == 0)
        out << counts_file::formatFixed(-100.0) << ' ' << counts_file::formatFixed(-100.0) << '\n';
    else if (Composition || KinAv != 0.0)
        out << counts_file::formatFixed(KinAv) << ' ' << counts_file::formatFixed(KinSD)
            << compositionKindField(Composition ? KinPar : -1) << '\n';
    else
        out << (noCompositionText.isEmpty() ? QStringLiteral("-100.0 -100.0") : noCompositionText) << '\n';
    if (!plot || Ncompositions <= 1) {
        out << 1 << '\n';
        out << n << ' ' << counts_file::formatFixed(central_age) << ' ' << counts_file::formatFixed(Pchi) << ' ';
        return;
    }
    // Each group's grains are counted up to and including it, as the sample
    // file's age groups are.
    out << Ncompositions << '\n';
    int upTo = 0;
    for (int g = 0; g < Ncompositions; ++g) {
        upTo += NArraySize[g];
        out << upTo << ' ' << counts_file::formatFixed(ScenAge[g]) << ' ' << counts_file::formatFixed(Schi[g]) << ' ';
    }
}

void CountsDialog::writeCompositionBounds(QTextStream &out)
{
    out << counts_file::formatFixed(KinAv) << ' ' << counts_file::formatFixed(-KinSD) << compositionKindField(KinPar)
        << '\n';
    out << Ncompositions << '\n';
    for (int i = 0; i < Ncompositions; ++i) {
        if (i > 0)
            out << '\n';
        out << counts_file::formatFixed(compL[i]) << ' ' << counts_file::formatFixed(compU[i]);
    }
}

// The first value of the sheet's grains and their calibration that the run
// would refuse, by its field; empty when there is none.
QString CountsDialog::valueOutsideLimits(const QVector<int> &saved) const
{
    QMap<int, QStringList> rows;  // by the row number the sheet shows
    const QVector<QStringList> fields = savedGrainFields();
    for (int k = 0; k < saved.size() && k < fields.size(); ++k)
        rows.insert(saved[k] + 1, fields[k]);
    return counts_file::valueOutsideLimits(calibrationText(zetalineEdit), calibrationText(Rho_dlineEdit),
                                           NdlineEdit->text(), rows);
}

bool CountsDialog::writeFile()
{
    // The grains the resampling form is to draw are part of the sheet: it
    // is answered before the sheet is saved.
    if (CountResample *form = openResamplingForm()) {
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("The form \"%1\" is still open: press its OK to draw the grains, or its Cancel, "
                             "before the count sheet's OK.")
                              .arg(form->TitleLabel->text()));
        form->raise();
        form->activateWindow();
        return false;
    }
    if (CentralAgelineEdit->text().isEmpty())
        CenAge();

    const QString fileName = workingFile(CountsFileName);
    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        warnFile(fileName, file.errorString());
        return false;
    }

    if (NoDataradioButton->isChecked()) {
        ColumnCount = 0;
        RowCount = 0;
        N_crystals = 0;
    } else if (N_crystals > 0 && RowCount == 0 && ColumnCount == 0) {
        ColumnCount = CountTableWidget->columnCount();
        RowCount = CountTableWidget->rowCount();
    }
    const QVector<int> rows = savedRows();
    const int n = rows.size();
    // A grain whose cell does not read is named, never left out of the file.
    QString fault;
    if (!NoDataradioButton->isChecked()) {
        // A grain that does not read, or a value the layout does not read,
        // is named before the conversion it holds back.
        fault = tableFault();
        if (fault.isEmpty())
            fault = unconvertedAges();
        if (fault.isEmpty())
            fault = niEquivalentFault();
        if (fault.isEmpty())
            fault = valueOutsideLimits(rows);
    }
    if (!fault.isEmpty()) {
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("%1\nNo sample can have this value: the count sheet is not saved.").arg(fault));
        return false;
    }

    RunName = SampleID->text();
    const QString header = sheet::headerText(RunName, Xlocation->text(), Ylocation->text(), Zlocation->text());

    QString content;
    QTextStream out(&content);
    out << header;
    // The calibration as typed (a decimal comma as the point the file
    // holds), so that the sheet shows it back digit for digit; 0 for a field
    // left empty, which no calibration can be.
    out << n << ' ' << sheet::numberAsTyped(calibrationText(zetalineEdit)) << ' '
        << sheet::numberAsTyped(calibrationText(Rho_dlineEdit)) << ' ' << sheet::numberAsTyped(NdlineEdit->text())
        << '\n';
    writeGroupBlock(out, n);

    if (n == 0) {
        NODATA = true;
        out << '\n';
    } else {
        out << '\n' << CentralAgelineEdit->text();
        NoDataradioButton->setCheckable(true);
        NoDataradioButton->setUpdatesEnabled(true);
        NoDataradioButton->setChecked(false);
        ColumnCount = std::min(ColumnCount, 3);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Each grain as it reads: its counts (a laser-ablation grain's Ni
        // equivalent) and its composition as shown, none where it has none.
        for (const QStringList &g : savedGrainFields()) {
            out << '\n' << g[0] << ' ' << g[1];
            // Beside grains with compositions, a grain without one ends
            // with an empty field, as the file has always kept it.
            if (!g[2].isEmpty() || ColumnCount >= 3)
                out << ' ' << g[2];
        }
        out << '\n';
        QApplication::restoreOverrideCursor();
    }
    out.flush();

    // The other sheets take the count sheet's header under their own lines.
    sheet::carryHeaderToOtherSheets(QStringLiteral("MCMCCOUNTS.txt"), header);

    file.write(content.toUtf8());
    if (!file.commit()) {
        warnFile(fileName, file.errorString());
        return false;
    }
    return true;
}

// ---- Reading ------------------------------------------------------------------------------

void CountsDialog::loadLengthBins()
{
    NbinsL = 0;
    QFile file(workingFile(LengthsFileName));
    QString why;
    if (!file.exists() || !openTextFileForReading(&file, &why))
        return;
    QTextStream in(&file);
    for (int i = 0; i < 3; ++i)
        in.readLine();
    const QStringList kinetic = counts_file::splitFields(in.readLine());
    KinAv1 = fieldNumber(kinetic, 0);
    KinSD1 = fieldNumber(kinetic, 1);
    if (!(KinAv1 > -10.0 && KinSD1 > -10.0))
        return;
    Composition = true;
    if (KinSD1 >= 0.0)
        return;
    CompBins = true;
    KinSD1 = std::fabs(KinSD1);
    const int bins = counts_file::splitFields(in.readLine()).value(0).toInt();
    // Bins past the group arrays are not taken.
    NbinsL = std::max(0, std::min<int>(bins, MaxGroups));
    for (int i = 0; i < NbinsL; ++i) {
        const QStringList f = counts_file::splitFields(in.readLine());
        compLL[i] = fieldNumber(f, 0);
        compUL[i] = fieldNumber(f, 1);
    }
}

bool CountsDialog::LoadFile()
{
    const QString fileName = workingFile(CountsFileName);
    QFile file(fileName);
    if (!file.exists())
        return false;
    QString why;
    if (!openTextFileForReading(&file, &why)) {
        warnFile(fileName, why);
        return false;
    }
    QStringList lines;
    {
        QTextStream in(&file);
        while (!in.atEnd())
            lines << in.readLine();
    }
    file.close();

    if (lines.isEmpty() || lines[0].isEmpty()) {
        GetTitle();
        return false;
    }
    counts_file::Contents c;
    QString error;
    if (!counts_file::parse(lines, &c, &error)) {
        prompts().warning(this, QStringLiteral("Corvane"),
                             QStringLiteral("Cannot read file %1:\n%2.").arg(fileName, error));
        return false;
    }

    loadLengthBins();

    RunName = c.name;
    SampleID->setText(c.name);
    Xlocation->setText(c.location.value(0));
    Ylocation->setText(c.location.value(1));
    Zlocation->setText(c.location.value(2));
    if (c.headerOnly)
        return false;

    N_crystals = c.grains;
    CountTableWidget->setRowCount(N_crystals + 1);
    showCrystalCount(QStringLiteral("No. of crystals "));
    if (N_crystals > 0)
        NoDataradioButton->setChecked(false);
    zetalineEdit->setText(c.zeta);
    Rho_dlineEdit->setText(c.rhoD);
    NdlineEdit->setText(countText(c.nd));
    // A sample without grains ("No Count Data") holds zeros where its
    // calibration was left empty (no zeta, rho-d or Nd is 0): those fields
    // come back empty, as they were left.
    if (N_crystals == 0)
        for (QLineEdit *field : {zetalineEdit, Rho_dlineEdit, NdlineEdit})
            if (numberFieldValue(field) == 0.0)
                field->clear();

    KinAv = c.kinAv;
    KinSD = c.kinSD;
    KinPar = c.kinPar;
    if (c.compositions) {
        label_comp->setText(QStringLiteral("Average comp. ") + QString::number(std::fabs(KinAv), 'f', 3)
                            + QStringLiteral("+") + QString::number(std::fabs(KinSD), 'f', 4));
        Composition = true;
    } else {
        KinAv = 0.0;
        KinSD = 0.0;
        Composition = false;
        // "None" is written back as the file wrote it.
        noCompositionText = c.kineticText;
    }
    Ncompositions = c.groups;
    if (c.bounds) {
        CompBins = true;
        LastDone = 1;
        ComponentsLabel->setText(QStringLiteral("Compositional age groups : ") + QString::number(Ncompositions));
        KinCompMin = KinAv - 2.0 * std::fabs(KinSD);
        KinCompMax = KinAv + 2.0 * std::fabs(KinSD);
        for (int i = 0; i < Ncompositions; ++i) {
            compL[i] = c.lower[i];
            compU[i] = c.upper[i];
        }
    } else {
        // The file counts each group's grains up to and including it.
        for (int i = 0; i < Ncompositions; ++i) {
            NArraySize[i] = std::max(0, c.size[i] - (i > 0 ? c.size[i - 1] : 0));
            ScenAge[i] = c.groupAge[i];
            Schi[i] = c.groupChi[i];
        }
        if (N_crystals == 0)
            Ncompositions = 0;
        ComponentsLabel->setText(QStringLiteral("Age groups : ") + QString::number(Ncompositions));
        LastDone = 2;
    }
    KinSD = std::fabs(KinSD);

    if (NbinsL > 0 && Ncompositions == 0)
        for (int i = 0; i < NbinsL; ++i) {
            compL[i] = compLL[i];
            compU[i] = compUL[i];
        }

    CentralAgelineEdit->setText(c.centralAge);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool compositionStep = loadGrains(c.rows);
    QApplication::restoreOverrideCursor();

    RowCount = N_crystals;
    GetTitle();
    if (N_crystals > 0)
        CenAge();
    if (Ncompositions > 1) {
        SortAscend = false;
        my_sectionClicked(!compositionStep || !Composition ? 3 : 2);
    }
    if (Ncompositions > 1 && CompBins)
        countGroups();
    return true;
}

bool CountsDialog::loadGrains(const QList<QStringList> &rows)
{
    OutsideBins = 0;
    int columns = 2;
    int inBins = 0;
    bool lengthBinsAdded = false;
    bool compositionStep = false;
    bool firstComposition = !CompBins;
    for (int row = 0; row < rows.size() && row < MaxGrains; ++row) {
        const QStringList &fields = rows[row];
        columns = std::max<int>(columns, fields.size());
        if (columns <= 2)
            Composition = false;
        for (int j = 0; j < fields.size() && j < TableColumns; ++j)
            if (!fields[j].isEmpty())
                writeResult(row, j, fields[j]);
        // A saved converted sample holds Ni equivalents with decimals.
        if (fields.value(1).contains(QLatin1Char('.')))
            niEquivalents = true;
        if (columns != 3 || fields.size() < 3)
            continue;
        compositionStep = true;
        const double x = fields[2].toDouble();
        KinComp[row] = x;
        KinCompMin = firstComposition ? x : std::min(KinCompMin, x);
        KinCompMax = firstComposition ? x : std::max(KinCompMax, x);
        firstComposition = false;
        if (CompBins && groupOf(x, compL, compU, std::min(Ncompositions, int(MaxGroups))) < 0) {
            ++OutsideBins;
            label_10->show();
        }
        if (NbinsL > 0) {
            if (groupOf(x, compLL, compUL, NbinsL) >= 0) {
                for (int i = 0; i < NbinsL; ++i)
                    if (x >= compLL[i] && x < compUL[i])
                        ++inBins;
            } else if (NbinsL < MaxGroups) {
                compLL[NbinsL] = std::floor(10.0 * x) * 0.1;
                compUL[NbinsL] = std::ceil(10.0 * x) * 0.1;
                ++NbinsL;
                lengthBinsAdded = true;
            }
        }
    }
    ColumnCount = columns;

    if (NbinsL > 0 && (inBins < N_crystals - 1 || Ncompositions < NbinsL))
        adoptLengthBins();
    if (lengthBinsAdded)
        rewriteLengthBins();
    return compositionStep;
}

void CountsDialog::adoptLengthBins()
{
    Ncompositions = NbinsL;
    // The heap sort works on slots 1..n.
    double lower[MaxGroups + 1];
    double upper[MaxGroups + 1];
    for (int i = 0; i < NbinsL; ++i) {
        lower[i + 1] = compLL[i];
        upper[i + 1] = compUL[i];
    }
    ::sort(NbinsL, lower);
    ::sort(NbinsL, upper);
    for (int i = 0; i < NbinsL; ++i) {
        compL[i] = compLL[i] = lower[i + 1];
        compU[i] = compUL[i] = upper[i + 1];
    }
    KinCompMin = compL[0];
    KinCompMax = compU[NbinsL - 1];
}

void CountsDialog::rewriteLengthBins()
{
    const QString fileName = workingFile(LengthsFileName);
    QStringList lines;
    QString why;
    if (!readTextFileLines(fileName, &lines, &why))
        return;
    if (lines.size() < 5)
        return;

    QStringList out = lines.mid(0, 3);
    const QStringList kinetic = counts_file::splitFields(lines[3]);
    out << kinetic.value(0) + QLatin1Char(' ') + kinetic.value(1);
    const int oldBins = std::max(0, counts_file::splitFields(lines[4]).value(0).toInt());
    out << QString::number(NbinsL);
    for (int i = 0; i < NbinsL; ++i)
        out << counts_file::formatDefault(compL[i]) + QLatin1Char(' ') + counts_file::formatDefault(compU[i]);
    out << lines.mid(5 + oldBins);

    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return; // the added bins stay in memory
    file.write((out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    file.commit();
}

void CountsDialog::countGroups()
{
    for (int &size : NArraySize)
        size = 0;
    // Each group counts the grains whose composition lies in it, and takes
    // their central age. A grain outside every group (flagged out of range)
    // belongs to none and leaves the grains after it where they are.
    const int groups = std::min(Ncompositions, int(MaxGroups));
    for (int g = 0; g < groups; ++g) {
        const std::vector<int> rows = groupRows(g, true);
        NArraySize[g] = int(rows.size());
        setGroupCentralAge(g, rows);
    }
}
