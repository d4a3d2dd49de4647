// The whole road of counted grains: the count sheet writes its working file,
// the sample settings dialog assembles the sample data file from it, and the
// engine's set-up reads that file.

#include "../../src/sheets/ui_countsdialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "countsdialog.h"
#include "run_state.h"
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
};

QTEST_MAIN(TestCountsAssembly)
#include "test_counts_assembly.moc"
