// The end of a session: the working files of the exit's list go and nothing
// else; the last run's leftovers move into the output directory and its
// outputs are saved there once more; a copy that fails keeps its source.
#include <QtTest>

#include "run_test_support.h"
#include "scripted_prompts.h"
#include "working_files.h"

class CorvaneExitTest : public RunTestCase
{
    Q_OBJECT

    QStringList filesIn(const QString &dir) const { return QDir(dir).entryList(QDir::Files, QDir::Name); }

    // A run of the example sample named `runName` ("" for none), its outputs
    // those of a small real run.
    void namedRun(MainWindow &w, ScriptedPrompts &prompts, const QString &runName)
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 100, 300, 3);
        w.runData.hasRunNameDialog = !runName.isEmpty();
        w.runData.runName = runName;
        w.runSampler = fixtureSampler(session, "run_one");
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();
    }

private slots:

    // Without a run: the exit removes exactly its list (the restart file is
    // not on it) and keeps the user's files.
    void exitRemovesExactlyItsList()
    {
        QStringList leftBehind;
        {
            MainWindow w;
            QStringList all = workingFileNames() + exitWorkingFileNames() + exitRunOutputNames();
            all << "MTdataSyn.txt" << "CAge.txt" << "SyntheticData.txt" << "sample1.txt" << "notes.txt"
                << "Corvane.run";
            all.removeDuplicates();
            for (const QString &name : all) QVERIFY(ScratchSession::writeFile(session.workPath(name), "x\n"));
            leftBehind = all;
        }
        QStringList expected;
        for (const QString &name : leftBehind)
            if (!exitWorkingFileNames().contains(name) && !exitRunOutputNames().contains(name)) expected << name;
        // The detrital resampling log and the synthetic data set are moved,
        // here under the name of a run without a title.
        expected.removeAll("DetritalResampler.txt");
        expected.removeAll("SyntheticData.txt");
        expected << "_DetritalResampler.txt" << "_SyntheticData.txt";
        expected.sort();
        QCOMPARE(expected.size(), 6);
        QVERIFY(expected.contains("MTReRun.txt"));
        QVERIFY(!QFile::exists(session.workPath("CorvaneCRASH")));
        QCOMPARE(filesIn(session.workPath()), expected);
    }

    // The output directory changed after a titled run: the run file and the
    // saved outputs follow it; the working directory is left clean.
    void exitFollowsAChangedOutputDirectory()
    {
        ScriptedPrompts prompts;
        const QString moved = session.workPath("moved");
        QVERIFY(QDir().mkpath(moved));
        {
            MainWindow w;
            namedRun(w, prompts, "R");
            QVERIFY(QFile::exists(session.workPath("data/R.run")));
            QVERIFY(ScratchSession::writeFile(session.workPath("SyntheticData.txt"), "synthetic\n"));
            prompts.answerDirectory(moved);
            w.BrowseAction->trigger();
        }
        QCOMPARE(filesIn(moved), QStringList({"R.run", "R.txt", "R_SyntheticData.txt", "R_tto_fix.txt"}));
        QVERIFY(!QFile::exists(session.workPath("data/R.run")));
        QCOMPARE(ScratchSession::readFile(moved + "/R.txt"),
                 ScratchSession::readFile(QString(TEST_DATA_DIR) + "/results/run_one/CorvaneSummary.txt"));
        QCOMPARE(filesIn(session.workPath()), QStringList());
    }

    // A run without a title keeps the default names; with a detrital log
    // the run file stays where the run wrote it.
    void exitDefaultNamesAndTheDetritalLog()
    {
        ScriptedPrompts prompts;
        const QString moved = session.workPath("moved");
        QVERIFY(QDir().mkpath(moved));
        {
            MainWindow w;
            namedRun(w, prompts, QString());
            QVERIFY(ScratchSession::writeFile(session.workPath("SyntheticData.txt"), "synthetic\n"));
            QVERIFY(ScratchSession::writeFile(session.workPath("DetritalResampler.txt"), "log\n"));
            w.outdirectory = moved;
        }
        QVERIFY(QFile::exists(moved + "/Corvane_SyntheticData.txt"));
        QVERIFY(QFile::exists(moved + "/Corvane_DetritalResampler.txt"));
        QVERIFY(!QFile::exists(moved + "/Corvane.run"));
        QVERIFY(QFile::exists(session.workPath("data/Corvane.run")));
    }

    // A move whose copy fails is reported and keeps its source; a target
    // already there is replaced.
    void failedMoveKeepsItsSource()
    {
        ScriptedPrompts prompts;
        const QString moved = session.workPath("moved");
        QVERIFY(QDir().mkpath(moved + "/R_SyntheticData.txt")); // a folder in the way
        QVERIFY(ScratchSession::writeFile(moved + "/R.run", "an older run file\n"));
        {
            MainWindow w;
            namedRun(w, prompts, "R");
            QVERIFY(ScratchSession::writeFile(session.workPath("SyntheticData.txt"), "synthetic\n"));
            w.outdirectory = moved;
            prompts.answerWarning();
        }
        QVERIFY(prompts.lastMessage("warning").contains("R_SyntheticData.txt"));
        QCOMPARE(ScratchSession::readFile(session.workPath("SyntheticData.txt")), QByteArray("synthetic\n"));
        QCOMPARE(ScratchSession::readFile(moved + "/R.run").left(2), QByteArray("1\n"));
    }
};

QTEST_MAIN(CorvaneExitTest)
#include "test_corvane_exit.moc"
