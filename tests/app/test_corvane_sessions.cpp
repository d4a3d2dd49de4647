// Two Corvane sessions on one data folder and one run name. A question
// before a save waits for its answer while the other session saves its own
// run under the same names: the answer agreed to the files the question
// named, as they were then, so the save asks again, naming the other
// session's run, before it replaces anything. Whatever the answers, no saved
// run of either session is replaced without a question that named it, and
// every run's set stays findable under its name.
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

#include "run_test_support.h"
#include "scripted_prompts.h"

namespace {

using Button = QMessageBox::StandardButton;

QByteArray bytes(const QString &path)
{
    return ScratchSession::readFile(path);
}


// The user's answers; the first replace question the test arms runs
// `meanwhile` (the other session's save) before it is answered.
class PromptsWhileAnotherSessionSaves : public ScriptedPrompts
{
public:
    std::function<void()> meanwhile;
    bool atRerunQuestion = false; // run `meanwhile` at the question before a new run instead

    Button question(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                    Button def) override
    {
        if (meanwhile && !atRerunQuestion && isReplaceQuestion(text)) std::exchange(meanwhile, nullptr)();
        return ScriptedPrompts::question(parent, title, text, buttons, def);
    }
    Button questionWithButtonTexts(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                                   Button def, const QMap<Button, QString> &texts) override
    {
        if (meanwhile && atRerunQuestion) std::exchange(meanwhile, nullptr)();
        return ScriptedPrompts::questionWithButtonTexts(parent, title, text, buttons, def, texts);
    }
    QStringList replaceQuestions() const
    {
        QStringList texts;
        for (const AskedQuestion &q : asked)
            if (q.kind == "question" && isReplaceQuestion(q.text)) texts << q.text;
        return texts;
    }
};

} // namespace

class CorvaneSessionsTest : public RunTestCase
{
    Q_OBJECT

    QString out() const { return session.workPath("data"); }

    // A run `r` of the given iterations whose outputs (summary, predictions,
    // density grid, oldest tracks and run file) each carry `marker`.
    void run(MainWindow &w, int burnin, int postburn, const QByteArray &marker)
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, burnin, postburn, 3);
        w.runData.hasRunNameDialog = true;
        w.runData.runName = "r";
        w.runSampler = markedFixtureSampler(session, "run_one", marker);
        w.RunAction->trigger();
    }

    // Session B: a second Corvane, a process of its own on the same folder,
    // runs `r` (120 and 320 iterations), is asked about the run saved there,
    // answers Yes and saves its set, then ends. What its question said, or a
    // text saying what went wrong.
    QString anotherSessionSaves()
    {
        const QString said = session.workPath("B-asked.txt");
        QFile::remove(said);
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(120); // a child that hangs ends, and the test says so
            int status = 1;
            {
                ScriptedPrompts prompts;
                prompts.acceptUnscriptedMessages = true;
                prompts.checkAllUsed = false;
                prompts.answerQuestion(QMessageBox::Yes);
                MainWindow b;
                run(b, 120, 320, "session B");
                ScratchSession::writeFile(said, prompts.lastMessage("question").toUtf8());
                if (bytes(out() + "/r.txt").endsWith("session B\n")) status = 0;
            }
            ::_exit(status);
        }
        int status = -1;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return QString("session B did not save its run (status %1)").arg(status);
        return QString::fromUtf8(bytes(said));
    }

private slots:
    void cleanup() { QUITALL = 0; }

    // Session A saved its first run of `r`; its question before its run's
    // save replaces that run waits (at the end of its second run, at the
    // rerun question's Save, at Exit) while session B saves its own run of
    // `r` there. A Yes to the first question asks again, naming B's run; No
    // to either keeps B's set byte for byte (through A's Exit too), and A's
    // results stay in its folder. The same when B saves while the rerun
    // question itself waits: the question after Save names B's run at once.
    void anotherSessionsSaveWhileTheQuestionWaitsIsAskedAbout_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second"); // NoButton: no second question
        for (const char *where : {"end of run", "rerun question's Save", "Exit"}) {
            QTest::addRow("%s: Yes, then Yes", where) << where << int(QMessageBox::Yes) << int(QMessageBox::Yes);
            QTest::addRow("%s: Yes, then No", where) << where << int(QMessageBox::Yes) << int(QMessageBox::No);
            QTest::addRow("%s: No", where) << where << int(QMessageBox::No) << int(QMessageBox::NoButton);
        }
        QTest::addRow("while the rerun question waits: Yes")
            << "rerun question" << int(QMessageBox::Yes) << int(QMessageBox::NoButton);
        QTest::addRow("while the rerun question waits: No")
            << "rerun question" << int(QMessageBox::No) << int(QMessageBox::NoButton);
    }
    void anotherSessionsSaveWhileTheQuestionWaitsIsAskedAbout()
    {
        QFETCH(QString, where);
        QFETCH(int, first);
        QFETCH(int, second);
        const bool replaced = first == QMessageBox::Yes && second != QMessageBox::No;
        QHash<QString, QByteArray> savedByB;
        QString askedB;
        QStringList askedA; // A's replace questions from the one B's save waited for on
        QString folderA;
        QByteArray secondOfA; // the summary of A's second run, whose save is asked about
        bool everyAnswerTaken = false;
        {
            PromptsWhileAnotherSessionSaves prompts;
            // The saved-output notices; a question at Exit answered No.
            prompts.acceptUnscriptedMessages = true;
            std::unique_ptr<MainWindow> a(new MainWindow);
            folderA = MyDir;
            run(*a, 100, 300, "session A, run 1");
            QVERIFY(bytes(out() + "/r.txt").endsWith("session A, run 1\n"));
            QCOMPARE(prompts.replaceQuestions().size(), 0);
            const auto answerAsked = [&] {
                prompts.answerQuestion(Button(first));
                if (second != QMessageBox::NoButton) prompts.answerQuestion(Button(second));
            };
            const auto bSaves = [&] {
                askedB = anotherSessionSaves();
                savedByB = folderDigests(out());
            };
            // B saves while the question about the second run's save waits;
            // or that question is answered No, and B saves during one to come.
            if (where == "end of run") {
                prompts.meanwhile = bSaves;
                answerAsked();
            } else {
                prompts.answerQuestion(QMessageBox::No);
            }
            prompts.asked.clear();
            run(*a, 110, 310, "session A, run 2");
            secondOfA = bytes(MyDir + "/CorvaneSummary.txt");
            if (where != "end of run") {
                prompts.meanwhile = bSaves;
                prompts.asked.clear();
            }
            if (where.startsWith("rerun question")) {
                prompts.atRerunQuestion = where == "rerun question";
                prompts.answerQuestion(QMessageBox::Save);
                answerAsked();
                run(*a, 130, 330, "session A, run 3");
                // Saved, the results let the third run start.
                QCOMPARE(logLines(*a).filter("Run not started").isEmpty(), replaced);
            }
            if (where == "Exit") answerAsked();
            a.reset(); // Exit
            askedA = prompts.replaceQuestions();
            everyAnswerTaken = prompts.allAnswered();
            prompts.checkAllUsed = false; // said below, after what was asked
        }
        QVERIFY2(!savedByB.isEmpty(), "session B never saved");
        // B was asked about A's first run, named as a saved run with its iterations.
        QVERIFY2(askedB.contains(QRegularExpression("Of run r, saved [0-9-]+ [0-9:]+, 100 burn-in and 300 "
                                                    "post-burn-in iterations:\n  " +
                                                    QRegularExpression::escape(out() + "/r.txt"))),
                 qPrintable(askedB));
        QVERIFY(savedByB.contains("r_OldestTrack.txt") && savedByB.contains("r_pred.txt") && savedByB.contains("r.run"));

        // A's question waited naming A's first run; asked after B's save, it
        // names B's run, as another session's, with every file of it.
        const QRegularExpression namesB("Of run r, saved [0-9-]+ [0-9:]+, 120 burn-in and 320 post-burn-in "
                                        "iterations:\n  ");
        const QString said = askedA.join("\n----\n");
        QVERIFY2(!askedA.isEmpty(), "A asked nothing");
        if (where == "rerun question") {
            QVERIFY2(askedA.first().contains(namesB), qPrintable(said));
        } else {
            QVERIFY2(askedA.first().contains("100 burn-in and 300 post-burn-in iterations (this session):\n"),
                     qPrintable(said));
            if (first == QMessageBox::Yes) {
                QVERIFY2(askedA.size() >= 2 && askedA.at(1).contains(namesB), qPrintable(said));
                for (const char *name : {"r.txt", "r_pred.txt", "r_tto_fix.txt", "r_OldestTrack.txt", "r.run"})
                    QVERIFY2(askedA.at(1).contains(out() + '/' + name + '\n'), qPrintable(name + ("\n" + said)));
            } else {
                QVERIFY2(askedA.size() == 1 || !askedA.at(1).contains("(this session)"), qPrintable(said));
            }
        }
        QVERIFY2(everyAnswerTaken, qPrintable("A was asked less than the test answers:\n" + said));
        if (!replaced) {
            // B's set byte for byte; A's results kept in A's folder, and its
            // question at Exit (when it came to one) named B's run.
            QCOMPARE(folderDigests(out()), savedByB);
            QCOMPARE(bytes(folderA + "/r.txt"), secondOfA);
            if (where != "Exit" || first == QMessageBox::Yes) QVERIFY2(askedA.last().contains(namesB), qPrintable(said));
            return;
        }
        QCOMPARE(bytes(out() + "/r.txt"), secondOfA);
        QVERIFY(textLines(out() + "/r.run").value(3).startsWith("110 310 3 "));
        QCOMPARE(bytes(out() + "/r_OldestTrack.txt"), QByteArray("session A, run 2 OldestTrack.txt\n"));
    }
};

QTEST_MAIN(CorvaneSessionsTest)
#include "test_corvane_sessions.moc"
