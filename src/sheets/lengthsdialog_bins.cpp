// Composition bins of the length sheet: the binned length file (per
// composition bin the MTL, SD and a 20-class length histogram, turned into
// drawn lengths), the merge of its bins with the count sheet's grain
// compositions, and the check of the count sheet's composition groups
// against the sheet's tracks.

#include "lengthsdialog.h"
#include "sheet_table.h"
#include "text_file_bytes.h"

#include "binned_lengths.h"
#include "import_columns.h"
#include "input_limits.h"
#include "countsdialog_file.h"
#include "fission_track_ages.h"
#include "nomtlsd.h"
#include "sheet_random.h"
#include "shell_globals.h"
#include "user_prompts.h"
#include "zovez_p.h"

#include <QScopedValueRollback>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include "checked_save_file.h"
#include <QVector>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {

const char *const CountsFileName = "/MCMCCOUNTS.txt";
const int BinFields = 4 + LengthClasses;

QStringList whiteSpaceFields(QString line)
{
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    line = line.simplified();
    return line.isEmpty() ? QStringList() : line.split(QLatin1Char(' '));
}

// Why the numbers of one bin line cannot be taken, or empty; *tracks gets
// its count of tracks. The bounds are compositions, the MTL and SD lengths
// in µm within the histogram's 20 one-micron classes, the counts whole
// numbers of tracks.
QString binValuesFault(const QStringList &f, long long *tracks)
{
    const char *const names[4] = {"lower bound", "upper bound", "MTL", "SD"};
    double v[4] = {};
    for (int k = 0; k < 4; ++k)
        if (!parseDecimalText(f.value(k), &v[k]))
            return QObject::tr("the %1 \"%2\" is not a number").arg(QLatin1String(names[k]), f.value(k));
    for (int k = 0; k < 2; ++k)
        if (!CompositionFits(v[k]))
            return QObject::tr("the %1 %2 lies outside -%3 to %3, where compositions lie")
                .arg(QLatin1String(names[k]), f.value(k))
                .arg(LARGEST_COMPOSITION);
    if (!(v[2] >= 0.0 && v[2] <= LengthClasses))
        return QObject::tr("the MTL %1 µm lies outside 0 to %2 µm").arg(f.value(2)).arg(LengthClasses);
    if (!(v[3] >= 0.0 && v[3] <= LengthClasses))
        return QObject::tr("the SD %1 µm lies outside 0 to %2 µm").arg(f.value(3)).arg(LengthClasses);
    *tracks = 0;
    for (int c = 0; c < LengthClasses; ++c) {
        bool whole = false;
        const int count = f.value(4 + c).toInt(&whole, 10);
        if (!whole || count < 0)
            return QObject::tr("the count \"%1\" of class %2 is not a whole number of tracks")
                .arg(f.value(4 + c))
                .arg(c + 1);
        *tracks += count;
    }
    return QString();
}

// Why a binned file's lines give no bins the sheet can take ("line 3: ..."),
// or empty with *bins the fields of each bin line and *tracks the tracks
// they count. The bins run from line 1 to the first blank line; every bin
// line must be whole and hold values a bin can have, at most MaxBins of
// them and MaxLengths tracks in all (millions drawn would hold the window
// for minutes, and 2147483647 overflowed). A line after the blank one that
// ends them would be dropped, so it refuses the file too: a file is read
// whole or not at all.
QString binnedFileRefusal(const QStringList &lines, QList<QStringList> *bins, long long *tracks)
{
    const auto at = [](int index, const QString &why) { return QObject::tr("line %1: %2").arg(index + 1).arg(why); };
    int i = 0;
    for (; i < lines.size(); ++i) {
        const QStringList f = whiteSpaceFields(lines[i]);
        if (f.isEmpty())
            break;
        if (bins->size() == LengthsDialog::MaxBins)
            return at(i, QObject::tr("composition bin %1, but a file holds at most %2").arg(bins->size() + 1)
                             .arg(int(LengthsDialog::MaxBins)));
        if (f.size() < BinFields)
            return at(i, QObject::tr("%1 fields, a bin line needs %2").arg(f.size()).arg(BinFields));
        long long binTracks = 0;
        const QString fault = binValuesFault(f, &binTracks);
        if (!fault.isEmpty())
            return at(i, fault);
        *tracks += binTracks;
        if (*tracks > LengthsDialog::MaxLengths)
            return at(i, QObject::tr("the bins up to this one hold %1 tracks, a sheet at most %2")
                             .arg(*tracks)
                             .arg(int(LengthsDialog::MaxLengths)));
        *bins << f;
    }
    // A file that gives no bin (empty, or a blank line where the first bin
    // stands) brings nothing: the sheet keeps its tracks.
    if (bins->isEmpty())
        return at(0, lines.isEmpty() ? QObject::tr("the file is empty: it gives no composition bin")
                                     : QObject::tr("a blank line where the first composition bin stands: the file "
                                                   "gives no bin"));
    for (int after = i + 1; after < lines.size(); ++after)
        if (!lines[after].trimmed().isEmpty())
            return at(after, QObject::tr("a line after the blank line %1, which ends the composition bins: the "
                                         "bins stand together from line 1, with no blank line between them")
                                 .arg(i + 1));
    return QString();
}

// Number of the count sheet's composition groups, from its working file's
// fifth line; 0 when that line holds none.
int groupCount(const QStringList &lines)
{
    bool ok = false;
    const int k = whiteSpaceFields(lines.value(4)).value(0).toInt(&ok);
    return ok ? k : 0;
}

// The count sheet's working file as lines; empty when it does not exist.
bool readCountsFile(QWidget *sheet, QStringList *lines)
{
    const QString fileName = MyDir + QLatin1String(CountsFileName);
    QString why;
    const sheet::Reading reading = sheet::readLines(fileName, lines, &why);
    if (reading == sheet::Reading::Unreadable)
        sheet::warnCannotRead(sheet, QStringLiteral("Corvane"), fileName, why);
    return reading != sheet::Reading::Unreadable;
}

// A counted grain as the composition plots take it.
struct CountedGrain
{
    double ns, ni, composition;
};

// "Age Error Composition Ns Ni" of one grain, its age and error as the count
// sheet computes them.
void writeGrainRecord(QTextStream &out, const CountedGrain &g, double b, double nd)
{
    const double age = ftages::AgeFactor * std::log(1.0 + g.ns * b / g.ni);
    out << age << ' ' << ftages::singleGrainError(b, g.ns, g.ni, nd, age) << ' ' << g.composition << ' ' << g.ns
        << ' ' << g.ni << '\n';
}

// The grains of one group with its central age and P(chi2), in the layout of
// the count sheet's composition hand-off.
void writeGroupBlock(QTextStream &out, const QVector<CountedGrain> &grains, double zeta, double rhoD, double nd)
{
    const double b = ftages::ratioConstant(zeta, rhoD);
    QVector<double> ns, ni;
    out << grains.size() << '\n';
    for (const CountedGrain &g : grains) {
        writeGrainRecord(out, g, b, nd);
        ns << g.ns;
        ni << g.ni;
    }
    const ftages::CentralAge c = ftages::centralAge(ns.constData(), ni.constData(), ns.size(), nd, zeta, rhoD);
    out << c.age << ' ' << c.pChi << '\n' << zeta << ' ' << rhoD << ' ' << nd << ' ' << c.age << '\n';
}

} // namespace

// The count sheet's grains with a composition, grouped by the length sheet's
// composition bins (one group without bins), written to "Radial.txt" for the
// length-composition plot. False after the warning when the count file
// cannot be read or the hand-off cannot be written.
bool LengthsDialog::writeCountGrainsHandOff(const QStringList &countLines)
{
    counts_file::Contents c;
    QString error;
    if (!countLines.isEmpty() && !counts_file::parse(countLines, &c, &error)) {
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("Cannot read file %1:\n%2.").arg(MyDir + QLatin1String(CountsFileName), error));
        return false;
    }
    QVector<CountedGrain> grains;
    for (const QStringList &row : c.rows) {
        const CountedGrain g{row.value(0).toDouble(), row.value(1).toDouble(), row.value(2).toDouble()};
        if (row.size() >= 3 && !row.at(2).isEmpty() && g.ni > 0.0)
            grains << g;
    }
    const double zeta = c.zeta.toDouble(), rhoD = c.rhoD.toDouble(), nd = c.nd.toDouble();
    QString text;
    QTextStream out(&text);
    out << 0 << '\n' << std::max(1, Nbins) << '\n';
    if (Nbins < 1) {
        out << CompMin << ' ' << CompMax << '\n';
        writeGroupBlock(out, grains, zeta, rhoD, nd);
    }
    for (int g = 0; g < Nbins; ++g) {
        QVector<CountedGrain> inside;
        for (const CountedGrain &grain : grains)
            if (compL[g] <= grain.composition && grain.composition < compU[g])
                inside << grain;
        out << compL[g] << ' ' << compU[g] << '\n';
        writeGroupBlock(out, inside, zeta, rhoD, nd);
    }
    out.flush();
    CheckedSaveFile file(MyDir + QStringLiteral("/Radial.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("Cannot write file %1:\n%2.").arg(file.fileName(), file.errorString()));
        return false;
    }
    return true;
}

// The draws' starting distances from the typed MTL and SD. A mean under
// 1 um or an SD under 0.01 cannot guide them: the user is told (false when
// the notice is cancelled) and one draw, started from `unguidedStart`, is
// taken.
bool LengthsDialog::startDrawRule(double mtl, double sd, double unguidedStart, BinnedDrawRule &rule)
{
    rule.startMean = std::fabs(mtl);
    rule.startSD = std::fabs(sd);
    if (mtl < 1.0 || sd < 0.01) {
        if (!waitForNoMTLSD(this, &MyNoMTLSD))
            return false;
        rule.limit = 1;
        rule.startMean = rule.startSD = unguidedStart;
    }
    return true;
}

// One bin line: its tracks drawn and written below the tracks so far.
// False when the program quits while the notice waits.
bool LengthsDialog::readBinLine(const QStringList &f, int bin, int &total, QVector<double> &allLengths,
                                QVector<double> &allComps)
{
    double lower = float(f.value(0).toDouble()), upper = float(f.value(1).toDouble());
    if (lower > upper)
        std::swap(lower, upper);
    compL[bin] = lower;
    compU[bin] = upper;
    GeotrackFormat = std::fabs(upper - lower - 0.1) < 0.001;
    const double mtl = float(f.value(2).toDouble()), sd = float(f.value(3).toDouble());
    int counts[LengthClasses];
    int tracks = 0;
    for (int c = 0; c < LengthClasses; ++c) {
        counts[c] = std::max(0, f.value(4 + c).toInt());
        tracks += counts[c];
    }
    const double midpoint = 0.5 * (lower + upper);
    KinAv = midpoint;
    Angles = false;

    QVector<double> drawn;
    if (tracks == 1) {
        drawn << mtl;
    } else if (tracks > 1) {
        BinnedDrawRule rule;
        rule.populationVariance = true;
        if (!startDrawRule(mtl, sd, 100.0, rule))
            return false;
        SheetRandom random;
        const BinnedDraw draw = drawBinnedLengths(counts, mtl, sd, rule, random);
        drawn = QVector<double>(draw.lengths.begin(), draw.lengths.end());
    }
    const int room = std::max(0, int(MaxLengths) - total);
    if (drawn.size() > room) {
        warnCapacity(drawn.size() - room, tr("drawn lengths"));
        drawn.resize(room);
    }
    for (int k = 0; k < drawn.size(); ++k) {
        const int r = total + k;
        setFormula(r, 0, QString::number(drawn[k], 'f', 2));
        Length[r] = drawn[k];
        KinComp[r] = midpoint;
        allLengths << drawn[k];
        allComps << midpoint;
        LengthTableWidget->insertRow(LengthTableWidget->rowCount());
        RowCount = LengthTableWidget->rowCount();
        setFormula(r, 1, QStringLiteral(" "));
        // Every drawn track carries its bin's midpoint, as the summary
        // counts it: a negative effective Cl as much as a positive Dpar.
        setFormula(r, 2, QString::number(midpoint, 'f', 3));
    }
    ColumnCount = 3;
    total += drawn.size();
    return true;
}

void LengthsDialog::ReadFile()
{
    const QString fileName =
        prompts().openFileName(this, tr("Open binned track lengths"), QDir::currentPath(), tr("text file (*.txt)"));
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return;
    QStringList lines;
    QString why;
    if (!readOutsideTextLines(fileName, &lines, &why)) {
        sheet::warnCannotRead(this, QStringLiteral("Corvane"), fileName, why);
        return;
    }

    // The whole file is judged before the sheet changes: one line it cannot
    // take refuses the file, and the sheet keeps what it held.
    QList<QStringList> binLines;
    long long fileTracks = 0;
    const QString refusal = binnedFileRefusal(lines, &binLines, &fileTracks);
    if (!refusal.isEmpty()) {
        sheet::warnCannotRead(this, QStringLiteral("Corvane"), fileName, refusal);
        return;
    }
    const QString noTrack = import_columns::nothingBroughtRefusal(import_columns::Brought::Tracks, int(fileTracks),
                                                                  import_columns::BroughtFrom::Bins);
    if (!noTrack.isEmpty()) {
        sheet::warnCannotRead(this, QStringLiteral("Corvane"), fileName, noTrack);
        return;
    }
    if (!agreeToReplaceTracks(int(fileTracks), fileName))
        return;
    // The box says the sheet's tracks were drawn from a binned file.
    ReadBins->setChecked(true);
    // The drawn tracks replace the sheet's: no typed track stays below them.
    LengthTableWidget->setRowCount(0);
    LengthTableWidget->setRowCount(1);

    NLengths = 0;
    MTL = SD = 0.0f;
    KinAv = 0.0;
    int total = 0, bins = 0;
    QVector<double> allLengths, allComps;
    QScopedValueRollback<bool> bulk(inBulkChange, true);
    for (const QStringList &f : binLines) {
        if (!readBinLine(f, bins, total, allLengths, allComps))
            return;
        ++bins;
    }

    RunningStats lengths, comps;
    for (int k = 0; k < total; ++k) {
        lengths.add(allLengths[k]);
        comps.add(allComps[k]);
    }
    KinAv = comps.mean;
    KinSD = comps.sd();
    MTL = float(lengths.mean);
    SD = float(lengths.sd());
    NLengths = RowCount = total;
    ColumnCount = 3;
    showLengthCount();
    MTLlineEdit->setText(QString::number(MTL, 'f', 3));
    SDlineEdit->setText(QString::number(SD, 'f', 3));
    holdTrackSummary(NLengths > 0);
    label_comp->setText(tr("Average comp. ") + QString::number(KinAv, 'f', 3) + QLatin1Char('+')
                        + QString::number(KinSD, 'f', 4));
    Composition = MyMultiComp = CompSet = true;
    Nbins = bins;
    KinCompMin = Nbins > 0 ? compL[0] : 0.0;
    KinCompMax = Nbins > 0 ? compU[Nbins - 1] : 0.0;
    rememberSummarisedCompositions();
    textChanged();
    mergeCountSheetBins();
}

// Every grain of the count sheet whose composition lies in no bin adds the
// 0.1-wide class that holds it.
void LengthsDialog::mergeCountSheetBins()
{
    QStringList lines;
    if (!readCountsFile(this, &lines))
        return;
    const int k = groupCount(lines);
    int grains = 0;
    for (int i = 4 + 1 + std::max(k, 0) + 1; i < lines.size() && grains < MaxLengths; ++i) {
        const QStringList f = whiteSpaceFields(lines[i]);
        KinCompCounts[grains++] = f.size() == 3 ? f[2].toDouble() : -1.0;
    }
    for (int i = 0; i < Nbins; ++i) {
        compLC[i] = compL[i];
        compUC[i] = compU[i];
    }
    const int storedBins = Nbins;
    bool full = false;
    for (int g = 0; g < grains && Nbins > 0; ++g) {
        const double x = KinCompCounts[g];
        if (!(x > 0.0))
            continue;
        bool fits = false;
        for (int i = 0; i < Nbins && !fits; ++i)
            fits = compLC[i] <= x && x < compUC[i];
        if (fits)
            continue;
        if (Nbins == MaxBins) {
            full = true;
            continue;
        }
        // The 0.1-wide class [lower, lower + 0.1) that holds x, also when x
        // lies on a class bound (an empty class would take every such grain
        // again).
        const double tenths = std::floor(10.0 * x);
        compLC[Nbins] = tenths / 10.0;
        compUC[Nbins] = (tenths + 1.0) / 10.0;
        ++Nbins;
    }
    if (full)
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("At most %1 composition bins: grains of the count sheet outside them add none.")
                              .arg(int(MaxBins)));
    if (Nbins > storedBins) {
        std::sort(compLC, compLC + Nbins);
        std::sort(compUC, compUC + Nbins);
        std::copy(compLC, compLC + Nbins, compL);
        std::copy(compUC, compUC + Nbins, compU);
    }
    if (Nbins > 0) {
        KinCompMin = compL[0];
        KinCompMax = compU[Nbins - 1];
    }
    CompBinscheckBox->setText(CompBinscheckBox->text() + QStringLiteral(" : ") + QString::number(Nbins)
                              + tr(" groups"));
    CompBinscheckBox->setVisible(true);
    CompBinscheckBox->setCheckable(false);
}

void LengthsDialog::GetComp()
{
    showCompositionBins(true);
}

// The composition groups of the tracks and their plot. The user's click
// on the box also sorts the tracks by composition; a sample shown again
// for review keeps them in the order they were typed and saved.
void LengthsDialog::showCompositionBins(bool sortTracks)
{
    DoneCompPlot = true;
    if (MyMultiComp || NLengths == 0) {
        if (CompBinscheckBox->isChecked())
            CompBinscheckBox->setChecked(false);
        return;
    }
    if (sortTracks) {
        SortAscend = false;
        my_sectionClicked(2);
    }
    // The range of the compositions typed; a track without one has none.
    CompMin = 1000000.0f;
    CompMax = -1000000.0f;
    for (const sheet::Record &record : trackRecords().records) {
        if (!record.has(2))
            continue;
        CompMin = std::min(CompMin, float(record.value(2)));
        CompMax = std::max(CompMax, float(record.value(2)));
    }

    QStringList lines;
    if (!readCountsFile(this, &lines))
        return;
    const int k = groupCount(lines);
    Nbins = 0;
    if (k > 1) {
        const int available = std::max(0, std::min<int>(lines.size() - 5, k));
        if (available < k)
            warnMalformed(MyDir + QLatin1String(CountsFileName), lines.size() + 1,
                          tr("the file ends before composition group %1 of %2").arg(available + 1).arg(k));
        Nbins = std::min<int>(available, MaxBins);
        for (int i = 0; i < Nbins; ++i) {
            const QStringList f = whiteSpaceFields(lines[5 + i]);
            compL[i] = f.value(0).toFloat();
            compU[i] = f.value(1).toFloat();
        }
        CompSet = true;
    }
    NbinStore = Nbins;
    if (Nbins > 0 && compL[0] > CompMin && Nbins < MaxBins) {
        std::copy_backward(compL, compL + Nbins, compL + Nbins + 1);
        std::copy_backward(compU, compU + Nbins, compU + Nbins + 1);
        ++Nbins;
        compL[0] = CompMin;
        compU[0] = compL[1];
    }
    if (Nbins > 0 && compU[Nbins - 1] < CompMax && Nbins < MaxBins) {
        compL[Nbins] = compU[Nbins - 1];
        compU[Nbins] = CompMax;
        ++Nbins;
    }
    for (int j = 0; j < Nbins; ++j) {
        BinCounts[j] = 0;
        for (int t = 0; t < NLengths; ++t)
            BinCounts[j] += (compL[j] <= KinComp[t] && KinComp[t] < compU[j]) ? 1 : 0;
    }
    CompBinscheckBox->setText((Nbins > NbinStore ? tr("Updated composition :") : tr("Verified composition :"))
                              + QStringLiteral(" : ") + QString::number(Nbins) + tr(" groups"));
    if (lencompplot && !lencompplot->isHidden())
        lencompplot->hide();
    // The plot reads the count grains while it is built; the file goes then.
    if (!writeCountGrainsHandOff(lines))
        return;
    lencompplot = new ZOVEZ_P(this, SampleID->text(), -1, -1, -3);
    QFile::remove(MyDir + QStringLiteral("/Radial.txt"));
    lencompplot->resize(600, 500);
    lencompplot->show();
    lencompplot->activateWindow();
    lencompplot->raise();
}
