// A set of files saved beside the user's own through the journal: a process
// killed at any step of the save leaves, once the next start repaired it,
// the earlier set or the new set whole and nothing else beside them; the
// repair touches only the files the journal names, never a target changed
// since, never another session's unfinished copies, and a second repair of
// the same journal changes nothing.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "checked_file.h"
#include "damaged_journal.h"
#include "save_journal.h"

namespace {

const int kKilled = 3; // the exit status of a child stopped at its step

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QHash<QString, QByteArray> contents(const QString &dir)
{
    QHash<QString, QByteArray> all;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) all[name] = readAll(dir + '/' + name);
    return all;
}

} // namespace

class SaveJournalTest : public QObject
{
    Q_OBJECT

    QTemporaryDir scratch;
    QString out, work, journalFile;
    const QHash<QString, QByteArray> earlierSet{{"a.txt", "earlier a\n"}, {"b.txt", "earlier b\n"}};
    const QHash<QString, QByteArray> newSet{{"a.txt", "new a\n"}, {"b.txt", "new b\n"}, {"c.txt", "new c\n"}};

    std::vector<FileCopy> copies() const
    {
        return {{work + "/a", out + "/a.txt"}, {work + "/b", out + "/b.txt"}, {work + "/c", out + "/c.txt"}};
    }

    JournalRecorder recorder() const
    {
        const QString file = journalFile;
        return [file](const SaveJournal &journal) {
            QString problem;
            return writeFileReplacing(file, saveJournalLines(journal).join('\n').toUtf8() + '\n', &problem);
        };
    }

    SaveJournal recorded() const
    {
        SaveJournal journal;
        for (const QString &line : QString::fromUtf8(readAll(journalFile)).split('\n'))
            readSaveJournalLine(line.split('\t'), &journal);
        return journal;
    }

    void freshFolders()
    {
        QDir(out).removeRecursively();
        QDir(work).removeRecursively();
        QFile::remove(journalFile);
        QVERIFY(QDir().mkpath(out) && QDir().mkpath(work));
        for (auto it = earlierSet.cbegin(); it != earlierSet.cend(); ++it) QVERIFY(writeAll(out + '/' + it.key(), it.value()));
        for (auto it = newSet.cbegin(); it != newSet.cend(); ++it)
            QVERIFY(writeAll(work + '/' + it.key().left(1), it.value()));
    }

    // The steps of a whole save, counted in this process.
    int stepsOfASave()
    {
        int steps = 0;
        setSaveStepHook([&steps] { ++steps; });
        QStringList failed;
        const bool saved = copyAllOrNoneJournaled(copies(), recorder(), &failed);
        setSaveStepHook({});
        return saved ? steps : -1;
    }

    // A child process saves and is stopped at its step-th step as a kill
    // stops it: nothing of the save's own clean-up runs. True when it was.
    bool saveKilledAt(int step, const std::function<void()> &atStep = {})
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(120); // a child that hangs ends, and the test says so
            int steps = 0;
            setSaveStepHook([&steps, step, atStep] {
                if (++steps < step) return;
                if (atStep) atStep();
                ::_exit(kKilled);
            });
            QStringList failed;
            copyAllOrNoneJournaled(copies(), recorder(), &failed);
            ::_exit(0);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == kKilled;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        out = scratch.filePath("data");
        work = scratch.filePath("session");
        journalFile = scratch.filePath("journal");
    }

    void aKillAtAnyStepLeavesOneSetWholeOnceRepaired()
    {
        freshFolders();
        const int steps = stepsOfASave();
        QVERIFY(steps > 10);
        QCOMPARE(contents(out), newSet);
        for (int step = 1; step <= steps; ++step) {
            freshFolders();
            QVERIFY2(saveKilledAt(step), qPrintable(QString::number(step)));
            const SaveJournal journal = recorded();
            const SaveRepair repair = repairInterruptedSave(journal);
            const QHash<QString, QByteArray> after = contents(out);
            QVERIFY2(after == earlierSet || after == newSet,
                     qPrintable(QString("step %1: %2").arg(step).arg(QStringList(after.keys()).join(' '))));
            QVERIFY2(repair.undecided.isEmpty(), qPrintable(repair.undecided.join('\n')));
            if (journal.phase != SaveJournal::Phase::Idle) QCOMPARE(repair.saved, after == newSet);
            // The same journal repaired again (two starts that both saw it)
            // changes nothing more.
            const SaveRepair again = repairInterruptedSave(journal);
            QCOMPARE(contents(out), after);
            QVERIFY2(again.done.isEmpty() && again.undecided.isEmpty(), qPrintable(again.done.join('\n')));
        }
    }

    // A target that another session saved over, or that the user edited,
    // after the kill keeps what it holds now; its earlier content kept
    // aside stays and is named, as the repair cannot decide for it.
    void aTargetChangedSinceTheKillIsLeftAsItIs_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another session saved over it") << "saved";
        QTest::newRow("the user edited it") << "edited";
    }
    void aTargetChangedSinceTheKillIsLeftAsItIs()
    {
        QFETCH(QString, change);
        freshFolders();
        // Killed once a.txt was replaced and before b.txt was.
        int wanted = 0;
        for (int step = 1; step < 40 && !wanted; ++step) {
            freshFolders();
            QVERIFY(saveKilledAt(step));
            if (readAll(out + "/a.txt") == "new a\n" && !QDir(out).entryList({"b.txt.earlier-*"}, QDir::Files).isEmpty())
                wanted = step;
        }
        QVERIFY(wanted > 0);
        QByteArray now;
        if (change == "saved") {
            now = "another session's a\n";
            QVERIFY(writeAll(out + "/a.txt.other", now));
            QVERIFY(::rename(QFile::encodeName(out + "/a.txt.other").constData(),
                             QFile::encodeName(out + "/a.txt").constData()) == 0);
        } else {
            now = "new a\nthe user's line\n";
            QFile a(out + "/a.txt");
            QVERIFY(a.open(QIODevice::Append));
            a.write("the user's line\n");
        }
        const SaveJournal journal = recorded();
        const SaveRepair repair = repairInterruptedSave(journal);
        QCOMPARE(readAll(out + "/a.txt"), now);
        QCOMPARE(readAll(out + "/b.txt"), QByteArray("earlier b\n"));
        QVERIFY(!QFile::exists(out + "/c.txt"));
        QCOMPARE(repair.undecided.size(), 1);
        QVERIFY2(repair.undecided.first().contains(journal.entries[0].earlier), qPrintable(repair.undecided.first()));
        QCOMPARE(readAll(journal.entries[0].earlier), QByteArray("earlier a\n"));
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 QStringList({"a.txt", QFileInfo(journal.entries[0].earlier).fileName(), "b.txt"}));
    }

    // Another session's save of the same names is under way (its unfinished
    // copies beside the targets): the repair of a killed save removes only
    // the copies its journal names.
    void anotherSessionsUnfinishedCopiesStay()
    {
        freshFolders();
        QVERIFY(saveKilledAt(3)); // two of three copies written
        const SaveJournal journal = recorded();
        QCOMPARE(journal.phase, SaveJournal::Phase::Writing);
        const QString anothers = out + "/a.txt.partial-Live01";
        QVERIFY(writeAll(anothers, "another session's copy"));
        const SaveRepair repair = repairInterruptedSave(journal);
        QCOMPARE(repair.done.size(), 2);
        QCOMPARE(readAll(anothers), QByteArray("another session's copy"));
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), QStringList({"a.txt", "a.txt.partial-Live01", "b.txt"}));
    }

    // A journal damaged after a kill left a mixed set: nothing is repaired,
    // as what the lost lines named is not known, and the damage is told.
    // A journal of an earlier version, which announced no count, still reads.
    void aJournalThatCannotBeReadRepairsNothing_data()
    {
        QTest::addColumn<QString>("damage");
        for (const QString &how : journalDamages()) QTest::newRow(qPrintable(how)) << how;
    }
    void aJournalThatCannotBeReadRepairsNothing()
    {
        QFETCH(QString, damage);
        int mixed = 0;
        for (int step = 1; step < 40 && !mixed; ++step) {
            freshFolders();
            QVERIFY(saveKilledAt(step));
            if (readAll(out + "/a.txt") == "new a\n" && readAll(out + "/b.txt") == "earlier b\n") mixed = step;
        }
        QVERIFY(mixed > 0);
        const QByteArray whole = readAll(journalFile);
        QVERIFY(writeAll(journalFile, damagedJournal(whole, damage)));
        const QHash<QString, QByteArray> atKill = contents(out);
        const SaveJournal journal = recorded();
        QVERIFY2(!saveJournalDamage(journal).isEmpty(), qPrintable(QString::fromUtf8(readAll(journalFile))));
        const SaveRepair repair = repairInterruptedSave(journal);
        QVERIFY(repair.done.isEmpty() && repair.undecided.isEmpty() && !repair.saved);
        QCOMPARE(contents(out), atKill);

        QByteArray earlierVersion = whole;
        earlierVersion.replace(QByteArray("save\treplacing\t3\n"), QByteArray("save\treplacing\n"));
        QVERIFY(earlierVersion != whole);
        QVERIFY(writeAll(journalFile, earlierVersion));
        const SaveJournal readable = recorded();
        QVERIFY(saveJournalDamage(readable).isEmpty());
        repairInterruptedSave(readable);
        QCOMPARE(contents(out), earlierSet);
    }

    // A damaged journal never reaches a file that is not one of its own
    // target's leftovers.
    void aJournalEntryNamesOnlyItsTargetsLeftovers_data()
    {
        QTest::addColumn<QString>("partial");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<bool>("taken");
        QTest::newRow("its own") << "/d/a.txt.partial-Ab12Cd" << "/d/a.txt.earlier-Ab12Cd" << true;
        QTest::newRow("another file") << "/d/notes.txt" << "/d/a.txt.earlier-Ab12Cd" << false;
        QTest::newRow("another target's") << "/d/b.txt.partial-Ab12Cd" << "/d/a.txt.earlier-Ab12Cd" << false;
        QTest::newRow("a longer name") << "/d/a.txt.partial-Ab12Cd7" << "/d/a.txt.earlier-Ab12Cd" << false;
        QTest::newRow("reaching out") << "/d/a.txt.partial-/../x" << "/d/a.txt.earlier-Ab12Cd" << false;
    }
    void aJournalEntryNamesOnlyItsTargetsLeftovers()
    {
        QFETCH(QString, partial);
        QFETCH(QString, earlier);
        QFETCH(bool, taken);
        const QString identity = "1 2 3 4 5 6 ff";
        SaveJournal journal;
        QVERIFY(readSaveJournalLine(
            QStringList{"entry", "/s/a", "/d/a.txt", partial, earlier, "1", identity, identity}, &journal));
        QCOMPARE(journal.entries.size(), taken ? 1 : 0);
    }

    // An earlier file kept aside under a name of its own is read back only
    // with that name beside its own: a journal naming another is damaged
    // and repairs nothing. One read back is written the same again.
    void aKeptAsideLineNamesOnlyANameBesideItsOwn_data()
    {
        QTest::addColumn<QString>("keptAs");
        QTest::addColumn<bool>("taken");
        QTest::newRow("beside it") << "/d/r_earlier_Detrital.txt" << true;
        QTest::newRow("in another folder") << "/e/r_earlier_Detrital.txt" << false;
        QTest::newRow("reaching out") << "/d/../r_Detrital.txt" << false;
        QTest::newRow("the file itself") << "/d/r_Detrital.txt" << false;
    }
    void aKeptAsideLineNamesOnlyANameBesideItsOwn()
    {
        QFETCH(QString, keptAs);
        QFETCH(bool, taken);
        const QStringList stage{"save", "writing", "0", "1"};
        const QStringList aside{"aside", "/d/r_Detrital.txt", keptAs, "1 2 3 4 5 6 ff"};
        SaveJournal journal;
        QVERIFY(readSaveJournalLine(stage, &journal));
        QVERIFY(readSaveJournalLine(aside, &journal));
        QCOMPARE(journal.keptAside.size(), taken ? 1 : 0);
        QCOMPARE(saveJournalDamage(journal).isEmpty(), taken);
        QVERIFY(journal.namedTargets.contains("/d/r_Detrital.txt"));
        if (taken) QCOMPARE(saveJournalLines(journal), QStringList({stage.join('\t'), aside.join('\t')}));
    }
};

QTEST_MAIN(SaveJournalTest)
#include "test_save_journal.moc"
