// The zoned-grain sheet window: construction, the concentration mode, the
// table's declared columns and what Ok requires of its rows, the paste and
// delete of its table and the mean contents of the grain.

#include "hezoneddialog.h"
#include "linked_fields.h"
#include "ok_hint.h"
#include "form_text_fit.h"
#include "input_limits.h"

#include "personal_validators.h"
#include "sheet_table.h"
#include "shell_globals.h"
#include "user_prompts.h"
#include "zoned_grain.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <cmath>

namespace {

using sheet::general;

QString orZero(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("0.0") : text;
}

} // namespace

HeZonedDialog::HeZonedDialog(QWidget *parent, double EqRadius, QString SampleID_, QString X, QString Y, QString Z,
                             QString U_, QString Th_, QString Sm_, int TitleDone, bool reload)
    : DataSheet(parent)
{
    setupUi(this);
    fitFormToText(this);
    setTable(HeZoneTableWidget);
    reserveOkHint(okButton());
    HeZoneTableWidget->setRowCount(MaxZones);
    Xlocation->setText(X);
    Ylocation->setText(Y);
    Zlocation->setText(Z);
    SampleID->setText(SampleID_);
    MyEqRadius = EqRadius;
    if (MyEqRadius > 0)
        EqRlabel->setText(tr("Equivalent radius = ") + QString::number(MyEqRadius, 'f', 1) + tr(" microns"));
    USum = U_.toFloat();
    ThSum = Th_.toFloat();
    SmSum = Sm_.toFloat();
    // The He sheet's name and place, as it shows them, are the grain's:
    // the other sheets' files, or a zoning written under an earlier name,
    // may still hold the old ones.
    const bool titled = !(SampleID_.isEmpty() && X.isEmpty() && Y.isEmpty() && Z.isEmpty());
    const auto showGivenTitle = [&] {
        SampleID->setText(SampleID_);
        Xlocation->setText(X);
        Ylocation->setText(Y);
        Zlocation->setText(Z);
        RunName = SampleID_;
    };
    if (TitleDone == 1 && !titled)
        GetTitle();
    if (SampleID->text().isEmpty() && Xlocation->text().isEmpty() && Ylocation->text().isEmpty()
        && Zlocation->text().isEmpty()) {
        setTabOrder(HeZoneTableWidget, SampleID);
        setTabOrder(SampleID, Xlocation);
        setTabOrder(Xlocation, Ylocation);
        setTabOrder(Ylocation, Zlocation);
        setTabOrder(Zlocation, buttonBox);
    }
    ConstantcheckBox->setCheckable(true);
    InterpolatecheckBox->setCheckable(true);
    okButton()->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    Zlocation->setValidator(new QPersonalDoubleValidator(-50000, 50000, 5, Zlocation));
    sheet::acceptOnlyPlaceNumbers(Xlocation, Ylocation);
    ConstantcheckBox->setChecked(true);
    InterpolatecheckBox->setChecked(false);
    // The run varies the zoning as the zone file says; the sheet itself only
    // offers to keep it as entered.
    for (QRadioButton *b : {ZoneFlag0radioButton, ZoneFlag1radioButton, ZoneFlag2radioButton, ZoneFlag3radioButton,
                            ZoneFlag4aradioButton}) {
        b->setChecked(false);
        b->setCheckable(false);
    }
    ZoneFlag4radioButton->setCheckable(true);
    ZoneFlag4radioButton->setChecked(true);
    makeConnections();

    N_R = 0;
    const QString contents[3] = {orZero(U_), orZero(Th_), orZero(Sm_)};
    setFormula(0, 0, QStringLiteral("0.0"));
    setFormula(1, 0, general(MyEqRadius));
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 3; ++i)
            setFormula(row, i + 1, contents[i]);
    if (reload)
        LoadFile();
    if (titled)
        showGivenTitle();
    HeZoneTableWidget->setSortingEnabled(false);
    // A header click sorts the zones by that column, whole rows moving; Ok
    // orders them by radius again before it saves them.
    sortOnHeaderClicks(TableColumns, MaxZones);
    setAutoRecalculate(true);
    textChanged();
}

HeZonedDialog::~HeZonedDialog() = default;

QPushButton *HeZonedDialog::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

void HeZonedDialog::makeConnections()
{
    for (QLineEdit *field : {Xlocation, Ylocation, Zlocation, SampleID}) {
        connect(field, &QLineEdit::selectionChanged, this, &HeZonedDialog::textChanged);
        connect(field, &QLineEdit::textChanged, this, &HeZonedDialog::textChanged);
    }
    QPushButton *ok = okButton();
    connect(ok, &QPushButton::clicked, this, qOverload<>(&QWidget::update));
    connect(ok, &QPushButton::clicked, this, &HeZonedDialog::UnsetCancel);
    connect(ok, &QPushButton::clicked, this, [this] {
        const QString refused = NODATA ? QString() : refusalFor(tr("To save the zones"), refusedField());
        if (!refused.isEmpty())
            prompts().warning(this, QStringLiteral("Corvane"), refused);
        if (!refused.isEmpty() || !writeFile()) {
            OKed = NODATA = false;
            comeBackUnsaved();
            return;
        }
        GetAvConcs();
    });
    // Closing the window by its frame or Escape counts as Cancel, so the
    // helium sheet's wait for a flag ends.
    connect(this, &QDialog::rejected, this, [this] {
        if (!OKed && !NODATA && !ReturnToPrevious)
            SetCancel();
    });
    for (QCheckBox *box : {ConstantcheckBox, InterpolatecheckBox}) {
        connect(box, &QCheckBox::clicked, this, &HeZonedDialog::SetInterpolate);
        connect(box, &QCheckBox::clicked, this, &HeZonedDialog::textChanged);
    }
    // A cell that cannot be saved holds OK back, with the hint; nothing in
    // the table is rewritten while the user types, but for a decimal comma
    // that becomes a point once the cell is left, as in every sheet.
    connect(HeZoneTableWidget, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!sheet::pointTypedDecimalComma(HeZoneTableWidget, item->row(), item->column(), zoneColumns()))
            textChanged();
    });
}

// The first field holding what the sheet cannot save, named as the sheet
// shows it, with the text and the bound; empty when there is none. An empty
// Z is left as the helium sheet gave it.
QString HeZonedDialog::refusedField() const
{
    const QString refused = sheet::placeRefusal(Xlocation, Ylocation, Zlocation);
    return refused.isEmpty() ? zoneTableRefusal() : refused;
}

// ---- The zone table's columns ------------------------------------------------------------------

// A zone boundary lies within the grain (anywhere up to the largest grain a
// sheet takes while the grain's radius is unknown); its contents are
// concentrations.
QVector<sheet::Column> HeZonedDialog::zoneColumns() const
{
    const auto header = [this](int column) { return HeZoneTableWidget->horizontalHeaderItem(column)->text(); };
    const double grain = MyEqRadius > 0 ? MyEqRadius : LARGEST_GRAIN_RADIUS_UM;
    QVector<sheet::Column> columns;
    columns << sheet::Column{header(0), sheet::ColumnKind::Decimal, 0.0, grain, true, true, true};
    for (int column = 1; column < TableColumns; ++column)
        columns << sheet::Column{header(column), sheet::ColumnKind::Decimal, 0.0, MOST_PPM, true, true, true};
    return columns;
}

sheet::Records HeZonedDialog::zoneRecords() const
{
    return sheet::readRecords(HeZoneTableWidget, zoneColumns(), 0, MaxZones);
}

// What keeps the table's rows from being saved as the zone profile, or
// empty: a cell that does not read, no row at all, two rows at one radius
// (the run needs the radii to rise from the centre), or a full table whose
// outermost row stops short of the grain's radius (no row is left to close
// the profile at the edge).
QString HeZonedDialog::zoneTableRefusal() const
{
    const sheet::Records zones = zoneRecords();
    if (!zones.ok())
        return zones.refusal;
    const QString radius = zoneColumns().first().name;
    if (zones.records.isEmpty())
        return tr("%1: no zone: type the centre's radius and contents").arg(radius);
    const sheet::Record *outermost = &zones.records.first();
    for (int i = 0; i < zones.records.size(); ++i) {
        const sheet::Record &zone = zones.records[i];
        if (zone.value(0) > outermost->value(0))
            outermost = &zone;
        for (int j = 0; j < i; ++j)
            if (zones.records[j].value(0) == zone.value(0))
                return tr("rows %1 and %2, %3: both at %4: each zone boundary needs a radius of its own")
                    .arg(zones.records[j].row + 1)
                    .arg(zone.row + 1)
                    .arg(radius, zone.fields[0].text);
    }
    if (zones.records.size() >= MaxZones && MyEqRadius > 0 && float(outermost->value(0)) < float(MyEqRadius))
        return tr("row %1, %2: %3 stops short of the grain's radius %4, and a zoned grain holds at most %5 rows: "
                  "make the outermost row the grain's edge")
            .arg(outermost->row + 1)
            .arg(radius, outermost->fields[0].text, general(MyEqRadius))
            .arg(int(MaxZones));
    return QString();
}

// Orders the rows from the centre out, moving each row's entries whole.
void HeZonedDialog::sortZonesByRadius()
{
    sheet::sortRowsByColumn(HeZoneTableWidget, MaxZones, TableColumns, 0, true,
                            [this](int row, int column, const QString &entry) { setFormula(row, column, entry); });
}

// A profile that reads and stops short of the grain's radius gets an edge
// row below its outermost row, at the grain's radius with the outermost
// row's contents as typed. Radii are compared as the run holds them (single
// precision), so an edge typed as the grain's radius is the edge.
void HeZonedDialog::closeProfileAtEdge()
{
    const sheet::Records zones = zoneRecords();
    if (!zones.ok() || zones.records.isEmpty() || MyEqRadius <= 0)
        return;
    const sheet::Record &last = zones.records.last();
    for (const sheet::Record &zone : zones.records)
        if (zone.value(0) > last.value(0))
            return; // not yet in order: Ok sorts first
    const int edge = last.row + 1;
    if (edge >= MaxZones || !(float(MyEqRadius) > float(last.value(0))))
        return;
    setFormula(edge, 0, general(MyEqRadius));
    for (int column = 1; column < TableColumns; ++column)
        setFormula(edge, column, last.fields[column].text);
}

// The zone members from the rows the table shows, centre to edge.
void HeZonedDialog::takeZones(const sheet::Records &zones)
{
    float *members[TableColumns] = {R, U, Th, Sm};
    N_R = std::min<int>(zones.records.size(), MaxZones);
    zoneTexts.clear();
    for (int k = 0; k < N_R; ++k) {
        QStringList texts;
        for (int column = 0; column < TableColumns; ++column) {
            members[column][k] = float(zones.records[k].value(column));
            texts << zones.records[k].fields[column].text;
        }
        zoneTexts << texts;
    }
}

// ---- Small slots -----------------------------------------------------------------------------

void HeZonedDialog::reject()
{
    if (!sheet::mayDropFormInput(this))
        return;
    QDialog::reject();
}

void HeZonedDialog::SetCancel()
{
    CANCELLED = true;
    OKed = false;
}

void HeZonedDialog::UnsetCancel()
{
    CANCELLED = false;
    OKed = true;
}

void HeZonedDialog::textChanged()
{
    const QString refused = refusedField();
    okButton()->setEnabled(refused.isEmpty() && (ConstantcheckBox->isChecked() || InterpolatecheckBox->isChecked()));
    showHeldBackHint(okButton(), refusalFor(tr("To save the zones"), refused));
}

void HeZonedDialog::NoData()
{
    N_R = 0;
    NODATA = true;
    okButton()->setEnabled(true);
    okButton()->click();
}

void HeZonedDialog::RetToPrev()
{
    ReturnToPrevious = true;
    writeFile();
}

// ---- Concentration mode -----------------------------------------------------------------------

// The mode only says how the contents run between the rows: the rows stay
// as typed or pasted. With constant contents the edge row's own contents
// count for nothing (each shell holds its inner row's), so they need no
// mending, and an interpolated profile chosen again finds its edge as given.
void HeZonedDialog::SetInterpolate()
{
    Interpolate = !Interpolate;
    ConstantcheckBox->setChecked(!Interpolate);
    InterpolatecheckBox->setChecked(Interpolate);
}

// ---- Mean contents ------------------------------------------------------------------------------

// Volume-weighted mean of each content over the sphere, exactly as the
// zoning's steps or straight pieces give it.
void HeZonedDialog::GetAvConcs()
{
    const int n = std::abs(N_R);
    if (n < 1)
        return;
    const GrainZoningRows rows = zoningRows();
    USum = float(ZoningVolumeMean(rows.zoning(), rows.U.data()));
    ThSum = float(ZoningVolumeMean(rows.zoning(), rows.Th.data()));
    SmSum = float(ZoningVolumeMean(rows.zoning(), rows.Sm.data()));
}

GrainZoningRows HeZonedDialog::zoningRows() const
{
    GrainZoningRows rows;
    rows.signedCount = std::max<int>(-MaxZones, std::min<int>(N_R, MaxZones));
    for (int k = 0; k < std::abs(rows.signedCount); ++k)
        rows.add(double(R[k]) * 1e-6, U[k], Th[k], Sm[k]);
    return rows;
}

GrainZoningRows HeZonedDialog::rowsOfBlock(const QStringList &block)
{
    GrainZoningRows rows;
    bool read = false;
    const int count = block.value(0).trimmed().toInt(&read);
    if (!read || std::abs(count) < 1 || std::abs(count) > MaxZones || block.size() < std::abs(count) + 1)
        return rows;
    for (int k = 1; k <= std::abs(count); ++k) {
        const QStringList values = sheet::valueFields(block[k]);
        double v[TableColumns] = {};
        for (int c = 0; c < TableColumns; ++c)
            if (!sheet::readNumber(values.value(c), &v[c]))
                return GrainZoningRows();
        rows.add(v[0] * 1e-6, v[1], v[2], v[3]);
    }
    rows.signedCount = count;
    return rows;
}

// ---- Paste and delete ----------------------------------------------------------------------------

void HeZonedDialog::Mypaste()
{
    const QTableWidgetSelectionRange range = selectedRange();
    const QVector<QStringList> block = sheet::pastedFields(QApplication::clipboard()->text());
    if (block.isEmpty())
        return;
    const int top = range.topRow();
    const int rows = block.size();
    const int width = sheet::pastedWidth(block);
    if (!pasteAreaFits(range, rows, width))
        return;
    RowCount = top + rows;
    ColumnCount = std::max(width, range.rightColumn() + 1);
    const int fitting = std::min(rows, MaxZones - top);
    if (fitting < rows)
        prompts().information(this, QStringLiteral("Spreadsheet"),
                              tr("A zoned grain holds at most %1 zones: the last %2 pasted line(s) are left out.")
                                  .arg(int(MaxZones))
                                  .arg(rows - fitting));
    sheet::placePastedFields(HeZoneTableWidget, block, top, range.leftColumn(), TableColumns, MaxZones,
                             [this](int row, int column, const QString &entry) { setFormula(row, column, entry); });
    closeProfileAtEdge();
    N_R = 0;
    const QVector<QStringList> tableRows = sheet::rowTexts(HeZoneTableWidget, TableColumns, 0, MaxZones);
    for (int row = 0; row < tableRows.size(); ++row)
        if (!tableRows[row].join(QString()).trimmed().isEmpty())
            N_R = row + 1;
    somethingChanged();
}

// Moves row `from` into row `to` and empties `from`; the entries move as
// typed.
void HeZonedDialog::moveRowUp(int from, int to)
{
    for (int column = 0; column < TableColumns; ++column) {
        setFormula(to, column, formula(from, column));
        setFormula(from, column, QString());
    }
}

// Empties the selected cells and closes the gap: the rows below move up by
// the height of the selection, so that the remaining zones stay together.
void HeZonedDialog::del()
{
    const QList<QTableWidgetItem *> items = HeZoneTableWidget->selectedItems();
    if (items.isEmpty())
        return;
    int start = MaxZones, stop = -1;
    for (QTableWidgetItem *item : items) {
        setFormula(item->row(), item->column(), QString());
        start = std::min(start, item->row());
        stop = std::max(stop, item->row());
    }
    const int h = stop - start + 1;
    for (int to = start; to + h < MaxZones; ++to)
        moveRowUp(to + h, to);
}

void HeZonedDialog::rowsSorted()
{
    textChanged();
}

void HeZonedDialog::clear()
{
    resetTable(std::min<int>(std::abs(N_R), MaxZones), TableColumns);
}
