// The zoned-grain working file "MCMCHeZ.txt": the sample's name and
// location, then the zoning block that also follows a zoned analysis in the
// helium working file and the sample data file: the number of zone rows
// (negative when contents are interpolated between rows), one row per zone
// (radius in microns, U, Th, Sm in ppm, centre to edge) and the line of the
// zoning-variation code with the smallest and largest number of zones.

#include "hezoneddialog.h"
#include "place_line.h"
#include "ok_hint.h"

#include "shell_globals.h"
#include "user_prompts.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTextStream>
#include <cmath>

namespace {

const char *const ZoneFileName = "MCMCHeZ.txt";

using sheet::general;
using sheet::valueFields;
using sheet::workingFile;

QStringList blankFields(const QString &line)
{
    return line.split(QLatin1Char(' '));
}

bool allIntegers(const QStringList &fields, int count, int *values)
{
    if (fields.size() < count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!sheet::readWholeNumber(fields[i], &values[i]))
            return false;
    return true;
}

} // namespace

// A zone file as read, before anything of it reaches the sheet.
struct ZoneProfileFile
{
    QString name;
    QStringList location;
    bool hasProfile = false; // a file that ends after its location line has none
    int count = 0;
    QList<QStringList> rows;
    int flags[3] = {5, 1, 1};

    bool parse(const QStringList &lines, QString *error)
    {
        name = lines.value(0);
        location = sheet::readPlaceLine(lines.value(1));
        if (lines.size() <= 2 || lines.value(2).trimmed().isEmpty())
            return true;
        const bool ok = sheet::readWholeNumber(lines[2], &count);
        const int n = ok ? std::abs(count) : 0;
        if (!ok || n < 1 || n > HeZonedDialog::MaxZones)
            return fail(error, 3, QObject::tr("\"%1\" is no number of zone rows from 1 to %2")
                                      .arg(lines[2])
                                      .arg(int(HeZonedDialog::MaxZones)));
        for (int k = 0; k < n; ++k) {
            const QStringList fields = valueFields(lines.value(3 + k));
            bool numbers = fields.size() >= 4;
            double value = 0;
            for (int i = 0; i < 4 && numbers; ++i)
                numbers = sheet::readNumber(fields[i], &value);
            if (!numbers)
                return fail(error, 4 + k, QObject::tr("zone row %1 needs radius, U, Th and Sm").arg(k + 1));
            rows << blankFields(lines.value(3 + k));
        }
        if (!allIntegers(valueFields(lines.value(3 + n)), 3, flags))
            return fail(error, 4 + n, QObject::tr("the zoning-variation code and the smallest and largest "
                                                  "number of zones expected"));
        hasProfile = true;
        return true;
    }

    static bool fail(QString *error, int line, const QString &what)
    {
        *error = QObject::tr("line %1: %2").arg(line).arg(what);
        return false;
    }
};

void HeZonedDialog::GetTitle()
{
    if (!sheet::showSheetTitle({workingFile("MCMCCOUNTS.txt"), workingFile("MCMCLENGTHS.txt"),
                                workingFile("MCMCHE.txt")},
                               SampleID, Xlocation, Ylocation, Zlocation))
        return;
    RunName = SampleID->text();
    textChanged();
}

// ---- Writing ------------------------------------------------------------------------------------

QString HeZonedDialog::zoneRows(bool trailingBlank) const
{
    QString text;
    for (int k = 0; k < std::abs(N_R); ++k) {
        const QStringList row = k < zoneTexts.size()
                                    ? zoneTexts[k]
                                    : QStringList{general(R[k]), general(U[k]), general(Th[k]), general(Sm[k])};
        text += row.join(QLatin1Char(' ')) + (trailingBlank ? QStringLiteral(" \n") : QStringLiteral("\n"));
    }
    return text;
}

QString HeZonedDialog::zoningBlock() const
{
    return QString::number(N_R) + QLatin1Char('\n') + zoneRows(false) + QString::number(ZoneFlag) + QLatin1Char(' ')
           + QString::number(NZoneMin) + QLatin1Char(' ') + QString::number(NZoneMax) + QLatin1Char('\n');
}

void HeZonedDialog::setZoneFlagButtons()
{
    const QRadioButton *order[6] = {ZoneFlag0radioButton, ZoneFlag1radioButton, ZoneFlag2radioButton,
                                    ZoneFlag3radioButton, ZoneFlag4aradioButton, ZoneFlag4radioButton};
    for (int code = 0; code < 6; ++code) {
        if (!order[code]->isChecked())
            continue;
        ZoneFlag = code;
        if (code == 5)
            NZoneMin = NZoneMax = std::abs(N_R);
        return;
    }
}

bool HeZonedDialog::writeFile()
{
    const QString fileName = workingFile(ZoneFileName);
    if (RowCount == 0 && ColumnCount == 0)
        RowCount = HeZoneTableWidget->rowCount();
    ColumnCount = TableColumns;
    RunName = SampleID->text();

    // The rows are saved as the sheet shows them once ordered and closed
    // at the edge.
    sortZonesByRadius();
    closeProfileAtEdge();
    const QString refused = zoneTableRefusal();
    if (!refused.isEmpty()) {
        prompts().warning(this, QStringLiteral("Corvane"), refusalFor(tr("To save the zones"), refused));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    takeZones(zoneRecords());
    if (N_R < NZoneMin)
        NZoneMin = N_R;
    if (NZoneMax < N_R)
        NZoneMax = N_R;
    const int n = Interpolate ? -N_R : N_R;
    QString text = sheet::headerText(RunName, Xlocation->text(), Ylocation->text(), Zlocation->text())
                   + QString::number(n) + QLatin1Char('\n') + zoneRows(true);
    if (Interpolate)
        N_R = -N_R;
    setZoneFlagButtons();
    text += QString::number(ZoneFlag) + QLatin1Char(' ') + QString::number(NZoneMin) + QLatin1Char(' ')
            + QString::number(NZoneMax) + QLatin1Char('\n');
    QApplication::restoreOverrideCursor();

    QString error;
    if (!sheet::saveText(fileName, text.toUtf8(), &error)) {
        prompts().warning(this, QStringLiteral("Corvane"), tr("Cannot write file %1:\n%2.").arg(fileName, error));
        return false;
    }
    // The name and place are the sample's: the other working files take
    // them as this file holds them, so that no sheet comes back with another.
    sheet::carryHeaderToOtherSheets(QStringLiteral("MCMCHeZ.txt"),
                                    sheet::headerText(RunName, Xlocation->text(), Ylocation->text(), Zlocation->text()),
                                    true);
    return true;
}

// ---- Reading ------------------------------------------------------------------------------------

void HeZonedDialog::applyLoadedFile(const ZoneProfileFile &file)
{
    RunName = file.name;
    SampleID->setText(file.name);
    Xlocation->setText(file.location.value(0));
    Ylocation->setText(file.location.value(1));
    Zlocation->setText(file.location.value(2));
    if (!file.hasProfile)
        return;
    N_R = file.count;
    Interpolate = N_R < 1;
    ConstantcheckBox->setChecked(!Interpolate);
    InterpolatecheckBox->setChecked(Interpolate);
    for (int k = 0; k < file.rows.size(); ++k)
        for (int column = 0; column < file.rows[k].size() && column < TableColumns; ++column)
            if (!file.rows[k][column].isEmpty())
                setFormula(k, column, file.rows[k][column]);
    MyEqRadius = valueFields(file.rows.last().join(QLatin1Char(' '))).value(0).toDouble();
    ZoneFlag = file.flags[0];
    NZoneMin = file.flags[1];
    NZoneMax = file.flags[2];
    QRadioButton *buttons[6] = {ZoneFlag0radioButton, ZoneFlag1radioButton, ZoneFlag2radioButton,
                                ZoneFlag3radioButton, ZoneFlag4aradioButton, ZoneFlag4radioButton};
    for (QRadioButton *b : buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    buttons[ZoneFlag >= 0 && ZoneFlag < 5 ? ZoneFlag : 5]->setChecked(true);
    ColumnCount = file.rows.last().size();
    RowCount = std::abs(N_R) + 1;
}

bool HeZonedDialog::LoadFile()
{
    ZoneProfileFile loaded;
    const sheet::Loading loading = sheet::parseWorkingFile(
        this, workingFile(ZoneFileName), [&loaded](const QStringList &lines, QString *fault) {
            return loaded.parse(lines, fault);
        });
    if (loading == sheet::Loading::Unnamed)
        GetTitle();
    if (loading != sheet::Loading::Parsed)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    applyLoadedFile(loaded);
    GetTitle();
    QApplication::restoreOverrideCursor();
    return true;
}
