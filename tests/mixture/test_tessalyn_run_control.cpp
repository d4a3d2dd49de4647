// Quitting during a run and what a run replaces: every way out asks before
// it stops a run of either mixture, and quits only once the run has ended;
// a cancelled run's partial outputs are saved under names of their own and
// never mix with a complete set; a rerun asks before it replaces the last
// run's results that no save has taken yet, and a run saved there is
// replaced at the end of the session only when the user says so.
#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>

#include <functional>

#include "mainwindow.h"
#include "normal_mixture.h"
#include "scripted_prompts.h"
#include "skew_mixture.h"
#include "results_window.h"
#include "tessalyn_test_support.h"
#include "tessalynnormdialog.h"
#include "tessalynskewdialog.h"

namespace {

// A skew run of 60 iterations, as the tiny normal run's file asks.
const int kIterations = 60;

const char *const kQuitQuestion =
    "A run is going on. It is stopped first, as \"Cancel\" stops it, and Tessalyn quits once the run has "
    "ended.\n\nStop the run and quit?";

// The outputs both mixtures write, beside the data file under its stem.
const QStringList kSetFiles = {"TESSALYN_LL", "TESSALYN_MAP", "SampledAges.txt"};

} // namespace

class TessalynRunControlTest : public QObject, MainWindowFixture
{
    Q_OBJECT

    // What the test does when the run shows the iteration: once per request.
    int actAtIteration = -1;
    std::function<void()> act;

    QString data() const { return work->path("data/site4.txt"); }
    QString besideData(const QString &name) const { return work->path("data/site4" + name); }

    void newWindow()
    {
        window.reset(new MainWindow);
        window->show();
        connect(window.get(), &MainWindow::progressDialogOpened, this, [this](QProgressDialog *dialog) {
            connect(dialog->findChild<QProgressBar *>(), &QProgressBar::valueChanged, dialog, [this](int value) {
                if (value != actAtIteration)
                    return;
                actAtIteration = -1;
                act();
            });
        });
    }

    void atIteration(int iteration, std::function<void()> action)
    {
        actAtIteration = iteration;
        act = std::move(action);
    }

    void loadAndChoose(bool normal)
    {
        QVERIFY(window->loadFile(data()));
        choose(normal);
    }
    void choose(bool normal)
    {
        if (normal)
            window->MixNormalAction->trigger();
        else
            window->MixSkewAction->trigger();
        QCOMPARE(window->NORM, normal);
        // OK: the user leaves the parameter dialog (the skew one is modal).
        if (normal)
            window->normDialog->WriteParams();
        else
            window->skewDialog->WriteParams();
        QVERIFY(!parameterDialog(normal)->isVisible());
    }

    bool completed(bool normal) const
    {
        return normal ? NormRunStatus == NORM_RUN_COMPLETED : SkewLastRunStatus == SKEW_RUN_COMPLETED;
    }

    QDialog *parameterDialog(bool normal) const
    {
        return normal ? static_cast<QDialog *>(window->normDialog) : static_cast<QDialog *>(window->skewDialog);
    }

    void clickCancel()
    {
        QPushButton *cancel = pDialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    }

    QMap<QString, QByteArray> filesBesideData() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : kSetFiles)
            files[name] = readFileBytes(besideData(name));
        return files;
    }

    QString log() const { return window->textEdit->toPlainText(); }

    // The md5 of every file in folder, by name.
    static QMap<QString, QByteArray> md5sIn(const QString &folder)
    {
        QMap<QString, QByteArray> sums;
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            sums[name] = QCryptographicHash::hash(readFileBytes(folder + "/" + name), QCryptographicHash::Md5).toHex();
        return sums;
    }
    // Runs the chosen mixture to its end, or cancels it at iteration 20.
    void runOnce(bool normal, bool cancelled)
    {
        choose(normal);
        if (cancelled)
            atIteration(20, [this] { clickCancel(); });
        window->MixRunAction->trigger();
        QCOMPARE(ICANCEL, cancelled ? 1 : 0);
        if (!cancelled)
            QVERIFY(completed(normal));
    }

private slots:
    void initTestCase() { isolate(); }

    void init()
    {
        work.reset(new ScratchWorkingDir);
        QVERIFY(writeTinyRunFiles(work->path()));
        newWindow();
    }

    void cleanup()
    {
        actAtIteration = -1;
        closeWindow();
    }

    // Every way out during a run of either mixture asks first: Yes stops the
    // run there, as Cancel does, and the window closes once it has ended; No
    // lets the run go on to its end. While it runs, only Exit is offered and
    // the other windows take no input.
    void everyWayOutDuringARunAsksFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("normal");
        QTest::addColumn<bool>("stop");
        for (const char *way : {"close button", "Ctrl+Q", "Ctrl+Q in the progress dialog", "File > Exit"})
            for (bool normal : {true, false})
                for (bool stop : {true, false})
                    QTest::addRow("%s, %s, %s", way, normal ? "normal" : "skew-t", stop ? "Yes" : "No")
                        << QString(way) << normal << stop;
    }
    void everyWayOutDuringARunAsksFirst()
    {
        QFETCH(QString, way);
        QFETCH(bool, normal);
        QFETCH(bool, stop);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.answerQuestion(stop ? QMessageBox::Yes : QMessageBox::No);
        loadAndChoose(normal);
        window->plotRadialAction->trigger();
        QPointer<QWidget> plot = window->plot1;
        QVERIFY(plot && plot->isVisible());
        // In the post-burn-in, once the sampled ages are being written.
        const int askedAt = 33;
        bool heldWhileAsked = false;
        atIteration(askedAt, [&] {
            heldWhileAsked = window->menuBar()->isEnabled() && window->fileMenu->menuAction()->isEnabled() &&
                             window->exitAction->isEnabled() && !window->MixRunAction->isEnabled() &&
                             !window->openAction->isEnabled() && !window->MixNormalAction->isEnabled() &&
                             !window->MixSkewAction->isEnabled() && !plot->isEnabled() &&
                             pDialog->windowModality() == Qt::NonModal;
            if (way == "close button") {
                window->windowHandle()->close();
            } else if (way == "Ctrl+Q") {
                QApplication::setActiveWindow(window.get());
                QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
            } else if (way == "Ctrl+Q in the progress dialog") {
                QApplication::setActiveWindow(pDialog);
                QTest::keyClick(pDialog, Qt::Key_Q, Qt::ControlModifier);
            } else {
                window->exitAction->trigger();
            }
        });
        window->MixRunAction->trigger();

        QVERIFY(heldWhileAsked);
        QCOMPARE(prompts.count("question"), 1);
        QCOMPARE(prompts.last("question")->title, QString("Quit Tessalyn"));
        QCOMPARE(prompts.last("question")->text, QString(kQuitQuestion));
        QCOMPARE(window->isVisible(), !stop);
        QCOMPARE(ICANCEL, stop ? 1 : 0);
        QCOMPARE(completed(normal), !stop);
        const QString cancelled = QString("Run cancelled: stopped at iteration %1 of %2; its outputs are partial.")
                                      .arg(askedAt)
                                      .arg(kIterations);
        QCOMPARE(log().contains(cancelled), stop);
        if (stop) {
            // Closed as Exit closes: the partial outputs went beside the data
            // under names that say so, their log first saying where the run
            // stopped.
            QVERIFY(QFile::exists(besideData("Partial_SampledAges.txt")));
            QVERIFY(!QFile::exists(besideData("SampledAges.txt")));
            QVERIFY(readText(besideData(normal ? "Partial_Tessalyn_Norm.txt" : "Partial_Tessalyn_Skew.txt"))
                        .startsWith(QString("Run cancelled: stopped at iteration %1 of %2; this run's files are "
                                            "partial.\n")
                                        .arg(askedAt)
                                        .arg(kIterations)));
            return;
        }
        QVERIFY(window->MixRunAction->isEnabled());
        QVERIFY(window->openAction->isEnabled());
        QVERIFY(plot->isEnabled());
    }

    // A complete run of an earlier session is beside the data file; this
    // session's run of the same mixture is cancelled. Its save asks nothing:
    // the partial outputs go under names of their own, their log saying
    // where the run stopped, and the complete set stays whole, so that no
    // name holds files of two runs. A later cancelled run asks before it
    // replaces that partial set, naming it: No keeps every file byte for
    // byte, Yes lets the new partial outputs replace the earlier partial ones.
    void aCancelledRunsSaveOffersToKeepTheCompleteSet_data()
    {
        QTest::addColumn<bool>("normal");
        QTest::addColumn<bool>("replace");
        for (bool normal : {true, false})
            for (bool replace : {false, true})
                QTest::addRow("%s, %s", normal ? "normal" : "skew-t", replace ? "Yes" : "No") << normal << replace;
    }
    void aCancelledRunsSaveOffersToKeepTheCompleteSet()
    {
        QFETCH(bool, normal);
        QFETCH(bool, replace);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        loadAndChoose(normal);
        window->MixRunAction->trigger();
        QVERIFY(completed(normal));
        window->exitAction->trigger();
        const QMap<QString, QByteArray> complete = filesBesideData();
        for (const QByteArray &bytes : complete)
            QVERIFY(!bytes.isEmpty());
        const QString own = normal ? "Tessalyn_Norm_" : "Tessalyn_Skew_";
        const QStringList ownSet = {own + "MAP", own + "LL", own + "SampledAges.txt"};
        QMap<QString, QByteArray> completeOwn;
        for (const QString &name : ownSet)
            completeOwn[name] = readFileBytes(besideData(name));

        const auto cancelledRunAt = [&](int iteration) {
            newWindow();
            loadAndChoose(normal);
            atIteration(iteration, [this] { clickCancel(); });
            window->MixRunAction->trigger();
            QCOMPARE(ICANCEL, 1);
        };
        cancelledRunAt(33);
        const QByteArray partialAges = readFileBytes(session("SampledAges.txt"));
        QVERIFY(!partialAges.isEmpty());
        prompts.asked.clear();
        window->exitAction->trigger();
        QCOMPARE(prompts.count("question"), 0);
        QCOMPARE(filesBesideData(), complete);
        for (const QString &name : ownSet)
            QVERIFY2(readFileBytes(besideData(name)) == completeOwn[name], qPrintable(name));
        QCOMPARE(readFileBytes(besideData("Partial_SampledAges.txt")), partialAges);
        QCOMPARE(readFileBytes(besideData("Partial_" + own + "SampledAges.txt")), partialAges);
        const QString partialLog = besideData(normal ? "Partial_Tessalyn_Norm.txt" : "Partial_Tessalyn_Skew.txt");
        QVERIFY(readText(partialLog).startsWith(
            QString("Run cancelled: stopped at iteration 33 of %1; this run's files are partial.\n").arg(kIterations)));
        QVERIFY2(log().contains("under names beginning \"" + besideData("Partial_") + "\""), qPrintable(log()));

        QMap<QString, QByteArray> before;
        for (const QString &name : QDir(work->path("data")).entryList(QDir::Files))
            before[name] = readFileBytes(work->path("data/" + name));
        cancelledRunAt(20);
        const QByteArray laterAges = readFileBytes(session("SampledAges.txt"));
        prompts.asked.clear();
        prompts.answerQuestion(replace ? QMessageBox::Yes : QMessageBox::No);
        window->exitAction->trigger();
        QCOMPARE(prompts.count("question"), 1);
        const QString question = prompts.last("question")->text;
        QVERIFY2(question.startsWith(QString("The %1 mixture run was cancelled (stopped at iteration 20 of %2); its "
                                             "outputs are partial")
                                         .arg(normal ? "normal" : "skew-t")
                                         .arg(kIterations)),
                 qPrintable(question));
        QVERIFY2(question.contains(besideData("Partial_SampledAges.txt") + "\n") &&
                     question.contains("Run cancelled: stopped at iteration 33 of"),
                 qPrintable(question));
        QVERIFY(!window->isVisible());
        QCOMPARE(filesBesideData(), complete);
        if (replace) {
            QCOMPARE(readFileBytes(besideData("Partial_SampledAges.txt")), laterAges);
        } else {
            QMap<QString, QByteArray> after;
            for (const QString &name : QDir(work->path("data")).entryList(QDir::Files))
                after[name] = readFileBytes(work->path("data/" + name));
            QCOMPARE(after, before);
            QVERIFY(QFile::exists(session("SampledAges.txt")));
        }
    }

    // An earlier session saved a complete run of the first mixture beside
    // the data file. This session runs the first mixture and then the other,
    // one of the two cancelled, the other complete, and exits agreeing to
    // replace: the cancelled run's files (its log, chains, models and
    // sampled ages) are saved under the partial names only and the complete
    // run's under the complete names only, byte for byte as the session
    // folder held them; the question says which set is partial; a cancelled
    // run of the first mixture leaves the earlier complete run's files as
    // they were, and a complete one replaces them.
    void eachRunIsSavedUnderItsOwnSetWhateverRanAfterIt_data()
    {
        QTest::addColumn<bool>("firstNormal");
        QTest::addColumn<bool>("firstCancelled");
        for (bool firstNormal : {true, false})
            for (bool firstCancelled : {true, false})
                QTest::addRow("%s %s, then %s %s", firstCancelled ? "cancelled" : "complete",
                              firstNormal ? "normal" : "skew-t", firstCancelled ? "complete" : "cancelled",
                              firstNormal ? "skew-t" : "normal")
                    << firstNormal << firstCancelled;
    }
    void eachRunIsSavedUnderItsOwnSetWhateverRanAfterIt()
    {
        QFETCH(bool, firstNormal);
        QFETCH(bool, firstCancelled);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.checkAllUsed = false;
        loadAndChoose(firstNormal);
        window->MixRunAction->trigger();
        QVERIFY(completed(firstNormal));
        window->exitAction->trigger();
        const QMap<QString, QByteArray> earlier = md5sIn(work->path("data"));

        newWindow();
        QVERIFY(window->loadFile(data()));
        runOnce(firstNormal, firstCancelled);
        runOnce(!firstNormal, !firstCancelled);
        const QMap<QString, QByteArray> working = md5sIn(session());
        prompts.asked.clear();
        prompts.answerQuestion(QMessageBox::Yes);
        window->exitAction->trigger();
        QVERIFY(!window->isVisible());
        const QMap<QString, QByteArray> saved = md5sIn(work->path("data"));

        const bool cancelledNormal = firstNormal == firstCancelled;
        const QString cancelledPrefix = cancelledNormal ? "Tessalyn_Norm" : "Tessalyn_Skew";
        const QString completePrefix = cancelledNormal ? "Tessalyn_Skew" : "Tessalyn_Norm";
        int cancelledFiles = 0, completeFiles = 0;
        const QByteArray nothing = QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5).toHex();
        for (auto it = working.begin(); it != working.end(); ++it) {
            const QString &name = it.key();
            if (it.value() == nothing) // holds no result and is not saved
                continue;
            if (name.startsWith(cancelledPrefix)) {
                ++cancelledFiles;
                QVERIFY2(saved.value("site4Partial_" + name) == it.value(), qPrintable("Partial_" + name));
                QVERIFY2(saved.value("site4" + name) == earlier.value("site4" + name),
                         qPrintable("the complete name of the cancelled run's " + name));
            } else if (name.startsWith(completePrefix)) {
                ++completeFiles;
                QVERIFY2(saved.value("site4" + name) == it.value(), qPrintable(name));
                QVERIFY2(!saved.contains("site4Partial_" + name), qPrintable("Partial_" + name));
            }
        }
        QVERIFY2(cancelledFiles >= 1 && completeFiles >= 2, qPrintable(QStringList(working.keys()).join(" ")));
        // The names both mixtures share hold the last run's, in its own set.
        const QString lastSet = firstCancelled ? "site4" : "site4Partial_";
        QCOMPARE(saved.value(lastSet + "SampledAges.txt"), working.value("SampledAges.txt"));
        QVERIFY(readText(besideData("Partial_" + cancelledPrefix + ".txt")).startsWith("Run cancelled: stopped at iteration 20 of "));
        QVERIFY(!readText(besideData(completePrefix + ".txt")).startsWith("Run cancelled"));
        // The earlier complete run of the first mixture: kept whole when
        // this session's run of it was cancelled.
        if (firstCancelled)
            for (auto it = earlier.begin(); it != earlier.end(); ++it)
                if (it.key().startsWith("site4" + cancelledPrefix))
                    QVERIFY2(saved.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(prompts.count("question"), 1);
        const QString asked = prompts.last("question")->text;
        const QString cancelledName = cancelledNormal ? "normal mixture" : "skew-t mixture";
        const QString completeName = cancelledNormal ? "skew-t mixture" : "normal mixture";
        QVERIFY2(asked.contains(QString("The %1 run was cancelled (stopped at iteration 20 of %2); its outputs are "
                                        "partial and are saved under names beginning \"%3\"")
                                    .arg(cancelledName)
                                    .arg(kIterations)
                                    .arg(besideData("Partial_"))) &&
                     asked.contains(QString("The %1 run's outputs are complete and are saved under names beginning "
                                            "\"%2\"")
                                        .arg(completeName, besideData(""))),
                 qPrintable(asked));
        QVERIFY2(log().contains("The partial results of the cancelled " + cancelledName + " run on " + data()) &&
                     log().contains("The results of the " + completeName + " run on " + data() + " are saved"),
                 qPrintable(log()));
    }

    // "Delete all files on quitting" drops a run's logs, but a cancelled
    // run's saved set keeps its log, which says that the set is partial.
    void aCancelledRunsSetKeepsItsLogWhenAllFilesAreDeleted_data()
    {
        QTest::addColumn<bool>("normal");
        QTest::newRow("normal") << true;
        QTest::newRow("skew-t") << false;
    }
    void aCancelledRunsSetKeepsItsLogWhenAllFilesAreDeleted()
    {
        QFETCH(bool, normal);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        loadAndChoose(normal);
        window->deleteAllFilesAction->trigger();
        atIteration(20, [this] { clickCancel(); });
        window->MixRunAction->trigger();
        QCOMPARE(ICANCEL, 1);
        window->exitAction->trigger();
        QVERIFY(QFile::exists(besideData("Partial_SampledAges.txt")));
        const QString partialLog = besideData(normal ? "Partial_Tessalyn_Norm.txt" : "Partial_Tessalyn_Skew.txt");
        QVERIFY2(readText(partialLog).startsWith("Run cancelled: stopped at iteration 20 of "), qPrintable(partialLog));
    }

    // A rerun of the mixture whose results no save has taken yet asks first:
    // Save puts them beside the data file and then runs, Discard lets the run
    // replace them, Cancel keeps them and runs nothing. The rerun is then
    // cancelled and the window closed, keeping every earlier file there.
    void aRerunAsksBeforeItReplacesUnsavedResults_data()
    {
        QTest::addColumn<bool>("normal");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("firstRunKept");
        for (bool normal : {true, false}) {
            const char *mixture = normal ? "normal" : "skew-t";
            QTest::addRow("%s, Save", mixture) << normal << int(QMessageBox::Save) << true << true;
            QTest::addRow("%s, Discard", mixture) << normal << int(QMessageBox::Discard) << true << false;
            QTest::addRow("%s, Cancel", mixture) << normal << int(QMessageBox::Cancel) << false << true;
        }
    }
    void aRerunAsksBeforeItReplacesUnsavedResults()
    {
        QFETCH(bool, normal);
        QFETCH(int, answer);
        QFETCH(bool, runs);
        QFETCH(bool, firstRunKept);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.checkAllUsed = false;
        loadAndChoose(normal);
        window->MixRunAction->trigger();
        QVERIFY(completed(normal));
        QMap<QString, QByteArray> first;
        for (const QString &name : kSetFiles)
            first[name] = readFileBytes(session(name));

        prompts.asked.clear();
        prompts.answerQuestion(QMessageBox::StandardButton(answer)).answerQuestion(QMessageBox::No);
        bool ran = false;
        atIteration(5, [&] {
            ran = true;
            clickCancel();
        });
        window->MixRunAction->trigger();
        const AskedQuestion rerun = prompts.asked.first();
        QCOMPARE(rerun.title, QString("Tessalyn"));
        QVERIFY2(rerun.text.startsWith("The last run's results were not saved; they are in " + session() + ": "),
                 qPrintable(rerun.text));
        QVERIFY2(rerun.text.contains("SampledAges.txt"), qPrintable(rerun.text));
        QVERIFY2(rerun.text.contains("Save them beside " + data() + " first?"), qPrintable(rerun.text));
        QCOMPARE(rerun.filter.toInt(), int(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel));
        // Each button is reached from the keyboard by a letter of its own.
        QStringList mnemonics;
        for (const QString &text : prompts.buttonTexts) {
            const int amp = text.indexOf('&');
            QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
            mnemonics << text.mid(amp + 1, 1).toLower();
        }
        QCOMPARE(mnemonics.size(), 3);
        QCOMPARE(mnemonics.removeDuplicates(), 0);
        QCOMPARE(ran, runs);
        if (!runs) {
            QVERIFY(log().contains("Run not started: the last run's results are kept in " + session() + "."));
            for (const QString &name : kSetFiles)
                QVERIFY2(readFileBytes(session(name)) == first[name], qPrintable(name));
        }
        window->exitAction->trigger();
        QVERIFY(!window->isVisible());
        QCOMPARE(filesBesideData() == first, firstRunKept);
    }

    // Run 1 is saved beside the data file at the rerun question; run 2
    // completes and the window closes, by each way out: the save asks before
    // it replaces run 1, naming it as this session's saved run with its
    // iterations. No keeps run 1's whole set byte for byte, Yes puts run 2's
    // there.
    void aRunSavedAtTheRerunQuestionIsReplacedOnlyAfterYes_data()
    {
        QTest::addColumn<bool>("normal");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("replace");
        for (bool normal : {true, false})
            for (const char *way : {"File > Exit", "close button", "Ctrl+Q"})
                for (bool replace : {false, true})
                    QTest::addRow("%s, %s, %s", normal ? "normal" : "skew-t", way, replace ? "Yes" : "No")
                        << normal << QString(way) << replace;
    }
    void aRunSavedAtTheRerunQuestionIsReplacedOnlyAfterYes()
    {
        QFETCH(bool, normal);
        QFETCH(QString, way);
        QFETCH(bool, replace);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.checkAllUsed = false;
        loadAndChoose(normal);
        window->MixRunAction->trigger();
        QVERIFY(completed(normal));
        prompts.answerQuestion(QMessageBox::Save);
        window->MixRunAction->trigger();
        QVERIFY(completed(normal));
        QMap<QString, QByteArray> run1;
        for (const QString &name : QDir(work->path("data")).entryList(QDir::Files))
            run1[name] = readFileBytes(work->path("data/" + name));
        QVERIFY(run1.contains("site4TESSALYN_MAP"));
        const QByteArray run2Map = readFileBytes(session("TESSALYN_MAP"));
        const QStringList run1Log = readText(besideData(normal ? "Tessalyn_Norm.txt" : "Tessalyn_Skew.txt")).split('\n');
        const int iterationsAt = run1Log.indexOf("No. of MCMC iterations, burn-in and thinning factor");
        QVERIFY(iterationsAt >= 0);

        // The user closes the post-run view first (the skew-t one is modal).
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != window.get() && qobject_cast<QDialog *>(top) && top->isVisible())
                top->close();
        prompts.asked.clear();
        prompts.answerQuestion(replace ? QMessageBox::Yes : QMessageBox::No);
        if (way == "File > Exit") {
            window->exitAction->trigger();
        } else if (way == "close button") {
            window->windowHandle()->close();
        } else {
            QApplication::setActiveWindow(window.get());
            QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        }
        QVERIFY(!window->isVisible());
        QCOMPARE(prompts.count("question"), 1);
        const QString question = prompts.last("question")->text;
        const QString heading = QString("Of an earlier %1 mixture run (saved by this session at ")
                                    .arg(normal ? "normal" : "skew-t");
        QVERIFY2(question.contains(heading), qPrintable(question));
        QVERIFY2(question.contains("MCMC iterations, burn-in and thinning factor " +
                                   run1Log.value(iterationsAt + 1).simplified()),
                 qPrintable(question));
        QVERIFY2(question.contains(besideData("TESSALYN_MAP") + "\n"), qPrintable(question));
        QMap<QString, QByteArray> after;
        for (const QString &name : QDir(work->path("data")).entryList(QDir::Files))
            after[name] = readFileBytes(work->path("data/" + name));
        if (replace) {
            QCOMPARE(after.value("site4TESSALYN_MAP"), run2Map);
            return;
        }
        QCOMPARE(after, run1);
        QVERIFY2(prompts.lastMessage("warning").contains("At your choice"), qPrintable(prompts.lastMessage("warning")));
    }
};

QTEST_MAIN(TessalynRunControlTest)
#include "test_tessalyn_run_control.moc"
