// Tessalyn killed while its close saves a run over one this session saved
// beside the data file, at each step: the save asks first, and the next
// start leaves one set whole. A save journal that is empty, cannot be read
// or was cut after its first entry is named with every file beside the data
// file its save could have touched, and nothing is touched.
#include <QtTest>

#include "killed_save_support.h"

class TessalynDamagedJournalTest : public QObject, KilledSaveFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { isolate(); }
    void cleanup()
    {
        setSaveStepHook({});
        closeWindow();
    }

    // The same over a run this session saved beside the data file: the save
    // asks first as well.
    void aKillAtAnyStepOverThisSessionsSavedRunLeavesOneSetWhole_data()
    {
        QTest::addColumn<int>("firstStep");
        QTest::addColumn<int>("lastStep");
        addKillStepRows("a run over this session's saved run", [](QTestData &) {});
    }
    void aKillAtAnyStepOverThisSessionsSavedRunLeavesOneSetWhole()
    {
        QFETCH(int, firstStep);
        QFETCH(int, lastStep);
        killAtSteps(false, true, false, firstStep, lastStep);
    }

    // A journal that is empty, that cannot be read, or that was cut after
    // its first entry says nothing sure of what the save did: the start
    // names it with every file beside the data the save could have touched,
    // not only those it names, and touches nothing.
    void aDamagedJournalNamesEveryFileTheSaveCouldTouch_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("empty") << "empty";
        QTest::newRow("a folder, not a file") << "folder";
        QTest::newRow("cut after its first entry") << "cut";
    }
    void aDamagedJournalNamesEveryFileTheSaveCouldTouch()
    {
        QFETCH(QString, damage);
        const QString killed = killedOnceTwoTargetsAreReplaced();
        QVERIFY(!killed.isEmpty());
        const QString journal = killed + ".save-journal";
        const QString whole = readText(journal);
        if (damage == "empty") {
            writeText(journal, "");
        } else if (damage == "folder") {
            QVERIFY(QFile::remove(journal));
            QVERIFY(QDir().mkdir(journal));
        } else {
            const int second = whole.indexOf("\nentry\t", whole.indexOf("\nentry\t") + 1);
            QVERIFY(second > 0);
            writeText(journal, whole.left(second + 1));
        }
        const QHash<QString, QString> atKill = everythingOf(killed);
        const QString said = start();
        QVERIFY2(said.contains("cannot be read") && said.contains(journal), qPrintable(said));
        for (const QString &name : earlierSet.keys())
            QVERIFY2(said.contains(stem + name), qPrintable(name + " is not named: " + said));
        QCOMPARE(said.count("cannot be read"), 1);
        QCOMPARE(everythingOf(killed), atKill);
        const QString again = start();
        QVERIFY2(!again.contains(killed), qPrintable(again));
        QCOMPARE(everythingOf(killed), atKill);
    }

};

QTEST_MAIN(TessalynDamagedJournalTest)
#include "test_tessalyn_damaged_journal.moc"
