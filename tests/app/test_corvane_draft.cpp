// The sample being built in the data sheets is one draft: what each sheet's
// OK took, the windows still open and the sample settings, kept until the
// settings save the sample file or the user gives it up after a question
// naming what it holds. Leaving a later sheet or the settings, or declining
// the file name, loses nothing silently; Build New and every quit ask.
#include "zovez_p.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QtTest>

#include <functional>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "countsdialog.h"
#include "hedialog.h"
#include "lengthsdialog.h"
#include "mainwindow.h"
#include "mopenfilesdialog.h"
#include "run_test_support.h"
#include "samplesettingsdialog.h"
#include "scripted_prompts.h"
#include "shell_globals.h"
#include "user_typing.h"
#include "when_shown.h"
#include "draft_test_support.h"
#include "vitrinitedialog.h"

using namespace draft_test;

namespace {

const QString HeTitle = "Helium Data";
const QString SettingsTitle = "Corvane Individual Sample information";

// Runs `answer` on the He sheet each time it opens over the sample
// settings: a save they refused leading back to it.
std::function<void(QWidget *)> onHeSheetOverSettings(MainWindow &w, std::function<void(HeDialog *)> answer)
{
    return [&w, answer = std::move(answer)](QWidget *window) {
        auto *he = qobject_cast<HeDialog *>(window);
        if (he && w.MyThermalHistorySDialog)
            answer(he);
    };
}

} // namespace

// A seeded random walk over the building of a sample, as a user might go:
// each sheet's OK, Cancel, close button and way back, the He sheet's typing,
// the sample settings' OK, Cancel, Escape, close and "Save data for
// reload", the file name declined or its replacement refused, Build New,
// Open, Review and Quit, every question answered at random. Its oracle,
// kept from the steps alone, holds where each He age typed must be: on the
// open sheet, taken into the draft (in the working files, and named by the
// quit's question), saved in a sample file, or given up by Cancel, "no
// data" or a question that named its sheet.
class DraftWalk : public QObject, public UserPrompts
{
public:
    enum State { OnSheet, Taken, Saved, Dropped };
    struct Typed
    {
        QString age;
        State state = OnSheet;
        QString file; // the sample file that saved it
    };

    DraftWalk(MainWindow &w, quint32 seed, int steps, const QString &dataDir)
        : w(w), random(seed), stepsLeft(steps), dataDir(dataDir)
    {
        setPrompts(this);
    }
    ~DraftWalk() override { setPrompts(nullptr); }

    void start() { QTimer::singleShot(0, this, [this] { step(); }); }
    bool over() const { return finished; }
    QString failure;
    QStringList log;

    // ---- the prompt seam: every question answered at random ----
    Button question(QWidget *, const QString &, const QString &text, Buttons buttons, Button) override
    {
        if (probing) {
            probeAsked = text;
            return QMessageBox::Cancel;
        }
        if (text.contains("will be replaced")) {
            const bool yes = random.bounded(2) == 0;
            log << QString("  replace? %1").arg(yes ? "Yes" : "No");
            replaceRefused = !yes;
            return yes ? QMessageBox::Yes : QMessageBox::No;
        }
        if (text.contains("not saved")) {
            const bool discard = ending || random.bounded(2) == 0;
            log << QString("  asked (%1): %2").arg(discard ? "Discard" : "Cancel", text.section('.', 0, 0));
            if (discard)
                giveUpNamedIn(text);
            // "Keep editing" at Build New with no window of the draft on
            // screen takes the draft up again on its sheets.
            else if (text.contains("Building a new data file") && !sampleWindowShown())
                resumeExpected = true;
            return discard ? QMessageBox::Discard : QMessageBox::Cancel;
        }
        log << "  asked: " + text.left(80);
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
    Button warning(QWidget *, const QString &, const QString &text, Buttons, Button) override
    {
        log << "  warned: " + text.left(160);
        return QMessageBox::Ok;
    }
    Button information(QWidget *, const QString &, const QString &text, Buttons, Button) override
    {
        log << "  told: " + text.left(80);
        return QMessageBox::Ok;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        const int pick = random.bounded(3);
        chosenFile = pick == 0 ? QString() : pick == 1 ? dataDir + QString("/S%1.txt").arg(++files) : dataDir + "/Existing";
        log << "  file name: " + (chosenFile.isEmpty() ? QString("declined") : chosenFile);
        return chosenFile;
    }
    QStringList openFileNames(QWidget *, const QString &, const QString &, const QString &) override { return {}; }

private:
    MainWindow &w;
    QRandomGenerator random;
    int stepsLeft;
    QString dataDir;
    QList<Typed> typed;
    bool finished = false, ending = false, probing = false, replaceRefused = false, resumeExpected = false;
    QString probeAsked, chosenFile;
    int files = 0;

    // Discard at a question: the values of the sheets it named go, those
    // on the sheet and those its OK took, unless only the closing of the
    // sheet itself was asked about, which drops what it holds on screen.
    void giveUpNamedIn(const QString &text)
    {
        if (!text.contains('"' + HeTitle + '"'))
            return;
        const bool sheetOnly = text.contains("Closing \"" + HeTitle + '"');
        for (Typed &t : typed)
            if (t.state == OnSheet || (t.state == Taken && !sheetOnly))
                t.state = Dropped;
    }

    template <typename T>
    T *shown() const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<T *>(top); window && window->isVisible())
                return window;
        return nullptr;
    }

    int pick(int n) { return random.bounded(n); }

    bool sampleWindowShown() const
    {
        return shown<CountsDialog>() || shown<LengthsDialog>() || shown<HeDialog>() || shown<VitriniteDialog>()
               || shown<ThermalHistorySDialog>();
    }

    Typed *pending()
    {
        for (Typed &t : typed)
            if (t.state == OnSheet)
                return &t;
        return nullptr;
    }

    void check()
    {
        if (resumeExpected && !sampleWindowShown()) {
            failure = "keep editing at Build New opened no sheet of the draft";
            return;
        }
        resumeExpected = false;
        const QByteArray working = workingFilesText();
        bool anyTaken = false;
        for (const Typed &t : typed) {
            switch (t.state) {
            case OnSheet: {
                HeDialog *he = shown<HeDialog>();
                if (!he || he->HeAgelineEdit->text() != t.age)
                    failure = "the He age " + t.age + " typed is on no open sheet";
                break;
            }
            case Taken:
                anyTaken = true;
                if (!working.contains(t.age.toLatin1()))
                    failure = "the He age " + t.age + " taken by OK is in no working file";
                break;
            case Saved:
                if (!ScratchSession::readFile(t.file).contains(t.age.toLatin1()))
                    failure = "the He age " + t.age + " is not in the sample file " + t.file + " that saved it";
                break;
            case Dropped:
                break;
            }
            if (!failure.isEmpty())
                return;
        }
        if (!anyTaken)
            return;
        // The draft holds values no file keeps: a quit asks, naming the sheet.
        probing = true;
        probeAsked.clear();
        w.exitAction->trigger();
        probing = false;
        if (!probeAsked.contains('"' + HeTitle + '"'))
            failure = "a quit would give up the He ages taken without naming them: " + probeAsked;
    }

    void step()
    {
        if (!failure.isEmpty() || finished)
            return;
        check();
        if (!failure.isEmpty() || --stepsLeft < 0) {
            end();
            return;
        }
        QTimer::singleShot(0, this, [this] { step(); });
        act();
    }

    void end()
    {
        ending = true;
        log << "end: quit";
        QTimer::singleShot(0, this, [this] { finished = true; });
        w.exitAction->trigger();
        finished = true;
    }

    void act()
    {
        if (log.isEmpty() || pick(15) == 0)
            return global();
        if (auto *settings = shown<ThermalHistorySDialog>())
            return atSettings(settings);
        if (auto *input = shown<MopenfilesDialog>()) {
            log << "file input: Cancel";
            input->CancelButton->click();
            return;
        }
        if (auto *he = shown<HeDialog>())
            return atHe(he);
        if (auto *vr = shown<VitriniteDialog>())
            return atSheet(vr, true);
        if (auto *lengths = shown<LengthsDialog>())
            return atSheet(lengths, true);
        if (auto *counts = shown<CountsDialog>())
            return atSheet(counts, false);
        global();
    }

    void global()
    {
        switch (typed.isEmpty() && log.isEmpty() ? 0 : pick(10)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            log << "Build New";
            w.BuildAction->trigger();
            break;
        case 6:
        case 7:
            log << "Open";
            w.openAction->trigger();
            break;
        case 8:
            log << "Review";
            w.reviewAction->trigger();
            break;
        default:
            log << "Quit";
            w.exitAction->trigger();
            if (!w.isVisible()) {
                // Agreed: whatever the draft held was named and given up.
                for (Typed &t : typed)
                    if (t.state != Saved)
                        t.state = Dropped;
                finished = true;
            }
        }
    }

    void atSheet(QWidget *sheet, bool canReturn)
    {
        const QString name = sheet->windowTitle();
        const int choice = pick(canReturn ? 10 : 8);
        switch (choice < 5 ? 0 : choice - 4) {
        case 0:
        case 1:
            log << name + ": no data";
            noData(sheet);
            break;
        case 2:
            log << name + ": Cancel";
            button(sheet, QDialogButtonBox::Cancel)->click();
            break;
        case 3:
            log << name + ": close";
            closeByFrame(sheet);
            break;
        default:
            log << name + ": Return";
            sheet->findChild<QPushButton *>("ReturnpushButton")->click();
        }
    }

    void atHe(HeDialog *he)
    {
        Typed *typing = pending();
        const int choice = pick(10);
        switch (choice < 4 ? 0 : choice < 6 ? 2 : choice - 3) {
        case 0:
        case 1:
            if (!typing) {
                // A stored analysis shown on the sheet is edited over: its
                // age is the user's own choice to replace.
                for (Typed &t : typed)
                    if (t.state == Taken && t.age == he->HeAgelineEdit->text())
                        t.state = Dropped;
                typed << Typed{QString("%1.4567").arg(30 + typed.size())};
                log << "He: typed age " + typed.last().age;
                typeAnalysis(he, typed.last().age);
                return;
            }
            Q_FALLTHROUGH();
        case 2: {
            QPushButton *ok = button(he, QDialogButtonBox::Ok);
            log << QString("He: OK%1").arg(ok->isEnabled() ? QString() : " (held back: " + ok->toolTip() + ")");
            ok->click();
            if (typing && !he->isVisible())
                typing->state = Taken;
            return;
        }
        case 3:
            log << "He: Cancel";
            button(he, QDialogButtonBox::Cancel)->click();
            if (typing)
                typing->state = Dropped;
            return;
        case 4:
            log << "He: close";
            closeByFrame(he); // a question, answered, decides
            return;
        case 5:
            if (typing)
                return;
            log << "He: Return";
            he->ReturnpushButton->click();
            return;
        default:
            log << "He: no data";
            noData(he);
            for (Typed &t : typed)
                if (t.state == OnSheet || t.state == Taken)
                    t.state = Dropped;
        }
    }

    void atSettings(ThermalHistorySDialog *settings)
    {
        switch (pick(6)) {
        case 0:
        case 1:
        case 2: {
            const bool ok = pick(2) == 0;
            log << (ok ? "settings: OK" : "settings: Save data for reload");
            chosenFile.clear();
            replaceRefused = false;
            const bool savedBefore = settings->SAVEed;
            if (ok)
                button(settings, QDialogButtonBox::Ok)->click();
            else
                settings->findChild<QPushButton *>("SavepushButton")->click();
            if (savedBefore || chosenFile.isEmpty() || replaceRefused)
                return;
            const QString file = chosenFile.endsWith(".txt") ? chosenFile : chosenFile + ".txt";
            for (Typed &t : typed)
                if (t.state == Taken) {
                    t.state = Saved;
                    t.file = file;
                }
            return;
        }
        case 3:
            log << "settings: Cancel";
            button(settings, QDialogButtonBox::Cancel)->click();
            return;
        case 4:
            log << "settings: Escape";
            QTest::keyClick(settings, Qt::Key_Escape);
            return;
        default:
            log << "settings: close";
            closeByFrame(settings);
        }
    }
};

class CorvaneDraftTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

    QString dataPath(const QString &name)
    {
        const QString path = session.workPath("data/" + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return path;
    }

    // The counts a sheet took before (the program starts afresh without
    // them): six grains in two composition groups.
    static bool writeSixGrains()
    {
        return ScratchSession::writeFile(ScratchSession::workingFile("MCMCCOUNTS.txt"),
                                         "S\n1 2 3\n6 350 50000.0 5000.000000\n1.700000 -0.500000\n2\n"
                                         "1.0 1.7\n1.7 2.5\n\n"
                                         "10 20 1.1\n12 22 1.2\n14 20 1.3\n20 10 2.1\n22 12 2.2\n25 10 2.3\n");
    }

    // The example sample as a data file to review.
    static bool copyTheExample(const QString &file)
    {
        QFile::remove(file);
        return QFile::copy(examplePath("apatite_ft_sample.txt"), file);
    }

    // The review's file-input dialog given `file`, and finished.
    static void chooseForReview(MopenfilesDialog *input, ScriptedPrompts &prompts, const QString &file)
    {
        prompts.answerOpenFiles({file});
        input->OpenNextButton->click();
        input->FinishButton->click();
    }

    // The count sheet opened on six grains it took before, `atCounts` there,
    // no data on the later sheets, then `atSettings` on the sample settings.
    static void buildFromSixGrains(MainWindow &w, std::function<void(CountsDialog *)> atCounts,
                                   std::function<void(ThermalHistorySDialog *)> atSettings)
    {
        QVERIFY(writeSixGrains());
        EveryWindowShown script([&](QWidget *window) {
            if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                atCounts(counts);
            } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                noData(lengths);
            } else if (auto *he = qobject_cast<HeDialog *>(window)) {
                noData(he);
            } else if (auto *vr = qobject_cast<VitriniteDialog *>(window)) {
                noData(vr);
            } else if (auto *settings = qobject_cast<ThermalHistorySDialog *>(window)) {
                atSettings(settings);
            }
        });
        w.RELOADCOUNTS = true;
        w.CDialog();
    }

    // Build New with no data on the count and length sheets, an analysis
    // of age `age` (or one of each age of a list "45.6,47.8") typed on the
    // He sheet and taken by its OK, then `atVr`
    // on the vitrinite sheet and `atSettings` on the sample settings.
    static void buildWithAnalysis(MainWindow &w, const QString &age, std::function<void(VitriniteDialog *)> atVr,
                                  std::function<void(ThermalHistorySDialog *)> atSettings)
    {
        buildWith(
            w,
            [&age](HeDialog *he) {
                // Ages given as "45.6,47.8" are analyses one after another.
                const QStringList ages = age.split(',');
                for (int k = 0; k < ages.size(); ++k) {
                    if (k > 0)
                        he->SavepushButton->click(); // "Add another age"
                    typeAnalysis(he, ages[k]);
                }
            },
            atVr, atSettings);
    }

    // As buildWithAnalysis, with the first He sheet filled by `fill`.
    static void buildWith(MainWindow &w, std::function<void(HeDialog *)> fill,
                          std::function<void(VitriniteDialog *)> atVr,
                          std::function<void(ThermalHistorySDialog *)> atSettings)
    {
        int heSheets = 0;
        EveryWindowShown script([&](QWidget *window) {
            if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                noData(counts);
            } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                noData(lengths);
            } else if (auto *he = qobject_cast<HeDialog *>(window); he && ++heSheets == 1) {
                fill(he);
                QPushButton *ok = button(he, QDialogButtonBox::Ok);
                if (!ok->isEnabled()) {
                    QTest::qFail(qPrintable("OK is held back: " + ok->toolTip()), __FILE__, __LINE__);
                    button(he, QDialogButtonBox::Cancel)->click();
                    return;
                }
                ok->click();
            } else if (auto *vr = qobject_cast<VitriniteDialog *>(window)) {
                atVr(vr);
            } else if (auto *settings = qobject_cast<ThermalHistorySDialog *>(window)) {
                atSettings(settings);
            }
        });
        w.BuildAction->trigger();
    }

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init()
    {
        session.freshWorkingDirectory();
        QUITALL = 0; // set by the quit of the test before
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    // Seeded random walks over the building of samples: after every step,
    // every He age typed is on its open sheet, in the draft (and a quit
    // asks naming it), in the sample file that saved it, or was given up by
    // the user (Cancel, "no data", or Discard at a question naming it).
    void randomWalksKeepEveryTypedValue_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 60; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void randomWalksKeepEveryTypedValue()
    {
        QFETCH(quint32, seed);
        QVERIFY(ScratchSession::writeFile(dataPath("Existing.txt"), "kept\n"));
        const QString data = QFileInfo(dataPath("Existing.txt")).absolutePath();
        MainWindow w;
        w.show();
        DraftWalk walk(w, seed, 40, data);
        walk.start();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (walk.over())
                loop.quit();
        });
        poll.start(0);
        loop.exec();
        if (qEnvironmentVariableIsSet("WALK_LOG")) // the steps of a passing walk, to see what it tried
            qDebug().noquote() << walk.log.join("\n");
        QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure + "\nsteps:\n" + walk.log.join("\n")));
    }

    // The settings' OK with the file name declined (Escape in the chooser)
    // or the replacement of an existing file refused: the settings stay open
    // with the sample's analysis in the draft, the existing file unchanged,
    // and a quit asks naming the sheet that holds it.
    void declinedFileNameKeepsTheSettingsOpen_data()
    {
        QTest::addColumn<QString>("chosen"); // the chooser's answer
        QTest::addColumn<bool>("replaceAsked");
        QTest::addRow("file name declined") << QString() << false;
        QTest::addRow("replacement refused") << QString("Existing") << true;
    }

    void declinedFileNameKeepsTheSettingsOpen()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, replaceAsked);
        const QString existing = dataPath("Existing.txt");
        QVERIFY(ScratchSession::writeFile(existing, "kept\n"));
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        bool keptOpen = false, quitKept = false;
        buildWithAnalysis(w, "45.6", [](VitriniteDialog *vr) { noData(vr); },
                          [&](ThermalHistorySDialog *settings) {
                              prompts.answerSaveFile(chosen.isEmpty() ? chosen : dataPath(chosen));
                              if (replaceAsked)
                                  prompts.answerQuestion(QMessageBox::No);
                              button(settings, QDialogButtonBox::Ok)->click();
                              keptOpen = settings->isVisible();
                              prompts.answerQuestion(QMessageBox::Cancel);
                              w.exitAction->trigger();
                              quitKept = w.isVisible() && settings->isVisible();
                              prompts.answerQuestion(QMessageBox::Discard);
                              w.exitAction->trigger();
                          });
        QStringList asked;
        for (const AskedQuestion &q : prompts.asked)
            asked << q.kind + ": " + q.text;
        QVERIFY2(keptOpen, qPrintable(asked.join("\n")));
        QVERIFY(quitKept);
        QCOMPARE(ScratchSession::readFile(existing), QByteArray("kept\n"));
        const QStringList questions = prompts.messages("question");
        QCOMPARE(questions.size(), replaceAsked ? 3 : 2);
        QVERIFY2(questions.last().contains('"' + HeTitle + '"'), qPrintable(questions.last()));
    }

    // A later sheet left with Cancel or its close button, or the sample
    // settings left with Cancel, Escape or their close button, keep what
    // the He sheet's OK took: Build New and the quit ask naming it, and
    // Cancel to them keeps it in the working files.
    void leavingALaterWindowKeepsTheDraft_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<QString>("then");
        for (const QString leaving : {"vitrinite Cancel", "vitrinite close"})
            for (const QString then : {"Build New", "Open", "Review", "Open previous run", "Quit", "main window close"})
                QTest::addRow("%s, %s", qPrintable(leaving), qPrintable(then)) << leaving << then;
        for (const QString leaving : {"settings Cancel", "settings Escape", "settings close"})
            QTest::addRow("%s", qPrintable(leaving)) << leaving << QString("settings");
    }

    void leavingALaterWindowKeepsTheDraft()
    {
        QFETCH(QString, leaving);
        QFETCH(QString, then);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        bool settingsKept = false;
        buildWithAnalysis(
            w, "45.6",
            [&](VitriniteDialog *vr) {
                if (leaving == "vitrinite Cancel")
                    button(vr, QDialogButtonBox::Cancel)->click();
                else if (leaving == "vitrinite close")
                    closeByFrame(vr);
                else
                    noData(vr);
            },
            [&](ThermalHistorySDialog *settings) {
                prompts.answerQuestion(QMessageBox::Cancel);
                if (leaving == "settings Cancel")
                    button(settings, QDialogButtonBox::Cancel)->click();
                else if (leaving == "settings Escape")
                    QTest::keyClick(settings, Qt::Key_Escape);
                else
                    closeByFrame(settings);
                settingsKept = settings->isVisible();
                prompts.answerQuestion(QMessageBox::Discard);
                button(settings, QDialogButtonBox::Cancel)->click();
            });
        QVERIFY2(workingFilesText().contains("45.6") == (then != "settings"), workingFilesText().constData());
        QStringList questions = prompts.messages("question");
        if (then == "settings") {
            QVERIFY(settingsKept);
            QCOMPARE(questions.size(), 2);
            for (const QString &q : questions)
                QVERIFY2(q.contains('"' + HeTitle + '"'), qPrintable(q));
            // Given up after the question: nothing left to ask about.
            QTimer::singleShot(0, [&] {
                if (auto *counts = w.MyCountsDialog)
                    button(counts, QDialogButtonBox::Cancel)->click();
            });
            w.BuildAction->trigger();
            QCOMPARE(prompts.messages("question").size(), 2);
            return;
        }
        QVERIFY(questions.isEmpty());
        prompts.answerQuestion(QMessageBox::Cancel);
        const QMap<QString, QAction *> actions = {{"Build New", w.BuildAction},
                                                  {"Open", w.openAction},
                                                  {"Review", w.reviewAction},
                                                  {"Open previous run", w.openPrevRunAction},
                                                  {"Quit", w.exitAction}};
        // Build New's "keep editing" opens the draft's sheets again: left at
        // once with the count sheet's Cancel.
        EveryWindowShown leaveResumed([](QWidget *window) {
            if (auto *counts = qobject_cast<CountsDialog *>(window))
                button(counts, QDialogButtonBox::Cancel)->click();
        });
        if (then == "main window close")
            closeByFrame(&w);
        else
            actions.value(then)->trigger();
        questions = prompts.messages("question");
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].contains('"' + HeTitle + '"'), qPrintable(questions[0]));
        QVERIFY(w.isVisible());
        QVERIFY(workingFilesText().contains("45.6"));
    }

    // A draft left with no window on screen (a later sheet left with Cancel
    // or its close button) is taken up again by answering "keep editing" to
    // Build New's question: its sheets open again in their usual order, each
    // with what its OK took, and lead to the settings, whose save writes the
    // analysis the He sheet took.
    void keepEditingReopensTheDraftsSheets_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::addRow("vitrinite Cancel") << QString("vitrinite Cancel");
        QTest::addRow("vitrinite close") << QString("vitrinite close");
    }

    void keepEditingReopensTheDraftsSheets()
    {
        QFETCH(QString, leaving);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        buildWithAnalysis(
            w, "45.6",
            [&](VitriniteDialog *vr) {
                if (leaving == "vitrinite Cancel")
                    button(vr, QDialogButtonBox::Cancel)->click();
                else
                    closeByFrame(vr);
            },
            [](ThermalHistorySDialog *) { QTest::qFail("the settings opened", __FILE__, __LINE__); });
        const QString built = dataPath("Resumed.txt");
        QStringList reopened;
        QString heAgeShown;
        bool countsNoData = false;
        EveryWindowShown script([&](QWidget *window) {
            reopened << window->windowTitle();
            if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                countsNoData = counts->NoDataradioButton->isChecked();
                button(counts, QDialogButtonBox::Ok)->click();
            } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                button(lengths, QDialogButtonBox::Ok)->click();
            } else if (auto *he = qobject_cast<HeDialog *>(window)) {
                heAgeShown = he->HeAgelineEdit->text();
                button(he, QDialogButtonBox::Ok)->click();
            } else if (auto *vr = qobject_cast<VitriniteDialog *>(window)) {
                noData(vr);
            } else if (auto *settings = qobject_cast<ThermalHistorySDialog *>(window)) {
                prompts.answerSaveFile(built);
                button(settings, QDialogButtonBox::Ok)->click();
            }
        });
        prompts.answerQuestion(QMessageBox::Cancel);
        w.BuildAction->trigger();
        const QStringList questions = prompts.messages("question");
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].contains('"' + HeTitle + '"'), qPrintable(questions[0]));
        QCOMPARE(reopened, (QStringList{"Track Count Data", "Track Length Data", HeTitle, "VR Data", SettingsTitle}));
        QVERIFY(countsNoData);
        QCOMPARE(heAgeShown, QString("45.6"));
        QVERIFY2(ScratchSession::readFile(built).contains("45.6"), ScratchSession::readFile(built).constData());
    }

    // A save the run's reader refuses on a value the He sheet took leads
    // back to it: the message names the sheet, the analysis and the field,
    // the settings stay open, and the He sheet opens again on the draft's
    // working file with that field marked; corrected there, the next save
    // writes the sample.
    void aRefusedSaveLeadsBackToTheSheet_data()
    {
        QTest::addColumn<int>("refused"); // the analysis whose distance the reader refuses
        QTest::addColumn<QString>("ages");
        QTest::addRow("the only analysis") << 1 << QString("45.6");
        QTest::addRow("analysis 2 of 3") << 2 << QString("45.6,46.7,47.8");
        QTest::addRow("analysis 3 of 3") << 3 << QString("45.6,46.7,47.8");
    }

    void aRefusedSaveLeadsBackToTheSheet()
    {
        QFETCH(int, refused);
        QFETCH(QString, ages);
        const QString refusedAge = ages.split(',').value(refused - 1);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        const QString built = dataPath("Built.txt");
        QStringList shownOnReturn;
        bool settingsOpen = false;
        EveryWindowShown script(onHeSheetOverSettings(w, [&](HeDialog *he) {
            // The He sheet opened again over the settings.
            settingsOpen = w.MyThermalHistorySDialog->isVisible();
            QWidget *marked = he->focusWidget();
            shownOnReturn << he->HeAgelineEdit->text() << he->HeEjectlineEdit->text()
                          << (marked ? marked->objectName() : QString());
            typeOver(he->HeEjectlineEdit, "20");
            QPushButton *ok = button(he, QDialogButtonBox::Ok);
            if (!ok->isEnabled())
                QTest::qFail(qPrintable("OK is held back: " + ok->toolTip()), __FILE__, __LINE__);
            ok->isEnabled() ? ok->click() : button(he, QDialogButtonBox::Cancel)->click();
        }));
        buildWithAnalysis(w, ages, [](VitriniteDialog *vr) { noData(vr); },
                          [&](ThermalHistorySDialog *settings) {
                              // What the sheet let through: an ejection
                              // distance no grain has, in the analysis refused.
                              const QString path = ScratchSession::workingFile("MCMCHE.txt");
                              QByteArray text = ScratchSession::readFile(path);
                              int at = -1;
                              for (int k = 0; k < refused; ++k)
                                  at = text.indexOf("\nA 20.00 ", at + 1);
                              QVERIFY2(at >= 0, text.constData());
                              QVERIFY(ScratchSession::writeFile(path, text.replace(at, 9, "\nA 9999 ")));
                              prompts.answerSaveFile(built).answerWarning();
                              button(settings, QDialogButtonBox::Ok)->click();
                              QTRY_VERIFY(!shownOnReturn.isEmpty());
                              prompts.answerSaveFile(built);
                              button(settings, QDialogButtonBox::Ok)->click();
                          });
        const QString refusal = prompts.lastMessage("warning");
        QVERIFY2(refusal.contains("\"" + HeTitle + "\"") && refusal.contains(QString("He analysis %1").arg(refused))
                     && refusal.contains("ejection distance"),
                 qPrintable(refusal));
        QVERIFY(settingsOpen);
        QCOMPARE(shownOnReturn, (QStringList{refusedAge, "9999", "HeEjectlineEdit"}));
        const QByteArray saved = ScratchSession::readFile(built);
        for (const QString &age : ages.split(','))
            QVERIFY2(saved.contains(age.toLatin1()), saved.constData());
        QVERIFY(!w.MyThermalHistorySDialog || !w.MyThermalHistorySDialog->isVisible());
    }

    // A correction on the He sheet that a refused save led back to may add
    // or drop analyses: the settings' "No. of Helium" line shows how many
    // the sample now holds, and the save writes them.
    void aCorrectionShowsTheNewNumberOfAnalyses_data()
    {
        QTest::addColumn<bool>("another"); // an analysis added, or "No He Data"
        QTest::addColumn<QString>("shown");
        QTest::addRow("analysis added") << true << QString("No. of Helium : 2");
        QTest::addRow("no He data") << false << QString("No. of Helium : 0");
    }

    void aCorrectionShowsTheNewNumberOfAnalyses()
    {
        QFETCH(bool, another);
        QFETCH(QString, shown);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        const QString built = dataPath("Corrected.txt");
        bool corrected = false;
        QString before, after;
        EveryWindowShown script(onHeSheetOverSettings(w, [&](HeDialog *he) {
            typeOver(he->HeEjectlineEdit, "20");
            if (another) {
                he->SavepushButton->click(); // "Add another age"
                typeAnalysis(he, "47.8");
                button(he, QDialogButtonBox::Ok)->click();
            } else {
                noData(he);
            }
            corrected = true;
        }));
        buildWithAnalysis(w, "45.6", [](VitriniteDialog *vr) { noData(vr); },
                          [&](ThermalHistorySDialog *settings) {
                              auto *line = settings->findChild<QLabel *>("Helabel");
                              before = line->text();
                              const QString path = ScratchSession::workingFile("MCMCHE.txt");
                              QByteArray text = ScratchSession::readFile(path);
                              QVERIFY(ScratchSession::writeFile(path, text.replace("\nA 20.00 ", "\nA 9999 ")));
                              prompts.answerSaveFile(built).answerWarning();
                              button(settings, QDialogButtonBox::Ok)->click();
                              QTRY_VERIFY(corrected);
                              QTRY_VERIFY(settings->isActiveWindow() || !w.MyHeDialog || !w.MyHeDialog->isVisible());
                              after = line->text();
                              if (another) {
                                  prompts.answerSaveFile(built);
                                  button(settings, QDialogButtonBox::Ok)->click();
                              } else {
                                  // The draft holds no analysis any more, only the
                                  // sample's name and place typed on the He sheet:
                                  // they are what the question names.
                                  prompts.answerQuestion(QMessageBox::Discard);
                                  button(settings, QDialogButtonBox::Cancel)->click();
                                  const QString asked = prompts.lastMessage("question");
                                  QVERIFY2(asked.contains("\"Sample\"") && !asked.contains(HeTitle), qPrintable(asked));
                              }
                          });
        QCOMPARE(before, QString("No. of Helium : 1"));
        QCOMPARE(after, shown);
        if (another) {
            const QByteArray saved = ScratchSession::readFile(built);
            QVERIFY2(saved.contains("45.6") && saved.contains("47.8"), saved.constData());
        }
    }

    // A refused He amount leads back to the He sheet, where the corrected
    // amount dates the analysis again: the save writes the new age, not the
    // one worked out from the refused amount (nor none).
    void aCorrectedHeAmountDatesTheAnalysisAgain()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        const QString built = dataPath("Redated.txt");
        bool reopened = false;
        QString ageOnReturn, ageCorrected;
        EveryWindowShown script(onHeSheetOverSettings(w, [&](HeDialog *he) {
            reopened = true;
            ageOnReturn = he->HeAgelineEdit->text();
            typeOver(he->HeNcclineEdit, "77000");
            emit he->HeNcclineEdit->editingFinished();
            ageCorrected = he->HeAgelineEdit->text();
            button(he, QDialogButtonBox::Ok)->click();
        }));
        buildWith(
            w,
            [](HeDialog *he) {
                for (const auto &entry :
                     {std::make_pair(he->SampleID, QString("Rock He")), std::make_pair(he->Xlocation, QString("1")),
                      std::make_pair(he->Ylocation, QString("2")), std::make_pair(he->Zlocation, QString("300")),
                      std::make_pair(he->UlineEdit, QString("10")), std::make_pair(he->ThlineEdit, QString("20")),
                      std::make_pair(he->SmlineEdit, QString("30")), std::make_pair(he->HeNcclineEdit, QString("77000")),
                      std::make_pair(he->HeLengthlineEdit, QString("100"))}) {
                    typeOver(entry.first, entry.second);
                    emit entry.first->editingFinished();
                }
            },
            [](VitriniteDialog *vr) { noData(vr); },
            [&](ThermalHistorySDialog *settings) {
                // As the sheet let it through: an amount per grain typed as
                // per gram, which dates to nothing.
                const QString path = ScratchSession::workingFile("MCMCHE.txt");
                QByteArray text = ScratchSession::readFile(path);
                QVERIFY(ScratchSession::writeFile(
                    path, text.replace("77000 10 20 30 43.014 3.441", "1.04227e+10 10 20 30 -0.0000 -0.000")));
                prompts.answerSaveFile(built).answerWarning();
                button(settings, QDialogButtonBox::Ok)->click();
                QTRY_VERIFY2(reopened, qPrintable(prompts.messages("warning").join("\n")));
                prompts.answerSaveFile(built);
                button(settings, QDialogButtonBox::Ok)->click();
            });
        const QStringList warnings = prompts.messages("warning");
        QVERIFY(!warnings.isEmpty());
        QVERIFY2(warnings[0].contains("gives no age"), qPrintable(warnings[0]));
        QVERIFY(reopened);
        QVERIFY2(ageOnReturn != "-0.0000", qPrintable(ageOnReturn));
        QCOMPARE(ageCorrected, QString("43.014"));
        const QByteArray saved = ScratchSession::readFile(built);
        QVERIFY2(saved.contains("77000 10 20 30 43.014"), saved.constData());
    }

    // Back from the He sheet before any analysis was stored, then forward
    // again: the He sheet opens fresh, and its OK takes an analysis typed
    // in full (it was held back as if "no data" were chosen).
    void forwardAgainAfterReturningTakesTheAnalysis()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        int heSheets = 0, lengthSheets = 0;
        QString okHeldBack;
        bool settingsReached = false, takenAnalysis = false;
        EveryWindowShown script([&](QWidget *window) {
            if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                noData(counts);
            } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                if (++lengthSheets == 2)
                    lengths->ReturnpushButton->click();
                else
                    noData(lengths);
            } else if (auto *he = qobject_cast<HeDialog *>(window)) {
                if (++heSheets == 1) {
                    he->ReturnpushButton->click();
                    return;
                }
                typeAnalysis(he, "30.4567");
                QPushButton *ok = button(he, QDialogButtonBox::Ok);
                if (!ok->isEnabled()) {
                    okHeldBack = ok->toolTip();
                    button(he, QDialogButtonBox::Cancel)->click();
                    return;
                }
                ok->click();
            } else if (auto *vr = qobject_cast<VitriniteDialog *>(window)) {
                noData(vr);
            } else if (auto *settings = qobject_cast<ThermalHistorySDialog *>(window)) {
                settingsReached = true;
                takenAnalysis = workingFilesText().contains("30.4567");
                prompts.answerQuestion(QMessageBox::Discard);
                button(settings, QDialogButtonBox::Cancel)->click();
            }
        });
        w.BuildAction->trigger();
        QCOMPARE(heSheets, 2);
        QVERIFY2(okHeldBack.isEmpty(), qPrintable(okHeldBack));
        QVERIFY(settingsReached);
        QVERIFY(takenAnalysis);
    }

    // A save the reader refuses on a grain's count leads back to the count
    // sheet: it opens again on the working file over the settings, the
    // grain's cell current and tinted, the value as stored; corrected and
    // taken by OK, the next save writes the sample.
    void aRefusedCountLeadsBackToItsGrain()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true; // notices of the reloaded sheets
        MainWindow w;
        w.show();
        const QString built = dataPath("Counted.txt");
        int countSheets = 0;
        QString cellShown, tip;
        QPoint current;
        buildFromSixGrains(
            w,
            [&](CountsDialog *counts) {
                if (++countSheets == 1) {
                    button(counts, QDialogButtonBox::Ok)->click();
                    return;
                }
                QTableWidget *table = counts->CountTableWidget;
                current = QPoint(table->currentColumn(), table->currentRow());
                cellShown = table->item(4, 0) ? table->item(4, 0)->text() : QString();
                tip = table->item(4, 0) ? table->item(4, 0)->toolTip() : QString();
                table->item(4, 0)->setText("22"); // the user's correction
                button(counts, QDialogButtonBox::Ok)->click();
            },
            [&](ThermalHistorySDialog *settings) {
                const QString path = ScratchSession::workingFile("MCMCCOUNTS.txt");
                QByteArray text = ScratchSession::readFile(path);
                QVERIFY(ScratchSession::writeFile(path, text.replace("\n22 12 2.2", "\n22.5 12 2.2")));
                prompts.answerSaveFile(built).answerWarning();
                button(settings, QDialogButtonBox::Ok)->click();
                QTRY_VERIFY2(countSheets == 2, qPrintable(prompts.messages("warning").join("\n")));
                prompts.answerSaveFile(built);
                button(settings, QDialogButtonBox::Ok)->click();
            });
        const QStringList warnings = prompts.messages("warning");
        QVERIFY(!warnings.isEmpty());
        QVERIFY2(warnings[0].contains("\"Track Count Data\"") && warnings[0].contains("grain 5"),
                 qPrintable(warnings[0]));
        QCOMPARE(countSheets, 2);
        QCOMPARE(cellShown, QString("22.5"));
        QCOMPARE(current, QPoint(0, 4));
        QVERIFY2(tip.contains("grain 5"), qPrintable(tip));
        const QByteArray saved = ScratchSession::readFile(built);
        QVERIFY2(saved.contains("\n22 12 2.2") && !saved.contains("22.5"), saved.constData());
    }

    // A save the reader refuses on a track's length or c-axis angle leads
    // back to the length sheet: it opens again on the working file over the
    // settings, the track's cell current and tinted with the reader's words
    // as its tip, the value as stored; corrected and taken by OK, the next
    // save writes the sample.
    void aRefusedTrackLeadsBackToItsCell_data()
    {
        QTest::addColumn<QByteArray>("taken");   // the track's line as the sheet took it
        QTest::addColumn<QByteArray>("refused"); // as the save finds it
        QTest::addColumn<QPoint>("cell");        // column, row
        QTest::addColumn<QString>("named");
        QTest::addRow("length") << QByteArray("\n13.2 40 1.7") << QByteArray("\n31.5 40 1.7") << QPoint(0, 1)
                                << QString("track 2: length");
        QTest::addRow("c-axis angle") << QByteArray("\n12.5 60 1.8") << QByteArray("\n12.5 95 1.8")
                                      << QPoint(1, 2) << QString("track 3: c-axis angle");
        QTest::addRow("composition") << QByteArray("\n14.1 20 1.6") << QByteArray("\n14.1 20 99")
                                     << QPoint(2, 0) << QString("track 1: composition");
    }

    void aRefusedTrackLeadsBackToItsCell()
    {
        QFETCH(QByteArray, taken);
        QFETCH(QByteArray, refused);
        QFETCH(QPoint, cell);
        QFETCH(QString, named);
        const QString takenValue = QString::fromLatin1(taken.mid(1)).split(' ').value(cell.x());
        const QString refusedValue = QString::fromLatin1(refused.mid(1)).split(' ').value(cell.x());
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true; // notices of the reloaded sheets
        MainWindow w;
        w.show();
        const QString built = dataPath("Measured.txt");
        QVERIFY(writeSixGrains());
        QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("MCMCLENGTHS.txt"),
                                          "S\n1 2 3\n3 -1 0 0\n1.7 0.1 0\n14.1 20 1.6\n13.2 40 1.7\n12.5 60 1.8\n"));
        int lengthSheets = 0;
        QString cellShown, tip;
        QPoint current;
        EveryWindowShown script([&](QWidget *window) {
            if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                button(counts, QDialogButtonBox::Ok)->click();
            } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                if (++lengthSheets == 2) {
                    QTableWidget *table = lengths->LengthTableWidget;
                    current = QPoint(table->currentColumn(), table->currentRow());
                    QTableWidgetItem *item = table->item(cell.y(), cell.x());
                    cellShown = item ? item->text() : QString();
                    tip = item ? item->toolTip() : QString();
                    if (item)
                        item->setText(takenValue); // the user's correction
                }
                button(lengths, QDialogButtonBox::Ok)->click();
            } else if (auto *he = qobject_cast<HeDialog *>(window)) {
                noData(he);
            } else if (auto *vr = qobject_cast<VitriniteDialog *>(window)) {
                noData(vr);
            } else if (auto *settings = qobject_cast<ThermalHistorySDialog *>(window)) {
                const QString path = ScratchSession::workingFile("MCMCLENGTHS.txt");
                QByteArray text = ScratchSession::readFile(path);
                QVERIFY2(text.contains(taken), text.constData());
                QVERIFY(ScratchSession::writeFile(path, text.replace(taken, refused)));
                prompts.answerSaveFile(built).answerWarning();
                button(settings, QDialogButtonBox::Ok)->click();
                QTRY_VERIFY2(lengthSheets == 2, qPrintable(prompts.messages("warning").join("\n")));
                prompts.answerSaveFile(built);
                button(settings, QDialogButtonBox::Ok)->click();
            }
        });
        w.RELOADCOUNTS = w.RELOADLENGTHS = true;
        w.CDialog();
        const QStringList warnings = prompts.messages("warning");
        QVERIFY(!warnings.isEmpty());
        QVERIFY2(warnings[0].contains("\"Track Length Data\"") && warnings[0].contains(named), qPrintable(warnings[0]));
        QCOMPARE(lengthSheets, 2);
        QCOMPARE(cellShown, refusedValue);
        QCOMPARE(current, cell);
        QVERIFY2(tip.contains(named), qPrintable(tip));
        const QByteArray saved = ScratchSession::readFile(built);
        QVERIFY2(saved.contains(taken) && !saved.contains(refused), saved.constData());
    }

    // Zeta and rho-d are saved in the sample file as the count sheet's
    // fields show them: a rho-d typed 1e6 is not written 1e+06, one typed
    // 1234567 not 1.23457e+06.
    void countSheetsCalibrationIsSavedAsShown_data()
    {
        QTest::addColumn<QString>("zeta");
        QTest::addColumn<QString>("rhoD");
        QTest::addRow("exponent") << QString("350") << QString("1e6");
        QTest::addRow("all digits") << QString("350.12345") << QString("1234567");
    }

    void countSheetsCalibrationIsSavedAsShown()
    {
        QFETCH(QString, zeta);
        QFETCH(QString, rhoD);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true; // notices of the reloaded sheets
        MainWindow w;
        w.show();
        const QString built = dataPath("Calibrated.txt");
        buildFromSixGrains(
            w,
            [&](CountsDialog *counts) {
                for (const auto &field :
                     {std::make_pair(counts->zetalineEdit, zeta), std::make_pair(counts->Rho_dlineEdit, rhoD)}) {
                    typeOver(field.first, field.second);
                }
                button(counts, QDialogButtonBox::Ok)->click();
            },
            [&](ThermalHistorySDialog *settings) {
                prompts.answerSaveFile(built);
                button(settings, QDialogButtonBox::Ok)->click();
            });
        const QByteArray shown = (' ' + zeta + ' ' + rhoD + ' ').toLatin1();
        const QByteArray saved = ScratchSession::readFile(built);
        QVERIFY2(saved.contains(shown), saved.constData());
    }

    // In a review, a zeta edited on the count sheet and taken by its OK is
    // not lost when a later sheet is left with Cancel: the quit asks,
    // naming the count sheet, and Cancel keeps the edit in the working file.
    void aReviewsEditTakenByOkIsKept()
    {
        const QString file = dataPath("Reviewed.txt");
        QVERIFY(copyTheExample(file));
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true; // the data check's notices of an opened file
        MainWindow w;
        w.show();
        QString zetaRead;
        EveryWindowShown script([&](QWidget *window) {
            if (auto *input = qobject_cast<MopenfilesDialog *>(window)) {
                chooseForReview(input, prompts, file);
            } else if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                zetaRead = counts->zetalineEdit->text();
                typeOver(counts->zetalineEdit, "987.6");
                QPushButton *ok = button(counts, QDialogButtonBox::Ok);
                if (!ok->isEnabled())
                    QTest::qFail(qPrintable("OK is held back: " + ok->toolTip()), __FILE__, __LINE__);
                ok->isEnabled() ? ok->click() : button(counts, QDialogButtonBox::Cancel)->click();
            } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                button(lengths, QDialogButtonBox::Ok)->click();
            } else if (auto *he = qobject_cast<HeDialog *>(window)) {
                button(he, QDialogButtonBox::Cancel)->click();
            }
        });
        w.reviewAction->trigger();
        QVERIFY(!zetaRead.isEmpty());
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(top == &w || !top->isVisible() || !qobject_cast<QDialog *>(top), qPrintable(top->windowTitle()));
        QVERIFY2(workingFilesText().contains("987.6"), workingFilesText().constData());
        prompts.answerQuestion(QMessageBox::Cancel);
        w.exitAction->trigger();
        const QStringList questions = prompts.messages("question");
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].contains("\"Track Count Data\""), qPrintable(questions[0]));
        QVERIFY(w.isVisible());
        QVERIFY(workingFilesText().contains("987.6"));
    }

    // Cancel on the length sheet of a review, the user having gone back to
    // it from its composition plot, takes the plot along: neither stays on
    // the screen.
    void cancelOnTheLengthSheetClosesItsCompositionPlot()
    {
        const QString file = dataPath("Reviewed.txt");
        QVERIFY(copyTheExample(file));
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true; // the data check's notices of an opened file
        MainWindow w;
        w.show();
        int lengthSheetsShown = 0;
        bool plotOpened = false;
        QPointer<LengthsDialog> sheet;
        QPointer<ZOVEZ_P> plot;
        EveryWindowShown script([&](QWidget *window) {
            if (auto *input = qobject_cast<MopenfilesDialog *>(window)) {
                chooseForReview(input, prompts, file);
            } else if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                button(counts, QDialogButtonBox::Ok)->click();
            } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                if (++lengthSheetsShown > 1)
                    return;
                sheet = lengths;
                lengths->CompBinscheckBox->click();
                plot = lengths->lencompplot;
            } else if (window == plot && sheet) {
                plotOpened = plot->isVisible();
                plot->activateWindow();
                QTest::qWaitFor([&] { return QApplication::activeWindow() == plot; });
                // Later, the sheet's wait having seen the user on the plot,
                // back to the sheet and its Cancel.
                QTimer::singleShot(0, sheet, [&] {
                    sheet->activateWindow();
                    QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; });
                    button(sheet, QDialogButtonBox::Cancel)->click();
                });
            }
        });
        w.reviewAction->trigger();
        for (int pass = 0; pass < 10; ++pass)
            QApplication::processEvents();
        QVERIFY(plotOpened);
        QCOMPARE(lengthSheetsShown, 1);
        QVERIFY(!sheet || !sheet->isVisible());
        QVERIFY(!plot || !plot->isVisible());
    }

    // A sheet's close button asks while the sheet holds values typed and
    // not taken; Cancel keeps the sheet and its value.
    void aSheetsCloseButtonAsks()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        bool kept = false;
        QString shown;
        EveryWindowShown script([&](QWidget *window) {
            if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                noData(counts);
            } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                noData(lengths);
            } else if (auto *he = qobject_cast<HeDialog *>(window)) {
                typeAnalysis(he, "45.6");
                prompts.answerQuestion(QMessageBox::Cancel);
                closeByFrame(he);
                kept = he->isVisible();
                shown = he->HeAgelineEdit->text();
                prompts.answerQuestion(QMessageBox::Discard);
                closeByFrame(he);
            }
        });
        w.BuildAction->trigger();
        QVERIFY(kept);
        QCOMPARE(shown, QString("45.6"));
        const QStringList questions = prompts.messages("question");
        QCOMPARE(questions.size(), 2);
        QVERIFY2(questions[0].contains('"' + HeTitle + '"'), qPrintable(questions[0]));
        QVERIFY(!w.MyHeDialog || !w.MyHeDialog->isVisible());
        // Nothing was taken: the quit asks nothing.
        w.exitAction->trigger();
        QVERIFY(!w.isVisible());
    }

    // A review left on its count sheet, then Build New: the title no longer
    // names the reviewed file.
    void buildNewAfterACancelledReviewNamesNoReviewedFile()
    {
        const QString file = dataPath("Reviewed.txt");
        QVERIFY(copyTheExample(file));
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true; // the data check's notices of an opened file
        MainWindow w;
        w.show();
        int countSheets = 0;
        EveryWindowShown script([&](QWidget *window) {
            if (auto *input = qobject_cast<MopenfilesDialog *>(window)) {
                chooseForReview(input, prompts, file);
            } else if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                ++countSheets;
                button(counts, QDialogButtonBox::Cancel)->click();
            }
        });
        w.reviewAction->trigger();
        QVERIFY2(w.windowTitle().contains("Reviewed.txt"), qPrintable(w.windowTitle()));
        w.BuildAction->trigger();
        QCOMPARE(countSheets, 2);
        QVERIFY2(!w.windowTitle().contains("Reviewed"), qPrintable(w.windowTitle()));
    }
};

QTEST_MAIN(CorvaneDraftTest)
#include "test_corvane_draft.moc"
