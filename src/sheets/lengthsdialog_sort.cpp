// Sorting the length sheet by a column, and the c-axis projection of its
// lengths.

#include "lengthsdialog.h"

#include "projection_flag.h"
#include "run_state.h"
#include "track.h"
#include "input_limits.h"

#include <QTableWidget>

#include <QHeaderView>
#include <cmath>
#include <vector>

namespace {

QString headerText(const QTableWidget *table, int column)
{
    const QTableWidgetItem *item = table->horizontalHeaderItem(column);
    return item ? item->text() : QString::number(column + 1);
}

// A track's composition is of the sample's kinetic kind and within that
// kind's bound; a negative one marks a value not measured, down to the
// bound every composition holds (the run's set-up reads them so).
sheet::Column compositionColumn(const QString &name, int kind)
{
    sheet::Column column{name, sheet::ColumnKind::Decimal, -LARGEST_COMPOSITION, LARGEST_COMPOSITION};
    if (kind >= 0 && kind <= 5) {
        const KineticRange range = KineticParameterRange(kind);
        column.hi = range.hi;
        column.hiIncluded = !range.hiOpen;
    }
    return column;
}

} // namespace

QVector<sheet::Column> LengthsDialog::trackColumns(bool anglesRequired) const
{
    const QTableWidget *table = LengthTableWidget;
    sheet::Column length{headerText(table, 0), sheet::ColumnKind::Decimal, 0.0, LONGEST_TRACK_UM};
    length.loIncluded = false;
    length.required = true;
    sheet::Column angle{headerText(table, 1), sheet::ColumnKind::Decimal, 0.0, LARGEST_C_AXIS_ANGLE};
    angle.required = anglesRequired;
    return {length, angle, compositionColumn(headerText(table, 2), KinPar)};
}

sheet::Records LengthsDialog::trackRecords() const
{
    sheet::Records read = sheet::readRecords(LengthTableWidget, trackColumns(false));
    for (const sheet::Record &record : read.records)
        if (record.has(1)) {
            read = sheet::readRecords(LengthTableWidget, trackColumns(true));
            break;
        }
    // The working file and the run hold MaxLengths tracks: one more is
    // refused rather than left out of the file unsaid.
    if (read.ok() && read.records.size() > MaxLengths)
        read.refusal = tr("row %1: the sheet holds at most %2 tracks").arg(read.records[MaxLengths].row + 1).arg(int(MaxLengths));
    return read;
}

QString LengthsDialog::trackRefusal() const
{
    return NoDataradioButton->isChecked() ? QString() : trackRecords().refusal;
}

void LengthsDialog::takeRecords()
{
    const sheet::Records read = trackRecords();
    const int n = std::min<int>(read.records.size(), MaxLengths);
    bool anyAngle = false, anyComposition = false;
    for (int t = 0; t < n; ++t) {
        const sheet::Record &record = read.records[t];
        Length[t] = record.value(0);
        Angle[t] = record.has(1) ? record.value(1) : 0.0;
        KinComp[t] = record.has(2) ? record.value(2) : 0.0;
        anyAngle = anyAngle || record.has(1);
        anyComposition = anyComposition || record.has(2);
    }
    NLengths = n;
    Angles = anyAngle;
    if (anyComposition)
        Composition = true;
    showLengthCount();
    showTrackSummary();
    followProjection();
    if (MyCompCounts && Composition)
        CompBinscheckBox->setCheckable(true);
}

// Every change of the table's cells, a deleted cell included (a deletion
// sends no cell change), takes the records again; a paste, sort or load
// takes them once when done.
void LengthsDialog::takeRecordsAfterDataChange()
{
    if (inBulkChange || inCellChange)
        return;
    takeRecords();
    textChanged();
}

QVector<LengthsDialog::Track> LengthsDialog::tracks() const
{
    QVector<Track> list;
    for (const sheet::Record &record : trackRecords().records) {
        Track t;
        t.row = record.row;
        t.length = record.value(0);
        t.hasAngle = record.has(1);
        t.angle = record.value(1);
        t.hasComposition = record.has(2);
        t.composition = record.value(2);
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
    const QVector<Track> shown = tracks();
    // A row that holds no track (emptied, or moved there by a sort) shows no
    // projection: the column moves with no sort.
    QVector<bool> isTrack(LengthTableWidget->rowCount(), false);
    for (const Track &t : shown)
        isTrack[t.row] = true;
    for (int row = 0; row < isTrack.size(); ++row)
        if (!isTrack[row] && !formula(row, 3).isEmpty())
            setFormula(row, 3, QString());
    for (const Track &t : shown) {
        if (n < MaxLengths)
            LengthProj[n] = t.projected;
        setFormula(t.row, 3, QString::number(t.projected, 'f', 2));
        ++n;
        const double d = t.projected - MTLP;
        MTLP = float(MTLP + d / n);
        SDP = float(SDP + d * (t.projected - MTLP));
    }
    // One projected track has no spread to show.
    SDP = n > 1 ? std::sqrt(SDP / float(n - 1)) : 0.0f;
}

// The projected lengths shown, with their mean and spread, follow every
// change of the tracks as MTL and SD do: a length typed over shows its own
// projection, not the one of the length it replaced, and angles typed after
// the box was ticked are projected.
void LengthsDialog::followProjection()
{
    if (followingProjection)
        return;
    followingProjection = true;
    showProjection();
    followingProjection = false;
}

void LengthsDialog::clearProjectedColumn()
{
    for (int row = 0; row < LengthTableWidget->rowCount(); ++row)
        if (!formula(row, 3).isEmpty())
            setFormula(row, 3, QString());
}

// What the box and the tracks make of the projection, shown as the working
// file keeps it (Projtracks is what it writes): ticked with angles, each
// track's projection and their mean and spread; ticked without angles, the
// lengths taken as projected already; unticked, nothing. The mean and
// spread are the tracks': a sheet without tracks shows none.
void LengthsDialog::showProjection()
{
    const bool ticked = ProjcheckBox->isChecked();
    Projtracks = ProjectionFlag(ticked, Angles);
    showAlreadyProjected(ticked && !Angles);
    MTLP = SDP = 0.0f;
    if (ticked && Angles) {
        showProjectedLengths();
    } else {
        clearProjectedColumn();
        if (ticked) {
            MTLP = MTL;
            SDP = SD;
        }
    }
    label_8->setVisible(ticked);
    for (QLineEdit *field : {MTLlineEdit_2, SDlineEdit_2}) {
        field->setVisible(ticked);
        field->setEnabled(ticked);
    }
    const bool summary = ticked && NLengths > 0;
    MTLlineEdit_2->setText(summary ? QString::number(MTLP, 'f', 3) : QString());
    SDlineEdit_2->setText(summary ? QString::number(SDP, 'f', 3) : QString());
}

// Ticked on lengths without angles, the box says that they are taken as
// projected already; else it offers the projection.
void LengthsDialog::showAlreadyProjected(bool already)
{
    ProjcheckBox->setText(already ? tr("Lengths Already Projected") : tr("Use projected tracks"));
    QPalette palette = ProjcheckBox->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, already ? QColor(Qt::blue) : this->palette().color(role));
    ProjcheckBox->setPalette(palette);
}

void LengthsDialog::my_sectionClicked(int logicalIndex)
{
    my_vertical_header->setSortIndicator(logicalIndex, Qt::AscendingOrder);
    // The projected column is the sheet's own: a click on it only turns
    // the order the next sort takes.
    if (logicalIndex == 3 && !text(0, 3).isEmpty()) {
        SortAscend = !SortAscend;
        SortLabel->setText(QString());
    }
    if (logicalIndex < 0 || logicalIndex >= 3)
        return;
    commitOpenEditor();
    SortAscend = !SortAscend;
    static const char *const labels[3] = {QT_TR_NOOP("Sorted by Length"), QT_TR_NOOP("Sorted by Angle"),
                                          QT_TR_NOOP("Sorted by comp.")};
    if (logicalIndex == 2)
        SortedByComp = true;
    // Whole rows move, texts as typed: an empty cell stays empty and goes
    // last, and nothing is written that was not typed.
    inBulkChange = true;
    sortRowsBy(logicalIndex, LengthTableWidget->rowCount(), 3, SortAscend);
    inBulkChange = false;
    takeRecords();
    if (Projtracks == 1)
        showProjectedLengths();
    recalculate();
    SortLabel->setText(tr(labels[logicalIndex]));
    QPalette palette = SortLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    SortLabel->setPalette(palette);
    textChanged();
}

void LengthsDialog::projset()
{
    followProjection();
    textChanged();
}
