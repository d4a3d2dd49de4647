// The length sheet's working file "MCMCLENGTHS.txt": written on OK, on "No
// Length Data" and on "Return to Counts", read back when the sheet is
// reopened. Its first two lines (sample name, location) are copied into the
// other sheets' working files.

#include "lengthsdialog.h"
#include "place_line.h"
#include "composition_summary.h"
#include "projection_flag.h"
#include "user_prompts.h"

#include "cell.h"
#include "shell_globals.h"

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

const char *const LengthsFileName = "MCMCLENGTHS.txt";

QString workingFile(const char *name)
{
    return MyDir + QLatin1Char('/') + QLatin1String(name);
}

QString generalText(double v)
{
    return QString::number(v, 'g', 6);
}

QStringList splitAtBlanks(const QString &line)
{
    return line.split(QLatin1Char(' '));
}

} // namespace

void LengthsDialog::warnCannotWrite(const QString &fileName, const QString &reason)
{
    prompts().warning(this, QStringLiteral("Corvane"),
                         tr("Cannot write file %1:\n%2.").arg(fileName, reason));
}

// The summaries that the main window hands on to the sample settings. Typed
// tracks have no other place where they are summed up: without this the
// sample would reach the run with a mean length of 0 and no composition. A
// composition summary that a loader set is kept while the sheet holds the
// compositions it was made from, as it may carry a sign or come from the
// count sheet; once a composition is edited, added or deleted the summary is
// that of the compositions the sheet holds.
void LengthsDialog::summariseTypedTracks()
{
    showTrackSummary();
    if (!Composition || (KinAv > -10.0 && sortedCompositionTexts() == summarisedCompositions))
        return;
    std::vector<double> compositions;
    for (const sheet::Record &record : trackRecords().records)
        if (record.has(2))
            compositions.push_back(record.value(2));
    // Compositions typed and then all cleared leave none to sum up.
    if (compositions.empty()) {
        Composition = false;
        return;
    }
    const CompositionSummary summary = summariseCompositions(compositions);
    KinAv = summary.mean;
    KinSD = summary.sd;
}

QStringList LengthsDialog::sortedCompositionTexts() const
{
    QStringList texts;
    for (const sheet::Record &record : trackRecords().records)
        if (record.has(2))
            texts << record.fields.value(2).text;
    texts.sort();
    return texts;
}

void LengthsDialog::rememberSummarisedCompositions()
{
    summarisedCompositions = sortedCompositionTexts();
}

// A track's line: its length, its angle where the sheet's tracks carry
// angles, and its composition where it has one, each as typed. An empty
// field is never written: the readers split at blanks, so a missing angle
// would pass its place to the composition.
QString LengthsDialog::trackLine(const sheet::Record &record) const
{
    QStringList fields{record.fields.value(0).text};
    for (int column = 1; column < 3; ++column)
        if (record.has(column))
            fields << record.fields.value(column).text;
    return fields.join(QLatin1Char(' '));
}

bool LengthsDialog::writeFile()
{
    const sheet::Records read = NoDataradioButton->isChecked() ? sheet::Records() : trackRecords();
    if (!read.ok()) {
        prompts().warning(this, tr("Track lengths"),
                          read.refusal + QLatin1Char('\n') + tr("The length sheet is not saved."));
        return false;
    }
    if (!NoDataradioButton->isChecked())
        takeRecords();
    const QString fileName = workingFile(LengthsFileName);
    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        warnCannotWrite(fileName, file.errorString());
        return false;
    }

    if (NoDataradioButton->isChecked()) {
        RowCount = ColumnCount = NLengths = 0;
    } else if (NLengths > 0 && RowCount == 0 && ColumnCount == 0) {
        ColumnCount = LengthTableWidget->columnCount();
        RowCount = LengthTableWidget->rowCount();
    }
    if (NLengths == 0) {
        RowCount = 0;
        NODATA = true;
    }
    const int n = std::min<int>(NLengths, MaxLengths);
    summariseTypedTracks();

    RunName = SampleID->text();
    const QString header = sheet::headerText(RunName, Xlocation->text(), Ylocation->text(), Zlocation->text());

    // The box as it is left, with or without tracks; whether the tracks
    // carry angles tells the readers what a track line's second field is.
    Projtracks = ProjectionFlag(ProjcheckBox->isChecked(), Angles);

    QString content = header;
    content += QString::number(n) + QLatin1Char(' ') + QString::number(Projtracks) + QLatin1Char(' ')
               + QString::number(Cftracks) + QLatin1Char(' ') + QString::number(UCLEtch) + QLatin1Char('\n');
    if (!Composition) {
        content += QStringLiteral("-100.0 -100.0");
    } else if (!CompSet) {
        content += generalText(KinAv) + QLatin1Char(' ') + generalText(KinSD) + compositionKindField(KinPar);
    } else {
        const int groups = std::max(0, std::min<int>(Nbins, MaxBins));
        content += generalText(KinAv) + QStringLiteral(" -") + generalText(std::fabs(KinSD)) + compositionKindField(KinPar);
        content += QLatin1Char('\n') + QString::number(groups);
        for (int g = 0; g < groups; ++g)
            content += QLatin1Char('\n') + generalText(compL[g]) + QLatin1Char(' ') + generalText(compU[g]);
    }

    for (int t = 0; t < n; ++t)
        content += QLatin1Char('\n') + trackLine(read.records.at(t));
    content += QLatin1Char('\n');

    // The other sheets take this sheet's header above their own lines.
    sheet::carryHeaderToOtherSheets(QStringLiteral("MCMCLENGTHS.txt"), header);

    file.write(content.toUtf8());
    if (!file.commit()) {
        warnCannotWrite(fileName, file.errorString());
        return false;
    }
    return true;
}

// ---- Reading ------------------------------------------------------------------------------

void LengthsDialog::warnMalformed(const QString &fileName, int line, const QString &fault)
{
    prompts().warning(this, QStringLiteral("Corvane"),
                         tr("Cannot read file %1:\n%2.")
                             .arg(fileName, tr("line %1: %2").arg(line).arg(fault)));
}

// Lines 1 to 4 and the composition groups. Returns the index of the first
// track line, or -1: after a warning when the group block is cut short, and
// without one for a file holding only the sample's header (no lengths).
int LengthsDialog::loadHeader(const QStringList &lines, const QString &fileName)
{
    RunName = lines.value(0);
    SampleID->setText(RunName);
    const QStringList location = sheet::readPlaceLine(lines.value(1));
    Xlocation->setText(location.value(0));
    Ylocation->setText(location.value(1));
    Zlocation->setText(location.value(2));
    // Another sheet wrote only the header that the sheets share: no lengths yet.
    if (lines.size() < 3 || lines.at(2).trimmed().isEmpty())
        return -1;

    const QStringList flags = splitAtBlanks(lines.value(2));
    RowCount = flags.value(0).toInt();
    if (RowCount < 0 || RowCount > MaxLengths) {
        warnMalformed(fileName, 3, tr("%1 track lengths, at most %2").arg(RowCount).arg(MaxLengths));
        RowCount = std::max(0, std::min<int>(RowCount, MaxLengths));
    }
    LengthTableWidget->setRowCount(RowCount + 1);
    Projtracks = flags.value(1).toInt();
    ProjcheckBox->setChecked(ProjectionFlagChosen(Projtracks));
    Angles = ProjectionFlagCarriesAngles(Projtracks);
    Cftracks = flags.value(2).toInt();
    CfcheckBox->setChecked(Cftracks != 0);
    UCLEtch = flags.value(3).toInt();
    FMcheckBox->setChecked(UCLEtch != 0);
    FFMcheckBox->setChecked(UCLEtch == 0);

    const QStringList summary = splitAtBlanks(lines.value(3));
    KinAv = summary.value(0).toDouble();
    KinSD = summary.value(1).toDouble();
    if (compositionKindOf(summary) >= 0)
        KinPar = compositionKindOf(summary);
    Nbins = 0;
    int next = 4;
    if (!(KinAv > -10.0 && KinSD > -10.0))
        return next;
    label_comp->setText(tr("Average comp. ") + QString::number(std::fabs(KinAv), 'f', 3) + QLatin1Char('+')
                        + QString::number(KinSD, 'f', 4));
    Composition = true;
    if (!(KinSD < 0.0 || summary.value(1).contains(QLatin1Char('-'))))
        return next;

    CompSet = true;
    KinSD = std::fabs(KinSD);
    const int groups = lines.value(next).toInt();
    const int groupLine = next + 1;
    ++next;
    if (groups < 0) {
        warnMalformed(fileName, groupLine, tr("%1 is no number of composition groups").arg(groups));
        return -1;
    }
    if (next + groups > lines.size()) {
        warnMalformed(fileName, lines.size() + 1,
                      tr("the file ends before composition group %1 of %2").arg(lines.size() - next + 1).arg(groups));
        return -1;
    }
    // Groups past the capacity are passed over, so the tracks after them are still read.
    if (groups > MaxBins)
        warnMalformed(fileName, groupLine,
                      tr("%1 composition groups, at most %2; the rest are not read").arg(groups).arg(MaxBins));
    Nbins = std::min<int>(groups, MaxBins);
    for (int g = 0; g < Nbins; ++g) {
        const QStringList bounds = splitAtBlanks(lines.at(next + g));
        compL[g] = bounds.value(0).toDouble();
        compU[g] = bounds.value(1).toDouble();
    }
    next += groups;
    CompBinscheckBox->setText(CompBinscheckBox->text() + QStringLiteral(" : ") + QString::number(Nbins)
                              + tr(" groups"));
    return next;
}

// One track line into row `row` of the table and the per-track arrays.
void LengthsDialog::loadTrack(int row, QStringList pieces, float &sumSquares)
{
    int k = pieces.size();
    if (row == 0)
        ColumnCount = k;
    if (k == 4 && pieces.at(2).isEmpty()) {
        pieces[2] = pieces.at(3);
        k = 3;
    }
    // With angles a second field is the angle, as the run reads it.
    if (MyMultiComp && k == 2 && !Angles && !pieces.at(1).isEmpty()) {
        pieces = QStringList{pieces.at(0), QString(), pieces.at(1)};
        k = 3;
    }
    if (LengthTableWidget->rowCount() <= row)
        LengthTableWidget->setRowCount(row + 1);
    for (int i = 0; i < k && i < 3; ++i) {
        if (pieces.at(i).isEmpty())
            continue;
        const int column = (k == 2 && i == 1 && !Angles) ? 2 : i;
        setFormula(row, column, pieces.at(i));
    }
    Length[row] = pieces.at(0).toDouble();
    if (k > 2 && !pieces.at(2).isEmpty())
        KinComp[row] = pieces.at(2).toDouble();
    if (k == 2 || (k > 1 && !pieces.at(1).isEmpty())) {
        Angle[row] = pieces.at(1).toDouble();
        if (k == 2 && !Angles)
            KinComp[row] = Angle[row];
    }
    const float length = float(Length[row]);
    const float d = length - MTL;
    MTL += d / float(row + 1);
    sumSquares += d * (length - MTL);
}

bool LengthsDialog::LoadFile()
{
    const QString fileName = workingFile(LengthsFileName);
    QStringList lines;
    QString why;
    const sheet::Reading reading = sheet::readLines(fileName, &lines, &why);
    if (reading == sheet::Reading::Missing)
        return false;
    if (reading == sheet::Reading::Unreadable) {
        sheet::warnCannotRead(this, QStringLiteral("Corvane"), fileName, why);
        return false;
    }

    MTL = 0.0f;
    float sumSquares = 0.0f;
    int tracks = 0;
    const int first = loadHeader(lines, fileName);
    if (first >= 0) {
        const int available = lines.size() - first;
        if (available > MaxLengths)
            warnMalformed(fileName, first + MaxLengths + 1,
                          tr("more than %1 track lengths; the rest is not read").arg(MaxLengths));
        tracks = std::clamp(available, 0, int(MaxLengths));
        inBulkChange = true;
        for (int t = 0; t < tracks; ++t)
            loadTrack(t, splitAtBlanks(lines.at(first + t)), sumSquares);
        inBulkChange = false;
    }
    NLengths = RowCount = tracks;

    OutsideBinsL = 0;
    if (Nbins > 0) {
        for (int t = 0; t < NLengths; ++t) {
            bool inside = false;
            for (int g = 0; g < Nbins && !inside; ++g)
                inside = compL[g] <= KinComp[t] && KinComp[t] < compU[g];
            if (!inside)
                ++OutsideBinsL;
        }
    }
    if (OutsideBinsL > 0)
        label_CompRange->show();

    showLengthCount();
    // A single track has no spread: 0 is shown rather than a division by zero.
    showTrackSummary();
    followProjection();
    rememberSummarisedCompositions();
    if (REVIEWDATAFILE != 0 && NLengths > 0)
        showCompositionBins(false);
    GetTitle();
    return true;
}
