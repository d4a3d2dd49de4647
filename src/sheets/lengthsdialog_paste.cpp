// Pasting into the length sheet: lengths, with c-axis angles or compositions,
// or a 20-class length histogram that is turned into individual lengths.

#include "lengthsdialog.h"

#include "binned_lengths.h"
#include "cell.h"
#include "nomtlsd.h"
#include "run_state.h"
#include "sheet_random.h"
#include "shell_globals.h"
#include "text_file_bytes.h"
#include "user_prompts.h"

#include <QApplication>
#include <QClipboard>
#include <cmath>

namespace {

// A pasted block is a 20-class length histogram when it has 20 lines from
// the sheet's first cell with the class numbers 1 to 20 beside the counts.
// A single column is what its place says: lengths in the Length column.
bool isPastedHistogram(const QVector<QStringList> &rows, int top, int left)
{
    if (top != 0 || left != 0 || rows.size() != LengthClasses || sheet::pastedWidth(rows) < 2)
        return false;
    double classSum = 0.0;
    for (const QStringList &fields : rows) {
        if (fields.isEmpty())
            return false;
        classSum += fields.first().toDouble();
    }
    return rows.first().first().toDouble() < 1.1 && std::fabs(classSum - 210.0) < 0.001;
}

// Beside lengths, a second column whose values all lie below 10 degrees
// holds compositions (Dpar and the like), not c-axis angles; a column
// pasted alone into the angle column holds angles.
bool secondColumnIsCompositions(const QVector<QStringList> &rows, int left)
{
    if (left != 0 || sheet::pastedWidth(rows) != 2)
        return false;
    bool any = false;
    for (const QStringList &fields : rows) {
        const QString entry = fields.value(1 - left);
        if (entry.isEmpty())
            continue;
        double x = 0.0;
        if (!parseDecimalText(entry, &x) || x >= 10.0)
            return false;
        any = true;
    }
    return any;
}

} // namespace

void LengthsDialog::RunningStats::add(double x)
{
    ++count;
    const double d = x - mean;
    mean += d / count;
    sum += d * (x - mean);
}

double LengthsDialog::RunningStats::sd() const
{
    // A single track has no spread.
    return count > 1 ? std::sqrt(sum / (count - 1)) : 0.0;
}

void LengthsDialog::warnCapacity(int dropped, const QString &what)
{
    prompts().warning(this, QStringLiteral("Corvane"),
                      tr("The sheet holds at most %1 track lengths: %2 kept, %3 %4 left out.")
                          .arg(int(MaxLengths))
                          .arg(int(MaxLengths))
                          .arg(dropped)
                          .arg(what));
}

// Replaces the sheet's tracks by drawn lengths (two decimals in column 0).
void LengthsDialog::writeDrawnLengths(const QVector<double> &drawn)
{
    const int n = std::min<int>(drawn.size(), MaxLengths);
    RowCount = n;
    LengthTableWidget->setRowCount(n);
    inBulkChange = true;
    for (int t = 0; t < n; ++t) {
        setFormula(t, 0, QString::number(drawn[t], 'f', 2));
        setFormula(t, 1, QString());
        setFormula(t, 2, QString());
    }
    inBulkChange = false;
    takeRecords();
    NLengths = n;
    showLengthCount();
}

// The pasted 20 classes as individual lengths that reproduce the typed MTL
// and SD; without them the notice is shown and one draw is taken. False when
// the program is quitting.
bool LengthsDialog::drawPastedHistogram(RunningStats &lengths)
{
    int counts[LengthClasses];
    long total = 0;
    for (int b = 0; b < LengthClasses; ++b) {
        const double count = Angle[b];
        Angle[b] = count;
        counts[b] = std::max(0, int(count));
        total += counts[b];
        Length[b] = b + 1;
    }
    Angles = false;
    const double mtl = MTLlineEdit->text().toDouble(), sd = SDlineEdit->text().toDouble();
    BinnedDrawRule rule;
    if (!startDrawRule(mtl, sd, HUGE_VAL, rule)) // unguided, the one draw is taken
        return false;
    SheetRandom random;
    const BinnedDraw draw = drawBinnedLengths(counts, mtl, sd, rule, random);
    if (total > MaxLengths)
        warnCapacity(int(total - MaxLengths), tr("drawn lengths"));
    writeDrawnLengths(QVector<double>(draw.lengths.begin(), draw.lengths.end()));
    lengths.count = NLengths;
    lengths.mean = draw.mean;
    lengths.sum = (NLengths - 1) * draw.sd * draw.sd;
    return true;
}

// The mean composition of the tracks that have one, shown beside the sheet;
// without any, the count sheet's mean where it has one.
void LengthsDialog::showCompositionAverage()
{
    RunningStats comps;
    for (const sheet::Record &record : trackRecords().records)
        if (record.has(2))
            comps.add(record.value(2));
    if (comps.count > 0) {
        KinAv = comps.mean;
        KinSD = comps.sd();
        Composition = true;
        label_comp->setText(tr("Average comp. ") + QString::number(KinAv, 'f', 3) + QLatin1Char('+')
                            + QString::number(KinSD, 'f', 4));
    } else if (CountsKin > 0.0f) {
        KinAv = CountsKin;
        KinSD = 0.0;
        Composition = true;
        label_comp->setText(tr("Average comp from counts ") + QString::number(CountsKin, 'f', 3));
    }
}

// The working file holds the tracks, and the run takes MTL and SD from them:
// the fields show the tracks' mean and spread and follow every change of the
// tracks. While the sheet holds tracks they cannot be typed over, so no
// typed value is ever replaced or saved as another; a sheet without tracks
// takes them typed, as the targets a pasted histogram is drawn to.
void LengthsDialog::showTrackSummary()
{
    const int n = std::min<int>(NLengths, MaxLengths);
    const bool fromTracks = n > 0;
    if (fromTracks) {
        RunningStats lengths;
        for (int t = 0; t < n; ++t)
            lengths.add(Length[t]);
        MTL = float(lengths.mean);
        SD = float(lengths.sd());
        MTLlineEdit->setText(QString::number(MTL, 'f', 3));
        SDlineEdit->setText(QString::number(SD, 'f', 3));
    } else if (MTLlineEdit->isReadOnly()) {
        // The last track gone: what was shown was theirs, not typed.
        MTL = SD = 0.0f;
        MTLlineEdit->clear();
        SDlineEdit->clear();
    }
    holdTrackSummary(fromTracks);
}

void LengthsDialog::holdTrackSummary(bool fromTracks)
{
    MTLlineEdit->setReadOnly(fromTracks);
    SDlineEdit->setReadOnly(fromTracks);
}

void LengthsDialog::finishPaste()
{
    takeRecords();
    showCompositionAverage();
    rememberSummarisedCompositions();
    somethingChanged();
    showTrackSummary();
    NoDataradioButton->setChecked(false);
    ReadBins->setCheckable(false);
    recalculate();
    if (SortedByComp)
        my_sectionClicked(2);
    textChanged();
}

// Moves the pasted second column into the composition column, texts as
// pasted, leaving the angle cells empty.
void LengthsDialog::movePastedAnglesToCompositions(int top, int rows)
{
    for (int row = top; row < top + rows && row < MaxLengths; ++row) {
        const QString entry = formula(row, 1);
        if (entry.isEmpty())
            continue;
        setFormula(row, 2, entry);
        setFormula(row, 1, QString());
    }
    LengthTableWidget->setColumnCount(3);
}

QString LengthsDialog::pasteRefusal(const QVector<QStringList> &rows, int top, int left) const
{
    if (isPastedHistogram(rows, top, left))
        return QString();
    const QVector<sheet::Column> columns = trackColumns(false);
    QString firstFault;
    for (int i = 0; i < rows.size(); ++i)
        for (int j = 0; j < rows[i].size(); ++j) {
            const int column = left + j;
            if (rows[i][j].isEmpty() || column >= columns.size())
                continue;
            const QString fault = sheet::cellFault(columns[column], top + i, rows[i][j], nullptr);
            if (fault.isEmpty())
                return QString();
            if (firstFault.isEmpty())
                firstFault = fault;
        }
    return firstFault;
}

void LengthsDialog::Mypaste()
{
    const QTableWidgetSelectionRange range = selectedRange();
    if (range.topRow() < 0)
        return;
    const QVector<QStringList> rows = sheet::pastedFields(QApplication::clipboard()->text());
    if (rows.isEmpty())
        return;
    const int top = range.topRow(), left = range.leftColumn();
    // A block that holds no value its columns take (counts of 0, text) is
    // no tracks: it is refused, naming why, and the sheet stays as it was.
    const QString refusal = pasteRefusal(rows, top, left);
    if (!refusal.isEmpty()) {
        prompts().information(this, windowTitle(), tr("Nothing was pasted: none of the pasted values is one "
                                                      "its column takes (%1).")
                                                       .arg(refusal));
        return;
    }

    // Lines past the sheet's capacity are left out, and the user is told.
    int dropped = 0;
    for (int k = std::max(0, int(MaxLengths) - top); k < rows.size(); ++k)
        dropped += rows[k].join(QString()).isEmpty() ? 0 : 1;
    const int placedRows = std::min<int>(rows.size(), std::max(0, int(MaxLengths) - top));

    // Rows are only added, never taken away: the tracks below the block stay.
    LengthTableWidget->setRowCount(std::max(LengthTableWidget->rowCount(), top + placedRows + 1));
    RowCount = LengthTableWidget->rowCount();
    ColumnCount = std::max(ColumnCount, std::min<int>(left + sheet::pastedWidth(rows), 3));
    inBulkChange = true;
    // The lines past the capacity are counted above; of the lines placed, a
    // field past the composition column has no place and the user is told.
    const int fieldsLeftOut =
        sheet::placePastedFields(LengthTableWidget, rows.mid(0, placedRows), top, left, 3, MaxLengths,
                                 [this](int row, int column, const QString &entry) { setFormula(row, column, entry); });
    const bool histogram = isPastedHistogram(rows, top, left);
    if (!histogram && secondColumnIsCompositions(rows, left))
        movePastedAnglesToCompositions(top, placedRows);
    inBulkChange = false;

    if (histogram) {
        for (int b = 0; b < LengthClasses; ++b) {
            Length[b] = rows[b].value(0).toDouble();
            Angle[b] = rows[b].value(1).toDouble();
        }
        RunningStats drawn;
        if (!drawPastedHistogram(drawn))
            return;
    }
    if (dropped > 0)
        warnCapacity(dropped, tr("pasted lines"));
    QStringList names;
    for (const sheet::Column &column : trackColumns(false))
        names << column.name;
    tellFieldsLeftOut(fieldsLeftOut, tr("columns %1").arg(names.join(QStringLiteral(", "))));
    finishPaste();
}
