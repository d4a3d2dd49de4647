// "Open count data": HeFTy, TrackKey and EarthChem files read into the count sheet.

#include "counts_test_support.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "countsdialog.h"
#include "countsdialog_globals.h"
#include "countsdialog_import.h"
#include "run_state.h"
#include "shell_globals.h"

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
} // namespace

class TestCountsImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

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
        QCOMPARE(count_import::cleanLines("a\rb  c\r", 1), (QStringList{"a", "b c", ""}));
        QCOMPARE(count_import::cleanLines("a\r\n1,5\t 2\r\n", 1), (QStringList{"a", "1.5 2"}));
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
        QCOMPARE(d.formula(2, 2), QString("1.6")); // four tokens: the fourth is the composition
        QVERIFY(qAbs(d.KinAv - 1.6) < 1e-12);
        QVERIFY(qAbs(d.KinSD - 0.1) < 1e-12);
        QCOMPARE(d.label_comp->text(), QString("Average comp. 1.600+0.1000"));
        QCOMPARE(d.Xlocation->text(), QString("0.0"));
        QCOMPARE(d.CountTableWidget->horizontalHeaderItem(3)->text(), QString("Age (Ma)"));
        QVERIFY(d.AgeDone);
        QCOMPARE(OpenedFileName, fixture("S1len"));
        QCOMPARE(FileOpened, 0); // no companion length file beside it
    }

    void heftyLaserAblation()
    {
        CountsDialog d(nullptr, 0, false);
        QVERIFY(d.importCountFile(fixture("la_age.txt")));
        QVERIFY(d.ICPMSIN);
        QCOMPARE(d.N_crystals, 2);
        // The import reads the grain without spontaneous tracks as the
        // equivalent count (P/sP)^2 before the sheet converts it.
        QFile file(fixture("la_age.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int kind = count_import::kindOf(fixture("la_age.txt"));
        const count_import::Result parsed =
            count_import::parse(count_import::cleanLines(file.readAll(), kind), kind, fixture("la_age.txt"));
        QCOMPARE(parsed.grains.size(), 2);
        QCOMPARE(parsed.grains[0].ni, 100.0);
        QCOMPARE(parsed.grains[0].compositionText, QString("1.2"));
        // The sheet then holds the laser-ablation conversion: column 1 the Ni
        // equivalent, columns 2-4 composition, recomputed age and error.
        QCOMPARE(d.formula(0, 1), QString::number(d.Ni[0], 'f', 3));
        QCOMPARE(d.formula(0, 2), QString::number(1.2, 'f', 5));
        QCOMPARE(d.formula(1, 1), QString::number(d.Ni[1], 'f', 3));
        QVERIFY(d.NiConverted);
        const double lambda = 1.5514e-10;
        const double t = std::log(1.0 + lambda * 15.5 * 10 / (0.02 * 1000)) / lambda / 1.0e6;
        QVERIFY(qAbs(parsed.grains[1].age - t) < 1e-9 * t);
        const double err = t * std::sqrt(0.1 + 0.01 + std::pow(0.5 / 15.5, 2));
        QVERIFY(qAbs(parsed.grains[1].ageError - err) < 1e-9 * err);
        QCOMPARE(d.NiErr[1], parsed.grains[1].ageError);
        // The Ni equivalent gives the grain's age back under the calibration found.
        QVERIFY(qAbs(d.agecalc[1] - t) < 1e-6 * t);
        QVERIFY(d.ConvertAgecheckBox->isChecked());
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
        QVERIFY(!d.Composition);
        QCOMPARE(d.KinPar, 0);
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

    void missingSectionIsReported()
    {
        const QString path = dir.filePath("nozeta.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Name\n1 2\n3 4\n");
        f.close();
        CountsDialog d(nullptr, 0, false);
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QVERIFY(!d.importCountFile(path));
        QVERIFY(user.lastMessage().contains("line 3: no zeta line"));
        QCOMPARE(d.N_crystals, 0);
    }

    void rowsBeyondCapacityReported()
    {
        const QString path = dir.filePath("many");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Many\nZeta Traditional\n\n350 x 1e6 5000\nNs Ni\n");
        for (int i = 0; i < 505; ++i)
            f.write(QByteArray::number(i + 1) + " 10\n");
        f.close();
        CountsDialog d(nullptr, 0, false);
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QVERIFY(d.importCountFile(path));
        QCOMPARE(d.N_crystals, 500);
        QVERIFY(user.lastMessage().contains("line 506: more than 500 grains"));
    }
};

QTEST_MAIN(TestCountsImport)
#include "test_counts_import.moc"
