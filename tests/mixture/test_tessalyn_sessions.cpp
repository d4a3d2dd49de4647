// Sessions that save runs on one data file: a session never replaces a saved
// run it did not write (another session's, an earlier session's, the user's
// files) without asking, while its own earlier save of that file it replaces
// as before; and a skew run and a normal run in one session keep their own
// outputs, none replaced by the other's.
#include <QAction>
#include <QtTest>

#include "mainwindow.h"
#include "scripted_prompts.h"
#include "tessalyn_test_support.h"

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

    // What this session saved, and nobody changed since, its next save of
    // the same data file replaces without a question.
    void thisSessionsOwnSaveIsReplacedWithoutAQuestion()
    {
        makeRun("first", runSet);
        const QString other = work->path("data/B.txt");
        QVERIFY(copyFixture("site4.txt", other));
        QVERIFY(window->loadFile(other)); // saves the first run beside A.txt
        QCOMPARE(readText(stem + "TESSALYN_MAP"), QString("first TESSALYN_MAP"));
        QVERIFY(window->loadFile(data));
        makeRun("second", runSet);
        ScriptedPrompts answers;
        window->exitAction->trigger();
        QCOMPARE(answers.count("question"), 0);
        for (const QString &name : runSet)
            QCOMPARE(readText(stem + name), "second " + name);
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
};

QTEST_MAIN(TessalynSessionsTest)
#include "test_tessalyn_sessions.moc"
