// Tessalyn killed while its close saves the run beside the data file, at each
// step of the save in turn: the next start leaves the earlier set or the new
// set whole, says which, removes what the save left beside the data file,
// and a second start says nothing more of it. The save of a skew run over
// an earlier normal run also keeps the normal run's models and sampled ages
// under its own names and saves the skew run's Corvane export: a kill at any
// of those steps leaves the earlier or the new set whole as well.
#include <QAction>
#include <QtTest>

#include "damaged_journal.h"
#include "killed_save_support.h"

class TessalynKilledSaveTest : public QObject, KilledSaveFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { isolate(); }
    void cleanup()
    {
        setSaveStepHook({});
        closeWindow();
    }

    void aKillAtAnyStepLeavesOneSetWholeAndIsSaidOnce_data()
    {
        QTest::addColumn<bool>("otherMixture");
        QTest::addColumn<bool>("withUnmadeFile");
        QTest::addColumn<int>("firstStep");
        QTest::addColumn<int>("lastStep");
        addKillStepRows("a run over an earlier run of its mixture", [](QTestData &row) { row << false << false; });
        addKillStepRows("a skew run with its export over an earlier normal run",
                        [](QTestData &row) { row << true << false; });
        addKillStepRows("a run over an earlier run with a file it does not make, kept as _earlier",
                        [](QTestData &row) { row << false << true; });
    }
    void aKillAtAnyStepLeavesOneSetWholeAndIsSaidOnce()
    {
        QFETCH(bool, otherMixture);
        QFETCH(bool, withUnmadeFile);
        QFETCH(int, firstStep);
        QFETCH(int, lastStep);
        killAtSteps(otherMixture, false, withUnmadeFile, firstStep, lastStep);
    }
    // A journal damaged after a kill left a mixed set: the start names it
    // and the files it names, touches nothing, keeps it under another name
    // and says so once.
    void aJournalThatCannotBeReadIsNamedOnceAndNothingChanges_data()
    {
        QTest::addColumn<QString>("damage");
        for (const QString &how : journalDamages()) QTest::newRow(qPrintable(how)) << how;
    }
    void aJournalThatCannotBeReadIsNamedOnceAndNothingChanges()
    {
        QFETCH(QString, damage);
        const QString killed = killedOnceTwoTargetsAreReplaced();
        const QString journal = killed + ".save-journal";
        const QByteArray whole = readText(journal).toUtf8();
        writeText(journal, QString::fromUtf8(damagedJournal(whole, damage)));
        const auto everything = [&] { return everythingOf(killed); };
        const QHash<QString, QString> atKill = everything();
        const QString said = start();
        QVERIFY2(said.contains("cannot be read") && said.contains(journal), qPrintable(said));
        QVERIFY2(said.contains(stem + "TESSALYN_LL"), qPrintable(said));
        QVERIFY2(said.contains(killed + "save-journal-unreadable.txt"), qPrintable(said));
        QCOMPARE(everything(), atKill);
        const QString again = start();
        QVERIFY2(!again.contains(killed), qPrintable(again));
        QCOMPARE(everything(), atKill);
    }

    // What a write of the folder's own notes leaves when it is killed, and
    // an output that holds nothing, never keep an earlier session's folder.
    void onlyResultsKeepAFolder()
    {
        sameMixtureSets();
        freshSession(false);
        const QString earlier = work->path("Tessalyn-session-19990101-000000/");
        QVERIFY(QDir().mkpath(earlier));
        writeText(earlier + ".save-journal.partial-Ab12Cd", "save\tre");
        writeText(earlier + ".run-data-file.partial-Xy34Zw", "/data/L");
        writeText(earlier + "Tessalyn_Norm_cred.txt", "");
        QString problem;
        QVERIFY(SessionFolder::noteRunDataFile(earlier, data, &problem));
        const QString said = start();
        QVERIFY2(!said.contains(earlier), qPrintable(said));
        QVERIFY(!QDir(earlier).exists());
        // A result with content keeps its folder and is named.
        QVERIFY(QDir().mkpath(earlier));
        writeText(earlier + "Tessalyn_Norm_cred.txt", "1 2 3\n");
        QVERIFY2(start().contains(earlier), "a result is named");
        QVERIFY(QFile::exists(earlier + "Tessalyn_Norm_cred.txt"));
    }
};

QTEST_MAIN(TessalynKilledSaveTest)
#include "test_tessalyn_killed_save.moc"
