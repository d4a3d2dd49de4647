// Files that a save, a conversion or a set-up writes beside the user's own:
// a file of the user's under one of their names is replaced only after a
// question naming it, asked again when the file changes while the question
// waits; after a No nothing of the set is written. An export that gives no
// sample and two exports that would give the same file are refused.

#include <QtTest>

#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>

#include <functional>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "../../src/app/ui_detrital_inputs_dialog.h"
#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "../common/gui/damaged_journal.h"
#include "../dialogs/samplesettings_test_support.h"
#include "data_path_test_support.h"
#include "detrital_dialogs.h"
#include "mainwindow.h"
#include "mopenfilesdialog.h"
#include "save_journal.h"
#include "scratch_session.h"
#include "scripted_prompts.h"
#include "vitrinitedialog.h"
#include "when_shown.h"
#include "working_files.h"

namespace {

// A user who, while the first question waits, changes a file as another
// session or the user's own editor would.
class UserEditingWhileAsked : public ScriptedPrompts
{
public:
    std::function<void()> whileAsked;
    Button question(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                    Button def) override
    {
        const Button answer = ScriptedPrompts::question(parent, title, text, buttons, def);
        if (whileAsked) {
            const auto edit = std::move(whileAsked);
            whileAsked = nullptr;
            edit();
        }
        return answer;
    }
};

QString tabbed(const QStringList &rows)
{
    QStringList out;
    for (const QString &row : rows) out << QString(row).replace('|', '\t');
    return out.join('\n') + '\n';
}

// An external-detector export: two grains, three lengths.
const QStringList Traditional = {
    "HeFTy sample export", "Etchant|5.5M", "Method|Traditional", "Zeta|350", "Zeta error|5", "Rho-D|1000000",
    "Nd|2000", "Ns|Ni|Area|Dpar", "10|25|100|0.4", "12|30|100|0.5", "aLen", "Length|angle|x|y|Dpar",
    "14.0|35|0|0|0.4", "13.5|60|0|0|0.5", "12.2|20|0|0|0.45"};

const QByteArray Well = "512 4123456\n2\n0 0\n2000\t200\n2\n0 10 1\n1000  40 2\n3\n250 0.45 0.05\n"
                        "500 0.6 0.06\n1500 1.1 0.1\n";

const QByteArray UsersOwn = "the user's own file\n";

} // namespace

class CorvaneReplacingFilesTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

    QString path(const QString &name) const { return session.workPath(name); }
    void write(const QString &name, const QByteArray &text) const { ScratchSession::writeFile(path(name), text); }

    // One writer of files beside the user's: what it writes over, how its
    // new content begins, and the flow that writes it with the answers queued.
    struct Writer
    {
        QString usersFile;
        QByteArray written; // the start of the new content
        QStringList leftUnwritten; // other files of the set, absent after a No
        std::function<void(UserEditingWhileAsked &, const std::function<void()> &queueAnswers)> run;
    };

    Writer writer(const QString &name)
    {
        if (name == "single sample") {
            QFile::copy(QStringLiteral(TEST_DATA_DIR "/sample_settings/counts.txt"), path("MCMCCOUNTS.txt"));
            return {path("S1.txt"), "Rock A\n", {},
                    [this](UserEditingWhileAsked &user, const std::function<void()> &queueAnswers) {
                        auto d = SampleArgs().make();
                        user.answerSaveFile(path("S1"));
                        queueAnswers();
                        d->saveAs();
                    }};
        }
        if (name == "sample's age groups") {
            QFile::copy(QStringLiteral(TEST_DATA_DIR "/sample_settings/counts_groups.txt"), path("MCMCCOUNTS.txt"));
            return {path("Rock1.txt"), "Rock G_1\n", {path("Rock.txt"), path("Rock2.txt")},
                    [this](UserEditingWhileAsked &user, const std::function<void()> &queueAnswers) {
                        SampleArgs a;
                        a.MTL = a.SD = -1;
                        auto d = a.make();
                        user.answerSaveFile(path("Rock"));
                        queueAnswers();
                        d->saveAs();
                    }};
        }
        if (name == "VR well split") {
            write("W1.txt", Well);
            return {path("W1_VR_1.txt"), "W1_VR_1\n", {path("W1_VR_0.txt"), path("W1_VR_2.txt")},
                    [this](UserEditingWhileAsked &user, const std::function<void()> &queueAnswers) {
                        VitriniteDialog d(nullptr, 0, false);
                        d.VRTableWidget->setRangeSelected(
                            QTableWidgetSelectionRange(2, 0, VitriniteDialog::MaxReactions - 1, 2), true);
                        d.del();
                        d.VRTableWidget->clearSelection();
                        d.VRTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
                        QApplication::clipboard()->setText("150 0.1 1e26\n160 0.2 2e26");
                        d.Mypaste();
                        user.answerOpenFile(path("W1.txt"));
                        queueAnswers();
                        d.VRfiles();
                    }};
        }
        if (name == "Convert HeFTy") {
            write("Rock.txt", tabbed(Traditional).toUtf8());
            write("Other.txt", tabbed(Traditional).toUtf8());
            return {path("RockCorvane.txt"), "Rock_EDM\n", {path("OtherCorvane.txt")},
                    [this](UserEditingWhileAsked &user, const std::function<void()> &queueAnswers) {
                        MainWindow w;
                        user.answerOpenFiles({path("Other.txt"), path("Rock.txt")});
                        queueAnswers();
                        w.ConvertHeFTy();
                    }};
        }
        // The detrital placeholder set-up: 900 to 2100 m in four samples.
        QFile::copy(fixturePath("detrital/river.txt"), path("river.txt"));
        QFile::copy(fixturePath("detrital/riverHy.txt"), path("riverHy.txt"));
        return {path("riverDummy900.txt"), "dummy sample at 900 m\n",
                {path("river900_BASE.txt"), path("riverDummy1300.txt"), path("riverDummy1700.txt"),
                 path("river2100_TOP.txt")},
                [this](UserEditingWhileAsked &user, const std::function<void()> &queueAnswers) {
                    auto w = std::make_unique<MainWindow>();
                    WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) {
                        user.answerOpenFiles({path("river.txt")});
                        d->OpenNextButton->click();
                        d->FinishButton->click();
                    });
                    WhenShown<DetritalInputs_Dialog> count([&](DetritalInputs_Dialog *q) {
                        q->spinBox->setValue(4);
                        queueAnswers();
                        q->OKpushButton->button(QDialogButtonBox::Ok)->click();
                    });
                    user.acceptUnscriptedMessages = true; // the notice after, and the quit's questions
                    w->Mopen();
                    w.reset();
                }};
    }

    // The set a writer writes: its file of the user's and the others.
    static QStringList setOf(const Writer &w) { return QStringList{w.usersFile} + w.leftUnwritten; }

    // What each file of the set holds now, by name; absent files are left out.
    static QHash<QString, QByteArray> contentsOf(const QStringList &files)
    {
        QHash<QString, QByteArray> now;
        for (const QString &file : files)
            if (QFile::exists(file)) now[QFileInfo(file).fileName()] = ScratchSession::readFile(file);
        return now;
    }

    QStringList leftovers() const
    {
        return QDir(session.workPath()).entryList({"*.partial-*", "*.earlier-*"}, QDir::Files | QDir::Hidden);
    }

    // The writer runs in a child process, in a session folder of its own,
    // agrees to replace, and is killed (nothing of its clean-up runs) at the
    // given step of its set's write. True when it was.
    bool writeKilledAtStep(const Writer &w, int step)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60); // a child that hangs ends, and the test says so
            SessionFolder folder;
            QString why;
            if (!folder.create(session.workPath(), &why)) ::_exit(2);
            auto steps = std::make_shared<int>(0);
            setSaveStepHook([steps, step] {
                if (++*steps == step) ::_exit(3);
            });
            UserEditingWhileAsked user;
            user.acceptUnscriptedMessages = true;
            user.checkAllUsed = false;
            w.run(user, [&] { user.answerQuestion(QMessageBox::Yes); });
            ::_exit(0);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 3;
    }

    // What a start in the working directory says (all its boxes, one text).
    static QString start()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        return prompts.messages().join('\n');
    }

private slots:
    // A session killed at any step of a set's write beside the user's files:
    // the next start leaves the whole earlier set or the whole new one, no
    // unfinished copy beside them, names each one the kill had left, and a
    // later start says nothing more of it. In rows of kill steps, each well
    // inside the time a test function has; the last row of each writer
    // reaches the end of its write (a short write ends in an earlier row).
    void aKillAtAnyStepOfASetsWriteLeavesOneWholeSet_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("firstStep");
        QTest::addColumn<int>("lastStep");
        // Each writer with the steps its write takes at most and how many
        // kills a row holds (a placeholder set-up takes longer to reach its write).
        const struct
        {
            const char *name;
            int steps, perRow;
        } writers[] = {{"single sample", 7, 4},
                       {"sample's age groups", 14, 4},
                       {"VR well split", 14, 4},
                       {"Convert HeFTy", 10, 4},
                       {"detrital placeholders", 22, 3}};
        for (const auto &w : writers)
            for (int first = 1; first <= w.steps; first += w.perRow) {
                const int last = first + w.perRow > w.steps ? 99 : first + w.perRow - 1;
                QTest::addRow("%s, kills at steps %d-%d", w.name, first, last) << QString(w.name) << first << last;
            }
    }
    void aKillAtAnyStepOfASetsWriteLeavesOneWholeSet()
    {
        QFETCH(QString, writer);
        QFETCH(int, firstStep);
        QFETCH(int, lastStep);
        // The new set, as a write that is not killed leaves it (the same for every row of the writer).
        static QHash<QString, QHash<QString, QByteArray>> written;
        if (!written.contains(writer)) {
            const Writer w = this->writer(writer);
            QVERIFY(!writeKilledAtStep(w, 1000));
            QCOMPARE(contentsOf(setOf(w)).size(), setOf(w).size());
            written[writer] = contentsOf(setOf(w));
        }
        const QHash<QString, QByteArray> newSet = written[writer];
        int step = firstStep;
        for (; step <= lastStep; ++step) {
            init();
            const Writer w = this->writer(writer);
            // The user's own files under every name of the set but the last.
            const QStringList set = setOf(w);
            for (int i = 0; i + 1 < set.size() || i == 0; ++i)
                QVERIFY(ScratchSession::writeFile(set[i], "the user's " + set[i].toUtf8() + '\n'));
            const QHash<QString, QByteArray> earlier = contentsOf(set);
            if (!writeKilledAtStep(w, step)) break;
            const QString label = QString("%1 killed at step %2").arg(writer).arg(step);
            const QStringList atKill = leftovers();
            const QString said = start();
            const QHash<QString, QByteArray> now = contentsOf(set);
            QVERIFY2(now == earlier || now == newSet, qPrintable(label + ": " + QStringList(now.keys()).join(' ')));
            QVERIFY2(leftovers().isEmpty(), qPrintable(label + ": " + leftovers().join(' ')));
            for (const QString &name : atKill.filter(".partial-"))
                QVERIFY2(said.contains(path(name)), qPrintable(label + ": " + name + " not named in: " + said));
            const QString again = start();
            QVERIFY2(!again.contains("beside yours"), qPrintable(label + ": " + again));
            QCOMPARE(contentsOf(set), now);
        }
        // Every row stops the write at least once; the last reaches its end.
        QVERIFY2(step > firstStep, qPrintable(QString("the write was not stopped at step %1").arg(firstStep)));
        if (lastStep >= 99) QVERIFY2(step < 99, qPrintable(QString("killed at every step up to %1").arg(step)));
    }

    // A journal damaged after the kill (a full disk, a stray edit): the
    // start repairs nothing, names the journal and the files it names, keeps
    // it under another name and says so once.
    void aSetJournalThatCannotBeReadIsNamedOnceAndNothingChanges_data()
    {
        QTest::addColumn<QString>("damage");
        for (const QString &how : journalDamages()) QTest::newRow(qPrintable(how)) << how;
    }
    void aSetJournalThatCannotBeReadIsNamedOnceAndNothingChanges()
    {
        QFETCH(QString, damage);
        const Writer w = writer("sample's age groups");
        const QStringList set = setOf(w);
        for (const QString &file : set) QVERIFY(ScratchSession::writeFile(file, "the user's\n"));
        QVERIFY(writeKilledAtStep(w, 7)); // the first target replaced
        const QStringList folders =
            QDir(session.workPath()).entryList({".corvane-session-*"}, QDir::Dirs | QDir::Hidden);
        QCOMPARE(folders.size(), 1);
        const QString journal = setSaveJournalName(session.workPath(folders[0]));
        QVERIFY(ScratchSession::writeFile(journal, damagedJournal(ScratchSession::readFile(journal), damage)));
        const auto everything = [&] {
            return contentsOf(set + QStringList(leftovers()).replaceInStrings(QRegularExpression("^"), path("")));
        };
        const QHash<QString, QByteArray> atKill = everything();
        QVERIFY(!leftovers().isEmpty());

        const QString said = start();
        QVERIFY2(said.contains(journal + ": the journal of the files this session was writing beside yours cannot be read"),
                 qPrintable(said));
        // A journal cut before its first entry names no file.
        QVERIFY2(said.contains(damage.contains("stage") ? QString("it names none") : path("Rock.txt")), qPrintable(said));
        QCOMPARE(everything(), atKill);
        const QString again = start();
        QVERIFY2(!again.contains(journal), qPrintable(again));
        QCOMPARE(everything(), atKill);
    }

    void initTestCase() { session.redirectHomeAndSettings(); }
    void init()
    {
        session.freshWorkingDirectory();
        DataPathSession::resetRunState();
        MyDir = session.workPath();
    }
    void cleanup()
    {
        DataPathSession::resetRunState();
        MyDir.clear();
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    // A file of the user's among the names a set takes: No keeps it and
    // writes nothing of the set; Yes replaces it; a change to it while the
    // question waits is asked about again.
    void aFileOfTheUsersIsReplacedOnlyAfterAQuestionNamingIt_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("answers");
        for (const char *w : {"sample's age groups", "VR well split", "Convert HeFTy", "detrital placeholders"})
            for (const char *a : {"No", "Yes", "Yes, the file edited meanwhile, Yes"})
                QTest::newRow(qPrintable(QString("%1: %2").arg(w, a))) << QString(w) << QString(a);
    }
    void aFileOfTheUsersIsReplacedOnlyAfterAQuestionNamingIt()
    {
        QFETCH(QString, writer);
        QFETCH(QString, answers);
        const Writer w = this->writer(writer);
        ScratchSession::writeFile(w.usersFile, UsersOwn);
        UserEditingWhileAsked user;
        const bool edited = answers.contains("edited");
        const bool no = answers == "No";
        w.run(user, [&] {
            user.answerQuestion(no ? QMessageBox::No : QMessageBox::Yes);
            if (edited) {
                user.answerQuestion(QMessageBox::Yes);
                user.whileAsked = [&] { ScratchSession::writeFile(w.usersFile, "edited while asked\n"); };
            }
            if (no && writer == "detrital placeholders") user.answerWarning();
        });
        const QStringList asked = user.messages("question").filter("will be replaced");
        QVERIFY2(!asked.isEmpty(), "no question was asked");
        const QString about = asked.first();
        QVERIFY2(about.contains("These files exist and will be replaced:\n  " + w.usersFile + "\n"), qPrintable(about));
        QCOMPARE(asked.size(), edited ? 2 : 1);
        const QByteArray now = ScratchSession::readFile(w.usersFile);
        if (no) {
            QCOMPARE(now, UsersOwn);
            for (const QString &other : w.leftUnwritten) QVERIFY2(!QFile::exists(other), qPrintable(other));
        } else {
            QVERIFY2(now.startsWith(w.written), now.constData());
            for (const QString &other : w.leftUnwritten) QVERIFY2(QFile::exists(other), qPrintable(other));
        }
        if (writer == "detrital placeholders" && !no) {
            const QString notice = user.lastMessage("information");
            for (const QString &file : QStringList{w.usersFile} + w.leftUnwritten)
                QVERIFY2(notice.contains(file), qPrintable(notice));
        }
    }

    // An export whose grain and length tables hold no row gives no sample:
    // it is refused with why, and a file of the name it would take stays.
    void anExportWithoutGrainsAndTracksIsRefused()
    {
        QStringList empty = Traditional;
        empty.erase(empty.begin() + 12, empty.end());
        empty.erase(empty.begin() + 8, empty.begin() + 10);
        write("Empty.txt", tabbed(empty).toUtf8());
        write("EmptyCorvane.txt", UsersOwn);
        UserEditingWhileAsked user;
        user.answerOpenFiles({path("Empty.txt")});
        user.answerWarning();
        MainWindow w;
        w.ConvertHeFTy();
        QVERIFY2(user.lastMessage().contains(path("Empty.txt") + ": its grain table and its length table hold no row"),
                 qPrintable(user.lastMessage()));
        QCOMPARE(user.count("question"), 0);
        QCOMPARE(ScratchSession::readFile(path("EmptyCorvane.txt")), UsersOwn);
    }

    // Rock.txt and Rock.csv chosen together would both become
    // RockCorvane.txt, the second over the first: neither is converted,
    // both are named; another export of the same run is converted.
    void twoExportsOfOneNameAreRefusedNamingBoth()
    {
        write("Rock.txt", tabbed(Traditional).toUtf8());
        write("Rock.csv", tabbed(Traditional).toUtf8());
        write("Other.txt", tabbed(Traditional).toUtf8());
        UserEditingWhileAsked user;
        user.answerOpenFiles({path("Rock.txt"), path("Other.txt"), path("Rock.csv")});
        user.answerWarning();
        MainWindow w;
        w.ConvertHeFTy();
        QVERIFY2(user.lastMessage().contains(path("Rock.txt") + ", " + path("Rock.csv")) &&
                     user.lastMessage().contains(path("RockCorvane.txt")),
                 qPrintable(user.lastMessage()));
        QVERIFY(!QFile::exists(path("RockCorvane.txt")));
        QVERIFY(ScratchSession::readFile(path("OtherCorvane.txt")).startsWith("Other_EDM\n"));
    }
};

QTEST_MAIN(CorvaneReplacingFilesTest)
#include "test_corvane_replacing_files.moc"
