#pragma once
// A run's inputs made in a scratch working directory: the example sample (or
// samples of a profile) in a "data" folder there, and in the main window's
// working folder the run's file list naming them, the example prior and the
// MCMC settings the test chooses; and readers of what a run left behind.

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include "mainwindow.h"
#include "mcmcdialog.h"
#include "run_state.h"
#include "scratch_session.h"
#include "scripted_prompts.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h"
#include "zovez_plottt_io.h"

inline QString examplePath(const QString &name)
{
    return QString(EXAMPLES_DIR) + '/' + name;
}

inline QString runDataPath(const QString &name)
{
    return QString(TEST_DATA_DIR) + "/run/" + name;
}

// The globals a run reads, as a fresh program has them.
inline void resetRunGlobals()
{
    WindowsOpen = 0;
    ForwardRun = 0;
    HaveBrokenCrystals = 0;
    PredictIgnoredAtEnd = 0;
    BinaryOutput = 0;
    GraphicsFormat = 0;
    PlotTscale = Plottimescale = 1;
    PlotPlotscale = 0;
    PlotSingleTt = 0;
    Gradient = 0;
    GaussianProposalStore = 0;
    RejectComplexStore = 1;
    QUITALL = 0;
    PlotSwitch = 0;
    MyFontName = "Helvetica";
    MyFontSize = 10;
    MyFontWeight = 75;
    nzr1R = nzr2R = -1;
    PlotTimeMin = PlotTimeMax = PlotTempMin = PlotTempMax = -1;
    MinHeErrorScale = 1;
    MaxHeErrorScale = 100;
}

// A test case of the run control: each test in a fresh working directory
// with the run globals as a fresh program has them.
class RunTestCase : public QObject
{
    Q_OBJECT

protected:
    ScratchSession session;

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init()
    {
        session.freshWorkingDirectory();
        resetRunGlobals();
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }
};

// A test case of the main window after a run: each test in a fresh working
// directory with a fresh window and a prompt answerer of its own.
class WindowTestCase : public QObject
{
    Q_OBJECT

protected:
    ScratchSession session;
    QScopedPointer<MainWindow> w;
    QScopedPointer<ScriptedPrompts> prompts;

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init()
    {
        session.freshWorkingDirectory();
        resetRunGlobals();
        prompts.reset(new ScriptedPrompts);
        w.reset(new MainWindow);
    }
    void cleanup()
    {
        w.reset();
        prompts.reset();
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }
};

// Samples are named by their path relative to the working directory, so
// that what a run writes does not depend on where the scratch directory is.
inline void writeRunInputs(const ScratchSession &session, const QStringList &samples)
{
    QDir(session.workPath()).mkpath("data");
    QByteArray list;
    for (const QString &sample : samples) {
        const QString source = sample.startsWith('/') ? sample : examplePath(sample);
        const QString target = "data/" + QFileInfo(source).fileName();
        QFile::remove(session.workPath(target));
        QVERIFY(QFile::copy(source, session.workPath(target)));
        list += target.toLocal8Bit() + '\n';
    }
    QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("TRACKMCMCFILES.txt"), list));
    QFile::remove(ScratchSession::workingFile("MTdata.txt"));
    QVERIFY(QFile::copy(examplePath("MTdata.txt"), ScratchSession::workingFile("MTdata.txt")));
}

// The data files of the golden two-sample run file, and the run file itself
// beside them; the run file's path.
inline QString placeTwoSampleRun(const ScratchSession &session)
{
    writeRunInputs(session, {runDataPath("apatite_top.txt"), "apatite_ft_sample.txt"});
    const QString runFile = session.workPath("data/chain2.run");
    QFile::copy(runDataPath("two_samples.run"), runFile);
    return runFile;
}

// Opens the MCMC settings dialog as the user does and types the chain.
inline void setChain(MainWindow &w, int burnin, int postburn, int thinning)
{
    w.setRunAction->setEnabled(true);
    w.setRunAction->trigger();
    QVERIFY(w.MyMCMCDialog);
    w.MyMCMCDialog->BurninlineEdit->setText(QString::number(burnin));
    w.MyMCMCDialog->PostBurninlineEdit->setText(QString::number(postburn));
    w.MyMCMCDialog->ThinninglineEdit->setText(QString::number(thinning));
}

inline QStringList logLines(const MainWindow &w)
{
    return w.textEdit->toPlainText().split('\n');
}

inline QStringList textLines(const QString &path)
{
    QStringList lines = QString::fromLocal8Bit(ScratchSession::readFile(path)).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The kept records in the chain section of a run summary, one text each.
inline QStringList chainRecords(const QString &summary)
{
    QStringList records;
    bool inChain = false;
    plottt::ChainRecordAssembler assembler;
    for (const QString &line : textLines(summary)) {
        if (line.startsWith("CHAIN END")) break;
        if (line.startsWith("CHAIN ")) {
            inChain = true;
            continue;
        }
        QString record;
        if (inChain && assembler.take(line, record)) records << record;
    }
    return records;
}

// Iterations of the kept records in the chain section of a run summary.
inline QList<int> keptIterations(const QString &summary)
{
    QList<int> kept;
    for (const QString &record : chainRecords(summary)) kept << record.section(' ', 0, 0).toInt();
    return kept;
}

// The submenu entries' texts.
inline QStringList actionTexts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) out << a->text();
    return out;
}

// Stands in for the sampler with the outputs of a small real run made once
// (tests/data/results/<run>): the plots then read that run's files.
inline std::function<void(const SamplerArguments &)> fixtureSampler(const ScratchSession &, const QString &run)
{
    return [run](const SamplerArguments &) {
        const QString work = ScratchSession::workingFile();
        for (const char *name : {"CorvaneSummary.txt", "MCMC_tto_fix.txt"}) {
            QFile::remove(work + '/' + name);
            QFile::copy(QString(TEST_DATA_DIR) + "/results/" + run + '/' + name, work + '/' + name);
        }
    };
}

// The same, each output marked as a run's by `marker` (appended to the
// summary and the chain, written as the predictions and oldest tracks), so
// that a test tells which run a saved file holds; then `meanwhile` (another
// session's save, say).
inline std::function<void(const SamplerArguments &)> markedFixtureSampler(const ScratchSession &session,
                                                                         const QString &run, const QByteArray &marker,
                                                                         const std::function<void()> &meanwhile = {})
{
    const auto fixture = fixtureSampler(session, run);
    return [fixture, marker, meanwhile](const SamplerArguments &a) {
        fixture(a);
        for (const char *name : {"CorvaneSummary.txt", "MCMC_tto_fix.txt"}) {
            QFile file(ScratchSession::workingFile(name));
            if (file.open(QIODevice::Append)) file.write(marker + '\n');
        }
        for (const char *name : {"Corvane_predictions.txt", "OldestTrack.txt"})
            ScratchSession::writeFile(ScratchSession::workingFile(name), marker + ' ' + name + '\n');
        if (meanwhile) meanwhile();
    };
}

// The same, counting the runs that reached the sampler into *calls.
inline std::function<void(const SamplerArguments &)> countingFixtureSampler(const ScratchSession &session,
                                                                            const QString &run, int *calls)
{
    const auto fixture = fixtureSampler(session, run);
    return [fixture, calls](const SamplerArguments &a) {
        ++*calls;
        fixture(a);
    };
}

// The md5 of every file of a folder, by name.
inline QHash<QString, QByteArray> folderDigests(const QString &dir)
{
    QHash<QString, QByteArray> all;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        all[name] = QCryptographicHash::hash(ScratchSession::readFile(dir + '/' + name), QCryptographicHash::Md5).toHex();
    return all;
}

// The question before a run's save replaces files that hold something else.
inline bool isReplaceQuestion(const QString &text)
{
    return text.contains("These files exist already");
}
