// The vitrinite sheet's working file "MCMCVR.txt" (written on OK, "Return to
// He" and "No Vitrinite Data", read back when the sheet reopens a sample)
// and the well files that "Create data files" splits into VR-only samples.

#include "vitrinitedialog.h"
#include "place_line.h"

#include "input_limits.h"
#include "shell_globals.h"
#include "user_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextStream>
#include <cmath>

namespace {

const char *const VrFileName = "MCMCVR.txt";

using sheet::general;
using sheet::workingFile;

bool readInteger(const QString &text, int *value)
{
    return sheet::readWholeNumber(text, value);
}

// Numbers of a line split at runs of white space; false when fewer than
// `least` fields are there or one of them is no number.
bool readNumbers(const QString &line, int least, QVector<float> *values)
{
    const QStringList fields = sheet::valueFields(line);
    if (fields.size() < least)
        return false;
    values->clear();
    for (const QString &field : fields) {
        double value = 0;
        if (!sheet::readNumber(field, &value))
            return false;
        values->append(float(value));
    }
    return true;
}

QString lineFault(int line, const QString &fault)
{
    return QObject::tr("line %1: %2").arg(line).arg(fault);
}

} // namespace

// A working file as read, before anything of it reaches the window.
struct VrWorkingFile
{
    QString name;
    QStringList location;
    bool observation = false; // lines 4 to 7 and the reactions are there
    float vr = 0.0f, err = 0.0f;
    // The two as the file writes them, which the sheet shows.
    QString vrText, errText;
    bool calibrate = false;
    QStringList coefficients;
    bool freqFact = false;
    int reactions = 0;
    QList<QStringList> rows;

    // False with the line and the fault in *error for a file that is cut
    // short or holds what the sheet cannot take.
    bool parse(const QStringList &lines, QString *error);
};

bool VrWorkingFile::parse(const QStringList &lines, QString *error)
{
    name = lines.value(0);
    location = sheet::readPlaceLine(lines.value(1));
    const QString countField = lines.value(2).split(QLatin1Char(' ')).value(0);
    int count = 0;
    if (countField.isEmpty())
        return true;
    if (!readInteger(countField, &count)) {
        *error = lineFault(3, QObject::tr("\"%1\" is not a number of VR values").arg(countField));
        return false;
    }
    if (count == 0)
        return true;
    if (std::abs(count) > 1) {
        *error = lineFault(3, QObject::tr("%1 VR values, a sample holds one").arg(std::abs(count)));
        return false;
    }
    const QStringList observationFields = lines.value(3).split(QLatin1Char(' '));
    if (observationFields.value(0).isEmpty())
        return true;
    QVector<float> numbers;
    if (!readNumbers(lines.value(3), 2, &numbers)) {
        *error = lineFault(4, QObject::tr("a VR value and its error expected"));
        return false;
    }
    vr = numbers[0];
    err = numbers[1];
    const QStringList observed = sheet::valueFields(lines.value(3));
    vrText = observed.value(0);
    errText = observed.value(1);
    int flag = 0;
    if (lines.size() < 5 || !readInteger(lines.value(4).split(QLatin1Char(' ')).value(0), &flag)) {
        *error = lineFault(5, QObject::tr("the calibration flag (0 or 1) expected"));
        return false;
    }
    calibrate = flag != 0;
    if (!readNumbers(lines.value(5), 4, &numbers)) {
        *error = lineFault(6, QObject::tr("the coefficients a b c d expected"));
        return false;
    }
    coefficients = sheet::valueFields(lines.value(5)).mid(0, 4);
    freqFact = numbers[2] != 0.0f || numbers[3] != 0.0f;
    if (lines.size() < 7 || !readInteger(lines.value(6), &reactions) || reactions < 0
        || reactions > VitriniteDialog::MaxReactions) {
        *error = lineFault(7, QObject::tr("a number of reactions from 0 to %1 expected")
                                  .arg(int(VitriniteDialog::MaxReactions)));
        return false;
    }
    const int available = lines.size() - 7;
    if (available < reactions) {
        *error = lineFault(lines.size() + 1, QObject::tr("the file ends after %1 of its %2 reactions")
                                                 .arg(available)
                                                 .arg(reactions));
        return false;
    }
    if (available > VitriniteDialog::MaxReactions) {
        *error = lineFault(8 + VitriniteDialog::MaxReactions,
                           QObject::tr("more than %1 reaction rows").arg(int(VitriniteDialog::MaxReactions)));
        return false;
    }
    for (int i = 0; i < available; ++i) {
        rows << QString(lines[7 + i]).replace(QLatin1Char(','), QLatin1Char('.')).split(QLatin1Char(' '));
        // A row may be left empty; what it holds must be numbers.
        double value = 0;
        for (int k = 0; k < 3; ++k) {
            const QString field = rows.last().value(k);
            if (!field.trimmed().isEmpty() && !sheet::readNumber(field, &value)) {
                *error = lineFault(8 + i, QObject::tr("reaction %1 needs its E, F and A as numbers").arg(i + 1));
                return false;
            }
        }
    }
    observation = true;
    return true;
}

void VitriniteDialog::warnCannotWrite(const QString &fileName, const QString &reason)
{
    prompts().warning(this, QStringLiteral("Corvane"), tr("Cannot write file %1:\n%2.").arg(fileName, reason));
}

void VitriniteDialog::GetTitle()
{
    if (!sheet::showSheetTitle({workingFile("MCMCHE.txt"), workingFile("MCMCLENGTHS.txt"),
                                workingFile("MCMCCOUNTS.txt")},
                               SampleID, Xlocation, Ylocation, Zlocation))
        return;
    RunName = SampleID->text();
    textChanged();
}

// ---- Writing ----------------------------------------------------------------------------------

QString VitriniteDialog::headerLines() const
{
    return sheet::headerText(SampleID->text(), Xlocation->text(), Ylocation->text(), Zlocation->text());
}

// A negative value asks the run to resample it; only a value that calibrates
// the thermal history is resampled. Both are written as typed.
QString VitriniteDialog::observationLine() const
{
    const auto signedText = [](const QLineEdit *field, bool resampled) {
        const QString text = sheet::numberAsTyped(field->text());
        if (!resampled || text.startsWith(QLatin1Char('-')))
            return text;
        return QLatin1Char('-') + (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text);
    };
    return signedText(VR_lineEdit, Calibrate && VRResamplecheckBox->isChecked()) + QLatin1Char(' ')
           + signedText(ERR_lineEdit, Calibrate && VRResamplecheckBox_1->isChecked());
}

QString VitriniteDialog::coefficientLine(bool fieldsAlways) const
{
    const bool fromFields = fieldsAlways || VR_F_checkBox->isChecked();
    const QString aText = fromFields ? sheet::numberAsTyped(a_lineEdit->text()) : general(float(a));
    const QString bText = fromFields ? sheet::numberAsTyped(b_lineEdit->text()) : general(float(b));
    return aText + QLatin1Char(' ') + bText + QLatin1Char(' ') + sheet::numberAsTyped(c_lineEdit->text())
           + QLatin1Char(' ') + sheet::numberAsTyped(d_lineEdit->text());
}

namespace {

QString headerText(const QTableWidget *table, int column)
{
    const QTableWidgetItem *item = table->horizontalHeaderItem(column);
    return item ? item->text() : QString::number(column + 1);
}

} // namespace

QVector<sheet::Column> VitriniteDialog::reactionColumns() const
{
    // Activation energies and frequency factors are never negative; a
    // weight is a fraction of the kerogen, 0 to 1.
    const QTableWidget *table = VRTableWidget;
    return {{headerText(table, 0), sheet::ColumnKind::Decimal, 0.0, LARGEST_STORED_VALUE},
            {headerText(table, 1), sheet::ColumnKind::Decimal, 0.0, 1.0},
            {headerText(table, 2), sheet::ColumnKind::Decimal, 0.0, LARGEST_STORED_VALUE}};
}

sheet::Records VitriniteDialog::reactionRecords() const
{
    const QVector<sheet::Column> columns = reactionColumns();
    sheet::Records read = sheet::readRecords(VRTableWidget, columns, 0, MaxReactions);
    // A row is a reaction by its activation energy; a reaction line holds
    // the columns the table has, so none of them may be empty there. A
    // weight or frequency factor without its energy is no reaction the run
    // can take, and is refused rather than dropped.
    sheet::Records reactions;
    reactions.refusal = read.refusal;
    reactions.refusedRows = read.refusedRows;
    const auto refuseEmpty = [&](int row, int column) {
        if (!reactions.refusal.isEmpty())
            return;
        sheet::Column required = columns[column];
        required.required = true;
        reactions.refusal = sheet::cellFault(required, row, QString(), nullptr);
    };
    const int needed = std::min<int>(No_A, TableColumns);
    for (const sheet::Record &record : read.records) {
        if (!record.has(0)) {
            refuseEmpty(record.row, 0);
            continue;
        }
        for (int column = 1; column < needed; ++column)
            if (!record.has(column))
                refuseEmpty(record.row, column);
        reactions.records << record;
    }
    return reactions;
}

QVector<int> VitriniteDialog::reactionRows() const
{
    QVector<int> rows;
    for (const sheet::Record &record : reactionRecords().records)
        rows << record.row;
    return rows;
}

// The number of reactions and one line per reaction, as typed; a row stops
// at its first empty cell. Without a frequency-factor column every
// reaction takes the model's A. Rows without an activation energy are no
// reactions and are left out, so the count always matches the rows.
QString VitriniteDialog::kineticBlock()
{
    const QVector<int> rows = reactionRows();
    N_Ea = rows.size();
    const int columns = std::min<int>(No_A, TableColumns);
    ColumnCount = columns < TableColumns ? TableColumns : No_A;
    RowCount = VRTableWidget->rowCount();
    QString block = QString::number(N_Ea) + QLatin1Char('\n');
    for (int r : rows) {
        QString line;
        for (int column = 0; column < columns; ++column) {
            const QString entry = formula(r, column);
            if (entry.isEmpty())
                break;
            line += entry;
            if (column < columns - 1)
                line += QLatin1Char(' ');
        }
        if (columns == 1)
            line += QLatin1Char(' ') + QString::number(F[r], 'f', 3);
        if (columns < TableColumns) {
            A[r] = Astd_ref;
            line += QLatin1Char(' ') + QString::number(Astd_ref, 'e', 3);
        }
        block += line + QLatin1Char('\n');
    }
    return block;
}

bool VitriniteDialog::writeFile()
{
    QString refused = NoDataradioButton->isChecked() ? QString() : derivedFactorRefusal();
    if (refused.isEmpty() && !NoDataradioButton->isChecked())
        refused = reactionRecords().refusal;
    if (!refused.isEmpty()) {
        prompts().warning(this, tr("Vitrinite reactions"), refused + QLatin1Char('\n') + tr("The sheet is not saved."));
        return false;
    }
    VRIN();
    const QString fileName = workingFile(VrFileName);
    if (NoDataradioButton->isChecked())
        ColumnCount = RowCount = N_VR = 0;
    if (RowCount == 0 && ColumnCount == 0) {
        ColumnCount = VRTableWidget->columnCount();
        RowCount = VRTableWidget->rowCount();
    }
    RunName = SampleID->text();
    const QString header = headerLines();
    QString content = header;
    if (N_VR != 0) {
        content += QString::number(-N_VR) + QLatin1Char('\n');
        content += observationLine() + QLatin1Char('\n');
        VRObs = observationLine().section(QLatin1Char(' '), 0, 0).toFloat();
        content += QString::number(Calibrate ? 1 : 0) + QLatin1Char('\n');
        content += coefficientLine(false) + QLatin1Char('\n');
        QApplication::setOverrideCursor(Qt::WaitCursor);
        content += kineticBlock();
        QApplication::restoreOverrideCursor();
    } else {
        NODATA = true;
        content += QLatin1Char('\n');
    }

    QString error;
    if (!sheet::saveText(fileName, content.toUtf8(), &error)) {
        warnCannotWrite(fileName, error);
        return false;
    }
    // The other sheets take this sheet's name and location above their own lines.
    sheet::carryHeaderToOtherSheets(QString::fromLatin1(VrFileName), header);
    return true;
}

// ---- Reading ----------------------------------------------------------------------------------

void VitriniteDialog::applyLoadedFile(const VrWorkingFile &file)
{
    RunName = file.name;
    SampleID->setText(file.name);
    Xlocation->setText(file.location.value(0));
    Ylocation->setText(file.location.value(1));
    Zlocation->setText(file.location.value(2));
    // Without an observation the sample has no VR value, whatever its count line says.
    N_VR = file.observation ? 1 : 0;
    if (!file.observation)
        return;
    VRObs = file.vr;
    VRerr = file.err;
    // The sign only marks the value the run resamples.
    const auto unsigned_ = [](const QString &text) { return text.startsWith(QLatin1Char('-')) ? text.mid(1) : text; };
    VR_lineEdit->setText(unsigned_(file.vrText));
    ERR_lineEdit->setText(unsigned_(file.errText));
    if (VRObs < 0)
        VRResamplecheckBox->setChecked(true);
    else if (VRerr < 0)
        VRResamplecheckBox_1->setChecked(true);
    Calibrate = file.calibrate;
    CalibratecheckBox->setChecked(Calibrate);
    QLineEdit *coefficientFields[4] = {a_lineEdit, b_lineEdit, c_lineEdit, d_lineEdit};
    for (int i = 0; i < 4; ++i)
        coefficientFields[i]->setText(file.coefficients.value(i));
    // The a read is the sample's own, not a choice of a built-in model:
    // its coefficients and reactions stay as the file holds them. An a and
    // b written as the model's own (the box left unticked writes them in
    // their general form) come back as the sheet showed them, unticked.
    const bool modelsOwn = file.coefficients.value(0) == general(float(a))
                           && file.coefficients.value(1) == general(float(b));
    if (modelsOwn) {
        a_lineEdit->setText(QString::number(a, 'f', 2));
        b_lineEdit->setText(QString::number(b, 'f', 2));
    }
    ModelA = a_lineEdit->text();
    VR_F_checkBox->setChecked(!modelsOwn);
    // The box is ticked exactly when c or d is not 0: the line has no other
    // place for it.
    FreqFactMod = file.freqFact;
    FreqFactcheckBox->setChecked(FreqFactMod);
    coefficientsKept = false;
    typedRelationKept = false;
    showCoefficientsInUse();

    // The file's frequency factors are the table's own; with c or d not 0
    // the ones on show are worked out from them once the rows are in.
    giveBackKeptFrequencyFactors();
    derivationHeld = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int r = 0; r < MaxReactions; ++r)
        for (int column = 0; column < TableColumns; ++column)
            if (cell(r, column))
                setFormula(r, column, QString());
    N_Ea = file.reactions;
    for (int r = 0; r < file.rows.size(); ++r) {
        const QStringList &fields = file.rows[r];
        for (int i = 0; i < fields.size() && i < TableColumns; ++i)
            if (!fields[i].isEmpty())
                setFormula(r, i, fields[i]);
        // The loaded reactions are the ones the frequency factors follow.
        E[r] = fields.value(0).toDouble();
        F[r] = fields.value(1).toDouble();
        A[r] = fields.value(2).toDouble();
    }
    ColumnCount = file.rows.isEmpty() ? 0 : file.rows.last().size();
    RowCount = file.rows.size();
    derivationHeld = false;
    UpdateFF();
    QApplication::restoreOverrideCursor();
}

bool VitriniteDialog::LoadFile()
{
    VrWorkingFile loaded;
    const sheet::Loading loading = sheet::parseWorkingFile(
        this, workingFile(VrFileName), [&loaded](const QStringList &lines, QString *fault) {
            return loaded.parse(lines, fault);
        });
    if (loading == sheet::Loading::Unnamed)
        GetTitle();
    if (loading != sheet::Loading::Parsed)
        return false;
    applyLoadedFile(loaded);
    GetTitle();
    return true;
}
