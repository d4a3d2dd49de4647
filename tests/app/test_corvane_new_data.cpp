// A new data set, opened or built in the data sheets, starts without the
// runs of the last one: their per-sample plot entries go and the output
// directory that a run took is chosen anew. Build New left with Cancel keeps
// the loaded data and the last run's files.
#include <QtTest>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "countsdialog.h"
#include "lengthsdialog.h"
#include "mcmcdialogpost.h"
#include "mopenfilesdialog.h"
#include "run_name_dialog.h"
#include "run_test_support.h"
#include "scripted_prompts.h"
#include "when_shown.h"

namespace {

// A copy of the example sample at `relative` in the working directory.
QString sampleAt(const ScratchSession &session, const QString &relative)
{
    const QString path = session.workPath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    if (!QFile::copy(examplePath("apatite_ft_sample.txt"), path)) qFatal("cannot copy the example sample");
    return path;
}

void nameTheRun(MainWindow &w, const QString &runName)
{
    QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->MyRunNameDialog);
    RunNameDialog *name = w.MyMopenfilesDialog->MyRunNameDialog;
    name->TitlelineEdit->setText(runName);
    name->buttonBox->button(QDialogButtonBox::Ok)->click();
}

void openFromRecentList(MainWindow &w, const QString &path, const QString &runName)
{
    w.setCurrentFile(path);
    w.recentFileActions[0]->trigger();
    nameTheRun(w, runName);
}

void openWithFileOpen(MainWindow &w, ScriptedPrompts &prompts, const QString &path, const QString &runName)
{
    WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) {
        prompts.answerOpenFiles({path});
        d->OpenNextButton->click();
        d->FinishButton->click();
    });
    w.openAction->trigger();
    QVERIFY(input.answered);
    nameTheRun(w, runName);
}

// A whole run of the opened data, with the outputs of a small real run; the
// notice that the outputs are saved is answered.
void runWithChain(MainWindow &w, ScriptedPrompts &prompts)
{
    QFile::remove(ScratchSession::workingFile("MTdata.txt"));
    QVERIFY(QFile::copy(examplePath("MTdata.txt"), ScratchSession::workingFile("MTdata.txt")));
    setChain(w, 20, 40, 2);
    prompts.answerDialog({"OK"});
    w.RunAction->trigger();
}

// Build New with "No Count Data" on the count sheet, then Cancel on the
// length sheet: the sheets took the place of the opened data.
void buildWithoutCountsAndGiveUp(MainWindow &w)
{
    WhenShown<CountsDialog> counts([](CountsDialog *sheet) { sheet->NoDataradioButton->click(); });
    WhenShown<LengthsDialog> lengths([](LengthsDialog *sheet) { sheet->reject(); });
    w.BuildAction->trigger();
    QVERIFY(counts.answered);
    QVERIFY(lengths.answered);
}

// Every file in the session's working folder with its content.
QHash<QString, QByteArray> workingFolder(const QStringList &leaveOut = {})
{
    QHash<QString, QByteArray> files;
    for (const QString &name : QDir(ScratchSession::workingFile()).entryList(QDir::Files | QDir::Hidden))
        if (!leaveOut.contains(name)) files[name] = ScratchSession::readFile(ScratchSession::workingFile(name));
    return files;
}

} // namespace

class CorvaneNewDataTest : public RunTestCase
{
    Q_OBJECT

private slots:
    // The window's title names the data set as soon as it is opened, the
    // second one too, not only once the prior dialog has been shown.
    void titleFollowsTheOpenedData()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        openWithFileOpen(w, prompts, sampleAt(session, "first/A.txt"), "R1");
        QCOMPARE(w.windowTitle(), QString("A.txt[*] - Corvane"));
        openWithFileOpen(w, prompts, sampleAt(session, "second/B.txt"), "R2");
        QCOMPARE(w.windowTitle(), QString("B.txt[*] - Corvane"));
    }

    // After a run on the first sample, the second is opened (or, first, a
    // sample is built in the sheets and given up): its run saves beside its
    // own data, the Plotting menu lists it alone, and settings saved for a
    // rerun of the first run do not carry over to it.
    void aNewDataSetForgetsTheRunsOfTheLast_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("opened from the recent-file list") << "recent";
        QTest::newRow("opened with File > Open while the post-run dialog is up") << "open";
        QTest::newRow("opened after a sample built in the sheets") << "built";
    }

    void aNewDataSetForgetsTheRunsOfTheLast()
    {
        QFETCH(QString, way);
        ScriptedPrompts prompts;
        MainWindow w;
        QList<int> burnins;
        w.runSampler = [&burnins, fixture = fixtureSampler(session, "run_one")](const SamplerArguments &a) {
            burnins << a.BURN;
            fixture(a);
        };
        const QString first = sampleAt(session, "first/A.txt");
        const QString second = sampleAt(session, "second/B.txt");
        openFromRecentList(w, first, "R1");
        runWithChain(w, prompts);
        QVERIFY(QFile::exists(session.workPath("first/R1.txt")));
        QPointer<MCMCDialogPost> postRun = w.MyMCMCDialogPost;
        QVERIFY(postRun && postRun->isVisible());
        postRun->BurninlineEdit->setText("33");
        postRun->MytextChanged();
        postRun->ReRunpushButton->click();
        QVERIFY(postRun->RERUN);

        if (way == "built") buildWithoutCountsAndGiveUp(w);
        if (way == "open")
            openWithFileOpen(w, prompts, second, "R2");
        else
            openFromRecentList(w, second, "R2");
        runWithChain(w, prompts);

        QVERIFY(QFile::exists(session.workPath("second/R2.txt")));
        QCOMPARE(QDir(session.workPath("first")).entryList({"R2*"}, QDir::Files), QStringList());
        QCOMPARE(w.outdirectory, session.workPath("second"));
        QCOMPARE(actionTexts(w.plotLLSubMenui), QStringList{"B.txt"});
        QCOMPARE(actionTexts(w.plotEXPSubMenuTti), QStringList{"B.txt"});
        QCOMPARE(prompts.count("warning"), 0);
        QCOMPARE(burnins, (QList<int>{20, 20}));
    }

    // An output directory chosen before the first run of a data set is
    // kept for it; one taken by a run is not carried to the next data set.
    void aChosenOutputDirectoryServesTheDataSetItWasChosenFor()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        w.runSampler = fixtureSampler(session, "run_one");
        const QString first = sampleAt(session, "first/A.txt");
        const QString second = sampleAt(session, "second/B.txt");
        QDir().mkpath(session.workPath("out"));
        prompts.answerDirectory(session.workPath("out"));
        w.BrowseAction->trigger();
        openFromRecentList(w, first, "R1");
        runWithChain(w, prompts);
        QVERIFY(QFile::exists(session.workPath("out/R1.txt")));

        openFromRecentList(w, second, "R2");
        runWithChain(w, prompts);
        QVERIFY(QFile::exists(session.workPath("second/R2.txt")));
        QVERIFY(!QFile::exists(session.workPath("out/R2.txt")));
    }

    // Build New, then Cancel on the count sheet: the loaded sample and the
    // last run stay as they were, working files and all (only the sheets'
    // own files of the sample go), and the next Run runs that sample.
    void buildNewLeftWithCancelKeepsTheLoadedData()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        w.runSampler = fixtureSampler(session, "run_one");
        const QString first = sampleAt(session, "first/A.txt");
        openFromRecentList(w, first, "R1");
        runWithChain(w, prompts);
        // The sheets' files and the note of what they held when read in.
        const QStringList sheetFiles = {"MCMCCOUNTS.txt", "MCMCLENGTHS.txt", "MCMCHE.txt", "MCMCHeZ.txt",
                                        "MCMCVR.txt", "SavedDraft.txt"};
        const QHash<QString, QByteArray> before = workingFolder(sheetFiles);
        QVERIFY(before.contains("CorvaneSummary.txt"));
        QVERIFY(before.contains("TRACKMCMCFILES.txt"));

        WhenShown<CountsDialog> counts([](CountsDialog *sheet) { sheet->reject(); });
        w.BuildAction->trigger();
        QVERIFY(counts.answered);

        const QHash<QString, QByteArray> after = workingFolder(sheetFiles);
        QStringList names = after.keys(), earlierNames = before.keys();
        names.sort();
        earlierNames.sort();
        QCOMPARE(names, earlierNames);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        QVERIFY(w.windowTitle().contains("A.txt"));
        QCOMPARE(actionTexts(w.plotLLSubMenui), QStringList{"A.txt"});

        QFile::remove(session.workPath("first/R1.txt"));
        prompts.answerQuestion(QMessageBox::Yes); // the rest of the first run's set, replaced once agreed
        runWithChain(w, prompts);
        QCOMPARE(prompts.count("warning"), 0);
        QVERIFY(QFile::exists(session.workPath("first/R1.txt")));
    }

    // A run on a sample with a deposition constraint is not saved (the user
    // keeps the file of its name); a sample without one is opened, and at
    // the next run's question Save saves the first run: with every output
    // that run made, its predepositional sampling among them, whatever the
    // data opened since hold.
    void aRunSavedAfterOtherDataAreOpenedKeepsEveryOutputItMade()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        const QString first = sampleAt(session, "first/A.txt");
        const QString second = sampleAt(session, "second/B.txt");
        // B's one constraint line fixes the present-day temperature instead.
        QByteArray sample = ScratchSession::readFile(second);
        QVERIFY(sample.contains("\n15 5 20.0 20.0\n"));
        QVERIFY(ScratchSession::writeFile(second, sample.replace("\n15 5 20.0 20.0\n", "\n10 -2\n")));
        QVERIFY(ScratchSession::writeFile(session.workPath("first/r.txt"), "the user's r.txt\n"));

        const auto fixture = fixtureSampler(session, "run_one");
        w.runSampler = [fixture](const SamplerArguments &a) {
            fixture(a);
            ScratchSession::writeFile(ScratchSession::workingFile("Corvane_predep.txt"), "run 1's predep\n");
        };
        openWithFileOpen(w, prompts, first, "r");
        QFile::remove(ScratchSession::workingFile("MTdata.txt"));
        QVERIFY(QFile::copy(examplePath("MTdata.txt"), ScratchSession::workingFile("MTdata.txt")));
        setChain(w, 20, 40, 2);
        prompts.answerQuestion(QMessageBox::No); // the user's r.txt stays
        w.RunAction->trigger();
        QVERIFY(ConstrainStratAge != 0);
        const QByteArray firstSummary = ScratchSession::readFile(ScratchSession::workingFile("CorvaneSummary.txt"));
        QVERIFY(firstSummary.size() > 5000);
        QVERIFY(!QFile::exists(session.workPath("first/r_predep.txt")));

        openWithFileOpen(w, prompts, second, "r2");
        QCOMPARE(ConstrainStratAge, 0);
        w.runSampler = fixture;
        prompts.answerQuestion(QMessageBox::Save).answerQuestion(QMessageBox::Yes).answerDialog({"OK"});
        runWithChain(w, prompts);

        QCOMPARE(ScratchSession::readFile(session.workPath("first/r.txt")), firstSummary);
        QCOMPARE(ScratchSession::readFile(session.workPath("first/r_predep.txt")), QByteArray("run 1's predep\n"));
        QVERIFY(QFile::exists(session.workPath("second/r2.txt")));
        QVERIFY(!QFile::exists(session.workPath("second/r2_predep.txt")));
    }
};

QTEST_MAIN(CorvaneNewDataTest)
#include "test_corvane_new_data.moc"
