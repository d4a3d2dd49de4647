// Sorting the length sheet by a column, and the c-axis projection of its
// lengths.

#include "lengthsdialog.h"

#include "run_state.h"
#include "sorting.h"
#include "track.h"

#include <QHeaderView>
#include <cmath>
#include <vector>

namespace {

QString generalText(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

// Sorts x[0..n-1] with the heapsort, which works on slots 1..n: slot n takes
// the first track. Nsort[0..n-1] ends holding the former row of each sorted
// row. Ascending order is had by sorting the negated values descending.
void LengthsDialog::sortColumnValues(double *x, int column)
{
    const int n = NLengths;
    // One slot more than the tracks, so a full sheet of tracks sorts too.
    std::vector<double> keys(x, x + n);
    keys.push_back(0.0);
    std::vector<int> order(n + 1);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    order[n] = 0;
    if (SortAscend)
        for (int i = 0; i < n; ++i)
            keys[i] = -keys[i];
    keys[n] = keys[0];
    sort2(n, keys.data(), order.data());
    // A composition comes back as it was, sign and all, whichever way it is
    // sorted: a negative one (effective Cl) is no positive one. Lengths and
    // angles are magnitudes.
    const bool composition = column == 2;
    for (int i = 1; i <= n; ++i) {
        x[i - 1] = !composition ? std::fabs(keys[i]) : (SortAscend ? -keys[i] : keys[i]);
        Nsort[i - 1] = order[i];
    }
}

void LengthsDialog::writeColumn(int column, const double *values)
{
    for (int row = 0; row < NLengths; ++row)
        setFormula(row, column, generalText(values[row]));
}

// Moves the entries of a column with their tracks (Nsort: the former row of
// each row), blanks included: a track without an angle or composition stays
// without one, wherever the sort puts it.
void LengthsDialog::moveColumnWithTracks(int column, double *values)
{
    QStringList entries;
    std::vector<double> moved(NLengths);
    for (int row = 0; row < NLengths; ++row) {
        entries << formula(Nsort[row], column);
        moved[row] = values[Nsort[row]];
    }
    for (int row = 0; row < NLengths; ++row) {
        values[row] = moved[row];
        if (entries[row] != formula(row, column))
            setFormula(row, column, entries[row]);
    }
}

QVector<LengthsDialog::Track> LengthsDialog::tracks() const
{
    QVector<Track> list;
    const int rows = std::min<int>(NLengths, MaxLengths);
    for (int row = 0; row < rows; ++row) {
        const QString length = text(row, 0).trimmed();
        if (length.isEmpty())
            continue;
        Track t;
        t.row = row;
        t.length = length.toDouble(); // as a typed entry is read
        const QString angle = text(row, 1).trimmed();
        t.hasAngle = Angles && !angle.isEmpty();
        t.angle = t.hasAngle ? angle.toDouble() : 0.0;
        const QString composition = text(row, 2).trimmed();
        t.hasComposition = !composition.isEmpty();
        t.composition = t.hasComposition ? composition.toDouble() : 0.0;
        t.projected = caxisproj(t.length, t.angle, UCLEtch, 1);
        list << t;
    }
    return list;
}

// The projected column shows each track's own projection, and the projected
// mean and spread are those of the tracks shown.
void LengthsDialog::showProjectedLengths()
{
    MTLP = 0.0f;
    SDP = 0.0f;
    int n = 0;
    for (const Track &t : tracks()) {
        LengthProj[t.row] = t.projected;
        setFormula(t.row, 3, QString::number(t.projected, 'f', 2));
        ++n;
        const double d = t.projected - MTLP;
        MTLP = float(MTLP + d / n);
        SDP = float(SDP + d * (t.projected - MTLP));
    }
    // One projected track has no spread to show.
    SDP = n > 1 ? std::sqrt(SDP / float(n - 1)) : 0.0f;
}

void LengthsDialog::my_sectionClicked(int logicalIndex)
{
    my_vertical_header->setSortIndicator(logicalIndex, Qt::AscendingOrder);
    if (logicalIndex < 0 || logicalIndex >= TableColumns || text(0, logicalIndex).isEmpty())
        return;
    SortAscend = !SortAscend;

    double *arrays[3] = {Length, Angle, KinComp};
    static const char *const labels[3] = {QT_TR_NOOP("Sorted by Length"), QT_TR_NOOP("Sorted by Angle"),
                                          QT_TR_NOOP("Sorted by comp.")};
    QString label;
    // A single track has nothing to move; a sort needs two.
    if (logicalIndex < 3 && NLengths >= 2) {
        label = tr(labels[logicalIndex]);
        if (logicalIndex == 2)
            SortedByComp = true;
        double *x = arrays[logicalIndex];
        sortColumnValues(x, logicalIndex);
        writeColumn(logicalIndex, x);
        for (int column = 0; column < 3; ++column)
            if (column != logicalIndex)
                moveColumnWithTracks(column, arrays[column]);
        if (Projtracks == 1)
            showProjectedLengths();
    } else if (logicalIndex < 3) {
        label = tr(labels[logicalIndex]);
    }
    recalculate();
    SortLabel->setText(label);
    QPalette palette = SortLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    SortLabel->setPalette(palette);
}

void LengthsDialog::projset()
{
    if (!ProjcheckBox->isChecked()) {
        Projtracks = 0;
        MTLlineEdit_2->hide();
        SDlineEdit_2->hide();
        label_8->hide();
        textChanged();
        return;
    }
    if (Angles) {
        Projtracks = 1;
        showProjectedLengths();
    } else {
        Projtracks = 2;
        MTLP = MTL;
        SDP = SD;
        ProjcheckBox->setText(tr("Lengths Already Projected"));
        QPalette palette = ProjcheckBox->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        palette.setColor(QPalette::ButtonText, Qt::blue);
        ProjcheckBox->setPalette(palette);
    }
    label_8->show();
    MTLlineEdit_2->show();
    MTLlineEdit_2->setEnabled(true);
    MTLlineEdit_2->setText(QString::number(MTLP, 'f', 3));
    SDlineEdit_2->show();
    SDlineEdit_2->setEnabled(true);
    SDlineEdit_2->setText(QString::number(SDP, 'f', 3));
    textChanged();
}
