// One table of physical limits, held alike by every reader that has a
// window: each count-import format (HeFTy external-detector and
// laser-ablation exports, with and without a zeta s.e. line, TrackKey .GRA,
// EarthChem), the HeFTy conversion, the count sheet and the He sheet. The
// rows are the shared table's (tests/common/limit_rows.h), which the
// Qt-free readers' crossing test takes too. A value just inside is read
// (imported, converted, saved); one just outside is refused, a file naming
// the file and the line holding the value, a sheet the field it is typed
// into.

#include <QtTest>

// The session helpers bring a message-box catcher of their own; this test
// answers every question through the scripted answerer instead.
#define MessageBoxCatcher TimerMessageBoxCatcher
#include "app_test_support.h"
#undef MessageBoxCatcher
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../common/limit_rows.h"
#include "../sheets/counts_test_support.h"
#include "../sheets/he_test_support.h"
#include "countsdialog.h"
#include "mainwindow.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "set_up_fix.h"
#include "shell_globals.h"

#include <functional>
#include <map>

using namespace limit_table;

namespace {

using Values = std::map<Quantity, QString>;

// A sound sample's values; a row changes one, and its base settings.
Values soundValues()
{
    return {{Quantity::Elevation, "100"}, {Quantity::Zeta, "350"},          {Quantity::RhoD, "1200000"},
            {Quantity::Nd, "5000"},       {Quantity::Ns, "10"},             {Quantity::Ni, "20"},
            {Quantity::Dpar, "1.5"},      {Quantity::TrackLength, "14"},    {Quantity::CAxisAngle, "40"},
            {Quantity::StratigraphicAge, "10"}, {Quantity::HeAge, "50"},    {Quantity::HeAgeError, "2"},
            {Quantity::Uranium, "10"},    {Quantity::Thorium, "20"},        {Quantity::Samarium, "0"},
            {Quantity::GrainRadius, "100"}};
}

Values rowValues(const LimitRow &row, const QString &value)
{
    Values v = soundValues();
    for (const Setting &s : row.base)
        v[s.quantity] = QLatin1String(s.value);
    v[row.quantity] = value;
    return v;
}

// What a reader did with one cell: read it, or refused it saying why.
struct Verdict
{
    bool read = false;
    QString said;
};

// A file reader's layout: the file's text for the values, and the line where
// it holds each quantity (the line where it dates the grains for a dated row).
struct FileLayout
{
    QString fileName;
    std::function<QByteArray(Values &)> text;
    std::function<int(Quantity)> line;
    int datedLine;
};

// TrackKey writes rho-d in units of 1e5 tracks/cm2.
QString inTrackKeyUnits(const QString &rhoD)
{
    return QString::number(rhoD.toDouble() / 1e5, 'g', 17);
}

QByteArray tabbed(const QStringList &rows)
{
    QStringList out;
    for (const QString &row : rows)
        out << QString(row).replace('|', '\t');
    return (out.join('\n') + '\n').toUtf8();
}

const std::map<Reader, FileLayout> &fileLayouts()
{
    static const std::map<Reader, FileLayout> layouts = {
        {HeftyCountExport,
         {"S1age",
          [](Values &v) {
              return ("S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n" + v[Quantity::Zeta] + " x " +
                      v[Quantity::RhoD] + " " + v[Quantity::Nd] + "\nNs Ni Dpar\n" + v[Quantity::Ns] + " " +
                      v[Quantity::Ni] + " " + v[Quantity::Dpar] + "\n12 22 1.6\n")
                  .toUtf8();
          },
          [](Quantity q) { return q == Quantity::Ns || q == Quantity::Ni || q == Quantity::Dpar ? 7 : 5; }, 5}},
        {HeftyLaserExport,
         {"la_age.txt",
          [](Values &v) {
              return ("LA sample\nZeta LAICPMS\nignored\n\"" + v[Quantity::Zeta] +
                      "\" \"0.5\"\nNs Area P sP Dpar\n10 1000 0.02 0.002 " + v[Quantity::Dpar] +
                      "\n0 1000 0.01 0.001 1.2\n")
                  .toUtf8();
          },
          [](Quantity q) { return q == Quantity::Dpar ? 6 : 4; }, 0}},
        {HeftyLaserZetaSe,
         {"lase_age.txt",
          [](Values &v) {
              return ("LA sample\nZeta zeta s.e.\n\"" + v[Quantity::Zeta] +
                      "\" \"0.5\"\nNs Area P sP eCl\n10 1000 0.02 0.002 0.5\n")
                  .toUtf8();
          },
          [](Quantity) { return 3; }, 0}},
        {TrackKeyGra,
         {"grains.GRA",
          [](Values &v) {
              return ("2 \"a\" \"b\" \"c\" \"Sample7\" \"z\"\nzeta, " + v[Quantity::Zeta] + "\na, b, c, " +
                      inTrackKeyUnits(v[Quantity::RhoD]) + "\na, b, c, d, " + v[Quantity::Nd] + "\nheader\n1, " +
                      v[Quantity::Ns] + ", " + v[Quantity::Ni] + ", x, x, x, x, x, x, 0, 0, " + v[Quantity::Dpar] +
                      "\n2, 12, 22, x, x, x, x, x, x, 0, 0, 1.6\n")
                  .toUtf8();
          },
          [](Quantity q) {
              switch (q) {
              case Quantity::Zeta: return 2;
              case Quantity::RhoD: return 3;
              case Quantity::Nd: return 4;
              default: return 6;
              }
          },
          3}},
        {EarthChemFile,
         {"s-earthchem.txt",
          [](Values &v) {
              return ("EarthChem export\nSample Number: AB12 x\nElevation: " + v[Quantity::Elevation] +
                      " m\nUpper strat age: " + v[Quantity::StratigraphicAge] +
                      "\nLower strat age: 50\n*** AFT Data ***\nEtch method: 5.0M HNO3\nzeta: " + v[Quantity::Zeta] +
                      "\nskip\nrhod: " + v[Quantity::RhoD] + "\nNd: " + v[Quantity::Nd] + "\nNs Ni Dpar\n" +
                      v[Quantity::Ns] + " " + v[Quantity::Ni] + " " + v[Quantity::Dpar] + "\n12 22 1.6\naLen: 14.1\n")
                  .toUtf8();
          },
          [](Quantity q) {
              switch (q) {
              case Quantity::Elevation: return 3;
              case Quantity::StratigraphicAge: return 4;
              case Quantity::Zeta: return 8;
              case Quantity::RhoD: return 10;
              case Quantity::Nd: return 11;
              default: return 13;
              }
          },
          10}},
        {HeftyConversion,
         {"export.txt",
          [](Values &v) {
              return tabbed({"HeFTy sample export", "Upper strat age|" + v[Quantity::StratigraphicAge],
                             "Lower strat age|20", "Etchant|5.5M", "Method|Traditional", "Zeta|" + v[Quantity::Zeta],
                             "Zeta error|5", "Rho-D|" + v[Quantity::RhoD], "Nd|" + v[Quantity::Nd], "Ns|Ni|Area|Dpar",
                             v[Quantity::Ns] + "|" + v[Quantity::Ni] + "|100|" + v[Quantity::Dpar], "12|22|100|1.6",
                             "aLen", "Length|angle|x|y|Dpar",
                             v[Quantity::TrackLength] + "|" + v[Quantity::CAxisAngle] + "|0|0|1.5",
                             "13.5|60|0|0|1.6"});
          },
          [](Quantity q) {
              switch (q) {
              case Quantity::StratigraphicAge: return 2;
              case Quantity::Zeta: return 6;
              case Quantity::RhoD: return 8;
              case Quantity::Nd: return 9;
              case Quantity::TrackLength:
              case Quantity::CAxisAngle: return 15;
              default: return 11;
              }
          },
          8}},
    };
    return layouts;
}

QString readerName(Reader reader)
{
    switch (reader) {
    case HeftyCountExport: return "HeFTy count export";
    case HeftyLaserExport: return "HeFTy laser-ablation export";
    case HeftyLaserZetaSe: return "HeFTy laser-ablation export with zeta s.e.";
    case TrackKeyGra: return "TrackKey GRA";
    case EarthChemFile: return "EarthChem";
    case HeftyConversion: return "HeFTy conversion";
    case CountSheet: return "count sheet";
    case HeSheet: return "He sheet";
    default: return "reader " + QString::number(reader);
    }
}

const Reader WindowColumns[] = {HeftyCountExport, HeftyLaserExport, HeftyLaserZetaSe, TrackKeyGra,
                                EarthChemFile,    HeftyConversion,  CountSheet,       HeSheet};

// Types text into a field as the user does, and leaves it.
void typeInto(QLineEdit *field, const QString &text)
{
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    touch(field);
}

// The count sheet's field for a quantity, and the names its refusals give it.
QLineEdit *countSheetField(CountsDialog &d, Quantity q)
{
    switch (q) {
    case Quantity::Elevation: return d.Zlocation;
    case Quantity::Zeta: return d.zetalineEdit;
    case Quantity::RhoD: return d.Rho_dlineEdit;
    case Quantity::Nd: return d.NdlineEdit;
    default: return nullptr; // a grain's cell
    }
}

QStringList countSheetNames(Quantity q)
{
    switch (q) {
    case Quantity::Elevation: return {"Z \""};
    case Quantity::Zeta: return {"Zeta", "zeta"};
    case Quantity::RhoD: return {"Rho_d", "rho-d"};
    case Quantity::Nd: return {"Nd"};
    case Quantity::Ns: return {"Ns"};
    default: return {"Ni"};
    }
}

QLineEdit *heSheetField(HeDialog &d, Quantity q)
{
    switch (q) {
    case Quantity::Elevation: return d.Zlocation;
    case Quantity::HeAge: return d.HeAgelineEdit;
    case Quantity::HeAgeError: return d.HeAgeErrorlineEdit;
    case Quantity::Uranium: return d.UlineEdit;
    case Quantity::Thorium: return d.ThlineEdit;
    case Quantity::Samarium: return d.SmlineEdit;
    default: return d.HeLengthlineEdit; // a sphere's radius
    }
}

QStringList heSheetNames(Quantity q)
{
    switch (q) {
    case Quantity::Elevation: return {"Z \""};
    case Quantity::HeAge: return {"He age", "age (Ma)"};
    case Quantity::HeAgeError: return {"age error"};
    case Quantity::Uranium: return {"U \""};
    case Quantity::Thorium: return {"Th \""};
    case Quantity::Samarium: return {"Sm \""};
    default: return {"length", "radius"};
    }
}

bool namesOneOf(const QString &said, const QStringList &names)
{
    for (const QString &name : names)
        if (said.contains(name))
            return true;
    return false;
}

} // namespace

class LimitsOfEveryWindowReader : public QObject
{
    Q_OBJECT

    ScratchSession session;
    QScopedPointer<QTemporaryDir> sheetFolder;
    int cellNumber = 0;

    // The sheets save into the program's working folder: one of the test's
    // own for each cell (a main window takes its folder with it).
    void freshSheetFolder()
    {
        sheetFolder.reset(new QTemporaryDir);
        MyDir = sheetFolder->path();
    }

    // A new file name for each cell, so that no cell reads another's.
    QString cellPath(const QString &name)
    {
        const QString folder = session.workPath(QString("cell%1").arg(++cellNumber));
        QDir().mkpath(folder);
        return folder + '/' + name;
    }

    Verdict importCounts(const QString &path)
    {
        CountsDialog d(nullptr, 0, false);
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        const bool read = d.importCountFile(path);
        return {read && user.count("warning") == 0, user.lastMessage()};
    }

    Verdict convertHeFTy(const QString &path)
    {
        MainWindow w;
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        user.answerOpenFiles({path});
        w.ConvertHeFTy();
        const QString written = path.left(path.lastIndexOf('.')) + "Corvane.txt";
        freeAllSetupMemory();
        const bool read = user.count("warning") == 0 && QFile::exists(written);
        if (!read && QFile::exists(written))
            return {false, "refused, yet written: " + written};
        return {read, user.lastMessage()};
    }

    Verdict fileCell(Reader reader, const LimitRow &row, const QString &value, QString *path)
    {
        const FileLayout &layout = fileLayouts().at(reader);
        Values v = rowValues(row, value);
        *path = cellPath(layout.fileName);
        ScratchSession::writeFile(*path, layout.text(v));
        return reader == HeftyConversion ? convertHeFTy(*path) : importCounts(*path);
    }

    // The count sheet with two grains and a sound header, the row's values
    // typed in, and OK pressed when it may be.
    Verdict countSheetCell(const LimitRow &row, const QString &value)
    {
        Values v = rowValues(row, value);
        freshSheetFolder();
        CountsDialog d(nullptr, 0, false);
        d.show();
        QAbstractItemModel *model = d.CountTableWidget->model();
        const QString cells[2][2] = {{v[Quantity::Ns], v[Quantity::Ni]}, {"12", "22"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                model->setData(model->index(r, c), cells[r][c], Qt::EditRole);
        fillHeader(d);
        for (Quantity q : {Quantity::Elevation, Quantity::Zeta, Quantity::RhoD, Quantity::Nd})
            typeInto(countSheetField(d, q), v[q]);
        QPushButton *ok = d.buttonBox->button(QDialogButtonBox::Ok);
        if (!ok->isEnabled())
            return {false, d.okHint->text()};
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        ok->click();
        return {d.OKed && user.count("warning") == 0, user.lastMessage()};
    }

    // The He sheet with one analysis of a spherical grain, the row's value
    // typed into its field, and OK pressed when it may be.
    Verdict heSheetCell(const LimitRow &row, const QString &value)
    {
        Values v = rowValues(row, value);
        freshSheetFolder();
        auto d = freshSheet();
        d->show();
        fillHeader(*d);
        type(*d, {"", v[Quantity::Uranium], v[Quantity::Thorium], v[Quantity::Samarium], v[Quantity::HeAge],
                  v[Quantity::HeAgeError], v[Quantity::GrainRadius]});
        typeInto(d->Zlocation, v[Quantity::Elevation]);
        typeInto(heSheetField(*d, row.quantity), value);
        if (!ok(*d)->isEnabled())
            return {false, ok(*d)->toolTip()};
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        ok(*d)->click();
        return {d->OKed && user.count("warning") == 0, user.lastMessage()};
    }

private slots:
    void initTestCase()
    {
        session.redirectHomeAndSettings();
        session.freshWorkingDirectory();
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }
    void init()
    {
        resetHeliumGlobals();
        Marrick = 0;
    }

    // Every cell of the table: the row's value in the column's reader.
    void everyCellHolds_data()
    {
        QTest::addColumn<int>("reader");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("inside");
        const std::vector<LimitRow> &rows = limitRows();
        for (Reader reader : WindowColumns)
            for (int r = 0; r < int(rows.size()); ++r) {
                if (!(rows[r].readers & reader))
                    continue;
                for (bool inside : {true, false})
                    for (const char *value : inside ? rows[r].inside : rows[r].outside)
                        QTest::addRow("%s | %s | %s %s", qPrintable(readerName(reader)), rows[r].name,
                                      inside ? "inside" : "outside", value)
                            << int(reader) << r << QString(value) << inside;
            }
    }

    void everyCellHolds()
    {
        QFETCH(int, reader);
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(bool, inside);
        const LimitRow &limit = limitRows()[row];
        const Reader column = Reader(reader);
        QString path;
        Verdict verdict;
        if (column == CountSheet)
            verdict = countSheetCell(limit, value);
        else if (column == HeSheet)
            verdict = heSheetCell(limit, value);
        else
            verdict = fileCell(column, limit, value, &path);
        if (inside) {
            QVERIFY2(verdict.read, qPrintable("refused: " + verdict.said));
            return;
        }
        QVERIFY2(!verdict.read, "read");
        if (column == CountSheet || column == HeSheet) {
            const QStringList names = limit.dated ? QStringList{"zeta and rho-d"}
                                      : column == CountSheet ? countSheetNames(limit.quantity)
                                                             : heSheetNames(limit.quantity);
            QVERIFY2(namesOneOf(verdict.said, names), qPrintable(verdict.said));
            return;
        }
        const FileLayout &layout = fileLayouts().at(column);
        const int line = limit.dated ? layout.datedLine : layout.line(limit.quantity);
        const QString where = column == HeftyConversion ? QString("%1: line %2: ").arg(path).arg(line)
                                                        : QString("Corvane|%1, line %2: ").arg(path).arg(line);
        QVERIFY2(verdict.said.contains(where), qPrintable(verdict.said + "\nnot naming " + where));
    }
};

QTEST_MAIN(LimitsOfEveryWindowReader)
#include "test_limits_every_window_reader.moc"
