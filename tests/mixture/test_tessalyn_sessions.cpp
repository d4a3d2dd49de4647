// Sessions that save runs on one data file: a session never replaces a saved
// run (another session's, an earlier session's, its own earlier run's, the
// user's files) without asking, and the question names the run each file
// holds; and a skew run and a normal run in one session keep their own
// outputs, none replaced by the other's. Whatever sessions and mixtures
// follow each other, every run's models and sampled ages stay findable under
// its mixture's own names, and a run's Corvane export is saved with its set.
#include <QAction>
#include <QCryptographicHash>
#include <QtTest>

#include <functional>
#include <utility>

#include "mainwindow.h"
#include "scripted_prompts.h"
#include "tessalyn_test_support.h"

// The answers of the user, while another session saves beside the data
// file as the first question waits for one.
class PromptsWhileAnotherSessionSaves : public ScriptedPrompts
{
public:
    std::function<void()> anotherSessionSaves;
    Button question(QWidget *parent, const QString &title, const QString &text, Buttons buttons, Button def) override
    {
        if (anotherSessionSaves)
            std::exchange(anotherSessionSaves, nullptr)();
        return ScriptedPrompts::question(parent, title, text, buttons, def);
    }
};

class TessalynSessionsTest : public QObject, MainWindowFixture
{
    Q_OBJECT

    QString data, stem;
    const QStringList runSet = {"TESSALYN_LL", "TESSALYN_MAP", "Tessalyn_Norm_02.txt", "Tessalyn_Norm.txt",
                                "SampledAges.txt"};

    // Each working file holds its run's name and its own.
    void makeRun(const QString &owner, const QStringList &names)
    {
        for (const QString &name : names)
            writeText(session(name), owner + " " + name);
    }
    // What one run leaves in the session folder, each file marked with the run.
    static QHash<QString, QString> runFiles(bool normal, const QString &run)
    {
        const QString mixture = normal ? "Tessalyn_Norm" : "Tessalyn_Skew";
        return {{"TESSALYN_MAP", mixtureModelText(normal, run + " MAP")},
                {"TESSALYN_LL", mixtureModelText(normal, run + " LL")},
                {"SampledAges.txt", run + " sampled ages\n"},
                {mixture + ".txt", run + " log\n"},
                {mixture + "_02.txt", run + " chain\n"}};
    }
    void runInSession(bool normal, const QString &run)
    {
        window->NORM = normal;
        window->Precleanupfiles();
        const QHash<QString, QString> files = runFiles(normal, run);
        for (auto it = files.begin(); it != files.end(); ++it)
            writeText(session(it.key()), it.value());
    }
    static QByteArray md5(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    }
    // The run's models, sampled ages and log are found beside the data file
    // under its mixture's own names, or with plain under the shared names.
    void verifyRunFindable(bool normal, const QString &run, bool plain, const QString &label) const
    {
        const QHash<QString, QString> files = runFiles(normal, run);
        const QString mixture = normal ? "Tessalyn_Norm_" : "Tessalyn_Skew_";
        const QStringList shared = {"TESSALYN_MAP", "TESSALYN_LL", "SampledAges.txt"};
        for (const QString &name : shared) {
            const QString own = mixture + QString(name).remove("TESSALYN_");
            QVERIFY2(md5(readFileBytes(stem + own)) == md5(files[name].toUtf8()), qPrintable(label + ": " + own));
            if (plain)
                QVERIFY2(md5(readFileBytes(stem + name)) == md5(files[name].toUtf8()), qPrintable(label + ": " + name));
        }
        const QString log = mixture.chopped(1) + ".txt";
        QVERIFY2(md5(readFileBytes(stem + log)) == md5(files[log].toUtf8()), qPrintable(label + ": " + log));
    }

    // Exits, answering the replace question with answer and any other box
    // with its default; what the question said.
    QString exitAnswering(ScriptedPrompts &answers, QMessageBox::StandardButton answer)
    {
        answers.acceptUnscriptedMessages = true;
        answers.checkAllUsed = false;
        answers.answerQuestion(answer);
        window->exitAction->trigger();
        return answers.lastMessage("question");
    }
    // The files a question lists under one run's heading ("Of an earlier
    // normal mixture run:\n"), which names the run in brackets before its colon.
    static QString filesOfRun(const QString &asked, const QString &heading)
    {
        const int from = asked.indexOf(QString(heading).chopped(2) + " (");
        if (from < 0)
            return QString();
        const int list = asked.indexOf("):\n", from) + 3;
        const int end = asked.indexOf(QRegularExpression("\n(Of an earlier|Not recognised|\n)"), list);
        return asked.mid(list, end < 0 ? -1 : end - list + 1);
    }
    // The heading of one run's files in a question: what it says of the run.
    static QString runOfHeading(const QString &asked, const QString &heading)
    {
        const int from = asked.indexOf(QString(heading).chopped(2) + " (");
        return from < 0 ? QString() : asked.mid(from, asked.indexOf("):\n", from) - from + 2);
    }

    QHash<QString, QString> besideTheData() const
    {
        QHash<QString, QString> all;
        for (const QString &name : QDir(QFileInfo(data).path()).entryList(QDir::Files | QDir::Hidden))
            all[name] = readText(QFileInfo(data).path() + "/" + name);
        return all;
    }

private slots:
    void initTestCase() { isolate(); }

    void init()
    {
        openWindow();
        QDir(work->path()).mkdir("data");
        data = work->path("data/A.txt");
        QVERIFY(copyFixture("site4.txt", data));
        QVERIFY(window->loadFile(data));
        stem = work->path("data/A");
    }

    void cleanup() { closeWindow(); }

    // Session X saved its run beside A.txt; session Y runs on A.txt too and
    // closes: it asks, naming X's files; No keeps X's run byte for byte (Y's
    // results stay in Y's folder, and the box says where), Yes replaces it.
    void anotherSessionsSavedRunIsAskedAbout_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("No keeps the other session's run") << false;
        QTest::newRow("Yes replaces it") << true;
    }
    void anotherSessionsSavedRunIsAskedAbout()
    {
        QFETCH(bool, replace);
        makeRun("X", runSet);
        window->exitAction->trigger();
        const QHash<QString, QString> saved = besideTheData();
        QCOMPARE(saved.value("ATESSALYN_MAP"), QString("X TESSALYN_MAP"));
        window.reset(new MainWindow);
        QVERIFY(window->loadFile(data));
        makeRun("Y", runSet);
        const QString folderY = session();
        ScriptedPrompts answers;
        answers.answerQuestion(replace ? QMessageBox::Yes : QMessageBox::No);
        if (!replace)
            answers.answerWarning();
        window->exitAction->trigger();
        const QString asked = answers.lastMessage("question");
        QVERIFY2(asked.contains("These files exist already and were not written by this run:\n") &&
                     asked.contains(stem + "TESSALYN_MAP\n") && asked.contains(folderY),
                 qPrintable(asked));
        if (replace) {
            QCOMPARE(readText(stem + "TESSALYN_MAP"), QString("Y TESSALYN_MAP"));
            return;
        }
        QCOMPARE(besideTheData(), saved);
        QCOMPARE(readText(folderY + "TESSALYN_MAP"), QString("Y TESSALYN_MAP"));
        QVERIFY2(answers.lastMessage("warning").contains("stay in " + folderY),
                 qPrintable(answers.lastMessage("warning")));
    }

    // Another session saves beside the data file while this session's
    // question waits: Yes agreed to the files as they were asked about, so a
    // file changed or made since is asked about again, and No then keeps
    // every file as it is.
    void filesChangedWhileTheQuestionWaitsAreAskedAboutAgain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a file asked about, changed since") << "TESSALYN_MAP";
        QTest::newRow("a file made since") << "Tessalyn_Norm_05.txt";
    }
    void filesChangedWhileTheQuestionWaitsAreAskedAboutAgain()
    {
        QFETCH(QString, name);
        makeRun("X", runSet);
        window->exitAction->trigger();
        window.reset(new MainWindow);
        QVERIFY(window->loadFile(data));
        makeRun("Y", runSet + QStringList{"Tessalyn_Norm_05.txt"});
        PromptsWhileAnotherSessionSaves answers;
        answers.anotherSessionSaves = [&] { writeText(stem + name, "Z " + name); };
        answers.answerQuestion(QMessageBox::Yes).answerQuestion(QMessageBox::No).answerWarning();
        window->exitAction->trigger();
        QCOMPARE(answers.count("question"), 2);
        QVERIFY2(answers.lastMessage("question").contains(stem + name + "\n"),
                 qPrintable(answers.messages("question").join("\n----\n")));
        QCOMPARE(readText(stem + name), "Z " + name);
        QCOMPARE(readText(stem + "Tessalyn_Norm_02.txt"), QString("X Tessalyn_Norm_02.txt"));
    }

    // A run this session saved beside the data file is a saved run like any
    // other: the session's next save of the same data file asks before it
    // replaces it, naming it as this session's; No keeps it byte for byte
    // (the new run's files stay in the session's folder), Yes replaces it.
    void thisSessionsOwnSavedRunIsAskedAbout_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("No keeps the first run") << false;
        QTest::newRow("Yes replaces it") << true;
    }
    void thisSessionsOwnSavedRunIsAskedAbout()
    {
        QFETCH(bool, replace);
        runInSession(true, "first");
        const QString other = work->path("data/B.txt");
        QVERIFY(copyFixture("site4.txt", other));
        QVERIFY(window->loadFile(other)); // saves the first run beside A.txt
        verifyRunFindable(true, "first", true, "the first run");
        const QHash<QString, QString> first = besideTheData();
        QVERIFY(window->loadFile(data));
        runInSession(true, "second");
        ScriptedPrompts answers;
        const QString asked = exitAnswering(answers, replace ? QMessageBox::Yes : QMessageBox::No);
        QCOMPARE(answers.count("question"), 1);
        const QString heading = runOfHeading(asked, "Of an earlier normal mixture run:\n");
        QVERIFY2(heading.contains("saved by this session at "), qPrintable(asked));
        QVERIFY2(filesOfRun(asked, "Of an earlier normal mixture run:\n").contains(stem + "TESSALYN_MAP\n"),
                 qPrintable(asked));
        if (replace) {
            verifyRunFindable(true, "second", true, "the second run");
            return;
        }
        QCOMPARE(besideTheData(), first);
        QVERIFY(QFile::exists(session("TESSALYN_MAP")));
        QVERIFY2(answers.lastMessage("warning").contains("At your choice") &&
                     !answers.lastMessage("warning").contains("cannot be saved"),
                 qPrintable(answers.lastMessage("warning")));
    }

    // A skew run, then a normal run on the same data file: both samplers
    // write the models and the sampled ages under one name; the skew run's
    // keep its mixture's prefix and both runs are saved at Exit. A later
    // skew run replaces the earlier skew run's only.
    void aSkewRunAndANormalRunKeepTheirOwnOutputs()
    {
        const QStringList shared = {"TESSALYN_MAP", "TESSALYN_LL", "TESSALYN_MON", "SampledAges.txt"};
        window->NORM = false;
        window->Precleanupfiles();
        makeRun("skew", shared + QStringList{"Tessalyn_Skew.txt", "Tessalyn_Skew_03.txt"});
        window->NORM = true;
        window->Precleanupfiles();
        makeRun("normal", shared + QStringList{"Tessalyn_Norm.txt", "Tessalyn_Norm_02.txt"});
        window->exitAction->trigger();
        for (const QString &name : shared)
            QCOMPARE(readText(stem + name), "normal " + name);
        QCOMPARE(readText(stem + "Tessalyn_Skew_MAP"), QString("skew TESSALYN_MAP"));
        QCOMPARE(readText(stem + "Tessalyn_Skew_LL"), QString("skew TESSALYN_LL"));
        QCOMPARE(readText(stem + "Tessalyn_Skew_MON"), QString("skew TESSALYN_MON"));
        QCOMPARE(readText(stem + "Tessalyn_Skew_SampledAges.txt"), QString("skew SampledAges.txt"));
        QCOMPARE(readText(stem + "Tessalyn_Skew_03.txt"), QString("skew Tessalyn_Skew_03.txt"));
        QCOMPARE(readText(stem + "Tessalyn_Norm_02.txt"), QString("normal Tessalyn_Norm_02.txt"));
    }
    void aLaterRunOfTheSameMixtureReplacesOnlyItsOwn()
    {
        const QStringList shared = {"TESSALYN_MAP", "SampledAges.txt"};
        window->NORM = false;
        window->Precleanupfiles();
        makeRun("skew 1", shared);
        window->NORM = true;
        window->Precleanupfiles();
        makeRun("normal", shared);
        window->NORM = false;
        window->Precleanupfiles();
        makeRun("skew 2", shared);
        window->exitAction->trigger();
        QCOMPARE(readText(stem + "TESSALYN_MAP"), QString("skew 2 TESSALYN_MAP"));
        QCOMPARE(readText(stem + "Tessalyn_Norm_MAP"), QString("normal TESSALYN_MAP"));
        QCOMPARE(readText(stem + "Tessalyn_Norm_SampledAges.txt"), QString("normal SampledAges.txt"));
        QCOMPARE(readText(stem + "Tessalyn_Skew_MAP"), QString("skew 2 TESSALYN_MAP"));
    }
    // Three sessions on one data file, one running both mixtures and the
    // others one each, in every order, each agreeing to replace what it
    // finds: after each session the last run of each mixture has its models,
    // sampled ages and log under its mixture's own names, the shared names
    // hold the session's last run, and the question said whose run they held.
    void threeSessionsKeepEveryRunFindable_data()
    {
        QTest::addColumn<QStringList>("sessions");
        QStringList both = {"SN", "NS"};
        for (const QString &twice : both) {
            QStringList order = {twice, "S", "N"};
            std::sort(order.begin(), order.end());
            do
                QTest::newRow(qPrintable(order.join(" then "))) << order;
            while (std::next_permutation(order.begin(), order.end()));
        }
    }
    void threeSessionsKeepEveryRunFindable()
    {
        QFETCH(QStringList, sessions);
        QHash<bool, QString> lastRun; // of each mixture (true: normal)
        bool plainNormal = false;
        for (int s = 0; s < sessions.size(); ++s) {
            if (s > 0) {
                window.reset(new MainWindow);
                QVERIFY(window->loadFile(data));
            }
            for (const QChar mixture : sessions[s]) {
                const bool normal = mixture == 'N';
                lastRun[normal] = QString("session %1 %2").arg(s + 1).arg(mixture);
                runInSession(normal, lastRun[normal]);
            }
            ScriptedPrompts answers;
            const QString asked = exitAnswering(answers, QMessageBox::Yes);
            const QString label = QString("after session %1 of %2").arg(s + 1).arg(sessions.join(", "));
            if (s > 0) {
                const QString whose = plainNormal ? "Of an earlier normal mixture run:\n" : "Of an earlier skew-t mixture run:\n";
                QVERIFY2(filesOfRun(asked, whose).contains(stem + "TESSALYN_MAP"), qPrintable(label + "\n" + asked));
            }
            plainNormal = sessions[s].endsWith('N');
            for (bool normal : {true, false})
                if (lastRun.contains(normal))
                    verifyRunFindable(normal, lastRun[normal], normal == plainNormal, label);
        }
    }

    // An older version saved a skew run and then a normal run of one session
    // as the skew run's under its prefix and the normal run's under the
    // shared names only. A later skew run asks, naming each file's run, and
    // keeps the normal run's under its own names before it takes the shared
    // ones; No leaves every file as it was.
    void anOlderVersionsNormalRunIsKeptAsideBeforeASkewRunReplacesIt_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void anOlderVersionsNormalRunIsKeptAsideBeforeASkewRunReplacesIt()
    {
        QFETCH(bool, replace);
        const QHash<QString, QString> normal = runFiles(true, "older normal");
        for (auto it = normal.begin(); it != normal.end(); ++it)
            writeText(stem + it.key(), it.value());
        const QHash<QString, QString> skew = runFiles(false, "older skew");
        for (auto it = skew.begin(); it != skew.end(); ++it)
            writeText(stem + (it.key().startsWith("Tessalyn") ? it.key() : "Tessalyn_Skew_" + QString(it.key()).remove("TESSALYN_")),
                      it.value());
        const QHash<QString, QString> before = besideTheData();
        runInSession(false, "new skew");
        const QString folder = session();
        ScriptedPrompts answers;
        const QString asked = exitAnswering(answers, replace ? QMessageBox::Yes : QMessageBox::No);
        const QString normalFiles = filesOfRun(asked, "Of an earlier normal mixture run:\n");
        QVERIFY2(normalFiles.contains(stem + "TESSALYN_MAP (kept as " + stem + "Tessalyn_Norm_MAP)\n") &&
                     normalFiles.contains(stem + "SampledAges.txt (kept as " + stem + "Tessalyn_Norm_SampledAges.txt)"),
                 qPrintable(asked));
        QVERIFY2(filesOfRun(asked, "Of an earlier skew-t mixture run:\n").contains(stem + "Tessalyn_Skew_MAP\n"),
                 qPrintable(asked));
        if (!replace) {
            QCOMPARE(besideTheData(), before);
            QVERIFY2(answers.lastMessage("warning").contains("every earlier file there is as it was") &&
                         answers.lastMessage("warning").contains(folder),
                     qPrintable(answers.lastMessage("warning")));
            return;
        }
        const QString log = window->textEdit->toPlainText();
        QVERIFY2(log.contains("kept under its mixture's own names:\n" + stem + "TESSALYN_LL as " + stem +
                              "Tessalyn_Norm_LL\n"),
                 qPrintable(log));
        verifyRunFindable(true, "older normal", false, "the older normal run");
        verifyRunFindable(false, "new skew", true, "the new skew run");
        QCOMPARE(readText(stem + "Tessalyn_Norm_02.txt"), normal["Tessalyn_Norm_02.txt"]);
    }

    // Session 1 saved a normal run that monitored a number of components
    // (its "_MON" models and credible intervals); session 2's normal run
    // monitors none. Its question lists every earlier file under the names
    // the new set takes, those it does not make among them, each with the
    // "_earlier" name it is kept under; Yes leaves no earlier file under the
    // set's names, each kept byte for byte, No leaves every file as it was.
    void earlierFilesTheNewRunDoesNotMakeAreAskedAboutAndKeptAside_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void earlierFilesTheNewRunDoesNotMakeAreAskedAboutAndKeptAside()
    {
        QFETCH(bool, replace);
        runInSession(true, "monitored");
        writeText(session("TESSALYN_MON"), mixtureModelText(true, "monitored MON"));
        writeText(session("Tessalyn_Norm_cred.txt"), "monitored cred\n");
        window->exitAction->trigger();
        const QHash<QString, QString> first = besideTheData();
        QVERIFY(first.contains("ATessalyn_Norm_MON") && first.contains("ATessalyn_Norm_cred.txt"));

        window.reset(new MainWindow);
        QVERIFY(window->loadFile(data));
        runInSession(true, "unmonitored");
        ScriptedPrompts answers;
        const QString asked = exitAnswering(answers, replace ? QMessageBox::Yes : QMessageBox::No);
        const QString listed = filesOfRun(asked, "Of an earlier normal mixture run:\n");
        for (const QString &name : QStringList{"Tessalyn_Norm_MON", "TESSALYN_MON", "Tessalyn_Norm_cred.txt"}) {
            const int dot = name.lastIndexOf('.');
            const QString earlier = dot < 0 ? name + "_earlier" : name.left(dot) + "_earlier" + name.mid(dot);
            QVERIFY2(listed.contains(stem + name + " (kept as " + stem + earlier + ")"), qPrintable(asked));
            if (replace) {
                QVERIFY2(!QFile::exists(stem + name), qPrintable(name));
                QCOMPARE(md5(readFileBytes(stem + earlier)), md5(first.value("A" + name).toUtf8()));
            }
        }
        QCOMPARE(answers.count("information"), 0);
        if (replace)
            verifyRunFindable(true, "unmonitored", true, "the unmonitored run");
        else
            QCOMPARE(besideTheData(), first);
    }

    // Session 1 saved a run of one mixture, complete or cancelled, with its
    // models and sampled ages under the shared names of its set. Session 2
    // runs that mixture again, the same way, and then the other mixture the
    // other way, whose set goes under the other names: the new run takes
    // only its mixture's own names, and the first run's files under the
    // shared names are asked about and kept as "_earlier", so that the set's
    // names hold the new run's files or none.
    void anEarlierRunUnderTheSharedNamesDoesNotStayInALaterRunsSet_data()
    {
        QTest::addColumn<bool>("normal");
        QTest::addColumn<bool>("cancelled");
        for (bool normal : {true, false})
            for (bool cancelled : {false, true})
                QTest::addRow("%s %s, then the other mixture %s", cancelled ? "cancelled" : "complete",
                              normal ? "normal" : "skew-t", cancelled ? "complete" : "cancelled")
                    << normal << cancelled;
    }
    void anEarlierRunUnderTheSharedNamesDoesNotStayInALaterRunsSet()
    {
        QFETCH(bool, normal);
        QFETCH(bool, cancelled);
        const auto run = [this](bool normalRun, const QString &name, bool cancelledRun) {
            runInSession(normalRun, name);
            if (cancelledRun)
                writeText(session(normalRun ? "Tessalyn_Norm.txt" : "Tessalyn_Skew.txt"),
                          "Run cancelled: stopped at iteration 5 of 60; this run's files are partial.\n" + name +
                              " log\n");
        };
        const QString set = cancelled ? stem + "Partial_" : stem;
        run(normal, "first", cancelled);
        window->exitAction->trigger();
        const QHash<QString, QString> first = runFiles(normal, "first");
        QCOMPARE(readText(set + "TESSALYN_MAP"), first["TESSALYN_MAP"]);

        window.reset(new MainWindow);
        QVERIFY(window->loadFile(data));
        run(normal, "second", cancelled);
        run(!normal, "other", !cancelled);
        ScriptedPrompts answers;
        const QString asked = exitAnswering(answers, QMessageBox::Yes);
        const QHash<QString, QString> second = runFiles(normal, "second");
        for (const QString &shared : QStringList{"TESSALYN_MAP", "TESSALYN_LL", "SampledAges.txt"}) {
            const QString own = (normal ? "Tessalyn_Norm_" : "Tessalyn_Skew_") + QString(shared).remove("TESSALYN_");
            QCOMPARE(readText(set + own), second[shared]);
            const QString earlier = QString(shared).replace(".txt", "_earlier.txt") +
                                    (shared.endsWith(".txt") ? "" : "_earlier");
            QVERIFY2(!QFile::exists(set + shared), qPrintable(set + shared));
            QCOMPARE(readText(set + earlier), first[shared]);
            QVERIFY2(asked.contains(set + shared + " (kept as " + set + earlier + ")"), qPrintable(asked));
        }
    }

    // A cancelled run's set, whose sampler stopped before it wrote its
    // models, is saved with its sampled ages under its mixture's own name as
    // well: a later cancelled run's question names those files as that
    // mixture's earlier run, none as unrecognised.
    void anEarlierPartialSetIsRecognisedAsItsMixturesRun()
    {
        const auto cancelledRun = [this](const QString &run) {
            window->NORM = true;
            window->Precleanupfiles();
            writeText(session("Tessalyn_Norm.txt"),
                      "Run cancelled: stopped at iteration 5 of 60; this run's files are partial.\n" + run + " log\n");
            writeText(session("SampledAges.txt"), run + " sampled ages\n");
            writeText(session("Tessalyn_Norm_01.txt"), run + " chain\n");
        };
        cancelledRun("first");
        window->exitAction->trigger();
        QVERIFY(QFile::exists(stem + "Partial_SampledAges.txt"));
        QVERIFY(!QFile::exists(stem + "SampledAges.txt"));
        window.reset(new MainWindow);
        QVERIFY(window->loadFile(data));
        cancelledRun("second");
        ScriptedPrompts answers;
        const QString asked = exitAnswering(answers, QMessageBox::Yes);
        QVERIFY2(filesOfRun(asked, "Of an earlier normal mixture run:\n").contains(stem + "Partial_SampledAges.txt\n") &&
                     !asked.contains("Not recognised"),
                 qPrintable(asked));
        QVERIFY2(asked.contains("The normal mixture run was cancelled (stopped at iteration 5 of 60)"), qPrintable(asked));
        QCOMPARE(readText(stem + "Partial_SampledAges.txt"), QString("second sampled ages\n"));
        QCOMPARE(readText(stem + "Partial_Tessalyn_Norm_SampledAges.txt"), QString("second sampled ages\n"));
    }

    // Session A saved a skew run with its Corvane export beside the data
    // file; session B runs the skew mixture on the same file. B's run leaves
    // A's export alone; at Exit B asks, naming the export files as an earlier
    // skew-t run's; No keeps A's export byte for byte, Yes puts B's there.
    void anotherSessionsExportIsReplacedOnlyAfterYes_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void anotherSessionsExportIsReplacedOnlyAfterYes()
    {
        QFETCH(bool, replace);
        runInSession(false, "A");
        const QStringList exported = {"SCorv.txt", "MP_1.corvane", "MP_2.corvane", "_2_1.corvane", "_2_2.corvane"};
        for (const QString &name : exported)
            writeText(session(name), "A's export " + name);
        window->exitAction->trigger();
        const QHash<QString, QString> savedA = besideTheData();
        QCOMPARE(savedA.value("AMP_1.corvane"), QString("A's export MP_1.corvane"));

        window.reset(new MainWindow);
        writeText(work->path("skewprevious.txt"), kTinySkewParams);
        QVERIFY(window->loadFile(data));
        window->MixSkewAction->trigger();
        window->MixRunAction->trigger();
        QCOMPARE(ICANCEL, 0);
        QVERIFY(QFile::exists(session("MP_1.corvane")));
        QCOMPARE(besideTheData(), savedA);
        const QByteArray exportB = readFileBytes(session("MP_1.corvane"));
        const QByteArray summaryB = readFileBytes(session("SCorv.txt"));
        const QString folderB = session();

        ScriptedPrompts answers;
        const QString asked = exitAnswering(answers, replace ? QMessageBox::Yes : QMessageBox::No);
        const QString skewFiles = filesOfRun(asked, "Of an earlier skew-t mixture run:\n");
        QVERIFY2(skewFiles.contains(stem + "SCorv.txt") && skewFiles.contains(stem + "MP_1.corvane"), qPrintable(asked));
        if (!replace) {
            QCOMPARE(besideTheData(), savedA);
            QCOMPARE(readFileBytes(folderB + "MP_1.corvane"), exportB);
            QVERIFY2(answers.lastMessage("warning").contains("every earlier file there is as it was"),
                     qPrintable(answers.lastMessage("warning")));
            return;
        }
        QCOMPARE(md5(readFileBytes(stem + "MP_1.corvane")), md5(exportB));
        QCOMPARE(md5(readFileBytes(stem + "SCorv.txt")), md5(summaryB));
    }
};

QTEST_MAIN(TessalynSessionsTest)
#include "test_tessalyn_sessions.moc"
