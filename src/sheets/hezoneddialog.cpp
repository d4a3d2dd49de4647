// The zoned-grain sheet window: construction, the concentration mode and
// zone-count controls, the rules that keep the radius column increasing and
// the edge row at the grain's radius, the paste and delete of its table and
// the mean contents of the grain.

#include "hezoneddialog.h"
#include "linked_fields.h"
#include "ok_hint.h"
#include "form_text_fit.h"

#include "personal_validators.h"
#include "sheet_table.h"
#include "shell_globals.h"
#include "user_prompts.h"
#include "zoned_grain.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRegularExpression>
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
    if (TitleDone == 1)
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
    for (QSpinBox *box : {ZoneMinspinBox, ZoneMaxspinBox}) {
        box->setMinimum(NZoneMin);
        box->setMaximum(NZoneMax);
    }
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
    HeZoneTableWidget->setSortingEnabled(false);
    setAutoRecalculate(true);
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
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &HeZonedDialog::SetCancel);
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
    connect(HeZoneTableWidget, &QTableWidget::cellPressed, this, &HeZonedDialog::MycellChanged);
    connect(HeZoneTableWidget, &QTableWidget::currentCellChanged, this, &HeZonedDialog::MycurrentCellChanged);
    // A zone count typed past its bound holds OK back, with the hint.
    for (QSpinBox *box : {ZoneMinspinBox, ZoneMaxspinBox})
        connect(box->findChild<QLineEdit *>(), &QLineEdit::textChanged, this, &HeZonedDialog::textChanged);
    connect(ZoneMinspinBox, qOverload<int>(&QSpinBox::valueChanged), this, &HeZonedDialog::valChangedMin);
    connect(ZoneMaxspinBox, qOverload<int>(&QSpinBox::valueChanged), this, &HeZonedDialog::valChangedMax);
}

// The first field holding what the sheet cannot save, named as the sheet
// shows it, with the text and the bound; empty when there is none. An empty
// Z is left as the helium sheet gave it.
QString HeZonedDialog::refusedField() const
{
    QString refused = sheet::placeRefusal(Xlocation, Ylocation, Zlocation);
    if (refused.isEmpty())
        refused = ZoneMinspinBox->refusal(tr("Minimum number of zones"));
    if (refused.isEmpty())
        refused = ZoneMaxspinBox->refusal(tr("Maximum number of zones"));
    if (refused.isEmpty())
        refused = belowRefusal({ZoneMaxspinBox->findChild<QLineEdit *>(), tr("Maximum number of zones")},
                               {ZoneMinspinBox->findChild<QLineEdit *>(), tr("Minimum number of zones")});
    return refused;
}

// ---- Small slots -----------------------------------------------------------------------------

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

void HeZonedDialog::valChangedMin(int)
{
    NZoneMin = ZoneMinspinBox->value();
    // The maximum follows a larger minimum unless the user set it; then OK
    // names the two.
    if (ZoneMaxspinBox->value() < ZoneMinspinBox->value() && !ZoneMaxspinBox->setByUser())
        ZoneMaxspinBox->setMinimum(NZoneMin);
}

void HeZonedDialog::valChangedMax(int)
{
    NZoneMax = ZoneMaxspinBox->value();
}

void HeZonedDialog::MycellChanged(int, int) {}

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

// ---- Concentration mode and the edge row -------------------------------------------------------

double HeZonedDialog::radiusValue(int row) const
{
    return double(formula(row, 0).toFloat());
}

void HeZonedDialog::setRadius(int row, double radius)
{
    setFormula(row, 0, general(radius));
}

void HeZonedDialog::SetInterpolate()
{
    Interpolate = !Interpolate;
    ConstantcheckBox->setChecked(!Interpolate);
    InterpolatecheckBox->setChecked(Interpolate);
    if (Interpolate)
        return;
    // Back to constant contents: the edge row takes the composition of the
    // row before it, which is what the shell out to the edge holds.
    int k = 1;
    while (k < MaxZones && radiusValue(k) < 0.99999 * MyEqRadius)
        ++k;
    if (k >= MaxZones)
        return;
    setRadius(k, radiusValue(k));
    for (int column = 1; column < TableColumns; ++column) {
        if (!formula(k - 1, column).isEmpty())
            setFormula(k, column, formula(k - 1, column));
        else
            setFormula(k - 1, column, formula(k, column));
    }
}

void HeZonedDialog::swapRows(int first, int second)
{
    for (int column = 0; column < TableColumns; ++column) {
        const QString a = formula(first, column);
        const QString b = formula(second, column);
        setFormula(first, column, b.isEmpty() ? b : general(b.toDouble()));
        setFormula(second, column, a.isEmpty() ? a : general(a.toDouble()));
    }
}

// Finds the edge row: the first row after the centre whose radius is empty or
// reaches the grain's radius. An empty one becomes the edge. Sets *j so that
// the rows of the profile are 0 .. *j - 1. A full table has no row left for
// a new edge: its last row becomes the edge.
void HeZonedDialog::findEdge(int *j)
{
    int s = 1;
    while (s < MaxZones && !formula(s, 0).isEmpty() && radiusValue(s) < 0.99999 * MyEqRadius)
        ++s;
    if (s >= MaxZones) {
        prompts().information(this, QStringLiteral("Corvane"),
                              tr("A zoned grain holds at most %1 zones: the last row becomes the grain's edge, "
                                 "at its equivalent radius.")
                                  .arg(int(MaxZones)));
        s = MaxZones - 1;
        setRadius(s, MyEqRadius);
        *j = s + 1;
        return;
    }
    if (formula(s, 0).isEmpty() && MyEqRadius > 0) {
        setRadius(s, MyEqRadius);
        *j = s;
    } else {
        *j = s + 1;
    }
}

// Each radius ends up above the one before it.
void HeZonedDialog::keepRadiiIncreasing(int j)
{
    double a = radiusValue(0);
    for (int k = 1; k < j && k < MaxZones; ++k) {
        if (formula(k, 0).isEmpty())
            continue;
        const double v = radiusValue(k);
        if (v > a) {
            a = v;
        } else {
            a += 1;
            setRadius(k, a);
        }
    }
}

void HeZonedDialog::MycurrentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn)
{
    int j = 0;
    findEdge(&j);
    const double last = j >= 1 ? radiusValue(j - 1) : 0.0;
    const bool constant = !Interpolate;

    if (currentRow == j - 1) {
        if (constant && j >= 2)
            for (int column = 1; column < TableColumns; ++column)
                if (!formula(j - 2, column).isEmpty())
                    setFormula(j - 1, column, formula(j - 2, column));
        return;
    }
    if (currentRow == j && previousColumn == 3) {
        if (constant && j >= 2 && !formula(j - 2, 3).isEmpty())
            setFormula(j - 1, 3, general(formula(j - 2, 3).toDouble()));
        return;
    }
    int r = currentRow;
    if (previousRow >= 0 && previousRow < r)
        r = previousRow;
    const int m = previousColumn >= 0 ? previousColumn : currentColumn;
    r = std::min(r, j);
    if (r > 0 && r < MaxZones) {
        const double v = radiusValue(r);
        if (v > MyEqRadius)
            setRadius(r, MyEqRadius);
        else if (r == j && last > v && !formula(r, 0).isEmpty())
            swapRows(j - 1, j);
    }
    keepRadiiIncreasing(j);
    if (constant && m > 0 && j == r + 2 && r >= 0)
        for (int column = 1; column < TableColumns; ++column)
            setFormula(r + 1, column, general(formula(r, column).toDouble()));
}

// ---- Mean contents ------------------------------------------------------------------------------

// Volume-weighted mean of each content over the sphere, exactly as the
// zoning's steps or straight pieces give it (the run's own reckoning).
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
    const PasteBlock block = pasteBlock(QApplication::clipboard()->text());
    if (block.lines.isEmpty())
        return;
    const int top = range.topRow();
    const int left = range.leftColumn();
    const int rows = block.lines.size();
    RowCount = top + rows;
    ColumnCount = std::max(block.columns, range.rightColumn() + 1);
    if (!pasteAreaFits(range, rows, block.columns))
        return;
    const int fitting = std::min(rows, MaxZones - top);
    if (fitting < rows)
        prompts().information(this, QStringLiteral("Spreadsheet"),
                              tr("A zoned grain holds at most %1 zones: the last %2 pasted line(s) are left out.")
                                  .arg(int(MaxZones))
                                  .arg(rows - fitting));
    int placed = 0;
    for (int i = 0; i < fitting; ++i) {
        const QString line = block.lines[i].simplified();
        if (line.isEmpty())
            continue;
        const QStringList tokens = line.split(QRegularExpression(QStringLiteral("\\s+")));
        float *zones[TableColumns] = {R, U, Th, Sm};
        for (int t = 0; t < tokens.size(); ++t) {
            const int column = left + t;
            if (column >= TableColumns)
                break;
            const QString entry = QString(tokens[t]).replace(QLatin1Char(','), QLatin1Char('.'));
            setFormula(top + i, column, entry);
            zones[column][top + i] = entry.toFloat();
        }
        placed = i + 1;
    }
    N_R = top + placed;
    closeProfileAtEdge(true);
    somethingChanged();
}

// Moves row `from` into row `to` and empties `from`; entries are rewritten
// as numbers with six significant digits.
void HeZonedDialog::moveRowUp(int from, int to)
{
    for (int column = 0; column < TableColumns; ++column) {
        const QString entry = formula(from, column);
        QString moved;
        if (!entry.isEmpty())
            moved.setNum(entry.toDouble(), 'g', 6);
        setFormula(to, column, moved);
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

void HeZonedDialog::clear()
{
    resetTable(std::min<int>(std::abs(N_R), MaxZones), TableColumns);
}
