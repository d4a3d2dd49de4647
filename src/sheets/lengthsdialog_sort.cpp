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

void LengthsDialog::writeColumn(int column, const double *values, bool onlyFilledRows)
{
    for (int row = 0; row < NLengths; ++row) {
        if (onlyFilledRows && text(row, column).isEmpty())
            continue;
        setFormula(row, column, generalText(values[row]));
    }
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
        writeColumn(logicalIndex, x, false);
        for (int column = 0; column < 3; ++column) {
            if (column == logicalIndex)
                continue;
            double *y = arrays[column];
            for (int j = 0; j < NLengths; ++j)
                age[j] = y[Nsort[j]];
            for (int j = 0; j < NLengths; ++j)
                y[j] = age[j];
            if (column != 1 || Angles)
                writeColumn(column, y, true);
        }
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
        MTLP = 0.0f;
        SDP = 0.0f;
        const int n = std::min<int>(NLengths, MaxLengths);
        for (int i = 0; i < n; ++i) {
            const double p = caxisproj(Length[i], Angle[i], UCLEtch, 1);
            LengthProj[i] = p;
            setFormula(i, 3, QString::number(p, 'f', 2));
            const double d = p - MTLP;
            MTLP = float(MTLP + d / (i + 1));
            SDP = float(SDP + d * (p - MTLP));
        }
        // One projected track has no spread to show.
        SDP = n > 1 ? std::sqrt(SDP / float(n - 1)) : 0.0f;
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
