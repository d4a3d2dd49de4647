// A saved run is replaced only after a question naming it, whatever the
// session did before: a run reopened with File > "Open previous Corvane run"
// (only to look at it, or continued), another data file opened, a run name
// used before, another session saving its run of that name meanwhile, Exit.
// What a save may replace is decided by what is on disk against what this
// session wrote for the run it saves, never by a name remembered at a
// reopening. A seeded walk over such sessions checks, after every step and at
// every question, the md5 of every file of the output folder and which run
// made it (each run's outputs are marked with its number).
#include <QtTest>

#include <QDateTime>
#include <QPushButton>

#include <functional>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "mopenfilesdialog.h"
#include "run_name_dialog.h"
#include "save_journal.h"
#include "track_mcmc_records.h" // RestartFileMessage
#include "run_test_support.h"
#include "scripted_prompts.h"
#include "when_shown.h"

namespace {

using Button = QMessageBox::StandardButton;

QByteArray bytes(const QString &path)
{
    return ScratchSession::readFile(path);
}

// The files a replace question names, each with the heading of the run it
// holds ("Of run r, saved ..., 100 burn-in and 300 post-burn-in iterations").
QVector<QPair<QString, QString>> namedFiles(const QString &question)
{
    QVector<QPair<QString, QString>> files;
    QString heading;
    for (const QString &line : question.split('\n')) {
        if (line.startsWith("  /"))
            files.append({line.mid(2).section(" (", 0, 0), heading});
        else if (line.startsWith("Of "))
            heading = line;
    }
    return files;
}

// Run k's iterations: they name it in its run file, and so in a question.
int burnInOf(int k)
{
    return 100 + k;
}
int postBurnInOf(int k)
{
    return 300 + k;
}

// Stands in for the sampler: the outputs of a small real run, each marked
// as run k's, and then `meanwhile` (another session's save, say).
std::function<void(const SamplerArguments &)> markedSampler(const ScratchSession &session, int k,
                                                           const std::function<void()> &meanwhile = {})
{
    return markedFixtureSampler(session, "run_one", "walk run #" + QByteArray::number(k) + " end", meanwhile);
}

// The run whose outputs a file holds, from its marker (a run file: from its
// iterations); -1 for a file of no run.
int runOfFile(const QString &path)
{
    if (path.endsWith(".run")) {
        const int burnin = textLines(path).value(3).section(' ', 0, 0).toInt();
        return burnin >= 100 ? burnin - 100 : -1;
    }
    static const QRegularExpression marker("walk run #(\\d+) end");
    const QRegularExpressionMatch m = marker.match(QString::fromLatin1(bytes(path)));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A plot "Generate all plots" wrote (the walk's run names hold no "_").
bool isPlot(const QString &path)
{
    return QRegularExpression("\\.(pdf|svg|jpg)$").match(path).hasMatch();
}

// The run name a saved output is named after.
QString savedUnder(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (isPlot(name)) return name.section('_', 0, 0);
    for (const char *suffix : {"_OldestTrack.txt", "_tto_fix.txt", "_pred.txt", ".txt", ".run"})
        if (name.endsWith(QLatin1String(suffix))) return name.chopped(int(qstrlen(suffix)));
    return name;
}

// Another Corvane session, a process of its own on the same folder: it runs
// `name` as run k, answers every question before its save with `yes`, and
// ends. Its replace questions, or a text saying what went wrong first.
QStringList anotherSessionSaves(const ScratchSession &session, const QString &name, int k, bool yes,
                                QString *failure)
{
    const QString said = session.workPath(QString("other-session-%1.txt").arg(k));
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60); // a child that hangs ends, and the test says so
        {
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            prompts.checkAllUsed = false;
            for (int i = 0; i < 6; ++i) prompts.answerQuestion(yes ? QMessageBox::Yes : QMessageBox::No);
            {
                MainWindow other;
                writeRunInputs(session, {"apatite_ft_sample.txt"});
                setChain(other, burnInOf(k), postBurnInOf(k), 3);
                other.runData.hasRunNameDialog = true;
                other.runData.runName = name;
                other.runSampler = markedSampler(session, k);
                other.RunAction->trigger();
            } // its Exit
            QStringList asked;
            for (const AskedQuestion &q : prompts.asked)
                if (q.kind == "question" && isReplaceQuestion(q.text)) asked << q.text;
            ScratchSession::writeFile(said, asked.join("\n=====\n").toUtf8());
        }
        ::_exit(0);
    }
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *failure = QString("the other session did not end well (status %1)").arg(status);
        return {};
    }
    const QString text = QString::fromUtf8(bytes(said));
    QFile::remove(said);
    return text.isEmpty() ? QStringList() : text.split("\n=====\n");
}

// Answers the window's questions from a string of letters, one a question:
// Y or N for a question before a save replaces files, S, D or C (Save,
// Discard, Cancel) for the question before unsaved results are replaced; a
// "*" before a letter lets another session save while that question waits.
// Out of letters, the answer keeps what is there (No, Cancel). The run-name
// dialog, when Run waits for it, takes `runName` (none: as it stands).
class AnsweringPrompts : public ScriptedPrompts
{
public:
    AnsweringPrompts()
    {
        acceptUnscriptedMessages = true;
        checkAllUsed = false;
    }

    QString answers;
    QString runName;
    // A replace question: whenAsked is told before the answer (and before
    // another session's save that waits on it), whenAnswered after.
    std::function<void(const QString &)> whenAsked;
    std::function<void(const QString &question, bool yes)> whenAnswered;
    std::function<void(const QString &question)> otherSessionSaves;
    QStringList replaceQuestions;

    // The answers to the question before a fresh chain replaces a refused
    // continuation, in order (true: Yes).
    QList<bool> freshChainAnswers;

    Button question(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                    Button def) override
    {
        if (text.contains("the continuation was refused")) {
            ScriptedPrompts::asked << AskedQuestion{"question", title, text, {}, {}};
            const QChar letter = next();
            freshChainAnswers << (letter == 'Y' || letter == 'S');
            return freshChainAnswers.last() ? QMessageBox::Yes : QMessageBox::No;
        }
        if (!isReplaceQuestion(text)) return ScriptedPrompts::question(parent, title, text, buttons, def);
        AskedQuestion q;
        q.kind = "question";
        q.title = title;
        q.text = text;
        ScriptedPrompts::asked << q;
        replaceQuestions << text;
        if (whenAsked) whenAsked(text);
        const QChar letter = next();
        const bool yes = letter == 'Y' || letter == 'S';
        if (whenAnswered) whenAnswered(text, yes);
        return yes ? QMessageBox::Yes : QMessageBox::No;
    }
    Button questionWithButtonTexts(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                                   Button def, const QMap<Button, QString> &texts) override
    {
        if (!(buttons & QMessageBox::Discard))
            return ScriptedPrompts::questionWithButtonTexts(parent, title, text, buttons, def, texts);
        AskedQuestion q;
        q.kind = "question";
        q.title = title;
        q.text = text;
        ScriptedPrompts::asked << q;
        const QChar letter = next();
        if (letter == 'S' || letter == 'Y') return QMessageBox::Save;
        return letter == 'D' ? QMessageBox::Discard : QMessageBox::Cancel;
    }
    bool awaitDialog(QDialog *dialog, const std::function<bool()> &answeredNow,
                     const std::function<bool()> &stopping) override
    {
        auto *name = qobject_cast<RunNameDialog *>(dialog);
        if (!name) return ScriptedPrompts::awaitDialog(dialog, answeredNow, stopping);
        if (!runName.isEmpty()) name->TitlelineEdit->setText(runName);
        name->buttonBox->button(QDialogButtonBox::Ok)->click();
        return answeredNow() && !stopping();
    }

private:
    // The next answer; another session's save first when one is asked for.
    QChar next()
    {
        if (answers.startsWith('*')) {
            answers.remove(0, 1);
            pendingOther = true;
        }
        const QChar letter = answers.isEmpty() ? QChar('N') : answers.at(0);
        if (!answers.isEmpty()) answers.remove(0, 1);
        if (pendingOther && otherSessionSaves) {
            pendingOther = false;
            otherSessionSaves(replaceQuestions.value(replaceQuestions.size() - 1));
        }
        return letter;
    }
    bool pendingOther = false;
};

// What the walk knows, independently of the program: the md5 of every file
// of the output folder when it last looked, which run each walk run was
// (session and name), and which files a Yes let go, as the question named
// them. Any file changed or removed since the last look must be one of
// those, as it was at the question.
struct SavedSetOracle
{
    QString dir;
    QHash<QString, QByteArray> seen;
    QHash<QString, QByteArray> licence; // path -> md5 when a question answered Yes named it
    struct Run {
        QString session, name;
    };
    QHash<int, Run> runs;
    QStringList faults;
    QString step;
    int questions = 0, agreed = 0, replacedAfterAgreement = 0;

    QHash<QString, int> owners; // the run each file held at the last look
    QSet<QString> edited;       // files the user changed since a save wrote them
    QHash<QString, QString> runFileTimes; // when each run file was last written, to the second

    void start(const QString &folder)
    {
        dir = folder;
        seen = folderDigests(dir);
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) owners[it.key()] = runOfFile(dir + '/' + it.key());
    }

    // Files changed since the last look by `who`, each let go by `allowed`.
    void look(const QString &who, const QHash<QString, QByteArray> &allowed)
    {
        const QHash<QString, QByteArray> now = folderDigests(dir);
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
            const bool gone = !now.contains(it.key());
            if (!gone && now.value(it.key()) == it.value()) continue;
            const QString path = dir + '/' + it.key();
            if (allowed.contains(path) && allowed.value(path) == it.value()) {
                ++replacedAfterAgreement;
                continue;
            }
            faults << QString("%1: %2 %3 by %4 without a question naming it as it was (it held run %5)")
                          .arg(step, path, gone ? "removed" : "replaced", who)
                          .arg(owners.value(it.key(), -1));
        }
        runFileTimes.clear();
        for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
            if (it.key().endsWith(".run"))
                runFileTimes[it.key()] =
                    QFileInfo(dir + '/' + it.key()).lastModified().toString("yyyy-MM-dd HH:mm:ss");
            if (seen.value(it.key()) == it.value()) continue;
            owners[it.key()] = runOfFile(dir + '/' + it.key());
            edited.remove(it.key());
        }
        seen = now;
    }

    // The user's own change of a file: no question is owed for it, and the
    // file is no longer as any session saved it.
    void userEdited(const QString &name)
    {
        seen[name] = folderDigests(dir).value(name);
        edited.insert(name);
    }

    // A question names each file under the run that made it (as the last
    // look found it): its own name, its iterations, and "(this session)"
    // only for the asking session's, unchanged; else saved when its run
    // file was.
    void checkNames(const QString &question, const QString &askingSession)
    {
        ++questions;
        for (const auto &file : namedFiles(question)) {
            // A plot holds no mark of its run: the walk checks only that it
            // is replaced after a question naming it.
            if (isPlot(file.first)) continue;
            const int k = owners.value(QFileInfo(file.first).fileName(), -1);
            if (!runs.contains(k)) {
                faults << QString("%1: the question names %2, of no run of the walk:\n%3").arg(step, file.first, question);
                continue;
            }
            const Run &run = runs.value(k);
            if (savedUnder(file.first) != run.name)
                faults << QString("%1: %2 holds run %3, named %4").arg(step, file.first).arg(k).arg(run.name);
            const bool thisSessions =
                run.session == askingSession && !edited.contains(QFileInfo(file.first).fileName());
            const QString savedAt = thisSessions ? QString("[0-9-]+ [0-9:]+")
                                                 : runFileTimes.value(savedUnder(file.first) + ".run", "no run file");
            const QRegularExpression heading(
                QString("^Of run %1, saved %2, %3 burn-in and %4 post-burn-in iterations%5:$")
                    .arg(QRegularExpression::escape(savedUnder(file.first)), savedAt)
                    .arg(burnInOf(k))
                    .arg(postBurnInOf(k))
                    .arg(thisSessions ? " \\(this session\\)" : ""));
            if (!heading.match(file.second).hasMatch())
                faults << QString("%1: %2 (run %3 of session %4) is named under \"%5\"")
                              .arg(step, file.first)
                              .arg(k)
                              .arg(run.session, file.second);
        }
    }

    // The files a question named, as they were when it was asked.
    QHash<QString, QByteArray> namedAsSeen(const QString &question) const
    {
        QHash<QString, QByteArray> named;
        for (const auto &file : namedFiles(question))
            named[file.first] = seen.value(QFileInfo(file.first).fileName());
        return named;
    }
};

// One session after another in a scratch folder, driven through the main
// window by steps:
//   run NAME ANSWERS    Run (NAME: r, s, n for a new name, p for the name
//                        proposed or in use); ANSWERS as AnsweringPrompts
//   runB NAME ANSWERS   the same, and another session saves NAME meanwhile
//   open                File > Open the other data file, k3.txt
//   reopen NAME ANSWERS File > Open previous Corvane run of NAME.run, if saved
//   exit ANSWERS        Exit, and a new session starts
//   other NAME Y|N      another session runs NAME and saves it (or not)
//   edit NAME           the user adds a line to the saved NAME.txt
//   plots ANSWERS       Plotting > Generate all plots
//   refuse NAME ANSWERS reopen NAME.run to continue it, Run (the sampler
//                        refuses the continuation), then Run again (the
//                        first answer for the question whether to start
//                        afresh)
// Besides the saved sets the walk checks that a chain is continued only
// after a reopening with no other data opened since, that a refused
// continuation shows no "Finished", and that the Run after it asks.
class SessionWalk
{
public:
    explicit SessionWalk(ScratchSession &session) : session(session)
    {
        QDir(session.workPath()).mkpath("data");
        QFile::copy(examplePath("apatite_ft_sample.txt"), out() + "/k3.txt");
        oracle.start(out());
        prompts.whenAsked = [this](const QString &question) {
            oracle.look("this session", oracle.licence);
            oracle.checkNames(question, sessionName());
            atQuestion = oracle.namedAsSeen(question);
        };
        prompts.whenAnswered = [this](const QString &, bool yes) {
            if (yes) ++oracle.agreed;
            oracle.licence = yes ? atQuestion : QHash<QString, QByteArray>();
        };
        prompts.otherSessionSaves = [this](const QString &question) {
            const auto named = namedFiles(question);
            otherSaves(named.isEmpty() ? QString("r") : savedUnder(named.first().first), true);
        };
        startSession();
    }
    ~SessionWalk() { w.reset(); }

    QString out() const { return session.workPath("data"); }
    QString sessionName() const { return QString("A%1").arg(sessions); }

    void perform(const QString &step)
    {
        oracle.step = QString("step %1 \"%2\"").arg(++steps).arg(step);
        const QStringList part = step.split(' ');
        const QString action = part.value(0);
        prompts.answers = part.value(action == "exit" || action == "plots" ? 1 : 2);
        if (prompts.answers == "-") prompts.answers.clear();
        if (action == "run" || action == "runB")
            run(part.value(1), action == "runB");
        else if (action == "open")
            openOtherDataFile();
        else if (action == "reopen")
            reopen(part.value(1));
        else if (action == "exit")
            exitAndStartAgain();
        else if (action == "edit")
            edit(part.value(1));
        else if (action == "other")
            otherSaves(part.value(1) == "n" ? QString("n%1").arg(nextRun) : part.value(1), part.value(2) == "Y");
        else if (action == "plots")
            generateAllPlots();
        else if (action == "refuse")
            refuseContinuation(part.value(1));
        oracle.look("this session", oracle.licence);
        oracle.licence.clear();
        checkPlotsStandBesideTheirRun();
    }

    SavedSetOracle oracle;
    AnsweringPrompts prompts;
    QScopedPointer<MainWindow> w;

private:
    void startSession()
    {
        ++sessions;
        w.reset(new MainWindow);
        oracle.look("a session's start", {});
    }

    MopenfilesDialog *input() const
    {
        return w->MyMopenfilesDialog && !w->MyMopenfilesDialog->CANCELLED ? w->MyMopenfilesDialog : nullptr;
    }

    // The name the run will be saved under, as the user gives it.
    QString runName(const QString &asked, int k) const
    {
        if (asked == "n") return QString("n%1").arg(k);
        if (asked != "p") return asked;
        MopenfilesDialog *in = input();
        if (!in || !in->MyRunNameDialog) return "r";
        if (!in->MyRunNameDialog->isVisible()) return in->MyRunNameDialog->RunName;
        const QString shown = in->MyRunNameDialog->TitlelineEdit->text().trimmed();
        return shown.isEmpty() ? QString("Corvane") : shown;
    }

    void run(const QString &asked, bool otherSavesMeanwhile, bool refusing = false)
    {
        const int freshQuestions = prompts.freshChainAnswers.size();
        const int logged = logLines(*w).size();
        int restart = -1;
        const int k = nextRun++;
        const QString name = runName(asked, k);
        if (input()) {
            // Typed when Run waits for the run-name dialog; one answered
            // before keeps its name.
            prompts.runName = name;
        } else {
            if (!QFile::exists(MyDir + "/TRACKMCMCFILES.txt")) writeRunInputs(session, {"apatite_ft_sample.txt"});
            w->runData.hasRunNameDialog = true;
            w->runData.runName = name;
        }
        if (!QFile::exists(MyDir + "/MTdata.txt")) QFile::copy(examplePath("MTdata.txt"), MyDir + "/MTdata.txt");
        setChain(*w, burnInOf(k), postBurnInOf(k), 3);
        const QString session = sessionName();
        std::function<void()> meanwhile;
        if (otherSavesMeanwhile)
            meanwhile = [this, name] {
                oracle.look("this session", oracle.licence);
                otherSaves(name, true);
            };
        const auto marked = markedSampler(this->session, k, meanwhile);
        w->runSampler = [&restart, refusing, marked](const SamplerArguments &a) {
            restart = a.RERUN;
            if (refusing && a.RERUN != 0) {
                std::snprintf(RestartFileMessage, 500, "%s, line 8: set 0 has 6 He analyses in the file but 7 in the run",
                              qPrintable(ScratchSession::workingFile("MTReRun.txt")));
                return;
            }
            marked(a);
        };
        oracle.runs[k] = {session, name};
        w->RunAction->trigger();
        w->runSampler = {};
        if (bytes(MyDir + "/CorvaneSummary.txt").contains("walk run #" + QByteArray::number(k) + " end"))
            oracle.runs[k].name = w->MyRunName;
        else
            oracle.runs.remove(k); // the run did not start
        checkContinuation(restart, refusing, freshQuestions, logged);
    }

    // A chain continues only what a reopening left with no other data
    // opened since; after a refusal it continues again only when the user
    // did not choose a fresh chain.
    void checkContinuation(int restart, bool refusing, int freshQuestions, int logged)
    {
        const QList<bool> fresh = prompts.freshChainAnswers.mid(freshQuestions);
        if (restart < 0) return; // no sampler call
        if (restart != 0 && !mayContinue)
            oracle.faults << oracle.step + ": the run continued a chain that no reopening left to it";
        if (refusedBefore && fresh.isEmpty())
            oracle.faults << oracle.step + ": the Run after a refused continuation did not ask about a fresh chain";
        if (!fresh.isEmpty() && fresh.first() != (restart == 0))
            oracle.faults << oracle.step + QString(": answered %1 to a fresh chain, the run had restart %2")
                                               .arg(fresh.first() ? "Yes" : "No")
                                               .arg(restart);
        refusedBefore = refusing && restart != 0;
        if (refusedBefore && !logLines(*w).mid(logged).filter("Finished...").isEmpty())
            oracle.faults << oracle.step + ": a refused continuation said \"Finished...\"";
        if (!refusedBefore) mayContinue = false;
    }

    // Generate all plots: what it replaces unasked can only be this
    // session's plots of the same results (the same run summary in the
    // working folder), as this session wrote them.
    void generateAllPlots()
    {
        oracle.look("this session", oracle.licence);
        const QByteArray results = digestOf(MyDir + "/CorvaneSummary.txt");
        QHash<QString, QByteArray> own;
        for (auto it = ownPlots.constBegin(); it != ownPlots.constEnd(); ++it)
            if (!results.isEmpty() && it->second == results) own.insert(out() + '/' + it.key(), it->first);
        const QHash<QString, QByteArray> before = folderDigests(out());
        const QHash<QString, quint64> filesBefore = inodes();
        w->PlotAllAction->trigger();
        QHash<QString, QByteArray> allowed = oracle.licence; // what a Yes let go
        allowed.insert(own);
        oracle.look("Generate all plots", allowed);
        const QHash<QString, QByteArray> after = folderDigests(out());
        // A plot made again of other results may hold the same bytes: what
        // this step wrote is told by the file, not its content.
        const int shown = runOfFile(MyDir + "/CorvaneSummary.txt");
        const QHash<QString, quint64> filesAfter = inodes();
        for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
            if (!isPlot(it.key()) || it.key().contains("_earlier")) continue;
            if (before.value(it.key()) != it.value()) ownPlots[it.key()] = {it.value(), results};
            if (filesBefore.value(it.key()) != filesAfter.value(it.key())) plotRuns[it.key()] = {it.value(), shown};
        }
        oracle.licence.clear();
    }

    // The inode of every file of the output folder.
    QHash<QString, quint64> inodes() const
    {
        QHash<QString, quint64> files;
        for (const QString &name : QDir(out()).entryList(QDir::Files)) {
            struct stat st;
            if (::stat(QFile::encodeName(out() + '/' + name).constData(), &st) == 0) files[name] = quint64(st.st_ino);
        }
        return files;
    }

    // Every plot a Generate all plots wrote, as long as it is under its
    // name as written, stands beside the run file of the run it shows: no
    // run's plots under another run's name.
    void checkPlotsStandBesideTheirRun()
    {
        for (auto it = oracle.seen.constBegin(); it != oracle.seen.constEnd(); ++it) {
            const auto shown = plotRuns.constFind(it.key());
            if (shown == plotRuns.constEnd() || shown->first != it.value() || shown->second < 0) continue;
            const QString runFile = out() + '/' + savedUnder(it.key()) + ".run";
            const int held = QFile::exists(runFile) ? runOfFile(runFile) : -1;
            if (held != shown->second)
                oracle.faults << QString("%1: %2 shows run %3, beside %4 of run %5")
                                     .arg(oracle.step, it.key())
                                     .arg(shown->second)
                                     .arg(runFile)
                                     .arg(held);
        }
    }

    void refuseContinuation(const QString &name)
    {
        if (!QFile::exists(out() + '/' + name + ".run")) return;
        reopen(name);
        run("p", false, true);
        run("p", false);
    }

    static QByteArray digestOf(const QString &path)
    {
        return QFile::exists(path) ? QCryptographicHash::hash(bytes(path), QCryptographicHash::Md5).toHex()
                                   : QByteArray();
    }

    void otherSaves(const QString &name, bool yes)
    {
        oracle.look("this session", oracle.licence);
        const int k = nextRun++;
        const QString session = QString("other %1").arg(k);
        oracle.runs[k] = {session, name};
        QString failure;
        const QStringList asked = anotherSessionSaves(this->session, name, k, yes, &failure);
        if (!failure.isEmpty()) oracle.faults << oracle.step + ": " + failure;
        QHash<QString, QByteArray> allowed;
        for (const QString &question : asked) {
            oracle.checkNames(question, session);
            if (yes) allowed.insert(oracle.namedAsSeen(question));
        }
        oracle.look(session, allowed);
    }

    void openOtherDataFile()
    {
        mayContinue = refusedBefore = false;
        WhenShown<MopenfilesDialog> shown([this](MopenfilesDialog *d) {
            prompts.answerOpenFiles({out() + "/k3.txt"});
            d->OpenNextButton->click();
            d->FinishButton->click();
        });
        w->openAction->trigger();
    }

    void reopen(const QString &name)
    {
        const QString runFile = out() + '/' + name + ".run";
        if (!QFile::exists(runFile)) return;
        prompts.answerOpenFile(runFile);
        w->openPrevRunAction->trigger();
        mayContinue = true;
        refusedBefore = false;
    }

    void edit(const QString &name)
    {
        oracle.look("this session", oracle.licence);
        QFile summary(out() + '/' + name + ".txt");
        if (!summary.exists() || !summary.open(QIODevice::Append)) return;
        summary.write("the user's note\n");
        summary.close();
        // Edited some time after the save (a day after the walk's clock).
        const qint64 at = QDateTime::currentSecsSinceEpoch() + 86400 + 60 * ++edits;
        const struct timespec times[2] = {{at, 0}, {at, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(summary.fileName()).constData(), times, 0);
        oracle.userEdited(summary.fileName().section('/', -1));
    }

    void exitAndStartAgain()
    {
        w.reset();
        ownPlots.clear();
        mayContinue = refusedBefore = false;
        oracle.look("Exit", oracle.licence);
        oracle.licence.clear();
        startSession();
    }

    ScratchSession &session;
    QHash<QString, QByteArray> atQuestion;
    int sessions = 0, steps = 0, nextRun = 0, edits = 0;
    // This session's plots: the md5 each was written with, and the md5 of
    // the run summary it was made of.
    QHash<QString, QPair<QByteArray, QByteArray>> ownPlots;
    // Every plot written in the walk: its md5 and the run it shows (that
    // of the summary in the working folder when it was made), across Exits.
    QHash<QString, QPair<QByteArray, int>> plotRuns;
    bool mayContinue = false;   // a reopening left a chain to continue
    bool refusedBefore = false; // the last run was a refused continuation
};

// The steps of a walk drawn from its seed; with plots, Generate all plots
// and refused continuations among them.
QStringList walkSteps(unsigned seed, int count, bool plots = false)
{
    std::mt19937 rng(seed);
    const auto pick = [&rng](const QString &from) { return from.at(int(rng() % unsigned(from.size()))); };
    const auto answers = [&] {
        QString letters;
        const int n = int(rng() % 4);
        for (int i = 0; i < n; ++i) {
            if (rng() % 8 == 0) letters += '*';
            letters += pick("YYYNNSSDC");
        }
        return letters.isEmpty() ? QString("-") : letters;
    };
    QStringList steps;
    while (steps.size() < count) {
        if (plots) {
            const unsigned extra = rng() % 100;
            if (extra < 28) {
                steps << QString("plots %1").arg(answers());
                continue;
            }
            if (extra < 38) {
                steps << QString("refuse %1 %2").arg(QStringList{"r", "s", "r1"}.at(int(rng() % 3)), answers());
                continue;
            }
        }
        const unsigned roll = rng() % 100;
        const QString name = pick("rrrssnpp");
        if (roll < 34)
            steps << QString("run %1 %2").arg(name, answers());
        else if (roll < 40)
            steps << QString("runB %1 %2").arg(name, answers());
        else if (roll < 50)
            steps << "open";
        else if (roll < 68)
            steps << QString("reopen %1 %2").arg(QStringList{"r", "s", "r", "s", "r1"}.at(int(rng() % 5)), answers());
        else if (roll < 80)
            steps << QString("exit %1").arg(answers());
        else if (roll < 85)
            steps << QString("edit %1").arg(name == "p" ? QChar('r') : name);
        else
            steps << QString("other %1 %2").arg(name == "p" ? QChar('r') : name, pick("YYN"));
    }
    return steps;
}

} // namespace

class CorvaneSavedSetsTest : public RunTestCase
{
    Q_OBJECT

    QString out() const { return session.workPath("data"); }

    // Run 0 of the example sample under the name r, saved as it ends.
    void runR0(MainWindow &w)
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        w.runData.hasRunNameDialog = true;
        w.runData.runName = "r";
        setChain(w, burnInOf(0), postBurnInOf(0), 3);
        w.runSampler = markedSampler(session, 0);
        w.RunAction->trigger();
    }

    // A session runs `r` (run 0) on the example sample, saves it and exits.
    QHash<QString, QByteArray> earlierSessionSavesR()
    {
        {
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            MainWindow w;
            runR0(w);
        }
        if (!QFile::copy(examplePath("apatite_ft_sample.txt"), out() + "/k3.txt"))
            QTest::qFail("k3.txt not made", __FILE__, __LINE__);
        const QHash<QString, QByteArray> saved = folderDigests(out());
        for (const char *name : {"r.txt", "r_pred.txt", "r_tto_fix.txt", "r_OldestTrack.txt", "r.run"})
            if (!saved.contains(name)) QTest::qFail(qPrintable(QString("%1 not saved").arg(name)), __FILE__, __LINE__);
        return saved;
    }

    // File > Open of the other data file, k3.txt.
    void openK3(MainWindow &w, ScriptedPrompts &prompts)
    {
        const QString k3 = out() + "/k3.txt";
        WhenShown<MopenfilesDialog> input([&prompts, k3](MopenfilesDialog *d) {
            prompts.answerOpenFiles({k3});
            d->OpenNextButton->click();
            d->FinishButton->click();
        });
        w.openAction->trigger();
        QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->MyFilenames[0] == k3);
    }

    // Run k of the data set in use, under the name typed into the run-name
    // dialog (none: the name it proposes).
    void runAs(MainWindow &w, int k, const QString &name, const std::function<void()> &meanwhile = {})
    {
        RunNameDialog *dialog = w.MyMopenfilesDialog ? w.MyMopenfilesDialog->MyRunNameDialog : nullptr;
        QVERIFY(dialog && dialog->isVisible());
        if (!name.isEmpty()) dialog->TitlelineEdit->setText(name);
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        setChain(w, burnInOf(k), postBurnInOf(k), 3);
        w.runSampler = markedSampler(session, k, meanwhile);
        w.RunAction->trigger();
    }

    static QStringList replaceQuestions(const ScriptedPrompts &prompts)
    {
        QStringList texts;
        for (const AskedQuestion &q : prompts.asked)
            if (q.kind == "question" && isReplaceQuestion(q.text)) texts << q.text;
        return texts;
    }

    // The question names every file of r under the run that made it, as
    // another session's (not this one's).
    void namesR(const QString &question, int k)
    {
        QVERIFY2(question.contains(QRegularExpression(
                     QString("Of run r, saved [0-9-]+ [0-9:]+, %1 burn-in and %2 post-burn-in iterations:\n")
                         .arg(burnInOf(k))
                         .arg(postBurnInOf(k)))),
                 qPrintable(question));
        for (const char *name : {"r.txt", "r_pred.txt", "r_tto_fix.txt", "r_OldestTrack.txt", "r.run"})
            QVERIFY2(question.contains("  " + out() + '/' + name + '\n'), qPrintable(name + ("\n" + question)));
    }

    // The steps through the main window, the oracle looking at every
    // question and after every step; what it saw, in *seen.
    void walk(const QStringList &steps, SavedSetOracle *seen = nullptr)
    {
        SessionWalk walk(session);
        QStringList done;
        for (const QString &step : steps) {
            done << step;
            walk.perform(step);
            if (!walk.oracle.faults.isEmpty()) break;
        }
        // What was asked, for the report of a failing walk.
        if (!walk.oracle.faults.isEmpty())
            for (const AskedQuestion &q : walk.prompts.asked) qDebug().noquote() << "asked:" << q.kind << q.text.left(600);
        walk.w.reset();
        QVERIFY2(walk.oracle.faults.isEmpty(),
                 qPrintable("after the steps\n  " + done.join("\n  ") + "\n" + walk.oracle.faults.join('\n')));
        if (seen) *seen = walk.oracle;
    }

private slots:
    void cleanup()
    {
        QUITALL = 0;
        setSaveStepHook({});
    }

    // An earlier session saved r (run 0). This session reopens r.run and
    // then: only looks at it, opens another data file, k3.txt, and runs it
    // under r; continues it under r; continues it under the name proposed,
    // r1, and then runs k3.txt under r; or continues it under r while
    // another session saves its own run of r (run 2, asked and agreed).
    // Each save over r asks once, naming the run r holds (the earlier
    // session's, or the other session's) with every file of it, and No keeps
    // that set byte for byte.
    void aSaveAfterAReopeningAsksBeforeItReplacesASavedRun_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("heldRun");
        QTest::newRow("reopened to look, k3.txt run under r") << "look" << 0;
        QTest::newRow("continued under r") << "continue" << 0;
        QTest::newRow("continued under r1, then k3.txt run under r") << "continue as r1" << 0;
        QTest::newRow("continued under r, another session saving r meanwhile") << "other session" << 2;
    }
    void aSaveAfterAReopeningAsksBeforeItReplacesASavedRun()
    {
        QFETCH(QString, way);
        QFETCH(int, heldRun);
        QHash<QString, QByteArray> kept = earlierSessionSavesR();
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        prompts.answerOpenFile(out() + "/r.run").answerDialog({"OK"}); // from its last model
        w.openPrevRunAction->trigger();
        QVERIFY(w.ReplotFile);
        QCOMPARE(w.MyMopenfilesDialog->MyRunNameDialog->TitlelineEdit->text(), QString("r1"));
        std::function<void()> meanwhile;
        QString failure;
        if (way == "look") {
            openK3(w, prompts);
        } else if (way == "continue as r1") {
            runAs(w, 1, QString());
            QCOMPARE(runOfFile(out() + "/r1.txt"), 1);
            QVERIFY(replaceQuestions(prompts).isEmpty());
            kept = folderDigests(out());
            openK3(w, prompts);
        } else if (way == "other session") {
            meanwhile = [&] {
                const QStringList otherAsked = anotherSessionSaves(session, "r", 2, true, &failure);
                if (otherAsked.size() != 1 || !otherAsked.first().contains("300 post-burn-in iterations:\n"))
                    failure += "\nthe other session was asked:\n" + otherAsked.join("\n----\n");
                kept = folderDigests(out());
            };
        }
        prompts.answerQuestion(QMessageBox::No);
        runAs(w, 3, "r", meanwhile);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(runOfFile(out() + "/r.txt"), heldRun);
        const QStringList asked = replaceQuestions(prompts);
        QCOMPARE(asked.size(), 1);
        namesR(asked.first(), heldRun);
        QCOMPARE(folderDigests(out()), kept);
    }

    // The user edits the saved r.txt (at 2030-01-02 03:04:05), before the
    // next run of r or while its question waits: the question names r.txt
    // under its run, saved when its run file was written, and says when it
    // was last written; never as a run saved at the edit's time.
    void aFileEditedAfterItsRunWasSavedKeepsItsRunsSaveTime_data()
    {
        QTest::addColumn<bool>("whileAsked");
        QTest::newRow("edited before the next run") << false;
        QTest::newRow("edited while the question waits") << true;
    }
    void aFileEditedAfterItsRunWasSavedKeepsItsRunsSaveTime()
    {
        QFETCH(bool, whileAsked);
        const QString summary = out() + "/r.txt";
        const auto edit = [summary] {
            QFile file(summary);
            QVERIFY(file.open(QIODevice::Append));
            file.write("the user's note\n");
            file.close();
            const QDateTime at(QDate(2030, 1, 2), QTime(3, 4, 5));
            const struct timespec times[2] = {{at.toSecsSinceEpoch(), 0}, {at.toSecsSinceEpoch(), 0}};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(summary).constData(), times, 0) == 0);
        };
        AnsweringPrompts prompts;
        MainWindow w;
        runR0(w);
        const QString savedAt = QFileInfo(out() + "/r.run").lastModified().toString("yyyy-MM-dd HH:mm:ss");
        if (whileAsked) {
            // Yes to the first question, then asked again, No.
            prompts.answers = "YN";
            prompts.whenAsked = [&edit, &prompts](const QString &) {
                if (prompts.replaceQuestions.size() == 1) edit();
            };
        } else {
            edit();
            prompts.answers = "N";
        }
        setChain(w, burnInOf(1), postBurnInOf(1), 3);
        w.runSampler = markedSampler(session, 1);
        w.RunAction->trigger();
        const QStringList asked = prompts.replaceQuestions;
        QCOMPARE(asked.size(), whileAsked ? 2 : 1);
        const QString last = asked.last();
        QVERIFY2(last.contains(QString("Of run r, saved %1, 100 burn-in and 300 post-burn-in iterations").arg(savedAt)),
                 qPrintable(last));
        QVERIFY2(!last.contains("saved 2030-01-02 03:04:05"), qPrintable(last));
        QVERIFY2(last.contains(summary + " (last written 2030-01-02 03:04:05, after its run file)\n"), qPrintable(last));
    }

    // Run r's save was declined (the user keeps the r.txt of their own), so
    // its results are unsaved. Exit asks again whether they replace it, as
    // it does without another data file opened since; No keeps r.txt and
    // the results stay in the session's folder.
    void exitAsksAboutUnsavedResultsAfterAnotherDataFileWasOpened_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("no data file opened since") << false;
        QTest::newRow("k3.txt opened since") << true;
    }
    void exitAsksAboutUnsavedResultsAfterAnotherDataFileWasOpened()
    {
        QFETCH(bool, opened);
        QDir().mkpath(out());
        QVERIFY(ScratchSession::writeFile(out() + "/r.txt", "the user's own r.txt\n"));
        QVERIFY(QFile::copy(examplePath("apatite_ft_sample.txt"), out() + "/k3.txt"));
        QString folder;
        QStringList asked;
        QByteArray results;
        {
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            prompts.answerQuestion(QMessageBox::No);
            {
                MainWindow w;
                folder = MyDir;
                runR0(w);
                results = bytes(MyDir + "/CorvaneSummary.txt");
                if (opened) openK3(w, prompts);
                prompts.asked.clear();
                prompts.answerQuestion(QMessageBox::No);
            } // Exit
            asked = replaceQuestions(prompts);
        }
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains("  " + out() + "/r.txt\n"), qPrintable(asked.first()));
        QCOMPARE(bytes(out() + "/r.txt"), QByteArray("the user's own r.txt\n"));
        QCOMPARE(bytes(folder + "/r.txt"), results);
    }

    // Failing walks, shrunk. A run reopened and continued under its own
    // name replaced, unasked, this session's run of that name, another
    // session's, or this session's saved over another's; a saved r.txt the
    // user edited a day later was named as a run saved then; the plots of
    // unsaved results went unasked beside a saved run of their name; a
    // reopened run's plots were named after no run.
    void shrunkWalks_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("continued over this session's run") << QStringList{"run r -", "reopen r -", "run r -"};
        QTest::newRow("continued over another session's run") << QStringList{"other r Y", "reopen r -", "run r -"};
        QTest::newRow("continued over this session's save over another's")
            << QStringList{"runB s Y", "reopen s -", "run s -"};
        QTest::newRow("an edited r.txt asked about by another session") << QStringList{"run r -", "edit r", "other r Y"};
        QTest::newRow("plots of unsaved results beside a saved run without plots")
            << QStringList{"run r -", "run r N", "plots N", "exit N"};
        QTest::newRow("plots of unsaved results over a saved run's, No then Yes")
            << QStringList{"run r -", "plots -", "run r N", "plots N", "plots Y", "run r Y"};
        QTest::newRow("a saved run's plots kept aside by the next save over it")
            << QStringList{"run r -", "plots -", "run r Y", "plots -", "reopen r -", "plots N"};
        QTest::newRow("a refused continuation, run afresh, then plotted")
            << QStringList{"run r -", "plots -", "refuse r YN", "plots Y", "refuse r NY"};
    }
    void shrunkWalks()
    {
        QFETCH(QStringList, steps);
        walk(steps);
    }

    // The seeded walk: every saved set stays as it was or is replaced after
    // a question naming it, as it was then, under the run that made it.
    void aWalkOverSessionsReplacesNoSavedSetUnasked_data()
    {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed = 1; seed <= 12; ++seed) QTest::addRow("seed %u", seed) << seed;
    }
    void aWalkOverSessionsReplacesNoSavedSetUnasked()
    {
        QFETCH(unsigned, seed);
        SavedSetOracle seen;
        walk(walkSteps(seed, 24), &seen);
        if (QTest::currentTestFailed()) return;
        // The walk asked, and replaced after a Yes: it tests the questions,
        // not an empty folder.
        QVERIFY2(seen.questions >= 3 && seen.replacedAfterAgreement >= 5,
                 qPrintable(QString("%1 questions, %2 files replaced after one")
                                .arg(seen.questions)
                                .arg(seen.replacedAfterAgreement)));
    }

    // The same walk with Generate all plots before and after saves, and
    // continuations refused and then run again (or afresh): no saved set's
    // file, its plots included, is replaced without a question naming it.
    void aWalkWithPlotsAndRefusedContinuationsReplacesNothingUnasked_data()
    {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed = 101; seed <= 140; ++seed) QTest::addRow("seed %u", seed) << seed;
    }
    void aWalkWithPlotsAndRefusedContinuationsReplacesNothingUnasked()
    {
        QFETCH(unsigned, seed);
        SavedSetOracle seen;
        walk(walkSteps(seed, 6, true), &seen);
    }

    // A saved set's plots belong to it: the question before a run's save
    // replaces the set names them, Yes keeps them under "_earlier" names
    // beside the new set (they are not the new run's), No keeps them byte
    // for byte.
    void theSaveNamesTheSetsPlots_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void theSaveNamesTheSetsPlots()
    {
        QFETCH(bool, yes);
        AnsweringPrompts prompts;
        MainWindow w;
        runR0(w);
        w.PlotAllAction->trigger();
        const QHash<QString, QByteArray> before = folderDigests(out());
        QStringList plots;
        for (const QString &name : before.keys())
            if (isPlot(name)) plots << name;
        QVERIFY2(plots.contains("r_LikelihoodChain.pdf"), qPrintable(before.keys().join('\n')));
        prompts.answers = yes ? "Y" : "N";
        setChain(w, burnInOf(1), postBurnInOf(1), 3);
        w.runSampler = markedSampler(session, 1);
        w.RunAction->trigger();
        QCOMPARE(prompts.replaceQuestions.size(), 1);
        const QString question = prompts.replaceQuestions.first();
        for (const QString &plot : plots) {
            const QString earlier = "r_earlier" + plot.mid(1);
            QVERIFY2(question.contains("  " + out() + '/' + plot + " (not made by this run: kept as " + earlier + ")\n"),
                     qPrintable(plot + '\n' + question));
            const QHash<QString, QByteArray> now = folderDigests(out());
            if (yes) {
                QVERIFY(!now.contains(plot));
                QCOMPARE(now.value(earlier), before.value(plot));
            } else {
                QCOMPARE(now.value(plot), before.value(plot));
            }
        }
        if (!yes) QCOMPARE(folderDigests(out()), before);
        QCOMPARE(runOfFile(out() + "/r.txt"), yes ? 1 : 0);
    }

    // Run r saved, with or without its plots; run again under r, its save
    // declined: Generate all plots of these unsaved results asks before it
    // writes anything under r, naming r's run file and every other file of
    // r's set under run r, since a plot set stands beside its own run's file.
    // No keeps every file byte for byte, also after Exit (which asks once
    // more); Yes saves the results with their plots, r's earlier plots kept
    // under "_earlier" names.
    void plotsOfUnsavedResultsAskBeforeTheyStandBesideASavedRun_data()
    {
        QTest::addColumn<bool>("plotted");
        QTest::addColumn<bool>("yes");
        QTest::newRow("r without plots, No") << false << false;
        QTest::newRow("r without plots, Yes") << false << true;
        QTest::newRow("r with its plots, No") << true << false;
        QTest::newRow("r with its plots, Yes") << true << true;
    }
    void plotsOfUnsavedResultsAskBeforeTheyStandBesideASavedRun()
    {
        QFETCH(bool, plotted);
        QFETCH(bool, yes);
        AnsweringPrompts prompts;
        QHash<QString, QByteArray> before;
        {
            MainWindow w;
            runR0(w);
            if (plotted) w.PlotAllAction->trigger();
            prompts.answers = "N";
            setChain(w, burnInOf(1), postBurnInOf(1), 3);
            w.runSampler = markedSampler(session, 1);
            w.RunAction->trigger();
            QCOMPARE(prompts.replaceQuestions.size(), 1);
            before = folderDigests(out());
            prompts.answers = yes ? "YN" : "NN";
            w.PlotAllAction->trigger();
            QCOMPARE(prompts.replaceQuestions.size(), 2);
            const QString question = prompts.replaceQuestions.last();
            const QString heading = "Of run r, saved [0-9-]+ [0-9:]+, 100 burn-in and 300 post-burn-in iterations "
                                    "\\(this session\\):\n(  .*\n)*  ";
            for (const char *name : {"r.run", "r.txt", plotted ? "r_LikelihoodChain.pdf" : "r_pred.txt"})
                QVERIFY2(question.contains(QRegularExpression(heading + QRegularExpression::escape(out() + '/' + name) +
                                                              "( \\(.*\\))?\n")),
                         qPrintable(name + ("\n" + question)));
            QVERIFY2(question.contains("Save the results with their plots in place of them?"), qPrintable(question));
            const QHash<QString, QByteArray> after = folderDigests(out());
            if (yes) {
                QCOMPARE(runOfFile(out() + "/r.run"), 1);
                QCOMPARE(runOfFile(out() + "/r.txt"), 1);
                QVERIFY(after.contains("r_LikelihoodChain.pdf"));
                QCOMPARE(after.value("r_earlier_LikelihoodChain.pdf"), before.value("r_LikelihoodChain.pdf"));
                QCOMPARE(logLines(w).filter("Plots done : Stored in " + out()).size(), plotted ? 2 : 1);
            } else {
                QCOMPARE(after, before);
                QVERIFY(!logLines(w).filter("No plots were made: the results now in Corvane's working folder are "
                                            "not saved under " + out() + "/r,").isEmpty());
            }
        } // Exit: unsaved results are asked about once more, No
        QCOMPARE(prompts.replaceQuestions.size(), yes ? 2 : 3);
        if (!yes) QCOMPARE(folderDigests(out()), before);
    }

    // Another session writes r.txt the moment after this session's save put
    // its copy there, before the save returned. A second save of the same
    // run (File > Save) does not take that r.txt for its own copy: it asks,
    // naming it, and No keeps the other session's r.txt.
    void aFileChangedJustAfterTheSaveWroteItIsAskedAboutAtTheNextSave()
    {
        const QString summary = out() + "/r.txt";
        const QByteArray others = "another session's r.txt\n";
        bool written = false;
        setSaveStepHook([&] {
            if (written || !QFile::exists(summary)) return;
            written = ScratchSession::writeFile(summary, others);
        });
        AnsweringPrompts prompts;
        prompts.answers = "N";
        MainWindow w;
        runR0(w);
        setSaveStepHook({});
        QVERIFY(written);
        QVERIFY(prompts.replaceQuestions.isEmpty());
        w.fileSaveAs();
        QCOMPARE(prompts.replaceQuestions.size(), 1);
        QVERIFY2(prompts.replaceQuestions.first().contains("  " + summary), qPrintable(prompts.replaceQuestions.first()));
        QCOMPARE(ScratchSession::readFile(summary), others);
    }
};

QTEST_MAIN(CorvaneSavedSetsTest)
#include "test_corvane_saved_sets.moc"
