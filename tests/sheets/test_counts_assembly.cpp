// The whole road of counted grains: the count sheet writes its working file,
// the sample settings dialog assembles the sample data file from it, and the
// engine's set-up reads that file.

#include "../../src/sheets/ui_countsdialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "countsdialog.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "set_up_fix.h"

#include <QClipboard>
#include <QtTest>

class TestCountsAssembly : public QObject
{
    Q_OBJECT

    // Rock B's name, place and calibration typed, its grains pasted.
    static void typeRockB(CountsDialog &sheet, const QString &zeta, const QString &grains, const QString &centralAge)
    {
        sheet.SampleID->setText("Rock B");
        sheet.Xlocation->setText("100");
        sheet.Ylocation->setText("200");
        sheet.Zlocation->setText("1500");
        sheet.zetalineEdit->setText(zeta);
        sheet.Rho_dlineEdit->setText("1234567");
        sheet.NdlineEdit->setText("5000");
        sheet.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText(grains);
        sheet.Mypaste();
        sheet.CentralAgelineEdit->setText(centralAge);
    }

    // The sample settings of Rock B, saving to target without asking where.
    static std::unique_ptr<ThermalHistorySDialog> settingsSavingTo(const QString &target)
    {
        SampleArgs args;
        args.MFileName = "Rock B";
        args.Projtracks = 1; // the length sheet's lengths carry their c-axis angles
        auto d = args.make();
        d->MYSAVE = false;
        d->MyfileName = target;
        return d;
    }

private slots:
    void initTestCase() { useProgramLocale(); }
    void cleanup() { freeAllSetupMemory(); }

    // A place field left empty is an empty field of the sheets' files; the
    // sample file, which the run reads as three numbers, takes the place
    // only whole: the save names the fields missing and writes nothing.
    void sheetFileBecomesEngineSample_data()
    {
        QTest::addColumn<QStringList>("place");
        QTest::addColumn<QString>("sheetLine");
        QTest::addColumn<QString>("missing");
        QTest::newRow("place typed") << QStringList{"100", "200", "1500"} << "100 200 1500" << "";
        QTest::newRow("X left empty") << QStringList{"", "200", "1500"} << " 200 1500" << "X";
        QTest::newRow("Z left empty") << QStringList{"100", "200", ""} << "100 200 " << "Z";
        QTest::newRow("place left empty") << QStringList{"", "", ""} << "  " << "X, Y, Z";
    }
    void sheetFileBecomesEngineSample()
    {
        QFETCH(QStringList, place);
        QFETCH(QString, sheetLine);
        QFETCH(QString, missing);
        const QString sampleLine = place.join(' ');
        ScratchWorkDir work;
        // The length sheet's own lines stay below the header the count sheet writes.
        work.copyFixture("lengths.txt", "MCMCLENGTHS.txt");
        {
            CountsDialog sheet(nullptr, 0, false);
            typeRockB(sheet, "350", "12\t30\t1.9\n7\t20\t2.1\n10\t25\t2.0", "95.2 ± 6.1");
            sheet.Xlocation->setText(place[0]);
            sheet.Ylocation->setText(place[1]);
            sheet.Zlocation->setText(place[2]);
            bool written = false;
            QMetaObject::invokeMethod(&sheet, "writeFile", Q_RETURN_ARG(bool, written));
            QVERIFY(written);
        }
        QVERIFY(work.read("MCMCLENGTHS.txt").startsWith("Rock B\n" + sheetLine.toUtf8() + "\n2 1 0 1\n"));

        const QString target = work.path("rock.txt");
        auto d = settingsSavingTo(target);
        ScriptedPrompts user;
        if (!missing.isEmpty())
            user.answerWarning();
        QCOMPARE(d->saveAs(), missing.isEmpty());
        // The working files keep the place as it was left.
        QVERIFY(work.read("MCMCCOUNTS.txt").startsWith("Rock B\n" + sheetLine.toUtf8() + "\n"));
        if (!missing.isEmpty()) {
            const QString said = user.lastMessage("warning");
            QVERIFY2(said.contains("MCMCCOUNTS.txt, line 2: the sample's place has no " + missing
                                   + ": enter it on the data sheets"),
                     qPrintable(said));
            QVERIFY(!QFile::exists(target));
            return;
        }

        QStringList lines = QString::fromUtf8(work.read("rock.txt")).split('\n');
        QCOMPARE(lines.value(0), QString("Rock B"));
        QCOMPARE(lines.value(1), sampleLine);
        const QStringList counts = lines.value(2).split(' ');
        QCOMPARE(counts.mid(1, 3), (QStringList{"2", "3", "350"}));
        QCOMPARE(counts.value(4).toDouble(), 1234567.0); // every digit typed
        QCOMPARE(counts.value(5), QString("5000"));
        const int first = lines.indexOf("12 30 1.9");
        QVERIFY(first > 0);
        // Each composition is saved as its cell shows it: the pasted 2.0 stays 2.0.
        QCOMPARE(lines.mid(first, 3), (QStringList{"12 30 1.9", "7 20 2.1", "10 25 2.0"}));

        work.write("TRACKMCMCFILES.txt", target.toLocal8Bit() + "\n");
        nzr1R = nzr2R = -1;
        QByteArray dir = (work.dir.path() + "/").toLocal8Bit();
        double timeMax = 0;
        int hier = 0;
        QVERIFY2(setup(1, &timeMax, &hier, dir.size(), dir.data()) >= 0, SetupMessage);
        const QStringList read = sampleLine.split(' ');
        QCOMPARE(X[0], read[0].toFloat());
        QCOMPARE(Y[0], read[1].toFloat());
        QCOMPARE(Depth[0], read[2].toFloat());
    }

    // Values no sample has, typed into the count sheet: its OK names the
    // field and saves nothing; what it cannot judge alone (the central age
    // typed with an error of 1e30) the sample settings' save refuses, naming
    // the file and line the run would refuse. Before, both were written and
    // the run refused the sample file later.
    void valuesTheRunRefusesAreNotSaved_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("zeta");
        QTest::addColumn<QString>("centralAge");
        QTest::addColumn<QString>("sheetSays"); // empty: the sheet saves
        QTest::addColumn<QString>("saveSays");
        const QString grains = "12\t30\t1.9\n7\t20\t2.1\n10\t25\t2.0";
        QTest::newRow("composition 1e30") << "12\t30\t1.9\n7\t20\t1e30\n10\t25\t2.0" << "350" << "95.2 ± 6.1"
                                          << "row 2, Comp: 1e30 lies outside -100 to 100" << "";
        QTest::newRow("composition -1e30") << "12\t30\t-1e30\n7\t20\t2.1\n10\t25\t2.0" << "350" << "95.2 ± 6.1"
                                           << "row 1, Comp: -1e30 lies outside" << "";
        QTest::newRow("Ni of 1e6 tracks") << "12\t30\t1.9\n7\t1e6\t2.1\n10\t25\t2.0" << "350" << "95.2 ± 6.1"
                                          << "row 2, Ni: 1e6 is no whole number of tracks" << "";
        QTest::newRow("zeta 0") << grains << "0" << "95.2 ± 6.1" << "zeta: 0 lies outside 0 to 10000" << "";
        // Every field within its limits, but together they date the grains
        // past the age of the Earth.
        QTest::newRow("grains older than the Earth") << "50\t1\t1.9\n40\t1\t2.1\n45\t1\t2.0" << "9999" << "95.2 ± 6.1"
                                                     << "zeta and rho-d: 9999 and 1.23457e+06 date the grains to a "
                                                        "central age of" << "";
        QTest::newRow("central-age error 1e30")
            << grains << "350" << "95.2 ± 1e30" << ""
            << "line 10: central-age: the field after 95.2 is 1e+30, outside 0 to 4600";
    }

    void valuesTheRunRefusesAreNotSaved()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, zeta);
        QFETCH(QString, centralAge);
        QFETCH(QString, sheetSays);
        QFETCH(QString, saveSays);
        ScratchWorkDir work;
        work.copyFixture("lengths.txt", "MCMCLENGTHS.txt");
        const QByteArray lengthsBefore = work.read("MCMCLENGTHS.txt");
        ScriptedPrompts user;
        {
            CountsDialog sheet(nullptr, 0, false);
            typeRockB(sheet, zeta, pasted, centralAge);
            if (!sheetSays.isEmpty())
                user.answerWarning();
            bool written = false;
            QMetaObject::invokeMethod(&sheet, "writeFile", Q_RETURN_ARG(bool, written));
            QCOMPARE(written, sheetSays.isEmpty());
        }
        if (!sheetSays.isEmpty()) {
            QVERIFY2(user.lastMessage().startsWith("Corvane|" + sheetSays), qPrintable(user.lastMessage()));
            QVERIFY(!QFile::exists(work.path("MCMCCOUNTS.txt")));
            QCOMPARE(work.read("MCMCLENGTHS.txt"), lengthsBefore);
            return;
        }
        const QString target = work.path("rock.txt");
        auto d = settingsSavingTo(target);
        user.answerWarning();
        QVERIFY(!d->saveAs());
        QVERIFY2(user.lastMessage().startsWith("Corvane|" + target + ", " + saveSays), qPrintable(user.lastMessage()));
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_MAIN(TestCountsAssembly)
#include "test_counts_assembly.moc"
