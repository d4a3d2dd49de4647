// Count entry, sorting, pasting and the sample header of the count sheet.

#include "cell.h"
#include "composition_summary.h"
#include "countsdialog.h"
#include "ok_hint.h"
#include "countsdialog_globals.h"
#include "import_columns.h"
#include "sheet_table.h"
#include "personal_validators.h"
#include "run_state.h"
#include "shell_globals.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include "text_file_bytes.h"
#include "user_prompts.h"
#include <QValidator>
#include <cmath>

namespace {

bool acceptable(const QLineEdit *field)
{
    return field->hasAcceptableInput();
}

// A cell change made by the sheet's own code while it applies the entry rules
// must not run the rules again.
bool applyingEntry = false;

// A paste summarises its compositions once, after its last line.
bool pasting = false;

} // namespace

// ---- Header -------------------------------------------------------------------------------

bool CountsDialog::calibrationAcceptable() const
{
    return acceptable(zetalineEdit) && acceptable(Rho_dlineEdit) && acceptable(NdlineEdit);
}

double CountsDialog::calibrationValue(const QLineEdit *field)
{
    return numberFieldValue(field);
}

QString CountsDialog::calibrationText(const QLineEdit *field)
{
    return decimalPointText(field->text());
}

QString CountsDialog::typedCalibrationRefusal() const
{
    const std::pair<const QLineEdit *, QString> calibration[] = {
        {zetalineEdit, tr("Zeta")}, {Rho_dlineEdit, tr("Rho_d")}, {NdlineEdit, tr("Nd")}};
    for (const auto &field : calibration)
        if (!field.first->text().isEmpty() && !acceptable(field.first))
            return numberFieldRefusal(field.first, field.second);
    return QString();
}

bool CountsDialog::headerComplete() const
{
    return !Xlocation->text().isEmpty() && !Ylocation->text().isEmpty() && !Zlocation->text().isEmpty()
           && !SampleID->text().isEmpty();
}

// What keeps OK grey, naming the field to fill or mend; empty when OK may be
// pressed. The order the fields are filled in does not matter: every change
// of a field, of the grains or of "No Count Data" asks again.
QString CountsDialog::okBlockedBy() const
{
    if (NoDataradioButton->isChecked())
        return QString();
    // A field typed wrong is named before anything still to fill in.
    const QString refused = sheet::placeRefusal(Xlocation, Ylocation, Zlocation);
    if (!refused.isEmpty())
        return tr("To save the sheet: %1.").arg(refused);
    const QString typedRefused = typedCalibrationRefusal();
    if (!typedRefused.isEmpty())
        return tr("To save the sheet: %1.").arg(typedRefused);
    const std::pair<const QLineEdit *, QString> calibration[] = {
        {zetalineEdit, tr("Zeta")}, {Rho_dlineEdit, tr("Rho_d")}, {NdlineEdit, tr("Nd")}};
    // A grain whose cell does not read, or a value the layout does not
    // read, is named before anything still to do: the laser-ablation ages
    // are converted only once every grain reads.
    const QString grainFault = tableFault();
    if (!grainFault.isEmpty())
        return tr("To save the sheet: %1.").arg(grainFault);
    const QString ages = unconvertedAges();
    if (!ages.isEmpty())
        return tr("To save the sheet: %1.").arg(ages);
    const QString equivalents = niEquivalentFault();
    if (!equivalents.isEmpty())
        return tr("To save the sheet: %1.").arg(equivalents);
    if (N_crystals <= 0)
        return tr("To save the sheet: enter the grains' counts, or choose \"No Count Data\".");
    const std::pair<const QLineEdit *, QString> place[] = {
        {SampleID, tr("the sample name (\"Sample :\")")}, {Xlocation, tr("X")}, {Ylocation, tr("Y")}, {Zlocation, tr("Z")}};
    for (const auto &field : place)
        if (field.first->text().isEmpty())
            return tr("To save the sheet: enter %1.").arg(field.second);
    for (const auto &field : calibration)
        if (field.first->text().isEmpty())
            return tr("To save the sheet: enter %1.").arg(field.second);
    return QString();
}

QString CountsDialog::unconvertedAges() const
{
    if (compositionColumn != 3 || NiConverted)
        return QString();
    return tr("convert the laser-ablation ages to Ni equivalents (\"%1\")").arg(ConvertAgecheckBox->text());
}

void CountsDialog::updateOkButton()
{
    holdBack(okButton(), okBlockedBy());
    // A grain left out of the conversion would stand, unconverted, as a
    // count grain afterwards: the ages convert only once every grain reads.
    if (!unconvertedAges().isEmpty())
        ConvertAgecheckBox->setEnabled(grainList().refusal.isEmpty());
}

void CountsDialog::showCrystalCount(const QString &prefix)
{
    NoCrystals->setText(prefix + QString::number(N_crystals));
}

void CountsDialog::setColumnHeader(int column, const QString &text)
{
    CountTableWidget->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

void CountsDialog::textChanged()
{
    followCalibration();
    updateOkButton();
    if (!(N_crystals > 0 || NoDataradioButton->isChecked()))
        return;
    if (calibrationAcceptable() && CountsIn) {
        if (!NiConverted) {
            ConvertAgecheckBox->setCheckable(true);
            if (ConvertAgecheckBox->isChecked()) {
                GetNi();
                ConvertAgecheckBox->setChecked(true);
            }
        }
        CentralAgeradioButton->setCheckable(true);
        if (CentralAgeradioButton->isChecked())
            CenAge();
    }
}

// Converted laser-ablation grains' Ni equivalents are worked out from the
// calibration: they follow it.
void CountsDialog::followCalibration()
{
    if (readsLaserAges() && NiConverted)
        takeTableChange();
}

void CountsDialog::MytextChanged()
{
    followCalibration();
    updateOkButton();
    if (N_crystals == 0 || !calibrationAcceptable())
        return;
    if (CountsIn)
        CentralAgeradioButton->setCheckable(true);
    // The ages shown follow the calibration they are worked out with.
    refreshShownStatistics();
}

void CountsDialog::GetTitle()
{
    if (!sheet::showSheetTitle({MyDir + QStringLiteral("/MCMCLENGTHS.txt"), MyDir + QStringLiteral("/MCMCHE.txt")},
                               SampleID, Xlocation, Ylocation, Zlocation))
        return;
    RunName = SampleID->text();
    textChanged();
}

// ---- Leaving the sheet ----------------------------------------------------------------------

void CountsDialog::SetCancel()
{
    CANCELLED = true;
    OKed = false;
}

void CountsDialog::UnsetCancel()
{
    CANCELLED = false;
    OKed = true;
}

void CountsDialog::NoData()
{
    N_crystals = 0;
    NODATA = true;
    okButton()->setEnabled(true);
    okButton()->click();
}

bool CountsDialog::negativeCompositionsAllowed() const
{
    return EffClcheckBox->isChecked();
}

void CountsDialog::takeNegativeCompositionChoice()
{
    // The first start's -1 (allowed, not yet chosen) stays while the box
    // stays ticked.
    if (!negativeCompositionsAllowed())
        Marrick = 0;
    else if (Marrick == 0)
        Marrick = 1;
}

void CountsDialog::checkBoxStateChanged(int state)
{
    if (state != 0) {
        AgevAgeCheck = false;
        PlotAgevAge = 0;
        AgeCompcheckBox_2->setChecked(false);
        AgeComp();
    } else {
        AgevAgeCheck = true;
        PlotAgevAge = 1;
    }
}

void CountsDialog::checkBoxStateChanged2(int state)
{
    if (state != 0) {
        AgevAgeCheck = true;
        PlotAgevAge = 1;
        AgeCompcheckBox->setChecked(false);
        AgeComp();
    } else {
        AgevAgeCheck = false;
        PlotAgevAge = 0;
    }
}

// ---- Cell entry -----------------------------------------------------------------------------

void CountsDialog::InACell1(int row, int column)
{
    CurrentRow = row;
    CurrentCol = column;
}

void CountsDialog::InACell2(int, int)
{
}

void CountsDialog::MycursorPositionChanged(int, int)
{
}

namespace {

// Centring a cell's text changes the item again; that change is no entry.
void centre(QTableWidgetItem *item)
{
    if (!item)
        return;
    const bool wasApplying = applyingEntry;
    applyingEntry = true;
    item->setTextAlignment(Qt::AlignCenter);
    applyingEntry = wasApplying;
}

} // namespace

// The sheet's own results (ages, sorted columns, converted counts) and the
// cells a read count file fills are no entries: an age written in the age
// column must not become a composition.
void CountsDialog::writeResult(int row, int column, const QString &text)
{
    const bool wasApplying = applyingEntry;
    applyingEntry = true;
    setFormula(row, column, text);
    applyingEntry = wasApplying;
}

void CountsDialog::my_itemChanged(QTableWidgetItem *item)
{
    centre(item);
}

void CountsDialog::my_itemClicked(QTableWidgetItem *item)
{
    centre(item);
}

// A cleared cell is an entry too: the sample's mean composition is taken
// again from the cells that still hold one.
void CountsDialog::InACell(int row, int column)
{
    if (applyingEntry)
        return;
    // The per-grain arrays hold MaxGrains rows; rows past them are not grains.
    if (row < 0 || row >= MaxGrains)
        return;
    const Cell *c = cell(row, column);
    if (!c)
        return;
    applyingEntry = true;
    if (column <= 1) {
        centre(cell(row, column));
        if (!CountsIn)
            keepValueOfFormula(row, column);
    } else if (!CountsIn && !c->text().isEmpty()) {
        // A pasted or read sheet keeps its layout; its cells are read with
        // the grains below.
        applyCellEntry(row, column);
    }
    if (!pasting) {
        readTypedDecimalComma(row, column);
        takeTableChange();
        // A laser-ablation grain's age and error both make its Ni equivalent.
        if (column <= 1 || readsLaserAges())
            refreshShownStatistics();
    }
    applyingEntry = false;
}

// The statistics shown follow the counts. While a grain is half typed (its
// Ns without its Ni) they cannot: the central age shown goes, and comes back
// with the grain's last count or is made at OK.
void CountsDialog::refreshShownStatistics()
{
    if (!CentralAgeradioButton->isChecked() && CentralAgelineEdit->text().isEmpty() && !centralAgeWithdrawn)
        return;
    // A row that is no grain among them (a blank line of a paste, a grain
    // without tracks) is no half-typed grain; one holding an Ns alone, or a
    // count that does not read, is.
    const bool grainsWhole = grainRefusal.isEmpty();
    centralAgeWithdrawn = !grainsWhole;
    if (grainsWhole)
        CenAge();
    else
        CentralAgelineEdit->clear();
}

// A typed sheet keeps a formula's value, as it kept it before; any other
// entry stays as typed (a count "1.000" is refused as typed, not read as 1).
void CountsDialog::keepValueOfFormula(int row, int column)
{
    const Cell *c = cell(row, column);
    if (c && c->formula().startsWith(QLatin1Char('=')))
        setFormula(row, column, c->text());
}

// A typed entry is what its column of the chosen layout reads; it never
// chooses another layout.
void CountsDialog::applyCellEntry(int row, int column)
{
    centre(cell(row, column));
    keepValueOfFormula(row, column);
}

// ---- The table's layout ----------------------------------------------------------------------

namespace {
const int MinimumColumnWidth = 64; // room for a count or an age typed
} // namespace

QString CountsDialog::layoutName(bool laser) const
{
    return LayoutcomboBox->itemText(laser ? 1 : 0).toLower();
}

QString CountsDialog::columnName(int column) const
{
    const QTableWidgetItem *item = CountTableWidget->horizontalHeaderItem(column);
    const QString name = item ? item->text() : QString();
    return name.isEmpty() ? tr("column %1").arg(QChar('A' + column)) : name;
}

bool CountsDialog::takesEntry(int column) const
{
    return column >= 0 && column < tableLayout().columns.size();
}

// The box and the headers follow the layout the table is read by: laser
// ablation, its grains' Ni equivalents beside them once they are converted,
// else external detector.
void CountsDialog::showTableLayout()
{
    const bool laser = readsLaserAges();
    if (LayoutcomboBox->currentIndex() != (laser ? 1 : 0)) {
        const QSignalBlocker quiet(LayoutcomboBox);
        LayoutcomboBox->setCurrentIndex(laser ? 1 : 0);
    }
    if (laser && ConvertAgecheckBox->isChecked() != NiConverted) {
        const QSignalBlocker quiet(ConvertAgecheckBox);
        ConvertAgecheckBox->setChecked(NiConverted);
    }
    const QStringList headers =
        laser ? QStringList{tr("Ns"), tr("ICPMS Age (Ma)"), tr("Age Error (Ma)"), tr("Comp"),
                            NiConverted ? tr("Ni_eq") : QString()}
              : QStringList{tr("Ns"), tr("Ni"), tr("Comp"), tr("Age (Ma)"), tr("Age Error (Ma)")};
    bool renamed = false;
    for (int column = 0; column < TableColumns; ++column) {
        const QTableWidgetItem *item = CountTableWidget->horizontalHeaderItem(column);
        if (!item || item->text() != headers[column]) {
            setColumnHeader(column, headers[column]);
            renamed = true;
        }
    }
    // Each column as wide as its header, so that the five stand side by
    // side, a converted grain's Ni equivalent in sight beside it.
    if (renamed)
        for (int column = 0; column < TableColumns; ++column)
            CountTableWidget->setColumnWidth(
                column, std::max(CountTableWidget->horizontalHeader()->sectionSizeHint(column), MinimumColumnWidth));
    // Counts are not converted: only laser-ablation ages are.
    if (!laser) {
        ConvertAgecheckBox->setChecked(false);
        ConvertAgecheckBox->setEnabled(false);
    }
}

bool CountsDialog::tableHoldsEntries() const
{
    for (int row = 0; row < tableRows(); ++row)
        for (int column = 0; column < TableColumns; ++column)
            if (!formula(row, column).trimmed().isEmpty()
                && !(resultColumns().contains(column) && agesShownAt.contains(row)))
                return true;
    return false;
}

QString CountsDialog::strayValue() const
{
    const int read = tableLayout().columns.size();
    for (int row = 0; row < tableRows(); ++row)
        for (int column = read; column < TableColumns; ++column) {
            const QString entry = formula(row, column).trimmed();
            if (entry.isEmpty() || agesShownAt.contains(row))
                continue;
            QStringList names;
            for (const sheet::Column &c : tableLayout().columns)
                names << c.name;
            return tr("row %1, %2: %3 is not read in the %4 layout (%5): clear it, or choose the layout it "
                      "belongs to above the table")
                .arg(row + 1)
                .arg(columnName(column), entry, layoutName(readsLaserAges()), names.join(QStringLiteral(", ")));
        }
    return QString();
}

QString CountsDialog::tableFault() const
{
    const QString refusal = grainList().refusal;
    return refusal.isEmpty() ? strayValue() : refusal;
}

void CountsDialog::setLaserLayout(bool laser)
{
    // The ages the sheet showed are its results, not the user's: they go,
    // so that no column reads them as entries.
    for (int row : std::as_const(agesShownAt))
        for (int column : resultColumns())
            if (!formula(row, column).isEmpty())
                writeResult(row, column, QString());
    agesShownAt.clear();
    NiConverted = false;
    compositionColumn = laser ? 3 : 2;
    clearShownStatistics();
    showTableLayout();
    takeTableChange();
}

void CountsDialog::chooseTableLayout(int index)
{
    commitOpenEditor();
    const bool laser = index == 1;
    if (laser == readsLaserAges()) {
        showTableLayout();
        return;
    }
    if (tableHoldsEntries()) {
        const QString change = laser ? tr("Ni becomes ICPMS Age (Ma), Comp becomes Age Error (Ma) and the fourth "
                                          "column Comp")
                                     : tr("ICPMS Age (Ma) becomes Ni, Age Error (Ma) becomes Comp, and the fourth "
                                          "column (Comp) holds what the sheet cannot read there until it is cleared");
        const auto answer = prompts().question(this, windowTitle(),
                                               tr("Read the values in the table as %1 data? %2.")
                                                   .arg(layoutName(laser), change));
        if (answer != QMessageBox::Yes) {
            showTableLayout();
            return;
        }
    }
    setLaserLayout(laser);
}

// ---- Sorting by a column header -------------------------------------------------------------

// The rows a sort, a paste or the grain list covers: those the table holds,
// up to the grains the arrays can take.
int CountsDialog::tableRows() const
{
    return std::min(std::max(RowCount, CountTableWidget->rowCount()), int(MaxGrains));
}

bool CountsDialog::columnHoldsText(int column) const
{
    for (int row = 0; row < tableRows(); ++row)
        if (!text(row, column).trimmed().isEmpty())
            return true;
    return false;
}

// A header click sorts the rows by that column, moving each row's cells
// whole: no cell takes a value it did not hold, and a row without that
// value (a grain without a composition) keeps its empty cell and goes last.
void CountsDialog::my_sectionClicked(int logicalIndex)
{
    commitOpenEditor();
    mysortcol = logicalIndex;
    CountTableWidget->horizontalHeader()->setSortIndicator(logicalIndex, Qt::AscendingOrder);
    if (logicalIndex < 0 || logicalIndex >= TableColumns || !columnHoldsText(logicalIndex))
        return;
    SortAscend = !SortAscend;
    SortedByComp = logicalIndex == compositionColumn;
    // With negative compositions allowed every click sorts them ascending.
    const bool ascending = SortAscend || (SortedByComp && negativeCompositionsAllowed());
    const char *countMessages[TableColumns] = {"Sorted by Ns", "Sorted by Ni", "Sorted by comp.", "Sorted by age",
                                               "Sorted by error..why ?"};
    const char *laserMessages[TableColumns] = {"Sorted by Ns", "Sorted by age", "Sorted by error", "Sorted by comp.",
                                               "Sorted by Ni_eq"};
    const char *const *messages = readsLaserAges() ? laserMessages : countMessages;

    const bool wasApplying = applyingEntry;
    applyingEntry = true;
    const QVector<int> from = sortRowsBy(logicalIndex, tableRows(), TableColumns, ascending);
    applyingEntry = wasApplying;
    // The ages the sheet wrote moved with their grains.
    takeGrainsFromTable();
    QVector<int> shown;
    for (int row = 0; row < from.size(); ++row)
        if (agesShownAt.contains(from[row]))
            shown << row;
    agesShownAt = shown;

    recalculate();
    // A sort changes no grain: the mean composition stays as it was.
    updateOkButton();
    // The grains' ages follow their rows: the statistics shown are made again
    // in the new order.
    if (!CentralAgelineEdit->text().isEmpty())
        CenAge();
    QPalette palette = SortLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    SortLabel->setPalette(palette);
    SortLabel->setText(tr(messages[logicalIndex]));
}

// ---- Paste ----------------------------------------------------------------------------------

namespace {

// Four values a line from the table's first column: Ns, a laser-ablation
// age, its error and the composition.
bool laserAblationLines(const QVector<QStringList> &block, int leftColumn)
{
    return leftColumn == 0 && sheet::pastedWidth(block) == 4;
}

// A block's first line naming its columns: no field of it is a number.
bool startsWithHeader(const QVector<QStringList> &block)
{
    if (block.isEmpty() || block.first().size() < 2)
        return false;
    for (const QString &field : block.first()) {
        double v = 0.0;
        if (parseDecimalText(QString(field).replace(QLatin1Char(','), QLatin1Char('.')), &v))
            return false;
    }
    return true;
}

} // namespace

// A block pasted under its header is what the header names: counts (Ns,
// Ni and a kinetic value, taken by name, in the sheet's order; Area and
// the like passed over) or laser-ablation grains (a header naming an age).
// The header line is no grain. False, told, when the header names
// neither.
bool CountsDialog::readPastedHeader(QVector<QStringList> &block, bool *laser)
{
    using import_columns::Quantity;
    const QString line = block.first().join(QLatin1Char('\t'));
    const import_columns::Header counts = import_columns::readHeader(line, 1, import_columns::countColumns());
    block.removeFirst();
    if (counts.ok()) {
        *laser = false;
        for (QStringList &fields : block)
            fields = QStringList{counts.field(fields, Quantity::Ns), counts.field(fields, Quantity::Ni),
                                 counts.field(fields, Quantity::Kinetic)};
        return true;
    }
    for (const QString &name : line.split(QLatin1Char('\t')))
        if (name.contains(QLatin1String("age"), Qt::CaseInsensitive)) {
            *laser = true;
            return true;
        }
    prompts().information(this, windowTitle(),
                          tr("Nothing was pasted: the block's first line (%1) names no Ns and Ni columns of "
                             "external-detector counts, nor the age of laser-ablation grains.")
                              .arg(line.simplified()));
    return false;
}

bool CountsDialog::takeLaserBlock()
{
    const QString what = tr("The pasted block holds four values a line, as laser-ablation data do (Ns, ICPMS Age "
                            "(Ma), Age Error (Ma), Comp); the table is set for external-detector counts (Ns, Ni, "
                            "Comp), which would take the ages as Ni and their errors as compositions.");
    return offerLayoutForBlock(true, what,
                               tr("Nothing was pasted: the table already holds external-detector values. Paste "
                                  "laser-ablation data into a new sheet with \"%1\" chosen above the table.")
                                   .arg(LayoutcomboBox->itemText(1)));
}

bool CountsDialog::offerLayoutForBlock(bool laser, const QString &what, const QString &held)
{
    if (tableHoldsEntries()) {
        prompts().information(this, windowTitle(), what + QLatin1Char('\n') + held);
        return false;
    }
    const auto answer = prompts().question(this, windowTitle(),
                                           tr("%1\nSwitch the table to %2 and paste the block there? (No pastes "
                                              "nothing.)")
                                               .arg(what, layoutName(laser)));
    if (answer != QMessageBox::Yes)
        return false;
    setLaserLayout(laser);
    return true;
}

// A decimal typed with a decimal comma is read as a pasted one is, by the
// same rule: the cell holds it with a point. A count keeps its comma, to be
// refused as no count.
void CountsDialog::readTypedDecimalComma(int row, int column)
{
    const QString entry = formula(row, column);
    if (!entry.contains(QLatin1Char(',')) || entry.startsWith(QLatin1Char('=')))
        return;
    QVector<QStringList> typed{{entry}};
    readDecimalCommas(typed, column);
    if (typed[0][0] != entry)
        setFormula(row, column, typed[0][0]);
}

bool CountsDialog::takeCountBlock()
{
    return offerLayoutForBlock(false,
                               tr("The pasted block's header names external-detector counts (Ns, Ni); the table is "
                                  "set for laser-ablation grains (Ns, ICPMS Age (Ma), Age Error (Ma), Comp)."),
                               tr("Nothing was pasted: the table already holds laser-ablation values."));
}

void CountsDialog::readDecimalCommas(QVector<QStringList> &block, int leftColumn) const
{
    const QVector<sheet::Column> columns = tableLayout().columns;
    for (QStringList &line : block)
        for (int j = 0; j < line.size(); ++j) {
            const int column = leftColumn + j;
            if (column < columns.size())
                line[j] = sheet::decimalCommaRead(columns[column], line[j]);
        }
}

// The pasted block fills the cells from the chosen cell on, one column per
// field of the sheet's layout: an empty field empties its cell, a grain
// pasted without a composition keeps none, and the block's width never
// changes the layout (that is the user's choice; a block of laser-ablation
// lines is offered it). Each field shows as pasted, but for the decimal
// comma of a decimal. Fields with no column of the layout, or past the last
// grain the sheet holds, are left out and the user is told.
void CountsDialog::Mypaste()
{
    commitOpenEditor();
    const QTableWidgetSelectionRange range = selectedRange();
    int topRow = range.topRow(), leftColumn = range.leftColumn();
    if (topRow < 0) {
        topRow = std::max(CountTableWidget->currentRow(), 0);
        leftColumn = std::max(CountTableWidget->currentColumn(), 0);
    }
    const QString clipboard = QApplication::clipboard()->text();
    if (clipboard.trimmed().isEmpty())
        return;
    QVector<QStringList> block = sheet::pastedFields(clipboard, false);
    // A block under a header is what the header names; without one, four
    // values a line are offered the laser-ablation layout.
    bool laserBlock = !readsLaserAges() && laserAblationLines(block, leftColumn);
    if (startsWithHeader(block)) {
        if (!readPastedHeader(block, &laserBlock))
            return;
        // Its columns are the ones it names, from the table's first.
        leftColumn = 0;
        if (!laserBlock && readsLaserAges() && !takeCountBlock())
            return;
        laserBlock = laserBlock && !readsLaserAges();
    }
    if (laserBlock && !takeLaserBlock())
        return;
    NoDataradioButton->setCheckable(true);
    NoDataradioButton->setUpdatesEnabled(true);
    NoDataradioButton->setChecked(false);

    const count_grains::Layout layout = tableLayout();
    const int columns = layout.columns.size();
    readDecimalCommas(block, leftColumn);
    pasting = true;
    const PastedBlock pasted = pasteBlockAt(block, topRow, leftColumn, columns, MaxGrains);
    pasting = false;

    CountsIn = true;
    RowCount = std::max(RowCount, std::min(topRow + pasted.lines, int(MaxGrains)));
    ColumnCount = std::max(ColumnCount, std::min(leftColumn + pasted.width, columns));
    if (CountTableWidget->rowCount() < RowCount + 1)
        CountTableWidget->setRowCount(RowCount + 1);
    takeTableChange();
    // The statistics shown follow the grains pasted, as they follow keys.
    refreshShownStatistics();

    showCrystalCount(QStringLiteral("No. of crystals "));
    somethingChanged();
    if (calibrationAcceptable())
        CentralAgeradioButton->setCheckable(true);
    textChanged();
    if (N_crystals > 0)
        NoDataradioButton->setChecked(false);
    QStringList names;
    for (const sheet::Column &column : layout.columns)
        names << column.name;
    tellFieldsLeftOut(pasted.leftOut, tr("columns %1; at most %2 grains").arg(names.join(QStringLiteral(", ")))
                                          .arg(int(MaxGrains)));
}

// A sheet whose compositions were all cleared is a sheet without any: the
// run and the other sheets read the working file's "none" (-100 -100), not
// the mean of compositions no grain holds any more.
void CountsDialog::forgetComposition()
{
    Composition = false;
    KinAv = KinSD = -100.0;
    label_comp->clear();
}

// The sample's mean composition and spread are those of the compositions its
// grains hold, over every row the working file keeps: typed one by one,
// pasted (in one block or several) or read from a count file, the same
// grains give the run the same kinetic value. A sheet left without any has
// none.
void CountsDialog::summariseGrainCompositions()
{
    std::vector<double> values;
    for (const count_grains::Grain &g : grainList().grains)
        if (g.hasComposition)
            values.push_back(g.composition);
    if (values.empty()) {
        forgetComposition();
        return;
    }
    Composition = true;
    const CompositionSummary summary = summariseCompositions(values);
    KinAv = summary.mean;
    KinSD = summary.sd;
    label_comp->setText(QStringLiteral("Average comp. ") + QString::number(KinAv, 'f', 3) + QStringLiteral("+")
                        + QString::number(KinSD, 'f', 4));
}
