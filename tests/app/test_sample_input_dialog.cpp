// The sample file input dialog: opening files (normal form, the sheets'
// working files, refusals that leave the file and the other files as they
// were) and Finish (order by elevation, the project dialog's choice, the
// data check with a refused file left out, the summary in the log, the run
// name), and a sample saved back from its working files read to the same
// run state as the original.
#include <QtTest>

#include <sys/stat.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <functional>

#include "data_path_test_support.h"
#include "scripted_prompts.h"

#include "../../src/app/ui_he43_notice.h"
#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/app/ui_project_dialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "he43_notice.h"
#include "mopenfilesdialog.h"
#include "project_dialog.h"
#include "project_list_widget.h"
#include "run_name_dialog.h"
#include "samplesettingsdialog.h"
#include "thermalhistorypdialog.h"

namespace {

QStringList logLines(const QTextEdit &log)
{
    return log.toPlainText().split('\n');
}

// Moves the named files to "Ignore for Inversion" with the arrow button.
void ignore(ProjectDialog *project, const QStringList &names)
{
    for (const QString &name : names) {
        const QList<QListWidgetItem *> found = project->projectA->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        project->projectA->setCurrentItem(found.first());
        project->rightButton->click();
    }
}

} // namespace

class SampleInputDialogTest : public QObject
{
    Q_OBJECT

    DataPathSession session;
    QTextEdit log;

    // When Finish shows the project dialog, act() chooses and OK answers.
    void answerProjectDialog(MopenfilesDialog &d, std::function<void(ProjectDialog *)> act,
                             bool ok = true)
    {
        QTimer::singleShot(0, [&d, act, ok] {
            QVERIFY(d.MyProjectDialog && d.MyProjectDialog->isVisible());
            act(d.MyProjectDialog);
            d.MyProjectDialog->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
    }

    // Opens the files through the file chooser.
    void open(MopenfilesDialog &d, const QStringList &paths, ScriptedPrompts &prompts)
    {
        prompts.answerOpenFiles(paths);
        d.OpenNextButton->click();
    }

    // Copies of the detrital fixture's samples (and the river's hypsometry).
    QStringList detritalSet(const QStringList &names) const
    {
        session.sample("riverHy.txt", DataPathSession::read(fixturePath("detrital/riverHy.txt")));
        QStringList paths;
        for (const QString &name : names)
            paths << session.sample(name + ".txt", DataPathSession::read(fixturePath("detrital/" + name + ".txt")));
        return paths;
    }

    QStringList fileList() const
    {
        return QString::fromLocal8Bit(DataPathSession::read(session.path("TRACKMCMCFILES.txt")))
            .split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        session.begin();
        log.clear();
    }
    void cleanup() { session.end(); }

    void openingAFileWritesTheSheetsWorkingFiles()
    {
        ScriptedPrompts prompts;
        const QString rock = session.sample("S12.txt", DataPathSession::read(examplePath()));
        MopenfilesDialog d(nullptr, &log, false);
        open(d, {rock}, prompts);
        QCOMPARE(prompts.last("openFiles")->title, QString("Select one or more Corvane files to open"));
        QCOMPARE(prompts.last("openFiles")->filter, QString("Data file (*)"));
        QCOMPARE(d.Nfiles, 0);
        QCOMPARE(d.MyFilenames[0], rock);
        QCOMPARE(d.currFile, rock);
        QCOMPARE(currDir, session.path(QString()).chopped(1));
        QCOMPARE(d.OpenNextButton->text(), QString("Open another file"));
        QVERIFY(d.OpenNextButton->isEnabled());
        QVERIFY(d.isVisible());
        // A file in normal form is left byte for byte as it was.
        QCOMPARE(DataPathSession::read(rock), DataPathSession::read(examplePath()));
        QCOMPARE(DataPathSession::read(session.path("MCMCCOUNTS.txt")),
                 QByteArray("S12_EDM\n0.0 0.0 0.0\n2 350 1e+06 2000\n0.45 0.1 3\n1\n2 0.0 0.0 \n69.62 17.63\n10 25 0.4\n"
                            "12 30 0.5\n"));
        QCOMPARE(DataPathSession::read(session.path("MCMCLENGTHS.txt")),
                 QByteArray("S12_EDM\n0.0 0.0 0.0\n3 1 0 1\n0.45 0.1 3\n14.0 35 0.4\n13.5 60 0.5\n12.2 20 0.45\n"));
        for (const char *name : {"MCMCHE.txt", "MCMCHeZ.txt", "MCMCVR.txt"})
            QCOMPARE(DataPathSession::read(session.path(name)), QByteArray("S12_EDM\n0.0 0.0 0.0\n"));
    }

    // A file saved by another program (CR LF, tabs, decimal commas) is read
    // in normal form into the working files, and the user's file is left byte
    // for byte as it was: opening never writes it (nor needs a folder that can
    // be written). Its working files are those of the same file in normal form.
    void aFileOfAnotherProgramIsReadWithoutBeingWritten()
    {
        ScriptedPrompts prompts;
        const QByteArray windows =
            apatiteSample("Rock", 250).replace(".", ",").replace("\n", "\r\n").replace(" ", "\t");
        const QString rock = session.sample("Rock.txt", windows);
        const QDateTime written = QFileInfo(rock).lastModified();
        MopenfilesDialog d(nullptr, &log, false);
        open(d, {rock}, prompts);
        QCOMPARE(d.MyFilenames[0], rock);
        QCOMPARE(DataPathSession::read(rock), windows);
        QCOMPARE(QFileInfo(rock).lastModified(), written);
        QCOMPARE(d.Elevation[0], 250.0f);
        QVERIFY(DataPathSession::read(session.path("MCMCLENGTHS.txt")).endsWith("\n12.2 20 0.45\n"));
        // The data check reads the file as it stands.
        d.FinishButton->click();
        QVERIFY(d.OKed);
        QCOMPARE(d.MyKinValue[0], 0.45f);
        QCOMPARE(d.TimeMin[0], 15.0f);
        QCOMPARE(DataPathSession::read(rock), windows);
    }

    void cancelledChooserChangesNothing()
    {
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        open(d, {}, prompts);
        QVERIFY(d.CANCELLED);
        QCOMPARE(d.Nfiles, -1);
        QVERIFY(!QFile::exists(session.path("MCMCCOUNTS.txt")));
    }

    void aWorkbookStandsForTheSampleFileBesideIt()
    {
        ScriptedPrompts prompts;
        const QString rock = session.sample("Rock.txt", apatiteSample("Rock", 10));
        MopenfilesDialog d(nullptr, &log, false);
        open(d, {session.path("Rock.xls")}, prompts);
        QCOMPARE(d.MyFilenames[0], rock);
        QVERIFY(d.HaveOSL);
        QCOMPARE(d.OSLfileName, session.path("Rock.xls"));
    }

    // Binary garbage and a missing file are each named in one message and
    // left out; the files around them are opened, the garbage is untouched.
    void badFilesAreRefusedAndTheOthersOpened()
    {
        MessageBoxCatcher prompts;
        const QString a = session.sample("A.txt", apatiteSample("A", 300));
        const QByteArray garbageBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR,,,\t\t", 20);
        const QString garbage = session.sample("garbage.png", garbageBytes);
        const QString b = session.sample("B.txt", apatiteSample("B", 100));
        MopenfilesDialog d(nullptr, &log, false);
        prompts.answerOpenFiles({a, garbage, session.path("Gone.xls"), b});
        QVERIFY(!d.MDFopen());
        QCOMPARE(d.Nfiles, 1);
        QCOMPARE(d.MyFilenames[0], a);
        QCOMPARE(d.MyFilenames[1], b);
        QCOMPARE(DataPathSession::read(garbage), garbageBytes);
        const QStringList said = prompts.texts();
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[0].startsWith(garbage + ", line 2: "), qPrintable(said[0]));
        QVERIFY2(said[1].startsWith("Cannot read file " + session.path("Gone.txt") + ":\n"), qPrintable(said[1]));
        QVERIFY(log.toPlainText().contains(garbage + ", line 2: "));
    }

    // A sample saved as UTF-16 is told to be saved as UTF-8 (it was "holds
    // the byte 0x00 ... not a Corvane sample data file"), one whose lines end
    // in lone carriage returns to be saved with LF or CR LF ends (the run's
    // reader refuses it, and opening does not rewrite it); a pipe or a folder
    // is refused at once, the dialog waiting on nothing.
    void textThatIsNoSampleIsToldWhatItIs()
    {
        MessageBoxCatcher prompts;
        const QString a = session.sample("A.txt", apatiteSample("A", 300));
        QByteArray utf16("\xFF\xFE");
        for (char c : apatiteSample("W", 200))
            utf16 += QByteArray(1, c) + QByteArray(1, '\0');
        const QString wide = session.sample("Wide.txt", utf16);
        const QByteArray oldMac = apatiteSample("M", 100).replace('\n', '\r');
        const QString mac = session.sample("Mac.txt", oldMac);
        const QString pipe = session.path("Pipe.txt");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString folder = session.path("Folder.txt");
        QVERIFY(QDir().mkdir(folder));
        MopenfilesDialog d(nullptr, &log, false);
        prompts.answerOpenFiles({wide, mac, pipe, folder, a});
        QVERIFY(!d.MDFopen());
        QCOMPARE(d.Nfiles, 0);
        QCOMPARE(d.MyFilenames[0], a);
        QCOMPARE(DataPathSession::read(wide), utf16);
        QCOMPARE(DataPathSession::read(mac), oldMac);
        const QStringList said = prompts.texts();
        QCOMPARE(said.size(), 4);
        QVERIFY2(said[0].startsWith(wide + ", line 1: holds UTF-16 text") && said[0].contains("save the file as UTF-8"),
                 qPrintable(said[0]));
        QVERIFY2(said[1].startsWith(mac + ", line 1: ends its lines with a lone carriage return")
                     && said[1].contains("save the file with LF or CR LF line ends"),
                 qPrintable(said[1]));
        QVERIFY2(said[2].contains("is not a regular file"), qPrintable(said[2]));
        QVERIFY2(said[3].contains("is a directory, not a file"), qPrintable(said[3]));
    }

    void aFiftyFirstFileIsRefused()
    {
        MessageBoxCatcher prompts;
        QStringList paths;
        for (int i = 0; i < MAXFILES + 1; ++i)
            paths << session.sample(QString("s%1.txt").arg(i), apatiteSample("S" + QByteArray::number(i), i));
        MopenfilesDialog d(nullptr, &log, false);
        prompts.answerOpenFiles(paths);
        QVERIFY(!d.MDFopen());
        QCOMPARE(d.Nfiles, MAXFILES - 1);
        QCOMPARE(prompts.texts().size(), 1);
        QVERIFY(prompts.texts()[0].contains(paths.last()));
        QVERIFY(prompts.texts()[0].contains("at most 50"));
        QCOMPARE(d.MyFilenames[MAXFILES - 1], paths[MAXFILES - 1]);
    }

    // Each opening overwrites the working files; the first slot of the He
    // counts waits for the data check.
    void aSecondFileTakesTheWorkingFiles()
    {
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        open(d, {session.sample("A.txt", apatiteSample("A", 1))}, prompts);
        QCOMPARE(d.NHe[0], 0);
        open(d, {session.sample("B.txt", apatiteSample("B", 2))}, prompts);
        QCOMPARE(d.NHe[0], -100);
        QVERIFY(DataPathSession::read(session.path("MCMCCOUNTS.txt")).startsWith("B\n"));
    }

    void finishOrdersTheSamplesByElevation_data()
    {
        QTest::addColumn<QList<int>>("elevations");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("100, 300, 200") << QList<int>{100, 300, 200} << QStringList{"b", "c", "a"};
        QTest::newRow("equal elevations 1, 1, 2") << QList<int>{1, 1, 2} << QStringList{"c", "b", "a"};
    }

    void finishOrdersTheSamplesByElevation()
    {
        QFETCH(QList<int>, elevations);
        QFETCH(QStringList, order);
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        QStringList paths;
        const QStringList names{"a", "b", "c"};
        for (int i = 0; i < 3; ++i)
            paths << session.sample(names[i] + ".txt", apatiteSample(names[i].toLatin1(), elevations[i]));
        open(d, paths, prompts);
        answerProjectDialog(d, [](ProjectDialog *) {});
        d.FinishButton->click();
        QVERIFY(d.OKed);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.Nfiles, 3);
        QStringList expected;
        for (const QString &n : order) expected << session.path(n + ".txt");
        QCOMPARE(fileList(), expected);
        QStringList summarised;
        for (const QString &line : logLines(log))
            if (line.startsWith(session.path(QString()))) summarised << line;
        QCOMPARE(summarised, expected);
        for (int i = 0; i < 3; ++i) QCOMPARE(Depth[i], d.Elevation[i]);
    }

    // The run takes a detrital sample only as its last file; a river above
    // the base of its profile must not be ordered in among the profile, and
    // the profile's span (shown in the prior dialog) leaves the river out.
    void aDetritalSampleStaysLastAndOutOfTheProfile()
    {
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        QStringList paths;
        const QStringList names{"river", "a", "b", "c"};
        const QList<int> elevations{150, 100, 300, 200};
        for (int i = 0; i < 4; ++i)
            paths << session.sample(names[i] + ".txt", apatiteSample(names[i].toLatin1(), elevations[i]));
        session.sample("riverHy.txt", "3 0\n0.0 100\n0.5 200\n1.0 300\n");
        open(d, paths, prompts);
        answerProjectDialog(d, [](ProjectDialog *) {});
        d.FinishButton->click();
        QVERIFY2(d.OKed, qPrintable(prompts.lastMessage()));
        QStringList expected;
        for (const QString &n : {"b", "c", "a", "river"}) expected << session.path(n + ".txt");
        QCOMPARE(fileList(), expected);
        QCOMPARE(HaveDetrital, 4);
        QCOMPARE(nzr2, 0);
        QCOMPARE(nzr1, 2);
        QCOMPARE(ElevationDiffModel, 0.2f); // 300 m down to 100 m, not to the river at 150 m
    }

    // The detrital fixture: three placeholder samples (2200, 1500, 800 m),
    // one real sample at 1800 m and the river at 500 m. The placeholders
    // start ignored (they hold no data), which leaves one used sample: the
    // profile would be flat, every elevation of the catchment with one
    // history. Its reference samples are the profile's top and base instead.
    void aDetritalProfileSpansItsPlaceholders()
    {
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        const QStringList paths = detritalSet({"dummy_top", "profile_real", "dummy_mid", "dummy_base", "river"});
        open(d, paths, prompts);
        answerProjectDialog(d, [](ProjectDialog *p) {
            QCOMPARE(p->projectB->count(), 3);
            QCOMPARE(p->projectA->count(), 2);
        });
        d.FinishButton->click();
        QVERIFY2(d.OKed, qPrintable(prompts.lastMessage()));
        QCOMPARE(QList<int>({IGNORE_ALL[0], IGNORE_ALL[1], IGNORE_ALL[2], IGNORE_ALL[3], IGNORE_ALL[4]}),
                 QList<int>({1, 0, 1, 1, 1}));
        QCOMPARE(QList<int>({nzr2, nzr1, nzr2R, nzr1R}), QList<int>({0, 3, 0, 3}));
        QCOMPARE(ElevationDiff, 1.7f);
        QCOMPARE(ElevationDiffModel, 1.4f);
        QVERIFY2(log.toPlainText().contains("the detrital profile's reference samples are its top and base, "
                                            "dummy_top.txt (2200 m) and dummy_base.txt (800 m)."),
                 qPrintable(log.toPlainText()));

        // The prior dialog offers the span and the offsets of 30 +- 10 C/km over it.
        ThermalHistoryPDialog prior(nullptr, d.MaxAge, d.TimeMaxTt, d.Nfiles, false, session.path("prior"));
        QCOMPARE(prior.findChild<QLabel *>("label_30")->text(), QString("Elevation difference = 1700.0 m 1400.0 m "));
        for (const char *field : {"OffsetMeanlineEdit", "OffsetRangelineEdit"}) {
            const QLineEdit *edit = prior.findChild<QLineEdit *>(field);
            QVERIFY2(edit->isEnabled(), field);
        }
        QCOMPARE(prior.findChild<QLineEdit *>("OffsetMeanlineEdit")->text(), QString("42.00"));
        QCOMPARE(prior.findChild<QLineEdit *>("OffsetRangelineEdit")->text(), QString("14.00"));
    }

    // Used samples at two heights are the user's reference samples, the
    // placeholders beyond them extrapolated as before.
    void aDetritalProfileKeepsTwoUsedSamples()
    {
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        open(d, detritalSet({"dummy_top", "profile_real", "dummy_mid", "dummy_base", "river"}), prompts);
        answerProjectDialog(d, [](ProjectDialog *p) {
            p->projectB->setCurrentRow(1); // dummy_mid
            p->leftButton->click();
        });
        d.FinishButton->click();
        QVERIFY2(d.OKed, qPrintable(prompts.lastMessage()));
        QCOMPARE(QList<int>({nzr2, nzr1}), QList<int>({1, 2}));
        QCOMPARE(ElevationDiffModel, 0.3f);
        QVERIFY(!log.toPlainText().contains("reference samples are its top and base"));
    }

    // Without samples at two heights beside it the detrital sample is
    // refused by name; the files stay open for the user to add the profile.
    void aDetritalSampleWithAFlatProfileIsRefused()
    {
        MessageBoxCatcher prompts;
        MopenfilesDialog d(nullptr, &log, false);
        const QStringList paths = detritalSet({"profile_real", "river"});
        open(d, paths, prompts);
        answerProjectDialog(d, [](ProjectDialog *) {});
        d.FinishButton->click();
        QVERIFY(!d.OKed);
        QVERIFY(d.isVisible());
        QCOMPARE(d.Nfiles, 1);
        QCOMPARE(prompts.texts().size(), 1);
        QVERIFY2(prompts.texts()[0].startsWith(paths[1] + " holds detrital data, but the profile samples opened "
                                                           "with it span no elevation"),
                 qPrintable(prompts.texts()[0]));
    }

    void ignoringTheFirstAndLastOfFourSamples()
    {
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths << session.sample(QString("s%1.txt").arg(i), apatiteSample("S", 400 - 100 * i));
        open(d, paths, prompts);
        answerProjectDialog(d, [](ProjectDialog *p) {
            ignore(p, {"s0.txt", "s3.txt"});
            p->PredcheckBox->setChecked(true);
            p->NoPlotcheckBox->setChecked(true);
        });
        d.FinishButton->click();
        QVERIFY(d.OKed);
        QCOMPARE(QList<int>({DummySample[0], DummySample[1], DummySample[2], DummySample[3]}), QList<int>({1, 0, 0, 1}));
        QCOMPARE(QList<int>({IGNORE_ALL[0], IGNORE_ALL[1], IGNORE_ALL[2], IGNORE_ALL[3]}), QList<int>({1, 0, 0, 1}));
        QCOMPARE(nzr2, 1);
        QCOMPARE(nzr1, 2);
        QCOMPARE(nzr2R, 1);
        QCOMPARE(nzr1R, 2);
        QCOMPARE(d.PredictIgnoredAtEnd, 1);
        QCOMPARE(IGNORE_ALL[4], 1);
        QCOMPARE(DO_NOT_PLOT_DUMMY_DATA, 1);
    }

    // Every sample ignored is refused; the project dialog asks again, and
    // Cancel there returns to the input dialog with its files.
    void allSamplesIgnoredIsRefused()
    {
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        const QStringList paths{session.sample("a.txt", apatiteSample("A", 2)),
                                session.sample("b.txt", apatiteSample("B", 1))};
        open(d, paths, prompts);
        answerProjectDialog(d, [&d](ProjectDialog *p) {
            ignore(p, {"a.txt", "b.txt"});
            QTimer::singleShot(0, [&d] {
                QVERIFY(d.MyProjectDialog->isVisible());
                d.MyProjectDialog->reject();
            });
        });
        prompts.answerWarning();
        d.FinishButton->click();
        QVERIFY(prompts.lastMessage().contains("at least one must be used"));
        QVERIFY(!d.OKed);
        QVERIFY(d.isVisible());
        QCOMPARE(d.Nfiles, 1); // the index of the last file again: Finish may follow
        QVERIFY(!QFile::exists(session.path("CentralAges.txt")));

        answerProjectDialog(d, [](ProjectDialog *p) { QCOMPARE(p->projectA->count(), 2); });
        d.FinishButton->click();
        QVERIFY(d.OKed);
        QCOMPARE(d.Nfiles, 2);
    }

    // One sample: no ordering, no project dialog; the summary comes from the
    // data check's "CentralAges.txt".
    void aSingleSampleIsSummarisedInTheLog()
    {
        ScriptedPrompts prompts;
        const QString rock = session.sample("S12.txt", DataPathSession::read(examplePath()));
        IGNORE_ALL[0] = DummySample[0] = 1; // an earlier run's choice does not hold for a new sample
        MopenfilesDialog d(nullptr, &log, false);
        open(d, {rock}, prompts);
        d.FinishButton->click();
        QVERIFY(d.OKed);
        QVERIFY(!d.MyProjectDialog);
        QCOMPARE(nzr1, 0);
        QCOMPARE(nzr2, 0);
        QCOMPARE(IGNORE_ALL[0], 0);
        QCOMPARE(MemorySet, 1);
        QCOMPARE(d.MaxAge, 69.62f);
        QCOMPARE(d.TimeMaxTt, 105.0);
        QCOMPARE(d.MyCentralAge[0], 69.62f);
        QCOMPARE(d.MyAnneal[0], 105);
        QCOMPARE(d.MyKinPar[0], 3);
        QCOMPARE(d.MyKinValue[0], 0.45f);
        QCOMPARE(d.MyCalcInitialLength[0], 1);
        QCOMPARE(d.Projtracks[0], 1);
        QCOMPARE(d.MyPredep[0], 1);
        QCOMPARE(d.TimeMin[0], 15.0f);
        QCOMPARE(d.PTempMin[0], -1.0f);
        const QStringList lines = logLines(log);
        const int at = lines.indexOf("-------- File 1 --------------");
        QVERIFY(at >= 0);
        QCOMPARE(lines.mid(at, 8),
                 QStringList({"-------- File 1 --------------", rock, "FT central age 69.62 MTL 14.10 SD 1.50",
                              "Using projected track lengths",
                              "Stratigraphic constraints : Age 15.00 ± 5.00 Temperature 20.00 ± 20.00",
                              "Present Day Temp not constrained ",
                              "No. of data : He/Ar=0 : He 4/3=0 : Ar 40/39=0 : VR=0", "----------------------"}));
        QVERIFY(d.MyRunNameDialog);
        QVERIFY(d.MyRunNameDialog->isVisible());
        QCOMPARE(d.MyRunNameDialog->Mfiles, 1);
    }

    // The log says a present-day temperature is constrained only when the
    // file gives one: a sample without constraint lines once read as
    // "constrained : 0.00 ± 0.00".
    void thePresentDayLineIsLoggedOnlyWhenTheFileHasOne_data()
    {
        QTest::addColumn<QByteArray>("constraints"); // Nt, then the constraint lines
        QTest::addColumn<QString>("said");
        QTest::newRow("no constraint line") << QByteArray("0") << "Present Day Temp not constrained ";
        QTest::newRow("a box alone") << QByteArray("1\n15 5 20.0 20.0") << "Present Day Temp not constrained ";
        QTest::newRow("present day") << QByteArray("1\n12 3") << "Present Temp constrained : 12.00 ± 3.00";
        QTest::newRow("box and present day") << QByteArray("2\n15 5 20.0 20.0\n8 -2")
                                             << "Present Temp constrained : 8.00 ± 2.00";
    }
    void thePresentDayLineIsLoggedOnlyWhenTheFileHasOne()
    {
        QFETCH(QByteArray, constraints);
        QFETCH(QString, said);
        const QList<QByteArray> parts = constraints.split('\n');
        QByteArray text = apatiteSample("P", 40);
        text.replace("\n1 3 2 350", "\n" + parts.first() + " 3 2 350");
        text.replace("\n15 5 20.0 20.0\n", parts.size() > 1 ? "\n" + parts.mid(1).join('\n') + "\n" : "\n");
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        open(d, {session.sample("P.txt", text)}, prompts);
        d.FinishButton->click();
        QVERIFY(d.OKed);
        const QStringList lines = logLines(log);
        const int at = lines.indexOf("-------- File 1 --------------");
        QVERIFY(at >= 0);
        const QStringList presentDay = lines.mid(at).filter(QRegularExpression("^Present"));
        QCOMPARE(presentDay, QStringList{said});
    }

    // A truncated file and a file gone since it was opened are each named
    // with their line in one message and left out; the data check runs again
    // over the others, and nothing of any file is lost.
    void refusedFilesAreLeftOutOfTheRun()
    {
        MessageBoxCatcher prompts;
        // The file ends after its Cf flag line.
        const QByteArray truncatedText = apatiteSample("T", 200).split('\n').mid(0, 8).join('\n') + '\n';
        const QString top = session.sample("top.txt", apatiteSample("Top", 300));
        const QString truncated = session.sample("truncated.txt", truncatedText);
        const QString gone = session.sample("gone.txt", apatiteSample("Gone", 150));
        const QString bottom = session.sample("bottom.txt", apatiteSample("Bottom", 100));
        MopenfilesDialog d(nullptr, &log, false);
        prompts.answerOpenFiles({bottom, truncated, gone, top});
        d.MDFopen();
        QVERIFY(QFile::remove(gone));
        answerProjectDialog(d, [](ProjectDialog *p) { ignore(p, {"top.txt"}); });
        d.FinishButton->click();
        QVERIFY(d.OKed);
        QCOMPARE(d.Nfiles, 2);
        QCOMPARE(fileList(), QStringList({top, bottom}));
        const QStringList said = prompts.texts();
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[0].startsWith(truncated + ", line "), qPrintable(said[0]));
        QVERIFY(said[0].endsWith("truncated.txt is left out of the run; the other files stay."));
        QVERIFY2(said[1].startsWith(gone + ": cannot open the file"), qPrintable(said[1]));
        QCOMPARE(DataPathSession::read(truncated), truncatedText);
        // The ignored top sample keeps its flag through the re-checks.
        QCOMPARE(DummySample[0], 1);
        QCOMPARE(DummySample[1], 0);
        QCOMPARE(nzr2, 1);
        QCOMPARE(nzr1, 1);
    }

    void aRunWithoutAGoodFileEndsWithTheDialogOpen()
    {
        MessageBoxCatcher prompts;
        const QString truncated =
            session.sample("truncated.txt", apatiteSample("T", 200).split('\n').mid(0, 8).join('\n') + '\n');
        MopenfilesDialog d(nullptr, &log, false);
        prompts.answerOpenFiles({truncated});
        d.MDFopen();
        d.FinishButton->click();
        QVERIFY(!d.OKed);
        QVERIFY(d.isVisible());
        QCOMPARE(d.Nfiles, -1);
        QCOMPARE(prompts.texts().size(), 1);
        QVERIFY(prompts.texts()[0].endsWith("which has no other file."));
        QVERIFY(QFile::exists(truncated));
    }

    // A 4He/3He companion ("43" before the last ".", a "." in a folder name
    // notwithstanding) brings up the kinetics notice before the data check.
    void aHe43CompanionBringsUpTheNotice()
    {
        MessageBoxCatcher prompts;
        QVERIFY(QDir().mkdir(session.path("data.v2")));
        const QString rock = session.sample("data.v2/Rock.txt", apatiteSample("Rock", 5));
        DataPathSession::write(session.path("data.v2/Rock43.txt"),
                               DataPathSession::read(fixturePath("he43/Rock43.txt")));
        MopenfilesDialog d(nullptr, &log, false);
        prompts.answerOpenFiles({rock});
        d.MDFopen();
        bool noticeShown = false;
        QTimer::singleShot(0, [&] {
            noticeShown = d.myGetDiffHe43 && d.myGetDiffHe43->isVisible() && !d.isVisible();
            if (d.myGetDiffHe43) d.myGetDiffHe43->OKpushButton->click();
        });
        d.FinishButton->click();
        QVERIFY(noticeShown);
        QVERIFY(!d.myGetDiffHe43);
        // The sample has no He analysis for the 4He/3He data: refused, with the companion named.
        QCOMPARE(prompts.texts().size(), 1);
        QVERIFY2(prompts.texts()[0].startsWith(session.path("data.v2/Rock43.txt")), qPrintable(prompts.texts()[0]));
    }

    void reviewNamesTheRunAfterTheFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("with extension") << "Rock.txt";
        QTest::newRow("without extension") << "Rock";
    }

    void reviewNamesTheRunAfterTheFile()
    {
        QFETCH(QString, file);
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, true);
        // A review reads exactly one sample.
        open(d, {session.sample(file, apatiteSample("Rock", 5)), session.sample("Other.txt", apatiteSample("O", 1))},
             prompts);
        QCOMPARE(d.Nfiles, 0);
        QVERIFY(!d.OpenNextButton->isEnabled());
        d.FinishButton->click();
        QVERIFY(d.OKed);
        QCOMPARE(d.MyRunNameDialog->RunName, QString("Rock_Corvane"));
        QVERIFY(!d.MyRunNameDialog->isVisible());
    }

    void cancelHidesTheDialogAndKeepsTheWorkingFiles()
    {
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        d.show();
        open(d, {session.sample("a.txt", apatiteSample("A", 2))}, prompts);
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(d.CANCELLED);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.Nfiles, 0);
        QVERIFY(QFile::exists(session.path("MCMCCOUNTS.txt")));
        d.update(); // a cancelled dialog does nothing more
        QVERIFY(!d.OKed);
    }

    void cancellingWhileFinishWaitsEndsTheFinish_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("close button") << "close";
    }

    // The window cancelled while its Finish waits for the samples to use:
    // the Finish ends there with the question's window, and the question's
    // OK, still at hand, no longer reads the files the cancel let go.
    void cancellingWhileFinishWaitsEndsTheFinish()
    {
        QFETCH(QString, how);
        ScriptedPrompts prompts;
        MopenfilesDialog d(nullptr, &log, false);
        d.show();
        open(d, {session.sample("a.txt", apatiteSample("A", 1)), session.sample("b.txt", apatiteSample("B", 2))},
             prompts);
        QPointer<ProjectDialog> asked;
        bool stillAsked = false;
        QTimer::singleShot(0, &d, [&] {
            asked = d.MyProjectDialog;
            if (how == "Escape")
                QTest::keyClick(&d, Qt::Key_Escape);
            else if (how == "Cancel")
                d.CancelButton->click();
            else
                d.close();
            // A Finish still waiting answers the question itself, so that
            // the test ends: that wait is the fault.
            QTimer::singleShot(100, &d, [&] {
                if (asked && asked->isVisible()) {
                    stillAsked = true;
                    asked->reject();
                }
            });
        });
        d.FinishButton->click();
        QVERIFY(!stillAsked);
        QVERIFY(asked && !asked->isVisible());
        asked->buttonBox->button(QDialogButtonBox::Ok)->click();
        QCoreApplication::processEvents();
        QVERIFY(d.CANCELLED && !d.OKed);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.Nfiles, 0);
    }

    // The sample saved back from its working files by the sample settings
    // dialog, with the settings the data check read, is read by the set-up
    // to the same run state as the original.
    // The settings dialog takes a composition-binned kinetic value below 2
    // as Cl (wt %) whatever code the file gave: the code is the one value it
    // derives anew.
    void aSampleSavedBackReadsAsTheOriginal_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("derivedAnew");
        QTest::newRow("apatite example") << examplePath() << QStringList();
        QTest::newRow("bins, zoned He, G2015, vitrinite") << fixturePath("set_up/assembled.txt")
                                                         << QStringList{"kinpar"};
    }

    void aSampleSavedBackReadsAsTheOriginal();
};

namespace {

// What a set-up read of sample 0.
struct ReadSample
{
    QList<double> values;
    QStringList names;

    void add(const char *name, double v)
    {
        names << name;
        values << v;
    }
};

ReadSample readState()
{
    const int s = 0;
    ReadSample r;
    r.add("Depth", Depth[s]);
    r.add("X", X[s]);
    r.add("Y", Y[s]);
    r.add("MN_crystal", MN_crystal[s]);
    r.add("MN_obstrack", MN_obstrack[s]);
    r.add("Mzeta", Mzeta[s]);
    r.add("Mrho_d", Mrho_d[s]);
    r.add("Mtotco", Mtotco[s]);
    r.add("annealmodel", annealmodel[s]);
    r.add("kinpar", kinpar[s]);
    r.add("kinetic_par", kinetic_par[s]);
    r.add("kinetic_par_error", kinetic_par_error[s]);
    r.add("NCompBins", NCompBins[s]);
    for (int b = 0; b < NCompBins[s]; ++b) {
        r.add("CompBinL", CompBinL[s][b]);
        r.add("CompBinU", CompBinU[s][b]);
    }
    r.add("setinitiallength", setinitiallength[s]);
    r.add("initiallength", initiallength[s]);
    r.add("Projected", Projected[s]);
    r.add("Cftracks", Cftracks[s]);
    r.add("UCL", UCL[s]);
    r.add("IGNORE_PREDEP", IGNORE_PREDEP[s]);
    r.add("time_cen_fixed", time_cen_fixed[s][0]);
    r.add("time_err_fixed", time_err_fixed[s][0]);
    r.add("temp_cen_fixed", temp_cen_fixed[s][0]);
    r.add("temp_err_fixed", temp_err_fixed[s][0]);
    r.add("Present_temp", Present_temp[s]);
    r.add("Present_temp_err", Present_temp_err[s]);
    r.add("FixPresTemp", FixPresTemp);
    r.add("MFT_age", MFT_age[s]);
    r.add("MFTage_error", MFTage_error[s]);
    r.add("MMean_length", MMean_length[s]);
    r.add("Mlength_error", Mlength_error[s]);
    r.add("Msd", Msd[s]);
    r.add("Msd_error", Msd_error[s]);
    for (int g = 0; g < MN_crystal[s]; ++g) {
        r.add("MNs", MNs[s][g]);
        r.add("MNi", MNi[s][g]);
        r.add("MGrainComp", MGrainComp[s][g]);
    }
    for (int t = 0; t < MN_obstrack[s]; ++t) {
        r.add("MLength", MLength[s][t]);
        r.add("MLengthAngle", MLengthAngle[s][t]);
        r.add("MLengthComp", MLengthComp[s][t]);
    }
    r.add("MNHe", MNHe[s]);
    r.add("HeRaddamSample", HeRaddamSample[s]);
    for (int a = 0; a < MNHe[s]; ++a) {
        for (int f = 0; f < NHEFIELDS; ++f) r.add("MHe_obs", MHe_obs[a][f][s]);
        r.add("MDo", MDo[a][s]);
        r.add("MEa", MEa[a][s]);
        r.add("MHe_eject", MHe_eject[a][s]);
        r.add("MRaddam", MRaddam[a][s]);
        r.add("HeMineralP", HeMineralP[a][s]);
        r.add("MG2015Eb", MG2015Eb[a][s]);
        r.add("MySampleHe", MySampleHe[a][s]);
    }
    r.add("M_IsZoned", M_IsZoned[s]);
    r.add("NVR", NVR[s]);
    r.add("MVR", MVR[s]);
    r.add("MVRErr", MVRErr[s]);
    r.add("MVRconstrain", MVRconstrain[s]);
    r.add("MNVR_E", MNVR_E[s]);
    return r;
}

} // namespace

void SampleInputDialogTest::aSampleSavedBackReadsAsTheOriginal()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, derivedAnew);
    ScriptedPrompts prompts;
    const QString original = session.sample("original.txt", DataPathSession::read(fixture));
    MopenfilesDialog d(nullptr, &log, false);
    open(d, {original}, prompts);
    d.FinishButton->click();
    QVERIFY(d.OKed);
    const ReadSample before = readState();

    ThermalHistorySDialog settings(nullptr, d.MyCentralAge[0], d.MyMTL[0], d.MySD[0], QString(), d.MyAnneal[0],
                                   d.MyKinPar[0], d.MyKinValue[0], d.MyKinValueErr[0], d.MyCalcInitialLength[0],
                                   d.MyInitialLength[0], d.Projtracks[0], d.Cftracks[0], d.UCLEtch[0], d.NHe[0],
                                   float(d.NAlpha[0]), d.N_VR[0], d.VRconstrain[0], d.VROBS[0], 1, true,
                                   d.TimeMin[0], d.TimeMax[0], d.TempMin[0], d.TempMax[0], d.PTempMin[0],
                                   d.PTempMax[0], session.path(QString()), d.MultiComp);
    const QString saved = session.path("saved.txt");
    prompts.answerSaveFile(saved);
    QVERIFY(settings.saveAs());

    DataPathSession::write(session.path("TRACKMCMCFILES.txt"), saved.toLocal8Bit() + "\n");
    freeAllSetupMemory();
    QByteArray dir = (session.path(QString())).toLocal8Bit();
    double span = 0;
    int hier = 0;
    QVERIFY2(setup(1, &span, &hier, dir.size(), dir.data()) >= 0, SetupMessage);
    const ReadSample after = readState();
    QCOMPARE(after.names, before.names);
    for (int i = 0; i < before.values.size(); ++i)
        if (!derivedAnew.contains(before.names[i]))
            QVERIFY2(qFuzzyCompare(1.0 + after.values[i], 1.0 + before.values[i]),
                 qPrintable(QString("%1: %2 became %3\n%4")
                                .arg(before.names[i])
                                .arg(before.values[i])
                                .arg(after.values[i])
                                .arg(QString::fromLocal8Bit(DataPathSession::read(saved)))));
    QCOMPARE(span, d.TimeMaxTt);
}

QTEST_MAIN(SampleInputDialogTest)
#include "test_sample_input_dialog.moc"
