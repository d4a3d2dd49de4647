// Pasting into the length sheet: lengths, with c-axis angles or compositions,
// or a 20-class length histogram that is turned into individual lengths.

#include "lengthsdialog.h"

#include "binned_lengths.h"
#include "cell.h"
#include "nomtlsd.h"
#include "run_state.h"
#include "sheet_random.h"
#include "shell_globals.h"
#include "user_prompts.h"

#include <QApplication>
#include <QClipboard>
#include <cmath>

namespace {

QString generalText(double v)
{
    return QString::number(v, 'g', 6);
}

// The clipboard text cut into lines: at carriage returns when there are
// any, else at line feeds.
QStringList clipboardLines(const QString &text)
{
    if (text.contains(QLatin1Char('\r')))
        return text.split(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

int firstLineColumns(const QString &first)
{
    if (first.contains(QLatin1Char('\t')))
        return first.count(QLatin1Char('\t')) + 1;
    const int pieces = first.split(QLatin1Char(' ')).size();
    return pieces > 1 ? pieces : 1;
}

} // namespace

void LengthsDialog::RunningStats::add(double x, int count)
{
    const double d = x - mean;
    mean += d / count;
    sum += d * (x - mean);
}

double LengthsDialog::RunningStats::sd(int n) const
{
    // A single track has no spread.
    return n > 1 ? std::sqrt(sum / (n - 1)) : 0.0;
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

void LengthsDialog::pasteValues(int t, int c0, const QStringList &values, RunningStats &lengths,
                                RunningStats &comps, PasteState &state)
{
    for (int j = 0; j < values.size(); ++j) {
        QString entry = values[j];
        entry.replace(QLatin1Char(','), QLatin1Char('.'));
        setFormula(t, c0 + j, entry);
        const double x = entry.toDouble();
        switch (c0 + j) {
        case 0:
            Length[t] = float(x);
            state.firstColumnSum += x;
            if (t == 0 && x < 1.1 && state.nonBlank == LengthClasses)
                state.binned = true;
            lengths.add(Length[t], t + 1);
            NLengths = t + 1;
            break;
        case 1:
            if (!entry.isEmpty()) {
                Angle[t] = x;
                state.maxAngle = std::max(state.maxAngle, x);
                Angles = true;
            }
            break;
        case 2:
            if (comps.mean < 0.0 && Marrick == 0)
                comps.mean = 0.0;
            if (comps.sum < 0.0 || t == 0)
                comps.sum = 0.0;
            KinComp[t] = x;
            comps.add(x, t + 1);
            Composition = true;
            state.comps = true;
            break;
        default:
            break;
        }
    }
}

// A second column of values below 10 degrees holds compositions (Dpar and
// the like), not c-axis angles.
void LengthsDialog::takeSecondColumnAsCompositions(RunningStats &comps)
{
    Angles = false;
    Composition = true;
    LengthTableWidget->setColumnCount(3);
    comps = RunningStats();
    for (int t = 0; t < NLengths; ++t) {
        KinComp[t] = Angle[t];
        Angle[t] = 0.0;
        if (cell(t, 1))
            setFormula(t, 1, QStringLiteral(" "));
        setFormula(t, 2, generalText(KinComp[t]));
        comps.add(KinComp[t], t + 1);
    }
    recalculate();
}

// Replaces the sheet's tracks by drawn lengths (two decimals in column 0).
void LengthsDialog::writeDrawnLengths(const QVector<double> &drawn)
{
    const int n = std::min<int>(drawn.size(), MaxLengths);
    RowCount = n;
    LengthTableWidget->setRowCount(n);
    // The cell-change handler takes each written length into Length.
    for (int t = 0; t < n; ++t) {
        setFormula(t, 0, QString::number(drawn[t], 'f', 2));
        setFormula(t, 1, QString());
        setFormula(t, 2, QString());
    }
    NLengths = n;
    showLengthCount();
}

// The pasted 20 classes as individual lengths that reproduce the typed MTL
// and SD; without them the notice is shown and one draw is taken. False when
// the program is quitting.
bool LengthsDialog::drawPastedHistogram(int columns, RunningStats &lengths)
{
    int counts[LengthClasses];
    long total = 0;
    for (int b = 0; b < LengthClasses; ++b) {
        const double count = columns == 1 ? Length[b] : Angle[b];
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
    lengths.mean = draw.mean;
    lengths.sum = (NLengths - 1) * draw.sd * draw.sd;
    MTLlineEdit->setText(QString::number(draw.mean, 'f', 3));
    SDlineEdit->setText(QString::number(draw.sd, 'f', 3));
    return true;
}

void LengthsDialog::finishPaste(bool pastedComps, RunningStats &lengths, RunningStats &comps)
{
    somethingChanged();
    textChanged();
    if (pastedComps || CountsKin > 0.0f) {
        KinSD = comps.sd(NLengths);
        if (pastedComps) {
            KinAv = comps.mean;
            label_comp->setText(tr("Average comp. ") + QString::number(KinAv, 'f', 3) + QLatin1Char('+')
                                + QString::number(KinSD, 'f', 4));
        } else {
            KinAv = CountsKin;
            label_comp->setText(tr("Average comp from counts ") + QString::number(CountsKin, 'f', 3));
            Composition = true;
            KinSD = 0.0;
        }
        for (int t = 0; t < NLengths; ++t) {
            const Cell *c = cell(t, 2);
            if (c && !c->text().isEmpty() && c->text() != QLatin1String(" "))
                continue;
            KinComp[t] = KinAv;
            setFormula(t, 2, generalText(KinAv));
            recalculate();
        }
    }
    showLengthCount();
    RowCount = NLengths;
    MTL = float(lengths.mean);
    MTLlineEdit->setText(QString::number(MTL, 'f', 3));
    SD = float(lengths.sd(NLengths));
    SDlineEdit->setText(QString::number(SD, 'f', 3));
    NoDataradioButton->setChecked(false);
    ReadBins->setCheckable(false);
    recalculate();
    if (SortedByComp)
        my_sectionClicked(2);
}

void LengthsDialog::Mypaste()
{
    const QTableWidgetSelectionRange range = selectedRange();
    if (range.topRow() < 0)
        return;
    QString str = QApplication::clipboard()->text();
    str.replace(QLatin1Char(','), QLatin1Char('.'));
    if (str.isEmpty())
        return;
    const int r = range.topRow(), c0 = range.leftColumn();
    QStringList lines = clipboardLines(str);

    // Lines past the sheet's capacity are left out, and the user is told.
    int dropped = 0;
    const int room = std::max(0, int(MaxLengths) - r);
    for (int k = room; k < lines.size(); ++k)
        dropped += lines[k].simplified().isEmpty() ? 0 : 1;
    if (lines.size() > room)
        lines = lines.mid(0, room);

    int columns = firstLineColumns(lines.value(0));
    RowCount = r + lines.size();
    LengthTableWidget->setRowCount(RowCount + 1);
    PasteState state;
    bool keepThree = false;
    for (QString &line : lines) {
        line = line.simplified();
        if (line.isEmpty())
            continue;
        ++state.nonBlank;
        const int n = line.count(QLatin1Char(' ')) + 1;
        if (keepThree)
            continue;
        keepThree = columns == 3 && n == 3;
        columns = keepThree ? 3 : n;
    }
    ColumnCount = std::max(columns, range.rightColumn() + 1);
    Angles = false;

    // The statistics continue from the rows above the block.
    RunningStats lengths, comps;
    lengths.mean = MTL;
    comps.mean = KinAv;
    if (r > 0) {
        lengths.sum = SD > 0.0f ? double(SD) * SD * (r - 1) : 0.0;
        comps.sum = KinSD > 0.0 ? KinSD * KinSD * (r - 1) : (KinSD < 0.0 ? KinSD : 0.0);
    }
    for (int k = 0; k < lines.size(); ++k)
        if (!lines[k].isEmpty())
            pasteValues(r + k, c0, lines[k].split(QLatin1Char(' ')), lengths, comps, state);

    // A histogram is read only when it is one: 20 lines whose class numbers,
    // where given, run from 1 to 20. Otherwise the values stay as pasted.
    const bool histogram = state.binned && NLengths == LengthClasses
                           && (ColumnCount == 1 || std::fabs(state.firstColumnSum - 210.0) < 0.001);
    if (state.maxAngle < 10.0 && state.maxAngle > -99.0 && !histogram) {
        takeSecondColumnAsCompositions(comps);
        state.comps = true;
    }
    if (histogram && !drawPastedHistogram(ColumnCount, lengths))
        return;
    if (dropped > 0)
        warnCapacity(dropped, tr("pasted lines"));
    finishPaste(state.comps, lengths, comps);
}
