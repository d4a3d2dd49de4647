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

private slots:
    void initTestCase() { useProgramLocale(); }
    void cleanup() { freeAllSetupMemory(); }

    void sheetFileBecomesEngineSample()
    {
        ScratchWorkDir work;
        // The length sheet's own lines stay below the header the count sheet writes.
        work.copyFixture("lengths.txt", "MCMCLENGTHS.txt");
        {
            CountsDialog sheet(nullptr, 0, false);
            sheet.SampleID->setText("Rock B");
            sheet.Xlocation->setText("100");
            sheet.Ylocation->setText("200");
            sheet.Zlocation->setText("1500");
            sheet.zetalineEdit->setText("350");
            sheet.Rho_dlineEdit->setText("1234567");
            sheet.NdlineEdit->setText("5000");
            sheet.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
            QApplication::clipboard()->setText("12\t30\t1.9\n7\t20\t2.1\n10\t25\t2.0");
            sheet.Mypaste();
            sheet.CentralAgelineEdit->setText("95.2 ± 6.1");
            bool written = false;
            QMetaObject::invokeMethod(&sheet, "writeFile", Q_RETURN_ARG(bool, written));
            QVERIFY(written);
        }
        QVERIFY(work.read("MCMCLENGTHS.txt").startsWith("Rock B\n100 200 1500\n2 1 0 1\n"));

        SampleArgs args;
        args.MFileName = "Rock B";
        auto d = args.make();
        d->MYSAVE = false;
        const QString target = work.path("rock.txt");
        d->MyfileName = target;
        QVERIFY(d->saveAs());

        QStringList lines = QString::fromUtf8(work.read("rock.txt")).split('\n');
        QCOMPARE(lines.value(0), QString("Rock B"));
        QCOMPARE(lines.value(1), QString("100 200 1500"));
        const QStringList counts = lines.value(2).split(' ');
        QCOMPARE(counts.mid(1, 5), (QStringList{"2", "3", "350", "1.23457e+06", "5000"}));
        const int first = lines.indexOf("12 30 1.9");
        QVERIFY(first > 0);
        QCOMPARE(lines.mid(first, 3), (QStringList{"12 30 1.9", "7 20 2.1", "10 25 2"}));

        work.write("TRACKMCMCFILES.txt", target.toLocal8Bit() + "\n");
        nzr1R = nzr2R = -1;
        QByteArray dir = (work.dir.path() + "/").toLocal8Bit();
        double timeMax = 0;
        int hier = 0;
        QVERIFY2(setup(1, &timeMax, &hier, dir.size(), dir.data()) >= 0, SetupMessage);
    }

    // Values the sheet takes as typed but no sample has: the sample file is
    // not written, and the message names the file and line the run would refuse.
    void valuesTheRunRefusesAreNotSaved_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("centralAge");
        QTest::addColumn<QString>("says");
        const QString grains = "12\t30\t1.9\n7\t20\t2.1\n10\t25\t2.0";
        QTest::newRow("composition 1e30") << "12\t30\t1.9\n7\t20\t1e30\n10\t25\t2.0" << "95.2 ± 6.1"
                                          << "line 5: kinetic parameter Dpar 2e+29 um lies outside 0 to 10";
        QTest::newRow("composition -1e30") << "12\t30\t-1e30\n7\t20\t2.1\n10\t25\t2.0" << "95.2 ± 6.1"
                                           << "line 13: grain 1: composition -1e+30 lies outside -100 to 100";
        QTest::newRow("central-age error 1e30") << grains << "95.2 ± 1e30"
                                                << "line 10: central-age: the field after 95.2 is 1e+30, outside 0 to 4600";
    }

    void valuesTheRunRefusesAreNotSaved()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, centralAge);
        QFETCH(QString, says);
        ScratchWorkDir work;
        work.copyFixture("lengths.txt", "MCMCLENGTHS.txt");
        {
            CountsDialog sheet(nullptr, 0, false);
            sheet.SampleID->setText("Rock B");
            sheet.Xlocation->setText("100");
            sheet.Ylocation->setText("200");
            sheet.Zlocation->setText("1500");
            sheet.zetalineEdit->setText("350");
            sheet.Rho_dlineEdit->setText("1234567");
            sheet.NdlineEdit->setText("5000");
            sheet.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
            QApplication::clipboard()->setText(pasted);
            sheet.Mypaste();
            sheet.CentralAgelineEdit->setText(centralAge);
            bool written = false;
            QMetaObject::invokeMethod(&sheet, "writeFile", Q_RETURN_ARG(bool, written));
            QVERIFY(written);
        }
        SampleArgs args;
        args.MFileName = "Rock B";
        auto d = args.make();
        d->MYSAVE = false;
        const QString target = work.path("rock.txt");
        d->MyfileName = target;
        ScriptedPrompts user;
        user.answerWarning();
        QVERIFY(!d->saveAs());
        QVERIFY2(user.lastMessage().startsWith("Corvane|" + target + ", " + says), qPrintable(user.lastMessage()));
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_MAIN(TestCountsAssembly)
#include "test_counts_assembly.moc"
