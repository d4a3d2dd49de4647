// "Open count data": HeFTy, TrackKey and EarthChem files read into the count sheet.

#include "counts_test_support.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "countsdialog.h"
#include "countsdialog_globals.h"
#include "countsdialog_file.h"
#include "countsdialog_import.h"
#include "run_state.h"
#include "shell_globals.h"
#include "personal_validators.h"
#include "../common/lab_encodings.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
QString fixture(const char *name)
{
    return QStringLiteral(TEST_DATA_DIR "/sheets/") + QLatin1String(name);
}

// A lab file's lines above its grain table's header: its name, calibration
// and (HeFTy) the line the header follows, in the layout named ("E" HeFTy
// external detector, "L" laser ablation, "M" laser ablation with the zeta
// s.e., "EarthChem").
QString labFileLines(const QString &layout)
{
    if (layout == "E")
        return "S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n350.0 x 1234000 5000\n";
    if (layout == "EarthChem")
        return "EarthChem export\nSample Number: AB12 x\nDepth: 120 feet\nUpper strat age: 100\nLower strat age: "
               "50\n*** AFT Data ***\nEtch method: 5.0M HNO3\nzeta: 350\nskip\nrhod: 1200000\nNd: 4000\n";
    if (layout == "M") // its header follows the calibration at once
        return "LA sample\nZeta zeta s.e.\n\"15.5\" \"0.5\"\n";
    return "LA sample\nZeta LAICPMS\nignored\n\"15.5\" \"0.5\"\n";
}
} // namespace

class TestCountsImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // What the table view does when the user types into a cell.
    static void typeInto(CountsDialog &d, int row, int column, const QString &entry)
    {
        QAbstractItemModel *model = d.CountTableWidget->model();
        model->setData(model->index(row, column), entry, Qt::EditRole);
    }

    // The fields of the kinetic line (mean, spread, kind) OK writes for the sheet.
    QStringList savedKineticLine(CountsDialog &d)
    {
        bool saved = false;
        QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, saved));
        QFile f(dir.filePath("MCMCCOUNTS.txt"));
        if (!saved || !f.open(QIODevice::ReadOnly))
            return {"not saved"};
        return QString::fromUtf8(f.readAll()).split('\n').value(3).split(' ', Qt::SkipEmptyParts);
    }

    // Opens bytes saved at path over a sheet holding S1age's three grains:
    // read as the first grain shown (laser: Ns and Comp, the grain as recorded: Ns, age, error, Comp) and the kind, or
    // refused with the refusal and the sheet kept.
    void checkImport(const QString &path, const QByteArray &bytes, bool laser, const QString &grain, int kinPar,
                     const QString &refusal)
    {
        writeBytes(path, bytes);
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(fixture("S1age")));
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        if (!grain.isEmpty())
            user.answerQuestion(QMessageBox::Yes); // the grains held are replaced
        const bool read = d.importCountFile(path);
        if (grain.isEmpty()) {
            QVERIFY(!read);
            QVERIFY2(user.lastMessage().startsWith("Corvane|" + path + ", " + refusal), qPrintable(user.lastMessage()));
            QCOMPARE(d.N_crystals, 3); // the sheet keeps what it held
            return;
        }
        QVERIFY2(read, qPrintable(user.lastMessage()));
        QCOMPARE(user.count("warning") + user.count("information"), 0); // no column passed over
        QCOMPARE(laser ? d.formula(0, 0) + " " + d.formula(0, 3)
                       : d.formula(0, 0) + " " + d.formula(0, 1) + " " + d.formula(0, 2),
                 grain);
        QCOMPARE(d.KinPar, kinPar);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        MyDir = dir.path();
    }

    void init() { Marrick = 0; }

    void kindFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("earthchem wins over GRA") << "x-earthchem.GRA" << 3;
        QTest::newRow("TrackKey") << "grains.GRA" << 2;
        QTest::newRow("lower-case gra") << "grains.gra" << 1;
        QTest::newRow("HeFTy") << "S1age.txt" << 1;
    }

    void kindFromName()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(count_import::kindOf(name), kind);
    }

    void cleanUpOfLines()
    {
        // A lone CR ends a line as LF does, the last one closing the last line.
        QCOMPARE(count_import::cleanLines("a\rb  c\r", 1), (QStringList{"a", "b c"}));
        // Other kinds keep their commas for each field to judge: a decimal
        // comma in a measured value, a thousands separator no count may hold.
        QCOMPARE(count_import::cleanLines("a\r\n1,5\t 2\r\n", 1), (QStringList{"a", "1,5 2"}));
        QCOMPARE(count_import::cleanLines("1, 2\n", 2), (QStringList{"1\t 2"}));
    }

    void heftyTraditional()
    {
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(fixture("S1age")));
        QCOMPARE(d.RunName, QString("S1"));
        QCOMPARE(d.SampleID->text(), QString("S1"));
        QCOMPARE(d.zetalineEdit->text(), QString("350.00"));
        QCOMPARE(d.Rho_dlineEdit->text(), QString("1234000"));
        QCOMPARE(d.NdlineEdit->text(), QString("5000"));
        QCOMPARE(d.N_crystals, 3);
        QCOMPARE(d.RowCount, 3);
        QCOMPARE(d.KinPar, 0);
        QVERIFY(d.Composition);
        QCOMPARE(d.formula(2, 0), QString("5"));
        QCOMPARE(d.formula(2, 2), QString("1.6")); // a tab-separated row is read as the blank-separated ones
        QVERIFY(qAbs(d.KinAv - 1.6) < 1e-12);
        QVERIFY(qAbs(d.KinSD - 0.1) < 1e-12);
        QCOMPARE(d.label_comp->text(), QString("Average comp. 1.600+0.1000"));
        QCOMPARE(d.Xlocation->text(), QString("0.0"));
        QCOMPARE(d.CountTableWidget->horizontalHeaderItem(3)->text(), QString("Age (Ma)"));
        QVERIFY(d.AgeDone);
        QCOMPARE(OpenedFileName, fixture("S1len"));
        QCOMPARE(FileOpened, 0); // no companion length file beside it
    }

    // Opening a lab file over a sheet brought back from a "No Count Data"
    // save: the zeros the save wrote for an empty calibration are no values
    // typed, and replacing them asks nothing; a zeta the user typed is asked
    // about by name.
    void replaceQuestionNamesOnlyTypedValues_data()
    {
        QTest::addColumn<QString>("zeta"); // typed before "No Count Data"; empty: none
        QTest::addColumn<QString>("asked"); // what the question names; empty: no question
        QTest::newRow("zeros of the save") << "" << "";
        QTest::newRow("zeta typed") << "300" << "Zeta \"300\" by 350.00";
    }
    void replaceQuestionNamesOnlyTypedValues()
    {
        QFETCH(QString, zeta);
        QFETCH(QString, asked);
        {
            CountsDialog empty(nullptr, 0, false);
            empty.SampleID->setText("S1");
            empty.zetalineEdit->setText(zeta);
            empty.NoDataradioButton->setChecked(true);
            bool saved = false;
            QMetaObject::invokeMethod(&empty, "writeFile", Q_RETURN_ARG(bool, saved));
            QVERIFY(saved);
        }
        CountsDialog d(nullptr, 0, true);
        d.LoadFile();
        ScriptedPrompts user;
        if (!asked.isEmpty())
            user.answerQuestion(QMessageBox::Yes);
        QVERIFY(d.importCountFile(fixture("S1age")));
        QCOMPARE(user.count("question"), asked.isEmpty() ? 0 : 1);
        if (!asked.isEmpty())
            QVERIFY2(user.lastMessage("question").contains(asked), qPrintable(user.lastMessage("question")));
        QCOMPARE(d.zetalineEdit->text(), QString("350.00"));
        QCOMPARE(d.NdlineEdit->text(), QString("5000"));
    }

    // The calibration the conversion's search found for a laser-ablation
    // file is the program's: a lab file opened over it asks about the
    // grains only, calling nothing typed.
    void calibrationSearchedIsNoValueTyped()
    {
        QFile::remove(dir.filePath("MCMCCOUNTS.txt"));
        const QString laser = dir.filePath("laser.txt"), traditional = dir.filePath("traditional.txt");
        writeBytes(laser, (labFileLines("M") + "Ns Area P sP Dpar\n10 0.00005 0.05 0.005 1.8\n").toUtf8());
        writeBytes(traditional, (labFileLines("E") + "Ns\tNi\tDpar\n12\t30\t1.5\n").toUtf8());
        CountsDialog d(nullptr, 0, false);
        d.show();
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QVERIFY(d.importCountFile(laser));
        QVERIFY(!d.zetalineEdit->text().isEmpty()); // the search filled it
        user.answerQuestion(QMessageBox::Yes);
        QVERIFY(d.importCountFile(traditional));
        QCOMPARE(user.count("question"), 1);
        const QString question = user.lastMessage("question");
        QVERIFY2(question.contains("grains") && !question.contains("typed"), qPrintable(question));
        QCOMPARE(d.zetalineEdit->text(), QString("350.00"));
    }

    // A blank line among a HeFTy export's grains, or before them, leaves
    // every grain in the sheet.
    void blankLinesAmongGrainsKeepEveryGrain_data()
    {
        QTest::addColumn<QByteArray>("grains");
        QTest::newRow("between grains") << QByteArray("12 30 1.5\n\n8 20 1.7\n5 10 1.6\n");
        QTest::newRow("before the first grain") << QByteArray("\n12 30 1.5\n8 20 1.7\n5 10 1.6\n");
        QTest::newRow("blank with spaces") << QByteArray("12 30 1.5\n  \n8 20 1.7\n\t\n5 10 1.6\n");
    }

    void blankLinesAmongGrainsKeepEveryGrain()
    {
        QFETCH(QByteArray, grains);
        const QString path = dir.filePath("blank");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n350.0 x 1234000 5000\nNs Ni Dpar\n" + grains);
        f.close();
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(path));
        QCOMPARE(d.N_crystals, 3);
        QCOMPARE(d.formula(2, 0), QString("5"));
    }

    // A file may write whole counts with a point (12.0); the sheet's count
    // cells hold digits alone, so the grains come in as 12 and 30 and read.
    void wholeCountsWrittenWithAPointComeInAsDigits()
    {
        const QString path = dir.filePath("points");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n350.0 x 1234000 5000\nNs Ni Dpar\n"
                "12.0 30.0 1.5\n8 20 1.3\n");
        f.close();
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(path));
        QCOMPARE(d.formula(0, 0), QString("12"));
        QCOMPARE(d.formula(0, 1), QString("30"));
        QCOMPARE(d.N_crystals, 2);
        QVERIFY2(d.grainRefusal.isEmpty(), qPrintable(d.grainRefusal));
    }

    void heftyLaserAblation()
    {
        // Areas in the file's units that date the grains in Ma; the first
        // grain has no spontaneous track.
        const QString name = fixture("la_age_ma.txt");
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(name));
        QVERIFY(d.ICPMSIN);
        QVERIFY2(d.N_crystals == 2, qPrintable(d.grainRefusal));
        QVERIFY(d.grainRefusal.isEmpty());
        // The import reads the grain without spontaneous tracks as the
        // equivalent count (P/sP)^2 before the sheet converts it.
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int kind = count_import::kindOf(name);
        const count_import::Result parsed = count_import::parse(count_import::fileLines(file.readAll()), kind, name);
        QCOMPARE(parsed.grains.size(), 2);
        QCOMPARE(parsed.grains[0].ni, 100.0);
        QCOMPARE(parsed.grains[0].compositionText, QString("1.2"));
        // The sheet then holds the laser-ablation grains converted: each
        // grain's record with its composition as read, its Ni equivalent
        // beside it.
        QCOMPARE(d.formula(0, 4), numberFieldText(d.Ni[0]));
        QCOMPARE(d.formula(0, 3), QString("1.2"));
        // The grain without spontaneous tracks shows its age, not a count.
        QCOMPARE(d.formula(0, 1), QString::number(parsed.grains[0].age, 'g', 6));
        QCOMPARE(d.formula(1, 4), numberFieldText(d.Ni[1]));
        QVERIFY(d.NiConverted);
        const double lambda = 1.5514e-10;
        const double t = std::log(1.0 + lambda * 15.5 * 10 / (0.05 * 0.00005)) / lambda / 1.0e6;
        QVERIFY(qAbs(parsed.grains[1].age - t) < 1e-9 * t);
        const double err = t * std::sqrt(0.1 + 0.01 + std::pow(0.5 / 15.5, 2));
        QVERIFY(qAbs(parsed.grains[1].ageError - err) < 1e-9 * err);
        // The grain is the record the sheet shows: its error as shown.
        QCOMPARE(d.NiErr[1], d.formula(1, 2).toDouble());
        QVERIFY(qAbs(d.NiErr[1] - parsed.grains[1].ageError) < 1e-5 * err);
        // The Ni equivalent gives the grain's age back under the calibration
        // found, and the grain without spontaneous tracks a count of its own
        // size, not one the statistics cannot hold.
        QVERIFY(qAbs(d.agecalc[1] - t) < 1e-5 * t);
        QVERIFY2(d.Ni[0] > 1.0 && d.Ni[0] < 100000.0, qPrintable(QString::number(d.Ni[0])));
        QVERIFY(d.ConvertAgecheckBox->isChecked());
    }

    // A grain without spontaneous tracks whose ratio is known to 1 % has an
    // equivalent count of 10000, no age: the import converts every grain.
    void heftyLaserAblationPreciseRatioWithoutTracks()
    {
        const QString name = dir.filePath("la_precise.txt");
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("LA sample\nZeta LAICPMS\nignored\n\"15.5\" \"0.5\"\nNs Area P sP Dpar\n"
                "0 0.00005 0.05 0.0005 1.2\n10 0.00005 0.05 0.005 1.8\n");
        f.close();
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(name));
        QVERIFY2(d.grainRefusal.isEmpty(), qPrintable(d.grainRefusal));
        QVERIFY(d.NiConverted);
        QCOMPARE(d.N_crystals, 2);
    }

    // Areas that date the grains in years (a file in other area units) give
    // equivalent counts of hundreds of millions of tracks, for the grain with
    // spontaneous tracks as for the one without: the sheet names the first
    // and offers no OK, rather than dropping a grain.
    void heftyLaserAblationAgesOfYearsAreNamed()
    {
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(fixture("la_age.txt")));
        QVERIFY(d.ICPMSIN);
        const QString hint = d.okHint->text();
        QVERIFY2(hint.contains("row 1, ") && hint.contains("gives the Ni equivalent"), qPrintable(hint));
        QVERIFY2(hint.contains("outside 0 to 100000"), qPrintable(hint));
        QVERIFY(!d.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(d.Ni[1] > 100000.0);
        QCOMPARE(OpenedFileName, fixture("la_.txtlen"));
    }

    void trackKey()
    {
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(fixture("grains.GRA")));
        QCOMPARE(d.SampleID->text(), QString("Sample7"));
        QCOMPARE(d.zetalineEdit->text(), QString("350.50"));
        QCOMPARE(d.Rho_dlineEdit->text(), QString("1250000"));
        QCOMPARE(d.NdlineEdit->text(), QString("4000"));
        QCOMPARE(d.N_crystals, 2);
        QCOMPARE(d.formula(1, 0), QString("8"));
        QCOMPARE(d.formula(1, 2), QString("1.7"));
        QCOMPARE(d.KinPar, 3);
        QCOMPARE(FileOpened, 1);
        QCOMPARE(OpenedFileName, fixture("grains.GRA"));
    }

    // A TrackKey composition is read by the column it stands in, whether it
    // is written 2 or 2.0: Cl in wt % (field 10), Dpar (field 12).
    void trackKeyCompositionByItsColumn_data()
    {
        QTest::addColumn<QByteArray>("first");  // fields 10 to 12 of the first grain
        QTest::addColumn<QByteArray>("second"); // and of the second
        QTest::addColumn<int>("kinPar");
        QTest::addColumn<QString>("composition"); // the second grain's, as the sheet shows it
        QTest::addColumn<QString>("refusal");
        QTest::newRow("Cl 2") << QByteArray("1.5, 0, 0") << QByteArray("2, 0, 0") << 3 << "2" << QString();
        QTest::newRow("Cl 5 on every grain") << QByteArray("5, 0, 0") << QByteArray("5, 0, 0") << 3 << "5" << QString();
        QTest::newRow("Dpar 2") << QByteArray("0, 0, 1.5") << QByteArray("0, 0, 2") << 0 << "2" << QString();
        QTest::newRow("Dpar 2 and 5") << QByteArray("0, 0, 2") << QByteArray("0, 0, 5") << 0 << "5" << QString();
        QTest::newRow("Dpar 10") << QByteArray("0, 0, 1.5") << QByteArray("0, 0, 10") << 0 << "10" << QString();
        QTest::newRow("Dpar 9.99") << QByteArray("0, 0, 1.5") << QByteArray("0, 0, 9.99") << 0 << "9.99" << QString();
        QTest::newRow("Dpar 11") << QByteArray("0, 0, 1.5") << QByteArray("0, 0, 11") << 0 << ""
                                 << "line 7: composition 11 lies outside Dpar 0 to 10 um";
        QTest::newRow("Cl 10") << QByteArray("1.5, 0, 0") << QByteArray("10, 0, 0") << 3 << ""
                               << "line 7: composition 10 lies outside Cl 0 to 7 wt %";
        QTest::newRow("Cl 100") << QByteArray("1.5, 0, 0") << QByteArray("100, 0, 0") << 3 << ""
                                << "line 7: composition 100 lies outside Cl 0 to 7 wt %";
        // A value in the column of no named kind, or two kinds on one grain,
        // is named rather than dropped.
        QTest::newRow("field 11 beside Cl") << QByteArray("1.5, 0, 0") << QByteArray("0, 2.2, 0") << 3 << ""
                                            << "line 7: field 11 holds 2.2, a composition of no named kind "
                                               "(Cl wt % stands in field 10, Dpar in field 12)";
        QTest::newRow("field 11 on every grain") << QByteArray("0, 1.5, 0") << QByteArray("0, 2.2, 0") << 3 << ""
                                                 << "line 6: field 11 holds 1.5, a composition of no named kind "
                                                    "(Cl wt % stands in field 10, Dpar in field 12)";
        QTest::newRow("Cl and Dpar on one grain") << QByteArray("1.5, 0, 0") << QByteArray("1.7, 0, 2.2") << 3 << ""
                                                  << "line 7: Cl 1.7 in field 10 and Dpar 2.2 in field 12: a grain "
                                                     "gives one kind of composition";
        QTest::newRow("Dpar and Cl on the first grain") << QByteArray("1.5, 0, 2.2") << QByteArray("1.7, 0, 0") << 3 << ""
                                                        << "line 6: Cl 1.5 in field 10 and Dpar 2.2 in field 12: a "
                                                           "grain gives one kind of composition";
    }

    void trackKeyCompositionByItsColumn()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, kinPar);
        QFETCH(QString, composition);
        QFETCH(QString, refusal);
        QFile good(fixture("grains.GRA"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        QByteArray text = good.readAll();
        text.replace("1.5, 0, 0", first).replace("1.7, 0, 0", second);
        const QString path = dir.filePath("columns.GRA");
        writeBytes(path, text);
        CountsDialog d(nullptr, 0, false);
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        const bool read = d.importCountFile(path);
        if (!refusal.isEmpty()) {
            QVERIFY(!read);
            QVERIFY2(user.lastMessage().startsWith("Corvane|" + path + ", " + refusal), qPrintable(user.lastMessage()));
            return;
        }
        QVERIFY2(read, qPrintable(user.lastMessage()));
        QCOMPARE(d.KinPar, kinPar);
        QVERIFY(d.Composition);
        QCOMPARE(d.formula(1, 2), composition);
    }

    // 0 in a TrackKey composition column is "not measured": that grain has
    // no composition, and the sample's is that of the grains measured.
    void trackKeyZeroIsNotMeasured_data()
    {
        QTest::addColumn<QByteArray>("grains"); // fields 10 to 12 of three grains, one per line
        QTest::addColumn<int>("kinPar");
        QTest::addColumn<QStringList>("compositions"); // as the sheet shows them
        QTest::addColumn<QString>("label");
        QTest::newRow("Dpar 1.9 and two not measured")
            << QByteArray("0, 0, 1.9\n0, 0, 0\n0, 0, 0") << 0 << QStringList{"1.9", "", ""} << "Average comp. 1.900+0.0000";
        QTest::newRow("Cl on two of three") << QByteArray("0, 0, 0\n1.5, 0, 0\n1.7, 0, 0") << 3
                                            << QStringList{"", "1.5", "1.7"} << "Average comp. 1.600+0.1414";
        QTest::newRow("Dpar on every grain") << QByteArray("0, 0, 2.0\n0, 0, 2.4\n0, 0, 2.2")
                                             << 0 << QStringList{"2.0", "2.4", "2.2"} << "Average comp. 2.200+0.2000";
    }

    void trackKeyZeroIsNotMeasured()
    {
        QFETCH(QByteArray, grains);
        QFETCH(QStringList, compositions);
        QByteArray text = "3 \"a\" \"b\" \"c\" \"Sample7\" \"z\"\nzeta, 350.5\na, b, c, 12.5\na, b, c, d, 4000\nheader\n";
        const QList<QByteArray> fields = grains.split('\n');
        for (int i = 0; i < fields.size(); ++i)
            text += QByteArray::number(i + 1) + ", " + QByteArray::number(10 + i) + ", 30, x, x, x, x, x, x, " + fields[i] + "\n";
        const QString path = dir.filePath("zeros.GRA");
        writeBytes(path, text);
        CountsDialog d(nullptr, 0, false);
        ScriptedPrompts user;
        QVERIFY2(d.importCountFile(path), qPrintable(user.lastMessage()));
        QTEST(d.KinPar, "kinPar");
        QCOMPARE(d.N_crystals, 3);
        QCOMPARE((QStringList{d.formula(0, 2), d.formula(1, 2), d.formula(2, 2)}), compositions);
        QTEST(d.label_comp->text(), "label");
    }

    // A lone comma in a measured value is a decimal comma, as a
    // decimal-comma desktop writes it.
    void decimalCommaInAMeasuredValue()
    {
        QFile good(fixture("S1age"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QString path = dir.filePath("commas");
        writeBytes(path, good.readAll().replace("350.0 x", "350,5 x").replace("8 20 1.7", "8 20 1,7"));
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(path));
        QCOMPARE(d.zetalineEdit->text(), QString("350.50"));
        QCOMPARE(d.formula(1, 2), QString("1.7"));
        QVERIFY(qAbs(d.KinAv - (1.5 + 1.7 + 1.6) / 3) < 1e-12);
    }

    void earthChem()
    {
        InUCL = 0;
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(fixture("s-earthchem.txt")));
        QCOMPARE(d.SampleID->text(), QString("AB12"));
        QCOMPARE(d.Zlocation->text(), QString("-36.576"));
        QCOMPARE(StratAgeUpper, 100.0f);
        QCOMPARE(StratAgeLower, 50.0f);
        QCOMPARE(InUCL, 1);
        QCOMPARE(d.zetalineEdit->text(), QString("350.00"));
        QCOMPARE(d.N_crystals, 2);
        QCOMPARE(d.formula(0, 2), QString("1.5"));
        QVERIFY(d.Composition);
        QCOMPARE(d.KinPar, 0);
        QCOMPARE(d.label_comp->text(), QString("Average comp. 1.600+0.1414"));
    }

    // Each kind of count file carries its grains' compositions, with their
    // kind, to the sample: the saved kinetic line is that of the same grains
    // typed into the sheet, and names the kind the file gives.
    void importedCompositionsReachTheSample_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("typed"); // Ns Ni composition of the same grains
        QTest::addColumn<QString>("kind");
        QTest::newRow("HeFTy Dpar") << "S1age" << QStringList{"12 30 1.5", "8 20 1.7", "5 10 1.6"} << "0";
        QTest::newRow("TrackKey Cl wt %") << "grains.GRA" << QStringList{"12 30 1.5", "8 20 1.7"} << "3";
        QTest::newRow("EarthChem Dpar") << "s-earthchem.txt" << QStringList{"12 30 1.5", "8 20 1.7"} << "0";
    }

    void importedCompositionsReachTheSample()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, typed);
        QFETCH(QString, kind);
        CountsDialog imported(nullptr, 0, false);
        QVERIFY(imported.importCountFile(fixture(file.toUtf8().constData())));
        fillHeader(imported);
        const QStringList importedLine = savedKineticLine(imported);

        CountsDialog byHand(nullptr, 0, false);
        fillHeader(byHand);
        for (int row = 0; row < typed.size(); ++row)
            for (int column = 0; column < 3; ++column)
                typeInto(byHand, row, column, typed[row].split(' ')[column]);
        const QStringList typedLine = savedKineticLine(byHand);

        QCOMPARE(imported.label_comp->text(), byHand.label_comp->text());
        QVERIFY(!imported.label_comp->text().isEmpty());
        QCOMPARE(importedLine.mid(0, 2), typedLine.mid(0, 2));
        QCOMPARE(importedLine.value(2), kind);
    }

    // A file the import refuses loads nothing: the sheet keeps its name,
    // grains and calibration, whatever part of the file could be read.
    void aRefusedFileLoadsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("says");
        QTest::newRow("GRA announcing more grains than it gives")
            << "grains.GRA" << QByteArray("2 \"a\"") << QByteArray("5 \"a\"") << "line 7: 5 grains announced, 2 read";
        QTest::newRow("GRA grain line of two fields")
            << "grains.GRA" << QByteArray("2, 8, 20, x, x, x, x, x, x, 1.7, 0, 0") << QByteArray("2, 8")
            << "line 7: 2 fields where a grain row gives 12";
        // Lines that were skipped or read short without a word: every data
        // line is a grain or the file is refused, naming the line and why.
        QTest::newRow("HeFTy grain line of Ns alone")
            << "S1age" << QByteArray("8 20 1.7") << QByteArray("8")
            << "line 8: 1 field, where the column header on line 6 has 3 (Ns, Ni, Dpar)";
        QTest::newRow("HeFTy empty Ni cell between tabs")
            << "S1age" << QByteArray("8 20 1.7") << QByteArray("8\t\t20") << "line 8: Ni is missing";
        QTest::newRow("HeFTy empty Ns cell between tabs")
            << "S1age" << QByteArray("8 20 1.7") << QByteArray("\t8\t20") << "line 8: Ns is missing";
        QTest::newRow("EarthChem grain line of Ns alone")
            << "s-earthchem.txt" << QByteArray("8 20 1.7") << QByteArray("8")
            << "line 14: 1 field, where the column header on line 12 has 3 (Ns, Ni, Dpar)";
        QTest::newRow("GRA giving more grains than it announces")
            << "grains.GRA" << QByteArray("2 \"a\"") << QByteArray("1 \"a\"") << "line 7: a line past the 1 grains announced on line 1";
        const char *notWhole[] = {"abc", "-3", "2.5", "+2", "501"};
        for (const char *count : notWhole)
            QTest::newRow(qPrintable(QString("GRA grain count %1").arg(count)))
                << "grains.GRA" << QByteArray("2 \"a\"") << QByteArray(count) + " \"a\""
                << QString("line 1: the number of grains \"%1\" is not a whole number from 0 to 500").arg(count);
        QTest::newRow("GRA grain row cut to 11 fields")
            << "grains.GRA" << QByteArray("1.7, 0, 0") << QByteArray("1.7, 0") << "line 7: 11 fields where a grain row gives 12";
        QTest::newRow("GRA first grain row cut to 11 fields")
            << "grains.GRA" << QByteArray("1.5, 0, 0") << QByteArray("1.5, 0") << "line 6: 11 fields where a grain row gives 12";
        QTest::newRow("GRA first grain row without its number")
            << "grains.GRA" << QByteArray("1, 12, 30") << QByteArray("12, 30") << "line 6: 11 fields where a grain row gives 12";
        QTest::newRow("GRA second grain row without its composition")
            << "grains.GRA" << QByteArray("1.7, 0, 0") << QByteArray("0, 0") << "line 7: 11 fields where a grain row gives 12";
        // The grains' Dpar in field 12; a row missing a field before it
        // holds its Dpar in field 11: that row is at fault, not the good
        // row above it.
        QTest::newRow("GRA Dpar row of 11 fields below a good one")
            << "grains-dpar.GRA" << QByteArray("2, 8, 20, x, x, x, x, x, x, 0, 0, 1.7")
            << QByteArray("2, 8, 20, x, x, x, x, x, 0, 0, 1.7") << "line 7: 11 fields where a grain row gives 12";
        QTest::newRow("GRA grain row cut to 5 fields")
            << "grains.GRA" << QByteArray("8, 20, x, x, x, x, x, x, 1.7, 0, 0") << QByteArray("8, 20, x, x")
            << "line 7: 5 fields where a grain row gives 12";
        QTest::newRow("GRA Dpar nan")
            << "grains.GRA" << QByteArray("1.7, 0, 0") << QByteArray("1.7, 0, nan")
            << "line 7: field 12 (Dpar) \"nan\" is not a decimal number";
        // A value is quoted as the file holds it. Before, the comma a
        // TrackKey line parts its fields with showed as a tab.
        QTest::newRow("GRA zeta with a decimal comma")
            << "grains.GRA" << QByteArray("zeta, 350.5") << QByteArray("zeta, 350,5")
            << "line 2: zeta \"350,5\" is not a decimal number";
        QTest::newRow("GRA Dpar with a decimal comma")
            << "grains.GRA" << QByteArray("1.7, 0, 0") << QByteArray("1.7, 0, 1,8")
            << "line 7: field 12 (Dpar) \"1,8\" is not a decimal number";
        QTest::newRow("GRA Cl inf")
            << "grains.GRA" << QByteArray("1.7, 0, 0") << QByteArray("inf, 0, 0")
            << "line 7: field 10 (Cl wt %) \"inf\" is not a decimal number";
        QTest::newRow("HeFTy export of an unknown calibration")
            << "S1age" << QByteArray("Traditional") << QByteArray("Fancy")
            << "line 3: the zeta line names no calibration read here";
        QTest::newRow("HeFTy export without a zeta line")
            << "S1age" << QByteArray("Zeta calibration Traditional") << QByteArray("Calibration")
            << "no zeta line";
    }

    void aRefusedFileLoadsNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, says);
        QFile good(fixture(name.toUtf8().constData()));
        QVERIFY(good.open(QIODevice::ReadOnly));
        QByteArray text = good.readAll();
        QVERIFY(text.contains(from));
        const QString path = dir.filePath("short-" + name);
        writeBytes(path, text.replace(from, to));
        CountsDialog d(nullptr, 0, false);
        d.SampleID->setText("Mine");
        d.RunName = "Mine";
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QVERIFY(!d.importCountFile(path));
        QVERIFY2(user.lastMessage().contains(path + ", ") && user.lastMessage().contains(says)
                     && user.lastMessage().contains("not opened"),
                 qPrintable(user.lastMessage()));
        QCOMPARE(d.N_crystals, 0);
        QCOMPARE(d.text(0, 0), QString());
        QCOMPARE(d.SampleID->text(), QString("Mine"));
        QCOMPARE(d.RunName, QString("Mine"));
        QCOMPARE(d.zetalineEdit->text(), QString());
    }

    void earthChemWithoutCounts()
    {
        CountsDialog d(nullptr, 0, false);
        QVERIFY(!d.importCountFile(fixture("lengths_only-earthchem.txt")));
        QCOMPARE(d.SampleID->text(), QString("CD34"));
        QCOMPARE(d.Zlocation->text(), QString("850"));
        QCOMPARE(d.N_crystals, 0);
        QCOMPARE(FileOpened, 1);
        QCOMPARE(d.text(0, 0), QString());
    }

    void unreadableFileWarns()
    {
        CountsDialog d(nullptr, 0, false);
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QVERIFY(!d.importCountFile(dir.filePath("absent.txt")));
        QVERIFY(user.lastMessage().startsWith("Corvane|Cannot read file " + dir.filePath("absent.txt")));
        QCOMPARE(FileOpened, 0);
    }

    // A line the file lacks is told at the file's last line, where the
    // reading ended, or as a file without lines; before, an empty file was
    // "line 0: no zeta line".
    void missingSectionIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("said");
        QTest::newRow("three lines, none of zeta") << "nozeta.txt" << QByteArray("Name\n1 2\n3 4\n")
                                                   << "line 3, the file's last: no zeta line in the file";
        QTest::newRow("an empty file") << "empty.txt" << QByteArray() << "the file has no lines, so no zeta line";
        QTest::newRow("EarthChem without its sample number")
            << "lab-earthchem.txt" << QByteArray("EarthChem export\nDepth: 120 feet\n")
            << "line 2, the file's last: no \"Sample Number:\" line in the file";
    }

    void missingSectionIsReported()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, said);
        const QString path = dir.filePath(name);
        writeBytes(path, content);
        CountsDialog d(nullptr, 0, false);
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QVERIFY(!d.importCountFile(path));
        QVERIFY2(user.lastMessage().contains(path + ", " + said), qPrintable(user.lastMessage()));
        QVERIFY2(!user.lastMessage().contains("line 0"), qPrintable(user.lastMessage()));
        QCOMPARE(d.N_crystals, 0);
    }

    // "Open count data" says what happened: a cancelled chooser says nothing;
    // a file of more grains than a sample holds is refused whole, naming its
    // line and the limit, instead of being "unreadable" with its first 500
    // grains taken. The chooser names every kind of count file it reads.
    void openCountDataSaysWhatHappened_data()
    {
        QTest::addColumn<int>("grains"); // -1: the chooser is cancelled
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("taken");
        QTest::newRow("cancelled chooser") << -1 << QString() << 0;
        QTest::newRow("500 grains") << 500 << QString() << 500;
        QTest::newRow("606 grains") << 606
                                    << "Corvane|%1, line 506: more than 500 grains, where a sample holds "
                                       "at most 500\nThe count data were not opened."
                                    << 0;
    }

    void openCountDataSaysWhatHappened()
    {
        QFETCH(int, grains);
        QFETCH(QString, said);
        QFETCH(int, taken);
        const QString path = dir.filePath("many");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Many\nZeta Traditional\n\n350 x 1e6 5000\nNs Ni\n");
        for (int i = 0; i < grains; ++i)
            f.write(QByteArray::number(i % 50 + 1) + " 10\n");
        f.close();
        CountsDialog d(nullptr, 0, false);
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        user.answerOpenFile(grains < 0 ? QString() : path);
        d.HeFTy();
        const QString chooser = user.last("openFile") ? user.last("openFile")->title : QString();
        for (const char *kind : {"HeFTy", "TrackKey", "EarthChem"})
            QVERIFY2(chooser.contains(kind), qPrintable(chooser));
        QCOMPARE(user.lastMessage(), said.isEmpty() ? said : said.arg(path));
        QCOMPARE(d.N_crystals, taken);
    }

    // A grain without tracks (0 0, common in young samples) is kept in the
    // table but, as when it is typed, is no grain of the statistics: the
    // sheet shows the statistics of the other grains and keeps running.
    void aGrainWithoutTracksIsKeptButHasNoAge()
    {
        QFile good(fixture("S1age"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray text = good.readAll();
        const QString with = dir.filePath("young"), without = dir.filePath("plain");
        writeBytes(with, QByteArray(text).replace("8 20 1.7\n", "8 20 1.7\n0 0 1.7\n"));
        writeBytes(without, text);
        CountsDialog plain(nullptr, 0, false);
        QVERIFY(plain.importCountFile(without));
        CountsDialog young(nullptr, 0, false);
        QVERIFY(young.importCountFile(with));
        QCOMPARE(young.RowCount, 4);
        QCOMPARE(young.formula(2, 0), QString("0"));
        QCOMPARE(young.formula(2, 1), QString("0"));
        QCOMPARE(young.N_crystals, 3);
        QVERIFY(std::isfinite(young.central_age) && young.central_age > 0);
        QCOMPARE(young.central_age, plain.central_age);
        QCOMPARE(young.Pchi, plain.Pchi);
    }

    // A grain without tracks keeps its place with no age beside it, and every
    // other grain's age and error stand beside its own counts: in the sheet
    // that "Open count data" filled and in the sheet reviewing what it saved,
    // which holds the grains alone (a 0 0 row is no grain and is not saved).
    // The crystals counted are the grains of the statistics.
    void eachAgeStandsBesideItsOwnGrain_data()
    {
        QTest::addColumn<bool>("review");
        QTest::newRow("Open count data") << false;
        QTest::newRow("Review existing data file") << true;
    }

    void eachAgeStandsBesideItsOwnGrain()
    {
        QFETCH(bool, review);
        QFile good(fixture("S1age"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QString with = dir.filePath("young");
        writeBytes(with, good.readAll().replace("8 20 1.7\n", "8 20 1.7\n0 0 1.7\n"));
        CountsDialog plain(nullptr, 0, false);
        QVERIFY(plain.importCountFile(fixture("S1age")));
        auto young = std::make_unique<CountsDialog>(nullptr, 0, false);
        QVERIFY(young->importCountFile(with));
        if (review) {
            bool saved = false;
            QMetaObject::invokeMethod(young.get(), "writeFile", Q_RETURN_ARG(bool, saved));
            QVERIFY(saved);
            young = std::make_unique<CountsDialog>(nullptr, 0, true);
        }
        const auto shown = [](const CountsDialog &d, int r) {
            return d.formula(r, 0) + " " + d.formula(r, 1) + ": " + d.formula(r, 3) + " +- " + d.formula(r, 4);
        };
        const QStringList expected = review ? QStringList{shown(plain, 0), shown(plain, 1), shown(plain, 2), " :  +- "}
                                            : QStringList{shown(plain, 0), shown(plain, 1), "0 0:  +- ", shown(plain, 2)};
        QStringList got;
        for (int r = 0; r < 4; ++r)
            got << shown(*young, r);
        QCOMPARE(got, expected);
        QVERIFY(!plain.formula(2, 3).isEmpty());
        QCOMPARE(young->NoCrystals->text(), QString("No. of crystals 3"));
    }

    // A grain table's column is what its header names, never where it
    // stands: each grain's values come from the columns named Ns, Ni, area,
    // ratio and kinetic value (whose name gives the kind), a column of
    // another name is passed over and named once, and a row of another width
    // than its header, a header without a needed column or naming one twice
    // refuse the file naming the line.
    void columnsAreWhatTheHeaderNames_data()
    {
        QTest::addColumn<QString>("layout");    // "E" external detector, "L" / "M" laser ablation, "EarthChem"
        QTest::addColumn<QString>("header");    // '|' stands for a tab
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("grains"); // as the sheet shows them: Ns Ni comp (laser: Ns comp)
        QTest::addColumn<int>("kinPar");
        QTest::addColumn<QString>("said");       // the refusal, or the columns named as not read
        const QString Ns = "Ns|Area|Ratio|sRatio|Age|-sAge|+sAge|Dpar";
        // Tabbed exports, as HeFTy writes them.
        QTest::newRow("Area beside an empty Dpar cell")
            << "E" << "Ns|Ni|Area|Dpar" << QStringList{"12|30|100|1.5", "8|20|4.5|"}
            << QStringList{"12 30 1.5", "8 20 "} << 0 << QString();
        QTest::newRow("Area beside a missing Dpar cell")
            << "E" << "Ns|Ni|Area|Dpar" << QStringList{"12|30|100|1.5", "8|20|4.5"} << QStringList() << 0
            << "line 8: 3 fields, where the column header on line 6 has 4 (Ns, Ni, Area, Dpar)";
        QTest::newRow("Cl (wt%) keeps its kind") << "E" << "Ns|Ni|Area|Cl(wt%)" << QStringList{"12|30|100|0.6"}
                                                << QStringList{"12 30 0.6"} << 3 << QString();
        QTest::newRow("a column name of two words") << "E" << "Ns|Ni|Cl (wt%)" << QStringList{"12|30|0.6"}
                                                    << QStringList{"12 30 0.6"} << 3 << QString();
        QTest::newRow("Ni before Ns") << "E" << "Ni|Ns|Dpar" << QStringList{"30|12|1.5"} << QStringList{"12 30 1.5"}
                                      << 0 << QString();
        QTest::newRow("Dpar first") << "E" << "Dpar|Ns|Ni" << QStringList{"1.5|12|30"} << QStringList{"12 30 1.5"}
                                    << 0 << QString();
        QTest::newRow("empty cells past the header") << "E" << "Ns|Ni|Dpar" << QStringList{"12|30|1.5||"}
                                                     << QStringList{"12 30 1.5"} << 0 << QString();
        QTest::newRow("a column of no known name")
            << "E" << "Ns|Ni|Grain|Dpar" << QStringList{"12|30|G7|1.5"} << QStringList{"12 30 1.5"} << 0
            << "line 6: the column \"Grain\" is not read";
        // A name that looks like a kinetic value beside the kinetic column is passed over.
        QTest::newRow("Dpar SD beside Dpar")
            << "E" << "Ns|Ni|Dpar|Dpar SD" << QStringList{"12|30|1.5|0.1"} << QStringList{"12 30 1.5"} << 0
            << "line 6: the column \"Dpar SD\" is not read";
        QTest::newRow("no kinetic column") << "E" << "Ns|Ni|Area" << QStringList{"12|30|100"} << QStringList{"12 30 "}
                                           << -1 << QString();
        // Blank-separated files: a row of another width cannot be told apart.
        QTest::newRow("a row wider than its header") << "E" << "Ns Ni Dpar" << QStringList{"12 30 1.5 9"}
                                                     << QStringList() << 0
                                                     << "line 7: 4 fields, where the column header on line 6 has 3";
        QTest::newRow("a row narrower than its header") << "E" << "Ns Ni Dpar" << QStringList{"12 30 1.5", "8 20"}
                                                        << QStringList() << 0
                                                        << "line 8: 2 fields, where the column header on line 6 has 3";
        QTest::newRow("blank-separated name of two words") << "E" << "Ns Ni Cl (wt%)" << QStringList{"12 30 0.6"}
                                                           << QStringList{"12 30 0.6"} << 3 << QString();
        QTest::newRow("no Ns column") << "E" << "Nx Ni Dpar" << QStringList{"12 30 1.5"} << QStringList() << 0
                                      << "line 6: the column header \"Nx Ni Dpar\" names no Ns column";
        QTest::newRow("Dpar twice") << "E" << "Ns Ni Dpar Dpar" << QStringList{"12 30 1.5 1.6"} << QStringList() << 0
                                    << "line 6: the column header names \"Dpar\" twice (columns 3 and 4)";
        QTest::newRow("Dpar and Cl") << "E" << "Ns Ni Dpar Cl(wt%)" << QStringList{"12 30 1.5 0.6"} << QStringList()
                                     << 0 << "line 6: the column header names \"Dpar\" and \"Cl(wt%)\", two columns "
                                             "of one kinetic value: a grain row has one";
        QTest::newRow("EarthChem Ni before Ns") << "EarthChem" << "Ni Ns Dpar" << QStringList{"30 12 1.5"}
                                                << QStringList{"12 30 1.5"} << 0 << QString();
        QTest::newRow("EarthChem row wider than its header")
            << "EarthChem" << "Ns Ni Dpar" << QStringList{"12 30 1.5 9"} << QStringList() << 0
            << "line 13: 4 fields, where the column header on line 12 has 3";
        // Laser ablation: the export's age columns are the count sheet's to work out.
        QTest::newRow("laser export with ages") << "L" << Ns
                                                << QStringList{"10|0.00005|0.05|0.005|80|8|9|1.8"}
                                                << QStringList{"10 1.8"} << 0 << QString();
        QTest::newRow("laser row without its Dpar")
            << "L" << Ns << QStringList{"10|0.00005|0.05|0.005|80|8|9"} << QStringList() << 0
            << "line 6: 7 fields, where the column header on line 5 has 8";
        QTest::newRow("laser export without a kinetic column")
            << "L" << "Ns Area P sP" << QStringList{"10 0.00005 0.05 0.005"} << QStringList{"10 "} << -1 << QString();
        QTest::newRow("laser export with zeta s.e. giving Dpar")
            << "M" << "Ns Area P sP Dpar" << QStringList{"10 0.00005 0.05 0.005 1.8"} << QStringList{"10 1.8"} << 0
            << QString();
        QTest::newRow("laser export with zeta s.e. giving effective Cl")
            << "M" << "Ns Area P sP eCl" << QStringList{"10 0.00005 0.05 0.005 -0.2"} << QStringList{"10 -0.2"} << 5
            << QString();
    }

    void columnsAreWhatTheHeaderNames()
    {
        QFETCH(QString, layout);
        QFETCH(QString, header);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, grains);
        QFETCH(int, kinPar);
        QFETCH(QString, said);
        QString text = labFileLines(layout);
        text += QString(header).replace('|', '\t') + "\n";
        for (const QString &row : rows)
            text += QString(row).replace('|', '\t') + "\n";
        const QString path = dir.filePath(layout == "EarthChem" ? "named-earthchem.txt" : "named.txt");
        writeBytes(path, text.toUtf8());
        // Over a sheet holding grains with compositions: nothing of them stays.
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(fixture("S1age")));
        d.KinPar = -1;
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        if (!grains.isEmpty())
            user.answerQuestion(QMessageBox::Yes); // the grains held are replaced
        const bool read = d.importCountFile(path);
        if (grains.isEmpty()) {
            QVERIFY(!read);
            QVERIFY2(user.lastMessage().startsWith("Corvane|" + path + ", " + said), qPrintable(user.lastMessage()));
            QCOMPARE(d.N_crystals, 3);
            QCOMPARE(d.formula(1, 2), QString("1.7"));
            return;
        }
        QVERIFY2(read, qPrintable(user.lastMessage()));
        QCOMPARE(user.count("warning"), 0);
        QCOMPARE(d.N_crystals, grains.size());
        const bool laser = layout == "L" || layout == "M";
        QStringList shown;
        for (int r = 0; r < grains.size(); ++r)
            shown << (laser ? d.formula(r, 0) + " " + d.formula(r, 3) // a laser-ablation grain: Ns, age, error, Comp
                            : d.formula(r, 0) + " " + d.formula(r, 1) + " " + d.formula(r, 2));
        QCOMPARE(shown, grains);
        QCOMPARE(d.KinPar, kinPar);
        QCOMPARE(user.lastMessage("information"),
                 said.isEmpty() ? QString() : "Corvane|" + path + ", " + said + ": no column of that name is read here");
    }

    // A lab's count file is read in the encoding and spelling the lab
    // wrote: a header saved by Excel on Windows (µ a single byte), in
    // UTF-16, with old Mac OS line ends, and the spellings labs give their
    // columns. Before, each of these loaded the grains without their
    // compositions (the column "not read") or refused the file with another
    // reason. A name that looks like a column read here but is none refuses
    // the file naming it.
    void headerSpellingsAndEncodings_data()
    {
        QTest::addColumn<QString>("layout");   // "E" HeFTy external detector, "L" laser ablation, "EarthChem"
        QTest::addColumn<QString>("encoding"); // as lab_encodings.h names it, and the line ends
        QTest::addColumn<QString>("header");   // '|' stands for a tab
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("grain");    // as the sheet shows it, or empty when refused
        QTest::addColumn<int>("kinPar");
        QTest::addColumn<QString>("refusal");
        const auto read = [](const char *name, const char *layout, const char *encoding, const char *header,
                             const char *row, const char *grain, int kinPar) {
            QTest::newRow(name) << layout << encoding << QString::fromUtf8(header) << row << grain << kinPar
                                << QString();
        };
        const auto refused = [](const char *name, const char *layout, const char *header, const char *row,
                                const char *refusal) {
            QTest::newRow(name) << layout << "UTF-8 LF" << QString::fromUtf8(header) << row << QString() << 0
                                << QString::fromUtf8(refusal);
        };
        // Encodings and line ends.
        read("Dpar (µm) in Windows-1252", "E", "Windows-1252 CRLF", "Ns|Ni|Dpar (µm)", "12|30|1.5", "12 30 1.5", 0);
        read("Dpar (µm) in UTF-8", "E", "UTF-8 LF", "Ns|Ni|Dpar (µm)", "12|30|1.5", "12 30 1.5", 0);
        read("Dpar (µm) in UTF-8 with its mark", "E", "UTF-8 BOM CRLF", "Ns|Ni|Dpar (µm)", "12|30|1.5", "12 30 1.5", 0);
        read("Dpar (µm) in UTF-16LE", "E", "UTF-16LE CRLF", "Ns|Ni|Dpar (µm)", "12|30|1.5", "12 30 1.5", 0);
        read("Dpar (µm) in UTF-16BE", "E", "UTF-16BE LF", "Ns|Ni|Dpar (µm)", "12|30|1.5", "12 30 1.5", 0);
        read("old Mac OS line ends", "E", "Windows-1252 CR", "Ns|Ni|Dpar (µm)", "12|30|1.5", "12 30 1.5", 0);
        read("blank-separated Dpar (µm) in Windows-1252", "E", "Windows-1252 LF", "Ns Ni Dpar (µm)", "12 30 1.5",
             "12 30 1.5", 0);
        read("EarthChem in Windows-1252", "EarthChem", "Windows-1252 CRLF", "Ns Ni Dpar (µm)", "12 30 1.5",
             "12 30 1.5", 0);
        // Spellings of the kinetic value: the kind is the one the name gives.
        read("Mean Dpar (µm)", "E", "UTF-8 LF", "Ns|Ni|Mean Dpar (µm)", "12|30|1.5", "12 30 1.5", 0);
        read("Dpar mean", "E", "UTF-8 LF", "Ns|Ni|Dpar mean", "12|30|1.5", "12 30 1.5", 0);
        read("Dpar µm", "E", "Windows-1252 LF", "Ns|Ni|Dpar µm", "12|30|1.5", "12 30 1.5", 0);
        read("Dpar_um", "E", "UTF-8 LF", "Ns|Ni|Dpar_um", "12|30|1.5", "12 30 1.5", 0);
        read("Cl [wt%]", "E", "UTF-8 LF", "Ns|Ni|Cl [wt%]", "12|30|0.6", "12 30 0.6", 3);
        read("Cl wt.%", "E", "UTF-8 LF", "Ns|Ni|Cl wt.%", "12|30|0.6", "12 30 0.6", 3);
        read("wt% Cl", "E", "UTF-8 LF", "Ns|Ni|wt% Cl", "12|30|0.6", "12 30 0.6", 3);
        read("Cl (%)", "E", "UTF-8 LF", "Ns|Ni|Cl (%)", "12|30|0.6", "12 30 0.6", 3);
        read("Cl (apfu)", "E", "UTF-8 LF", "Ns|Ni|Cl (apfu)", "12|30|0.2", "12 30 0.2", 1);
        read("Cl eff", "E", "UTF-8 LF", "Ns|Ni|Cl eff", "12|30|0.2", "12 30 0.2", 5);
        read("e-Cl", "E", "UTF-8 LF", "Ns|Ni|e-Cl", "12|30|0.2", "12 30 0.2", 5);
        // Spellings that were passed over with a notice, the compositions lost.
        read("%Cl", "E", "UTF-8 LF", "Ns|Ni|%Cl", "12|30|0.6", "12 30 0.6", 3);
        read("Clwt", "E", "UTF-8 LF", "Ns|Ni|Clwt", "12|30|0.6", "12 30 0.6", 3);
        read("Dp", "E", "UTF-8 LF", "Ns|Ni|Dp", "12|30|1.5", "12 30 1.5", 0);
        read("Etch pit", "E", "UTF-8 LF", "Ns|Ni|Etch pit", "12|30|1.5", "12 30 1.5", 0);
        read("Etch pit diameter", "E", "UTF-8 LF", "Ns|Ni|Etch pit diameter", "12|30|1.5", "12 30 1.5", 0);
        read("Etch pit diam.", "E", "UTF-8 LF", "Ns|Ni|Etch pit diam.", "12|30|1.5", "12 30 1.5", 0);
        read("blank-separated Etch pit diameter", "E", "UTF-8 LF", "Ns Ni Etch pit diameter", "12 30 1.5",
             "12 30 1.5", 0);
        // Spellings of the counts.
        read("Ns (tracks)", "E", "UTF-8 LF", "Ns (tracks)|Ni (tracks)|Dpar", "12|30|1.5", "12 30 1.5", 0);
        read("#Ns", "E", "UTF-8 LF", "#Ns|#Ni|Dpar", "12|30|1.5", "12 30 1.5", 0);
        read("Nspont", "E", "UTF-8 LF", "Nspont|Nind|Dpar", "12|30|1.5", "12 30 1.5", 0);
        read("N_s", "E", "UTF-8 LF", "N_s|N_i|Dpar", "12|30|1.5", "12 30 1.5", 0);
        // Laser ablation: the ratio's error by its ratio's name.
        read("s238U/43Ca", "L", "UTF-8 LF", "Ns|Area|238U/43Ca|s238U/43Ca|Dpar", "10|0.00005|0.05|0.005|1.8",
             "10 1.8", 0);
        read("σ238U/43Ca in Windows-1252", "L", "UTF-16LE LF", "Ns|Area|238U/43Ca|σ238U/43Ca|Dpar",
             "10|0.00005|0.05|0.005|1.8", "10 1.8", 0);
        // Names that look like a column read here but are none.
        // A known column in a unit not read is refused naming it, whatever
        // the column's spelling. Before, "Dp (nm)", "%Cl (ppm)" and "Etch
        // pit diam." were passed over with a notice and their values lost.
        refused("Dpar in nm", "E", "Ns|Ni|Dpar (nm)", "12|30|1500",
                "line 6: the column \"Dpar (nm)\" holds its kinetic value in nm, a unit not read here: a "
                "kinetic value column is named Dpar, Dpar (µm), Mean Dpar,");
        refused("Cl in ppm", "E", "Ns|Ni|Cl ppm", "12|30|6000",
                "line 6: the column \"Cl ppm\" holds its kinetic value in ppm, a unit not read here");
        refused("Dp in nm", "E", "Ns|Ni|Dp (nm)", "12|30|1500",
                "line 6: the column \"Dp (nm)\" holds its kinetic value in nm, a unit not read here");
        refused("%Cl in ppm", "E", "Ns|Ni|%Cl (ppm)", "12|30|6000",
                "line 6: the column \"%Cl (ppm)\" holds its kinetic value in ppm, a unit not read here");
        refused("Dpar_nm", "E", "Ns|Ni|Dpar_nm", "12|30|1500",
                "line 6: the column \"Dpar_nm\" holds its kinetic value in nm, a unit not read here");
        refused("Ns total", "E", "Ns total|Ni|Dpar", "12|30|1.5",
                "line 6: the column \"Ns total\" looks like a Ns column, but no name read here: a Ns column is "
                "named Ns, #Ns, N_s, Nspont, Ns (tracks)");
        refused("1σ", "L", "Ns|Area|238U/43Ca|1σ|Dpar", "10|0.00005|0.05|0.005|1.8",
                "line 5: the column \"1σ\" is an error that does not say of which value (the ratio's, the age's "
                "below or above): a ratio error column is named sRatio,");
    }

    void headerSpellingsAndEncodings()
    {
        QFETCH(QString, layout);
        QFETCH(QString, encoding);
        QFETCH(QString, header);
        QFETCH(QString, row);
        QFETCH(QString, grain);
        QFETCH(int, kinPar);
        QFETCH(QString, refusal);
        QString text = labFileLines(layout);
        text += QString(header).replace('|', '\t') + "\n" + QString(row).replace('|', '\t') + "\n";
        const QString path = dir.filePath(layout == "EarthChem" ? "lab-earthchem.txt" : "lab.txt");
        const int blank = int(encoding.lastIndexOf(' '));
        checkImport(path, savedAs(text, encoding.left(blank), encoding.mid(blank + 1)), layout == "L", grain, kinPar,
                    refusal);
    }

    // A lab file whose lines end in lone carriage returns is judged by the
    // lines they end: above a megabyte in all, with no line near that long,
    // it is read, as the length import reads one. Before, its first line
    // feed was looked for through the whole file, and the file was refused
    // for a line too long.
    void fileOfLoneCarriageReturnsAboveAMegabyteIsRead()
    {
        const QByteArray padding(700 * 1000, ' ');
        const QByteArray text = "S1\rexported by HeFTy\rZeta calibration Traditional\rignored" + padding
                                + "\r350.0 x 1234000 5000\rNs\tNi\tDpar\r12\t30\t1.5\r" + padding + "\r";
        checkImport(dir.filePath("old-mac.txt"), text, false, "12 30 1.5", 0, QString());
    }

    // A spreadsheet's CSV of a count file is read by its separator:
    // semicolons (beside decimal commas, as a German desktop saves it) or
    // commas, or refused naming the separator where its rows break the
    // sheet's rules. Before, each was refused for a missing Ns column.
    void separatedBySemicolonsOrCommas_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("grain"); // as the sheet shows it, or empty when refused
        QTest::addColumn<QString>("refusal");
        const QByteArray head = "S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n";
        QTest::newRow("semicolons and decimal commas")
            << head + "350,0;x;1234000;5000\nNs;Ni;Dpar (\xB5m)\n12;30;1,5\n" << "12 30 1.5" << QString();
        QTest::newRow("commas") << head + "350.0,x,1234000,5000\nNs,Ni,Dpar\n12,30,1.5\n" << "12 30 1.5" << QString();
        QTest::newRow("EarthChem, semicolons")
            << QByteArray("EarthChem export\nSample Number: AB12 x\nDepth: 120 feet\nUpper strat age: 100\nLower strat "
                          "age: 50\n*** AFT Data ***\nEtch method: 5.0M HNO3\nzeta: 350\nskip\nrhod: 1200000\nNd: "
                          "4000\nNs;Ni;Dpar\n12;30;1,5\n")
            << "12 30 1.5" << QString();
        QTest::newRow("commas beside a decimal comma")
            << head + "350.0,x,1234000,5000\nNs,Ni,Dpar\n12,30,1,5\n" << QString()
            << "line 7: 4 fields, where the column header on line 6 has 3 (Ns, Ni, Dpar): a grain row gives one "
               "field for each (read as a file whose fields are separated by commas, where a comma cannot stand "
               "for a decimal point)";
        QTest::newRow("semicolons, a count with a thousands comma")
            << head + "350,0;x;1234000;5000\nNs;Ni;Dpar\n12;1,030;1,5\n" << QString()
            << "line 7: Ni \"1,030\" holds a comma: tracks counted are a whole number, written without a thousands "
               "separator (read as a file whose fields are separated by semicolons)";
    }

    void separatedBySemicolonsOrCommas()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, grain);
        QFETCH(QString, refusal);
        const QString path = dir.filePath(text.startsWith("EarthChem") ? "csv-earthchem.txt" : "csv.txt");
        checkImport(path, text, false, grain, 0, refusal);
    }

    // Values no count file can hold: the whole file is refused naming its
    // line, and the sheet keeps what it held.
    void impossibleValuesRefuseTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("says");
        const QString hefty = "S1age";
        QTest::newRow("NUL byte in a count") << hefty << QByteArray("8 20") << QByteArray("8 2\0 0", 6)
                                             << "line 8: holds a NUL byte";
        QTest::newRow("negative Ns") << hefty << QByteArray("8 20") << QByteArray("-8 20")
                                     << "line 8: Ns -8 is not a whole number of tracks from 0 to 100000";
        QTest::newRow("negative Ni") << hefty << QByteArray("8 20") << QByteArray("8 -20") << "line 8: Ni -20";
        QTest::newRow("nan Ni") << hefty << QByteArray("8 20") << QByteArray("8 nan")
                                << "line 8: Ni \"nan\" is not a decimal number";
        QTest::newRow("inf Ns") << hefty << QByteArray("8 20") << QByteArray("inf 20")
                                << "line 8: Ns \"inf\" is not a decimal number";
        QTest::newRow("fractional Ns") << hefty << QByteArray("8 20") << QByteArray("8.5 20")
                                       << "line 8: Ns 8.5 is not a whole number";
        QTest::newRow("1e30 tracks") << hefty << QByteArray("8 20") << QByteArray("1e30 20")
                                     << "line 8: Ns 1e30 is not a whole number of tracks";
        QTest::newRow("hexadecimal count") << hefty << QByteArray("8 20") << QByteArray("0x10 20")
                                           << "line 8: Ns \"0x10\" is not a decimal number";
        QTest::newRow("nan composition") << hefty << QByteArray("8 20 1.7") << QByteArray("8 20 nan")
                                         << "line 8: composition \"nan\"";
        QTest::newRow("zeta 0") << hefty << QByteArray("350.0 x") << QByteArray("0 x")
                                << "line 5: zeta 0 is not above 0";
        QTest::newRow("zeta nan") << hefty << QByteArray("350.0 x") << QByteArray("nan x")
                                  << "line 5: zeta \"nan\" is not a decimal number";
        QTest::newRow("negative rho-d") << hefty << QByteArray("x 1234000") << QByteArray("x -1234000")
                                        << "line 5: rho-d -1234000 is not above 0";
        QTest::newRow("negative Nd") << hefty << QByteArray("1234000 5000") << QByteArray("1234000 -5000")
                                     << "line 5: Nd -5000 is not above 0";
        QTest::newRow("TrackKey negative Ni") << "grains.GRA" << QByteArray("8, 20") << QByteArray("8, -20")
                                              << "line 7: Ni -20";
        QTest::newRow("TrackKey count left empty") << "grains.GRA" << QByteArray("1, 12, 30") << QByteArray("1, , 30")
                                                   << "line 6: Ns is missing";
        QTest::newRow("TrackKey rho-d nan") << "grains.GRA" << QByteArray("12.5") << QByteArray("nan")
                                            << "line 3: rho-d \"nan\"";
        QTest::newRow("EarthChem negative rho-d") << "s-earthchem.txt" << QByteArray("rhod: 1200000")
                                                  << QByteArray("rhod: -1200000") << "line 10: rho-d -1200000";
        QTest::newRow("EarthChem strat age 1e9") << "s-earthchem.txt" << QByteArray("Upper strat age: 100")
                                                 << QByteArray("Upper strat age: 1e9")
                                                 << "line 4: stratigraphic age 1e+09 Ma";
        QTest::newRow("laser area 0") << "la_age.txt" << QByteArray("10 1000") << QByteArray("10 0")
                                      << "line 7: area 0 is not above 0";
        QTest::newRow("laser zeta nan") << "la_age.txt" << QByteArray("\"15.5\"") << QByteArray("\"nan\"")
                                        << "line 4: zeta \"nan\"";
        // Finite values that no count has: each would give ages of inf or
        // nan, or a sample file the run refuses.
        QTest::newRow("Nd 0") << hefty << QByteArray("1234000 5000") << QByteArray("1234000 0")
                              << "line 5: Nd 0 is not above 0";
        QTest::newRow("Nd 1e30") << hefty << QByteArray("1234000 5000") << QByteArray("1234000 1e30")
                                 << "line 5: Nd 1e+30 is above 1e+07";
        QTest::newRow("zeta 1e308") << hefty << QByteArray("350.0 x") << QByteArray("1e308 x")
                                    << "line 5: zeta 1e+308 is above 10000";
        QTest::newRow("zeta 1e30") << hefty << QByteArray("350.0 x") << QByteArray("1e30 x")
                                   << "line 5: zeta 1e+30 is above 10000";
        QTest::newRow("rho-d 1e30") << hefty << QByteArray("x 1234000") << QByteArray("x 1e30")
                                    << "line 5: rho-d 1e+30 is above 1e+08";
        QTest::newRow("TrackKey rho-d 1e30") << "grains.GRA" << QByteArray("12.5") << QByteArray("1e30")
                                             << "line 3: rho-d 1e+35 is above 1e+08";
        QTest::newRow("Dpar 50") << hefty << QByteArray("8 20 1.7") << QByteArray("8 20 50")
                                 << "line 8: composition 50 lies outside Dpar 0 to 10 um";
        QTest::newRow("Dpar -3") << hefty << QByteArray("8 20 1.7") << QByteArray("8 20 -3")
                                 << "line 8: composition -3 lies outside Dpar 0 to 10 um";
        QTest::newRow("rmr0 1e30")
            << hefty << QByteArray("Dpar\n12 30 1.5") << QByteArray("rmr0\n12 30 1e30")
            << "line 7: composition 1e30 lies outside rmr0 0 to 1";
        QTest::newRow("EarthChem composition -1e30") << "s-earthchem.txt" << QByteArray("8 20 1.7")
                                                     << QByteArray("8 20 -1e30")
                                                     << "line 14: composition -1e30 lies outside Dpar";
        QTest::newRow("TrackKey Cl 1e30") << "grains.GRA" << QByteArray("1.7, 0, 0") << QByteArray("1e30, 0, 0")
                                          << "line 7: composition 1e30 lies outside Cl 0 to 7 wt %";
        QTest::newRow("laser area 1e30") << "la_age.txt" << QByteArray("10 1000") << QByteArray("10 1e30")
                                         << "line 7: area 1e+30 is above 1e+08";
        QTest::newRow("laser ratio 1e30") << "la_age.txt" << QByteArray("1000 0.02") << QByteArray("1000 1e30")
                                          << "line 7: ratio 1e+30 is above 1e+06";
        QTest::newRow("laser zeta 1e308") << "la_age.txt" << QByteArray("\"15.5\"") << QByteArray("\"1e308\"")
                                          << "line 4: zeta 1e+308 is above 10000";
        QTest::newRow("laser Dpar 50") << "la_age.txt" << QByteArray("0.002 1.8") << QByteArray("0.002 50")
                                       << "line 7: composition 50 lies outside Dpar";
        // Tracks counted are whole numbers: a thousands separator is no
        // decimal comma (Nd 5,000 was read as 5 tracks).
        QTest::newRow("Nd 5,000") << hefty << QByteArray("1234000 5000") << QByteArray("1234000 5,000")
                                  << "line 5: Nd \"5,000\" holds a comma";
        QTest::newRow("Ni 1,020") << hefty << QByteArray("8 20") << QByteArray("8 1,020")
                                  << "line 8: Ni \"1,020\" holds a comma";
        QTest::newRow("EarthChem Nd 4,000") << "s-earthchem.txt" << QByteArray("Nd: 4000") << QByteArray("Nd: 4,000")
                                            << "line 11: Nd \"4,000\" holds a comma";
        // Nor are points between thousands (Nd 5.000 read as 5 tracks).
        QTest::newRow("Nd 5.000") << hefty << QByteArray("1234000 5000") << QByteArray("1234000 5.000")
                                  << "line 5: Nd \"5.000\" is written with a point between thousands";
        QTest::newRow("Ni 1.000") << hefty << QByteArray("8 20") << QByteArray("8 1.000")
                                  << "line 8: Ni \"1.000\" is written with a point between thousands";
        // The count sheet's own limits: what imports can be saved, and no
        // calibration dates grains past the age of the Earth.
        QTest::newRow("zeta 1e5") << hefty << QByteArray("350.0 x") << QByteArray("1e5 x")
                                  << "line 5: zeta 100000 is above 10000";
        QTest::newRow("zeta 5e4") << hefty << QByteArray("350.0 x") << QByteArray("5e4 x")
                                  << "line 5: zeta 50000 is above 10000";
        QTest::newRow("rho-d 5e8") << hefty << QByteArray("x 1234000") << QByteArray("x 5e8")
                                   << "line 5: rho-d 5e+08 is above 1e+08";
        QTest::newRow("rho-d just past its bound") << hefty << QByteArray("x 1234000") << QByteArray("x 100000001")
                                                   << "line 5: rho-d 100000001 is above 100000000";
        // The sample's Z field takes -50000 to 50000 m: an import past it
        // would fill a field the sheet then refuses.
        QTest::newRow("EarthChem depth past the Z field")
            << "s-earthchem.txt" << QByteArray("Depth: 120 feet") << QByteArray("Depth: 200000 feet")
            << "line 3: depth 200000 gives an elevation of -60960 m, outside -50000 to 50000 m";
        QTest::newRow("EarthChem elevation just past the Z field")
            << "s-earthchem.txt" << QByteArray("Depth: 120 feet") << QByteArray("Elevation: 50000.5 m")
            << "line 3: elevation 50000.5 gives an elevation of 50000.5 m, outside -50000 to 50000 m";
        QTest::newRow("EarthChem elevation 1e30")
            << "s-earthchem.txt" << QByteArray("Depth: 120 feet") << QByteArray("Elevation: 1e30")
            << "line 3: elevation 1e30 gives an elevation of 1e+30 m";
        QTest::newRow("Nd 0.5") << hefty << QByteArray("1234000 5000") << QByteArray("1234000 0.5")
                                << "line 5: Nd 0.5 is below 1";
        QTest::newRow("grain of 100,001 tracks") << hefty << QByteArray("8 20") << QByteArray("50001 50000")
                                                 << "line 8: Ns + Ni 100001 is above 100000 tracks";
        QTest::newRow("central age past the Earth")
            << hefty << QByteArray("350.0 x 1234000") << QByteArray("5000 x 90000000")
            << "line 5: zeta 5000 and rho-d 9e+07 date the grains to a central age of";
        QTest::newRow("TrackKey central age past the Earth")
            << "grains.GRA" << QByteArray("12.5") << QByteArray("1000")
            << "line 3: zeta 350.5 and rho-d 1e+08 date the grains to a central age of";
        // A TrackKey grain giving its composition in another column than the
        // others would mix Cl with Dpar.
        QTest::newRow("TrackKey Dpar among Cl") << "grains.GRA" << QByteArray("1.7, 0, 0") << QByteArray("0, 0, 2.2")
                                                << "line 7: composition 2.2 stands in field 12 (Dpar), where the "
                                                   "other grains give theirs in field 10 (Cl wt %)";
    }

    void impossibleValuesRefuseTheFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, says);
        QFile good(fixture(qPrintable(name)));
        QVERIFY(good.open(QIODevice::ReadOnly));
        QByteArray text = good.readAll();
        QVERIFY(text.contains(from));
        const QString path = dir.filePath(name);
        writeBytes(path, text.replace(from, to));
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(fixture("S1age")));
        ScriptedPrompts user;
        user.answerWarning();
        QVERIFY(!d.importCountFile(path));
        QVERIFY2(user.lastMessage().startsWith("Corvane|" + path + ", " + says), qPrintable(user.lastMessage()));
        QCOMPARE(d.N_crystals, 3);
        QCOMPARE(d.SampleID->text(), QString("S1"));
        QCOMPARE(d.formula(1, 0), QString("8"));
        QCOMPARE(d.zetalineEdit->text(), QString("350.00"));
    }

private:
    // Grains typed by keys into a new sheet, with its calibration.
    static void typeTwoGrains(CountsDialog &d)
    {
        d.show();
        fillHeader(d);
        typeGrainRow(d, 0, {"12", "30", "1.5"});
        typeGrainRow(d, 1, {"8", "20", "1.7"});
        QCOMPARE(d.N_crystals, 2);
    }

    static QStringList rowsShown(const CountsDialog &d)
    {
        return {d.text(0, 0) + " " + d.text(0, 1) + " " + d.text(0, 2), d.text(1, 0) + " " + d.text(1, 1) + " " + d.text(1, 2)};
    }

private slots:
    // A count export whose grain table has no rows is refused naming why:
    // the grains typed and the sample's mean composition stay.
    void fileWithoutGrainsIsRefused()
    {
        const QString path = dir.filePath("empty-earthchem.txt");
        writeBytes(path, "EarthChem export\nSample Number: AB12 x\nDepth: 120 feet\n*** AFT Data ***\n"
                         "Etch method: 5.0M HNO3\nzeta: 350\nskip\nrhod: 1200000\nNd: 4000\nNs\tNi\tDpar\n");
        CountsDialog d(nullptr, 0, false);
        typeTwoGrains(d);
        const QString composition = d.label_comp->text();
        QVERIFY(!composition.isEmpty());
        ScriptedPrompts user;
        user.answerWarning();
        QVERIFY(!d.importCountFile(path));
        QVERIFY2(user.lastMessage("warning").contains("holds no grain"), qPrintable(user.lastMessage("warning")));
        QCOMPARE(d.N_crystals, 2);
        QCOMPARE(rowsShown(d), (QStringList{"12 30 1.5", "8 20 1.7"}));
        QCOMPARE(d.label_comp->text(), composition);
        QCOMPARE(d.SampleID->text(), QString("S1"));
        QCOMPARE(d.NoCrystals->text(), QString("No. of crystals 2"));
    }

    // Every format the count sheet opens is held to the one rule: a header
    // and no grain row brings nothing, and the sheet keeps its grains,
    // its calibration and its name.
    void everyFormatWithoutGrainsIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        const auto lab = [](const char *layout, const char *header) {
            return (labFileLines(layout) + header + "\n").toUtf8();
        };
        QTest::newRow("HeFTy external detector") << "lab.txt" << lab("E", "Ns\tNi\tDpar");
        QTest::newRow("HeFTy external detector, CR LF and blank lines")
            << "lab.txt" << lab("E", "Ns\tNi\tDpar\n\n").replace("\n", "\r\n");
        QTest::newRow("HeFTy laser ablation") << "lab.txt" << lab("L", "Ns\tArea\tRatio\tsRatio\tAge\t-sAge\t+sAge\tDpar");
        QTest::newRow("HeFTy laser ablation with zeta s.e.") << "lab.txt" << lab("M", "Ns Area P sP Dpar");
        QTest::newRow("HeFTy semicolons") << "lab.csv" << lab("E", "Ns;Ni;Dpar").replace('\t', ' ');
        QTest::newRow("EarthChem") << "lab-earthchem.txt" << lab("EarthChem", "Ns Ni Dpar");
        QTest::newRow("TrackKey") << "lab.GRA"
                                  << QByteArray("0 \"a\" \"b\" \"c\" \"Sample7\" \"z\"\nzeta, 350.5\na, b, c, 12.5\n"
                                                "a, b, c, d, 4000\nheader\n");
    }

    void everyFormatWithoutGrainsIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = dir.filePath(name);
        writeBytes(path, content);
        CountsDialog d(nullptr, 0, false);
        typeTwoGrains(d);
        ScriptedPrompts user;
        user.answerWarning();
        QVERIFY(!d.importCountFile(path));
        QVERIFY2(user.lastMessage("warning").startsWith("Corvane|" + path + ", the file holds no grain"),
                 qPrintable(user.lastMessage("warning")));
        QCOMPARE(d.N_crystals, 2);
        QCOMPARE(rowsShown(d), (QStringList{"12 30 1.5", "8 20 1.7"}));
        QCOMPARE(d.SampleID->text(), QString("S1"));
        QCOMPARE(d.zetalineEdit->text(), QString("350"));
    }

    void importOverTypedGrainsAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("cancel keeps them") << int(QMessageBox::Cancel);
        QTest::newRow("yes replaces them") << int(QMessageBox::Yes);
        QTest::newRow("Enter keeps them") << int(QMessageBox::NoButton);
    }

    // An import over typed grains says they will be replaced before it does.
    void importOverTypedGrainsAsks()
    {
        QFETCH(int, answer);
        CountsDialog d(nullptr, 0, false);
        typeTwoGrains(d);
        ScriptedPrompts user;
        user.answerQuestion(QMessageBox::StandardButton(answer));
        const bool read = d.importCountFile(fixture("grains.GRA"));
        QVERIFY2(user.lastMessage("question").contains("replaced"), qPrintable(user.lastMessage("question")));
        QCOMPARE(user.last("question")->defaultButton, QMessageBox::Cancel);
        QCOMPARE(read, answer == QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            return;
        QCOMPARE(rowsShown(d), (QStringList{"12 30 1.5", "8 20 1.7"}));
        QCOMPARE(d.SampleID->text(), QString("S1"));
        QCOMPARE(d.zetalineEdit->text(), QString("350"));
    }

    // What a lab typed stays what it typed through an import, in every
    // format the sheet opens: the file fills the number fields left empty;
    // a typed value other than the file's goes only when the user agrees to
    // the one question, which names the field and both values; X and Y,
    // which no count file gives, are never written over. Before, every
    // import wrote its calibration and X and Y 0.0 over what was typed,
    // asking about the grains only.
    void typedFieldsStayThroughAnImport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("typed"); // X, Y, Z, zeta, rho-d, Nd as typed; empty: left empty
        QTest::addColumn<int>("answer");        // to the question; 0: none is asked
        QTest::addColumn<QStringList>("asked"); // what the question names
        QTest::addColumn<QStringList>("shown"); // the fields after; "*": what the search found
        const auto lab = [](const char *layout, const char *grains) { return (labFileLines(layout) + grains).toUtf8(); };
        const QByteArray hefty = lab("E", "Ns\tNi\tDpar\n12\t30\t1.5\n8\t20\t1.7\n");
        const QByteArray semicolons = "S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n"
                                      "350,0;x;1234000;5000\nNs;Ni;Dpar\n12;30;1,5\n";
        const QByteArray earthChem = lab("EarthChem", "Ns Ni Dpar\n12 30 1.5\n");
        const QByteArray trackKey = "1 \"a\" \"b\" \"c\" \"Sample7\" \"z\"\nzeta, 350.5\na, b, c, 12.5\n"
                                    "a, b, c, d, 4000\nheader\n1, 12, 30, x, x, x, x, x, x, 1.5, 0, 0\n";
        const QByteArray laser = lab("L", "Ns Area P sP\n10 0.00005 0.05 0.005\n12 0.00006 0.04 0.004\n");
        const QByteArray laserSe = lab("M", "Ns Area P sP Dpar\n10 0.00005 0.05 0.005 1.8\n");
        const QStringList place{"10.5", "-3", "1200"};
        const int yes = QMessageBox::Yes, cancel = QMessageBox::Cancel;
        QTest::newRow("HeFTy, nothing typed")
            << "lab.txt" << hefty << QStringList{"", "", "", "", "", ""} << 0 << QStringList()
            << QStringList{"0.0", "0.0", "", "350.00", "1234000", "5000"};
        QTest::newRow("HeFTy, the file's calibration typed")
            << "lab.txt" << hefty << place + QStringList{"350", "1234000", "5000"} << 0 << QStringList()
            << place + QStringList{"350", "1234000", "5000"};
        QTest::newRow("HeFTy, the file's zeta typed with a decimal comma")
            << "lab.txt" << hefty << place + QStringList{"350,0", "", ""} << 0 << QStringList()
            << place + QStringList{"350,0", "1234000", "5000"};
        QTest::newRow("HeFTy, other calibration typed, Cancel")
            << "lab.txt" << hefty << place + QStringList{"341.5", "1234567", ""} << cancel
            << QStringList{"Zeta \"341.5\" by 350.00", "Rho_d \"1234567\" by 1234000"}
            << place + QStringList{"341.5", "1234567", ""};
        QTest::newRow("HeFTy, other calibration typed, Yes")
            << "lab.txt" << hefty << place + QStringList{"341.5", "1234567", ""} << yes
            << QStringList{"Zeta \"341.5\" by 350.00", "Rho_d \"1234567\" by 1234000"}
            << place + QStringList{"350.00", "1234000", "5000"};
        QTest::newRow("HeFTy semicolons, other Nd typed, Yes")
            << "lab.csv" << semicolons << place + QStringList{"", "", "2130"} << yes << QStringList{"Nd \"2130\" by 5000"}
            << place + QStringList{"350.00", "1234000", "5000"};
        QTest::newRow("EarthChem, other elevation typed, Cancel")
            << "lab-earthchem.txt" << earthChem << place + QStringList{"", "", ""} << cancel
            << QStringList{"Z \"1200\" by -36.576"} << place + QStringList{"", "", ""};
        QTest::newRow("EarthChem, other elevation typed, Yes")
            << "lab-earthchem.txt" << earthChem << place + QStringList{"341.5", "", ""} << yes
            << QStringList{"Z \"1200\" by -36.576", "Zeta \"341.5\" by 350.00"}
            << QStringList{"10.5", "-3", "-36.576", "350.00", "1200000", "4000"};
        QTest::newRow("EarthChem, no elevation typed")
            << "lab-earthchem.txt" << earthChem << QStringList{"7", "8", "", "", "", ""} << 0 << QStringList()
            << QStringList{"7", "8", "-36.576", "350.00", "1200000", "4000"};
        QTest::newRow("TrackKey, other zeta and Nd typed, Yes")
            << "lab.GRA" << trackKey << place + QStringList{"341.5", "", "5000"} << yes
            << QStringList{"Zeta \"341.5\" by 350.50", "Nd \"5000\" by 4000"}
            << place + QStringList{"350.50", "1250000", "4000"};
        QTest::newRow("TrackKey, the file's calibration typed")
            << "lab.GRA" << trackKey << place + QStringList{"350.5", "1250000", "4000"} << 0 << QStringList()
            << place + QStringList{"350.5", "1250000", "4000"};
        // The laser-ablation exports bring no calibration: the conversion
        // searches for the values left empty.
        // A value of more decimals than its field takes fills the field to
        // its decimals, all the sheet keeps: before, the field was filled
        // with text it then refused.
        const QByteArray sixDecimals = "S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n"
                                       "350.123456 x 1234000.123456 5000\nNs\tNi\tDpar\n12\t30\t1.5\n";
        QTest::newRow("HeFTy, zeta and rho-d of six decimals")
            << "lab.txt" << sixDecimals << QStringList{"", "", "", "", "", ""} << 0 << QStringList()
            << QStringList{"0.0", "0.0", "", "350.12346", "1234000.12346", "5000"};
        QTest::newRow("HeFTy, zeta of six decimals typed as its field shows it")
            << "lab.txt" << sixDecimals << place + QStringList{"350.12346", "", ""} << 0 << QStringList()
            << place + QStringList{"350.12346", "1234000.12346", "5000"};
        QTest::newRow("HeFTy laser ablation, zeta and rho-d typed")
            << "lab.txt" << laser << place + QStringList{"341.5", "1234567", ""} << 0 << QStringList()
            << place + QStringList{"341.5", "1234567", "*"};
        QTest::newRow("HeFTy laser ablation with zeta s.e., nothing typed")
            << "lab.txt" << laserSe << QStringList{"", "", "", "", "", ""} << 0 << QStringList()
            << QStringList{"0.0", "0.0", "", "*", "*", "*"};
        QTest::newRow("HeFTy laser ablation with zeta s.e., all typed")
            << "lab.txt" << laserSe << place + QStringList{"350,5", "1234000", "5000"} << 0 << QStringList()
            << place + QStringList{"350,5", "1234000", "5000"};
    }

    void typedFieldsStayThroughAnImport()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, typed);
        QFETCH(int, answer);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, shown);
        QFile::remove(dir.filePath("MCMCCOUNTS.txt"));
        const QString path = dir.filePath(name);
        writeBytes(path, content);
        CountsDialog d(nullptr, 0, false);
        d.show();
        QLineEdit *const fields[] = {d.Xlocation, d.Ylocation, d.Zlocation, d.zetalineEdit, d.Rho_dlineEdit, d.NdlineEdit};
        for (int k = 0; k < 6; ++k) {
            QApplication::setActiveWindow(&d);
            fields[k]->setFocus();
            fields[k]->selectAll();
            QTest::keyClick(fields[k], Qt::Key_Delete);
            QTest::keyClicks(fields[k], typed[k]);
            QTest::keyClick(fields[k], Qt::Key_Tab);
            QCOMPARE(fields[k]->text(), typed[k]);
        }
        ScriptedPrompts user;
        if (answer != 0)
            user.answerQuestion(QMessageBox::StandardButton(answer));
        const bool read = d.importCountFile(path);
        for (const QString &value : asked)
            QVERIFY2(user.lastMessage("question").contains(value), qPrintable(user.lastMessage("question")));
        QCOMPARE(read, answer != QMessageBox::Cancel);
        QCOMPARE(d.N_crystals > 0, read);
        for (int k = 0; k < 6; ++k) {
            if (shown[k] == "*")
                QVERIFY2(fields[k]->hasAcceptableInput(), qPrintable(fields[k]->objectName() + " " + fields[k]->text()));
            else
                QCOMPARE(fields[k]->text(), shown[k]);
            // What the file filled in is what its field takes.
            QVERIFY2(fields[k]->text().isEmpty() || fields[k]->hasAcceptableInput(),
                     qPrintable(fields[k]->objectName() + " " + fields[k]->text()));
        }
        if (!read || shown[2].isEmpty())
            return;
        // Saved as shown: the place and the calibration, each as its field reads it.
        bool saved = false;
        QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, saved));
        QVERIFY2(saved, qPrintable(d.okHint->text()));
        QFile file(dir.filePath("MCMCCOUNTS.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        counts_file::Contents c;
        QString error;
        QVERIFY2(counts_file::parse(QString::fromUtf8(file.readAll()).split('\n'), &c, &error), qPrintable(error));
        const QStringList savedValues = c.location.mid(0, 3) + QStringList{c.zeta, c.rhoD, c.nd};
        for (int k = 0; k < 6; ++k)
            QVERIFY2(savedValues.value(k).toDouble() == QString(fields[k]->text()).replace(',', '.').toDouble(),
                     qPrintable(QString("%1 saved \"%2\", shown \"%3\"")
                                    .arg(fields[k]->objectName(), savedValues.value(k), fields[k]->text())));
    }

private:
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
};

QTEST_MAIN(TestCountsImport)
#include "test_counts_import.moc"
