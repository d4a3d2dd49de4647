// Reading a run file and a saved summary back: the run file's blocks and its
// older layouts, the settings upgrade, the rerun name, the refusals of
// damaged files (file and line), the summary path of a chosen companion, and
// the summary's header, prior echo, chain and companions' counts.
#include <QtTest>

#include <QDataStream>
#include <QTemporaryDir>

#include <functional>

#include "run_file.h"
#include "run_file_reader.h"
#include "summary_replot.h"
#include "thermalhistoryprior.h"

namespace {

const QString kSettings22 =
    "2000 5000 5 0 1 30.000 -1.000 10.000 30.000 10.000 1.000 1.000 1.000 0.00000 0.12500 0.25000 0.37500 "
    "0.50000 0.62500 0.75000 0.87500 1.00000";

QString runDataPath(const QString &name)
{
    return QString(TEST_DATA_DIR) + "/run/" + name;
}

} // namespace

class RunFileReaderTest : public QObject
{
    Q_OBJECT

    QScopedPointer<QTemporaryDir> dir;

    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = dir->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }

    // The row's text written to `name` is refused by `read` with the row's
    // line and reason.
    void checkRefusal(const QString &name, const std::function<bool(const QString &, QString *)> &read)
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, where);
        QFETCH(QString, why);
        const QString path = write(name, text);
        QString problem;
        QVERIFY(!read(path, &problem));
        QVERIFY2(problem.startsWith(path + ", " + where + ":"), qPrintable(problem));
        QVERIFY2(problem.contains(why), qPrintable(problem));
    }

private slots:
    void init() { dir.reset(new QTemporaryDir); }

    // The golden run files of the run control read back block by block.
    void readsTheRunControlsRunFiles()
    {
        ReopenedRun run;
        QString problem;
        QVERIFY2(readRunFile(runDataPath("two_samples.run"), &run, &problem), qPrintable(problem));
        QCOMPARE(run.paths, QStringList({"data/apatite_top.txt", "data/apatite_ft_sample.txt"}));
        QCOMPARE(run.dummy, QVector<int>({0, 0}));
        QVERIFY(run.hasPredictionFlag);
        QCOMPARE(run.predictIgnoredAtEnd, 1);
        QCOMPARE(run.settings.join(' '), kSettings22);
        QVERIFY(run.hasReference);
        QCOMPARE(run.nzr1R, 1);
        QCOMPARE(run.nzr2R, 0);
        // A prior whose first line holds 3 spans 6 lines; the rest, to the
        // run time and the empty last line, is the restart file.
        QCOMPARE(run.priorLines,
                 QStringList({"3", "120 20 100 50 10 0 0", "40 30 60 40", "10 5", "1 20 10 5 2", "0"}));
        QCOMPARE(run.restartLines,
                 QStringList({"2", "restart line", "Time for run 0.5 seconds", ""}));
    }

    // Older layouts: no prediction line, no reference line, 21 or 20 settings.
    void readsOlderLayouts_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("upgraded");
        QTest::newRow("22 fields, copied") << kSettings22 << kSettings22;
        QTest::newRow("21 fields: rejects more complex models")
            << "10000 10000 10 1 30.000 2 3 4 5 6 7 8 r1 r2 r3 r4 r5 r6 r7 r8 r9"
            << "10000 10000 10 1 1 30.000 2 3 4 5 6 7 8 r1 r2 r3 r4 r5 r6 r7 r8 r9";
        QTest::newRow("20 fields: also rejects outside the prior")
            << "10000 10000 10 30.000 2 3 4 5 6 7 8 r1 r2 r3 r4 r5 r6 r7 r8 r9"
            << "10000 10000 10 0 1 30.000 2 3 4 5 6 7 8 r1 r2 r3 r4 r5 r6 r7 r8 r9";
    }

    void readsOlderLayouts()
    {
        QFETCH(QString, settings);
        QFETCH(QString, upgraded);
        QString numeric = settings;
        numeric.replace('r', "0.");
        QString expected = upgraded;
        expected.replace('r', "0.");
        const QString path = write("old.run", ("1\ns.txt\n" + numeric + "\n2\n120 20 100 50 10 0 0\n10 5\n1 0 0 0 0\n0\nrest\nTime for run 1 seconds\n\n")
                                                  .toLocal8Bit());
        ReopenedRun run;
        QString problem;
        QVERIFY2(readRunFile(path, &run, &problem), qPrintable(problem));
        QCOMPARE(run.dummy, QVector<int>({-1})); // no flag on the line
        QVERIFY(!run.hasPredictionFlag);
        QVERIFY(!run.hasReference);
        QCOMPARE(run.settings.join(' '), expected);
        QCOMPARE(run.priorLines.size(), 5);
        QCOMPARE(run.restartLines.first(), QString("rest"));

        // The settings file: policies, widths and the first eight rates.
        const QStringList lines = QString::fromLocal8Bit(settingsFileText(run.settings)).split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QStringList(run.settings.mid(0, 5)).join(' '));
        QCOMPARE(lines.at(1), QStringList(run.settings.mid(5, 8)).join('|'));
        QCOMPARE(lines.at(2), QStringList(run.settings.mid(13, 8)).join('|'));
        QVERIFY(!lines.at(2).contains(run.settings.at(21) + "|"));
    }

    // A forward run records the single-path history it evaluated in place of
    // the prior form: its block is the point count and one line per point
    // (two more lines, the offsets, beyond 29 data files), and whatever the
    // run left after it is the restart file.
    void readsForwardRunFiles_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("thinning");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QStringList>("restart");
        const QStringList path{"4", "120 110", "60 80", "20 40", "0 10"};
        QTest::newRow("forward calculation") << 1 << 0 << path << QStringList();
        QTest::newRow("two points") << 1 << 0 << QStringList{"2", "100 120", "0 10"} << QStringList();
        QTest::newRow("synthetic data of a profile")
            << 2 << -1 << QStringList{"3", "120 110 5", "50 60 5", "0 10 5"} << QStringList();
        QTest::newRow("forward calculation after a burn-in")
            << 1 << 0 << path << QStringList{"1", " -1 120.000000 110.000000 0.000000", " -1 0.000000 10.000000 0.000000"};
        QStringList many{"2", "100 120 5", "0 10 5", "5", "5"};
        QTest::newRow("30 data files") << 30 << 0 << many << QStringList();
    }

    void readsForwardRunFiles()
    {
        QFETCH(int, files);
        QFETCH(int, thinning);
        QFETCH(QStringList, history);
        QFETCH(QStringList, restart);
        RunFileContent content;
        for (int i = 0; i < files; ++i) {
            content.paths << QString("s%1.txt").arg(i);
            content.dummy << 0;
        }
        content.settings.burnin = 0;
        content.settings.postburn = 1;
        content.settings.thinning = thinning;
        content.priorLines = history;
        content.restartLines = restart;
        content.runTimeText = runTimeText(0.25);
        const QString path = write("forward.run", runFileText(content));
        ReopenedRun run;
        QString problem;
        QVERIFY2(readRunFile(path, &run, &problem), qPrintable(problem));
        QCOMPARE(run.paths.size(), files);
        QCOMPARE(run.settings.value(2), QString::number(thinning));
        QCOMPARE(run.priorLines, history);
        const QStringList rest = restart + QStringList({"Time for run 0.25 seconds", ""});
        QCOMPARE(run.restartLines, rest);
    }

    // A continued run's file says from which run and model it continued,
    // a path with blanks whole; the prior and restart blocks read as in any
    // run file. A file without the line (every earlier one) continued
    // nothing that it says; a mode other than 1 or 2 is refused.
    void continuedRunFileSaysFromWhat_data()
    {
        QTest::addColumn<int>("restart");
        QTest::addColumn<QString>("from");
        QTest::newRow("fresh chain") << 0 << QString();
        QTest::newRow("last model") << 1 << "/runs/with blanks/alpha 2.run";
        QTest::newRow("maximum likelihood") << 2 << "/runs/beta.run";
    }
    void continuedRunFileSaysFromWhat()
    {
        QFETCH(int, restart);
        QFETCH(QString, from);
        RunFileContent content;
        content.paths = QStringList{"a.txt"};
        content.dummy = {0};
        content.continuedRestart = restart;
        content.continuedFrom = from;
        content.priorLines = defaultPriorLines(100, 1);
        content.restartLines = QStringList{"2", "restart line"};
        content.runTimeText = runTimeText(1.5);
        const QString path = write("c.run", runFileText(content));
        ReopenedRun run;
        QString problem;
        QVERIFY2(readRunFile(path, &run, &problem), qPrintable(problem));
        QCOMPARE(run.continuedRestart, restart);
        QCOMPARE(run.continuedFrom, from);
        QCOMPARE(run.priorLines, defaultPriorLines(100, 1));
        QCOMPARE(run.restartLines.mid(0, 2), QStringList({"2", "restart line"}));

        if (restart == 0) return;
        QByteArray text = runFileText(content);
        text.replace(QByteArray("Continued ") + QByteArray::number(restart), "Continued 7");
        QVERIFY(!readRunFile(write("bad.run", text), &run, &problem));
        QVERIFY2(problem.contains("line 6: the continued run's line"), qPrintable(problem));
    }

    // A run file without a prior: the default prior stands in, the rest is not used.
    void runFileWithoutAPrior()
    {
        const QString path =
            write("np.run", ("2\na.txt\t0\nb.txt\t1\n0\n" + kSettings22 + "\nReference 1 0\nnot a count\nx\nTime for run 2 seconds\n")
                                .toLocal8Bit());
        ReopenedRun run;
        QString problem;
        QVERIFY2(readRunFile(path, &run, &problem), qPrintable(problem));
        QCOMPARE(run.dummy, QVector<int>({0, 1}));
        QVERIFY(run.priorLines.isEmpty());
        QVERIFY(run.restartLines.isEmpty());
        QCOMPARE(defaultPriorLines(150, 2),
                 QStringList({"2", "150 150 70 70 1000 0 0", "10 -10", "1 30 30 30 30", "0"}));
        QCOMPARE(defaultPriorLines(150, 1).size(), 5);
    }

    // A run made with the default prior records it in its run file; the
    // prior runs to the length its count announces, so the run file reopens.
    // Before, the prior lacked the offset and mode lines and the reader took
    // the restart block's first lines for them.
    void defaultPriorReopens_data()
    {
        QTest::addColumn<int>("samples");
        QTest::newRow("one sample") << 1;
        QTest::newRow("two samples") << 2;
    }

    void defaultPriorReopens()
    {
        QFETCH(int, samples);
        QByteArray text = QByteArray::number(samples) + "\n";
        for (int i = 0; i < samples; ++i) text += "s" + QByteArray::number(i) + ".txt\t0\n";
        text += kSettings22.toLocal8Bit() + "\n";
        for (const QString &line : defaultPriorLines(150, samples)) text += line.toLocal8Bit() + "\n";
        text += "2\nrestart line\nTime for run 1 seconds\n";
        ReopenedRun run;
        QString problem;
        QVERIFY2(readRunFile(write("default.run", text), &run, &problem), qPrintable(problem));
        QCOMPARE(run.priorLines, defaultPriorLines(150, samples));
        QCOMPARE(run.restartLines.first(), QString("2"));
    }

    // Damaged run files are refused with the file and the line.
    void refusesDamagedRunFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("why");
        const QByteArray settings = kSettings22.toLocal8Bit();
        const QByteArray prior = "3\n1 2 3 4 5 0 7\n1 2 3 4\n10 5\n1 0 0 0 0\n0\n";
        QTest::newRow("empty") << QByteArray() << "line 1" << "number of data files";
        QTest::newRow("count not a number") << QByteArray("two\n") << "line 1" << "whole number";
        QTest::newRow("more files than a run holds") << QByteArray("51\n") << "line 1" << "1 to 50";
        QTest::newRow("file lines cut short") << QByteArray("2\na.txt\t0\n") << "line 3" << "data file 2 of 2";
        QTest::newRow("placeholder flag") << QByteArray("1\na.txt\tyes\n") << "line 2" << "placeholder";
        QTest::newRow("settings missing") << QByteArray("1\na.txt\t0\n0\n") << "line 4" << "settings line";
        QTest::newRow("settings too short") << QByteArray("1\na.txt\t0\n0\n1 2 3\n") << "line 4" << "not 3";
        QTest::newRow("setting not a number")
            << QByteArray("1\na.txt\t0\n0\n" + QByteArray(settings).replace("5000", "many") + "\n") << "line 4"
            << "setting 2 (\"many\")";
        // Settings a chain cannot run with: "nan" or 1e30 used to reach the
        // sampler as 0, a forward evaluation in place of the chain.
        const auto withSetting = [&](const char *from, const char *to) {
            return QByteArray("1\na.txt\t0\n0\n" + QByteArray(settings).replace(from, to) + "\n");
        };
        QTest::newRow("burn-in nan") << withSetting("2000 5000 5", "nan 5000 5") << "line 4" << "setting 1 (\"nan\") is not a number";
        QTest::newRow("burn-in 1e30") << withSetting("2000 5000 5", "1e30 5000 5") << "line 4"
                                      << "the burn-in (\"1e30\") should lie from 0 to 1e+08";
        QTest::newRow("thinning inf") << withSetting("2000 5000 5", "2000 5000 inf") << "line 4" << "setting 3 (\"inf\") is not a number";
        QTest::newRow("thinning 2.5") << withSetting("2000 5000 5", "2000 5000 2.5") << "line 4"
                                      << "the thinning (\"2.5\") should be a whole number";
        QTest::newRow("post-burn-in negative") << withSetting("2000 5000 5", "2000 -5 5") << "line 4"
                                               << "the post-burn-in";
        QTest::newRow("proposal policy 7") << withSetting("5 0 1 30.000", "5 7 1 30.000") << "line 4"
                                           << "the proposal policy";
        QTest::newRow("time step 1e30") << withSetting("30.000 -1.000", "1e30 -1.000") << "line 4" << "the time step";
        QTest::newRow("acceptance rate 3") << withSetting("1.00000", "3") << "line 4" << "an acceptance rate";
        QTest::newRow("hexadecimal burn-in") << withSetting("2000 5000 5", "0x10 5000 5") << "line 4"
                                             << "setting 1 (\"0x10\") is not a number";
        QTest::newRow("NUL byte") << QByteArray("1\na.txt\t0\n0\n2000 50\0" "00 5\n", 25) << "line 4"
                                  << "holds a NUL byte";
        QTest::newRow("prior cut short")
            << QByteArray("1\na.txt\t0\n0\n" + settings + "\nReference 0 0\n3\n1 2 3 4 5 6 7\n") << "line 6"
            << "should have 6 lines";
        // A prior the sampler cannot take is refused naming this file, before
        // the data set is replaced (its reader would name only MTdata.txt).
        const auto withPrior = [&](const char *from, const char *to) {
            return QByteArray("1\na.txt\t0\n0\n" + settings + "\nReference 0 0\n" + QByteArray(prior).replace(from, to) +
                              "2\nrestart\nTime for run 1 seconds\n");
        };
        QTest::newRow("prior nan") << withPrior("1 2 3 4\n", "1 2 nan 4\n") << "line 8" << "\"nan\" in the prior is not a number";
        QTest::newRow("prior -inf") << withPrior("1 2 3 4 5 0 7", "1 2 3 4 5 -inf 7") << "line 7" << "\"-inf\" in the prior";
        QTest::newRow("prior 1e400") << withPrior("10 5", "1e400 5") << "line 9" << "\"1e400\" in the prior";
        QTest::newRow("prior hexadecimal") << withPrior("1 0 0 0 0", "1 0x1 0 0 0") << "line 10" << "\"0x1\" in the prior";
        QTest::newRow("restart cut short")
            << QByteArray("1\na.txt\t0\n0\n" + settings + "\nReference 0 0\n" + prior + "2\nhalf a restart")
            << "line 14" << "Time for run";
    }

    void refusesDamagedRunFiles()
    {
        checkRefusal("bad.run", [](const QString &path, QString *problem) {
            ReopenedRun run;
            return readRunFile(path, &run, problem);
        });
    }

    void missingRunFileIsNamed()
    {
        ReopenedRun run;
        QString problem;
        QVERIFY(!readRunFile(dir->filePath("gone.run"), &run, &problem));
        QVERIFY(problem.contains(dir->filePath("gone.run")));
    }

    void rerunName_data()
    {
        QTest::addColumn<QString>("runFile");
        QTest::addColumn<QString>("name");
        QTest::newRow("letter") << "/runs/chainA.run" << "chainA1";
        QTest::newRow("digit") << "/runs/chain2.run" << "chain3";
        QTest::newRow("nine") << "/runs/chain9.run" << "chain10";
        QTest::newRow("zero") << "/runs/run0.run" << "run1";
        QTest::newRow("no directory") << "test.run" << "test1";
        // The whole trailing number goes up, not its last digit alone.
        QTest::newRow("ninety-nine") << "/runs/RUN_reference_99.run" << "RUN_reference_100";
        QTest::newRow("ten") << "/runs/run10.run" << "run11";
        QTest::newRow("leading zero") << "/runs/run09.run" << "run10";
    }

    void rerunName()
    {
        QFETCH(QString, runFile);
        QFETCH(QString, name);
        QCOMPARE(::rerunName(runFile), name);
    }

    // A number whose run file already stands beside the reopened one is
    // passed over, so that the proposal replaces no earlier run.
    void rerunNameSkipsRunsThatExist()
    {
        QTemporaryDir here;
        for (const char *taken : {"RUN_reference_100.run", "RUN_reference_101.run"}) {
            QFile f(here.filePath(taken));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(::rerunName(here.filePath("RUN_reference_99.run")), QString("RUN_reference_102"));
    }

    // From the file the user picks to the summary's path.
    void summaryPath_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("summary");
        for (const char *picked : {"/runs/alpha.txt", "/runs/alpha_pred.txt", "/runs/alpha_tto_fix.txt",
                                   "/runs/alpha_predep.txt", "/runs/alpha_HeZoned.txt", "/runs/alpha.run"})
            QTest::newRow(picked) << picked << "/runs/alpha.txt";
        QTest::newRow("underscore in the name") << "/runs/my_run.txt" << "/runs/my_run.txt";
        QTest::newRow("companion of my_run") << "/runs/my_run_43HeDiff.txt" << "/runs/my_run.txt";
        QTest::newRow("run file of my_run") << "/runs/my_run.run" << "/runs/my_run.txt";
        QTest::newRow("underscore in a directory") << "/data_set/alpha_LLo.txt" << "/data_set/alpha.txt";
        QTest::newRow("short tail kept") << "/runs/alpha_pred_v2.txt" << "/runs/alpha_pred_v2.txt";
        QTest::newRow("longer tail cut") << "/runs/alpha_pred_old.txt" << "/runs/alpha_pred.txt";
    }

    void summaryPath()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, summary);
        QCOMPARE(summaryPathFor(chosen), summary);
    }

    // The profile run's summary: header, prior echo into a prior file, the
    // reference samples as the sampler wrote them, and the chain's length.
    void readsASavedSummary()
    {
        ReplotSummary s;
        QString problem;
        const QString path = QString(TEST_DATA_DIR) + "/results/run_profile/CorvaneSummary.txt";
        QVERIFY2(readReplotSummary(path, &s, &problem), qPrintable(problem));
        QCOMPARE(s.runName, QString("Corvane"));
        QCOMPARE(s.samples.size(), 2);
        QCOMPARE(s.samples.at(0).path, QString("data/apatite_top.txt"));
        QCOMPARE(s.samples.at(0).depth, 1000.0f);
        QCOMPARE(s.samples.at(1).kinValueErr, 0.1f);
        QCOMPARE(s.samples.at(1).predep, 1);
        QCOMPARE(s.samples.at(1).sampleFT, 1);
        QCOMPARE(s.hierarchy, 0);
        // The prior dialog and a later run read the echo back as the prior.
        QCOMPARE(s.priorLines, (QStringList{"3", "120 20 100 50 10 0 0", "40 30 60 -40", "10 5", "1 20 10 5 2", "0"}));
        PriorFileContents prior;
        QString why;
        QVERIFY2(parsePriorLines(s.priorLines, 1, prior, &why), qPrintable(why));

        // A constraint given no time range comes back as typed, 0, not as
        // the -0.001 the sampler lists it with.
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray fixedTime = original.readAll().replace("40.000000 30.000000 60.000000 40.000000 0.000000",
                                                                "40.000000 -0.001000 60.000000 40.000000 0.000000");
        const QString copy = dir->filePath("fixed_time.txt");
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(fixedTime) == fixedTime.size());
        out.close();
        ReplotSummary t;
        QVERIFY2(readReplotSummary(copy, &t, &problem), qPrintable(problem));
        QCOMPARE(t.priorLines.value(2), QString("40 0 60 -40"));
        QVERIFY(s.hasReference);
        QCOMPARE(s.nzr1, 1);
        QCOMPARE(s.nzr2, 0);
        QCOMPARE(s.elevationDiff, 1.0f);
        QVERIFY(s.hasDoHyp && s.hasGradient);
        QCOMPARE(s.chainLines, 867 - 44);
        QVERIFY(!s.samples.at(0).ageProfile);
    }

    void refusesDamagedSummaries_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("why");
        const QByteArray header = "r\n1\ns.txt : 0 : 0\n0.1 0 0 0 0 0\n";
        QTest::newRow("empty") << QByteArray() << "line 1" << "run name";
        QTest::newRow("more samples than a run holds") << QByteArray("r\n51\n") << "line 2" << "1 to 50";
        QTest::newRow("no sample") << QByteArray("r\n0\n") << "line 2" << "1 to 50";
        QTest::newRow("sample numbers short") << QByteArray("r\n1\ns.txt : 0 : 0\n0.1 0 0\n") << "line 4"
                                              << "six numbers";
        QTest::newRow("no prior echo") << header + "HIERACHICAL 0\n" << "line 6" << "Setting tt points 1";
        QTest::newRow("no chain end")
            << header + "HIERACHICAL 0\nSetting tt points 1 = 1\n1 2 3 4 0\nSetting tt points 2 = 1\nCHAIN 1 2 3\n1\n"
            << "line 11" << "CHAIN END";
        // Header values no run writes: each would size the replot's arrays
        // or overflow the sums made of it.
        const auto withSamples = [](const QByteArray &numbers) {
            return "r\n2\na.txt : 0 : 0\nb.txt : 0 : 0\n" + numbers + "\n0.1 0 0 0 0 0\n";
        };
        const auto withEcho = [&](const QByteArray &points, const QByteArray &echo) {
            return header + "HIERACHICAL 0\nSetting tt points 1 = " + points + "\n1 2 3 4 0\n" + echo +
                   "Setting tt points 2 = 1\nCHAIN 1\nCHAIN END\n";
        };
        QTest::newRow("point count that overflows") << withEcho("2147483647", "") << "line 6"
                                                    << "the number of history points \"2147483647\"";
        QTest::newRow("negative point count") << withEcho("-5", "") << "line 6" << "from 1 to 99999";
        QTest::newRow("1e6 He analyses") << withSamples("0.1 1000000 0 0 0 0") << "line 5"
                                         << "the number of He analyses \"1000000\" should be a whole number from 0 to 30";
        QTest::newRow("nan kinetic error") << withSamples("nan 0 0 0 0 0") << "line 5" << "kinetic-parameter error";
        QTest::newRow("predepositional code 9") << withSamples("0.1 0 9 0 0 0") << "line 5" << "predepositional code";
        QTest::newRow("placeholder flag 7") << QByteArray("r\n1\ns.txt : 0 : 7\n") << "line 3" << "placeholder flag";
        QTest::newRow("elevation inf") << QByteArray("r\n1\ns.txt : inf : 0\n") << "line 3" << "the elevation";
        QTest::newRow("hierarchy code 9") << header + "HIERACHICAL 9\n" << "line 5" << "the hierarchy code";
        QTest::newRow("reference sample 1000") << withEcho("1", "Reference samples 1000 0 1.0 1\n") << "line 8"
                                               << "the upper reference sample \"1000\" should be a whole number from 0 to 0";
        QTest::newRow("reference sample -5000") << withEcho("1", "Reference samples 0 -5000 1.0 1\n") << "line 8"
                                                << "the lower reference sample";
        QTest::newRow("hypsometry count 1e9") << withEcho("1", "DoHyp 1 1000000000\n") << "line 8"
                                              << "the number of hypsometric points";
        QTest::newRow("NUL byte") << QByteArray("r\n1\ns.txt : 0 : 0\n0.1 0 \0 0 0 0\n", 32) << "line 4"
                                  << "holds a NUL byte";
    }

    void refusesDamagedSummaries()
    {
        checkRefusal("bad.txt", [](const QString &path, QString *problem) {
            ReplotSummary summary;
            return readReplotSummary(path, &summary, problem);
        });
    }

    // A summary too large to read whole (2 GiB, sparse: no disk is used) is
    // refused for its size, not for the run name an empty read lacks.
    void tooLargeASummaryIsRefusedForItsSize()
    {
        const QString path = write("huge.txt", "r\n");
        QVERIFY(QFile::resize(path, qint64(1) << 31));
        ReplotSummary summary;
        QString problem;
        QVERIFY(!readReplotSummary(path, &summary, &problem));
        QCOMPARE(problem, QString("Cannot read %1: at 2147483648 bytes it is too large to read whole.").arg(path));
    }

    // A forward model's chain is its "CHAIN" line alone.
    void forwardModelSummaryHasAChainOfOne()
    {
        const QString path = write("f.txt", "r\n1\ns.txt : 0 : 0\n0.1 0 0 0 0 0\nHIERACHICAL 2\nSetting tt points 1 = 1\n"
                                            "1 2 3 4 0\nSetting tt points 2 = 1\nCHAIN 1 1 0\nCHAIN END\nSample ID 0\n"
                                            "AGEPROFILE\n");
        ReplotSummary s;
        QString problem;
        QVERIFY2(readReplotSummary(path, &s, &problem), qPrintable(problem));
        QCOMPARE(s.chainLines, 1);
        QCOMPARE(s.hierarchy, 2);
        QVERIFY(s.samples.at(0).ageProfile);
        QVERIFY(!s.hasReference);
    }

    // Step-heating companions: text blocks give their step counts, binary
    // ones mark their samples; an Ar file whose first block is not sample 0
    // marks none.
    void stepHeatingCompanions()
    {
        QVector<int> steps;
        bool binary = true;
        QString problem;
        const QString text = write("t.txt", "Sample 0 2\na\nb\nSample 1 3\na\nb\nc\n");
        QVERIFY(scanStepHeatingFile(text, StepHeatingKind::He43, 2, true, &steps, &binary, &problem));
        QVERIFY(!binary);
        QCOMPARE(steps, QVector<int>({2, 3}));

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setByteOrder(QDataStream::LittleEndian);
            out << qint32(1) << qint32(1) << qint32(0) << qint32(0);
            for (int i = 0; i < 12; ++i) out << double(i);
            out << qint32(-42) << qint32(0);
        }
        const QString he = write("he.bin", bytes);
        QVERIFY(scanStepHeatingFile(he, StepHeatingKind::He43, 2, true, &steps, &binary, &problem));
        QVERIFY(binary);
        QCOMPARE(steps, QVector<int>({0, 1}));
        QVERIFY(scanStepHeatingFile(he, StepHeatingKind::Ar, 2, true, &steps, &binary, &problem));
        QCOMPARE(steps, QVector<int>({0, 0}));

        QVector<int> osl;
        const QString lum = write("osl.txt", "MEAN 1 2\nx\ny\nMEAN 7 1\nz\n");
        QVERIFY(scanLuminescenceSummary(lum, 2, &osl, &problem));
        QCOMPARE(osl, QVector<int>({0, 2}));
        QVERIFY(!scanLuminescenceSummary(dir->filePath("none.txt"), 2, &osl, &problem));
        QVERIFY(problem.contains("none.txt"));
    }
};

QTEST_MAIN(RunFileReaderTest)
#include "test_run_file_reader.moc"
