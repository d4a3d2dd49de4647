// What the draft of a sample holds decides what a way out asks about, not the
// way the values came there: analyses stored by "Add another age" outlive
// the sheet's Cancel, a sheet left on "no data" comes back as it was left
// and takes what is typed there, values typed into the settings after a
// save are asked about, and a draft outlives a kill of the program.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QRandomGenerator>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>

#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "../sheets/counts_test_support.h"
#include "countsdialog.h"
#include "draft_test_support.h"
#include "hedialog.h"
#include "lengthsdialog.h"
#include "mainwindow.h"
#include "samplesettingsdialog.h"
#include "scripted_prompts.h"
#include "shell_globals.h"
#include "vitrinitedialog.h"
#include "when_shown.h"

using namespace draft_test;

namespace {

const QString CountTitle = "Track Count Data";
const QString HeTitle = "Helium Data";
const QString SettingsTitle = "Corvane Individual Sample information";

// What each sheet does when it shows; a sheet with no step given is left
// with "no data".
struct Steps
{
    std::function<void(CountsDialog *)> counts;
    std::function<void(LengthsDialog *)> lengths;
    std::function<void(HeDialog *)> he;
    std::function<void(VitriniteDialog *)> vr;
    std::function<void(ThermalHistorySDialog *)> settings;
};

void buildNew(MainWindow &w, const Steps &steps)
{
    EveryWindowShown script([&](QWidget *window) {
        if (auto *counts = qobject_cast<CountsDialog *>(window))
            steps.counts ? steps.counts(counts) : noData(counts);
        else if (auto *lengths = qobject_cast<LengthsDialog *>(window))
            steps.lengths ? steps.lengths(lengths) : noData(lengths);
        else if (auto *he = qobject_cast<HeDialog *>(window))
            steps.he ? steps.he(he) : noData(he);
        else if (auto *vr = qobject_cast<VitriniteDialog *>(window))
            steps.vr ? steps.vr(vr) : noData(vr);
        else if (auto *settings = qobject_cast<ThermalHistorySDialog *>(window))
            steps.settings ? steps.settings(settings) : button(settings, QDialogButtonBox::Cancel)->click();
    });
    w.BuildAction->trigger();
}

// The count sheet's name and place typed, as the user types them.
void typeNameAndPlace(CountsDialog *counts)
{
    typeOver(counts->SampleID, "Rock");
    typeOver(counts->Xlocation, "1");
    typeOver(counts->Ylocation, "2");
    typeOver(counts->Zlocation, "300");
}

// Two grains and the calibration typed into the count sheet, then OK.
void typeTwoGrains(CountsDialog *counts)
{
    typeNameAndPlace(counts);
    typeOver(counts->zetalineEdit, "350");
    typeOver(counts->Rho_dlineEdit, "1000000");
    typeOver(counts->NdlineEdit, "2000");
    typeGrainRow(*counts, 0, {"12", "30"});
    typeGrainRow(*counts, 1, {"15", "40"});
}

QString joined(const QStringList &texts)
{
    return texts.join("\n---\n");
}

} // namespace

// A seeded random walk over the building of samples whose every step is one
// of the actions the open windows offer at that moment: a visible, enabled
// button, check box or radio button of a window, a field typed into, a
// choice of a list, the window's Escape or close button, an entry of the
// main window's File menu; every question answered with one of the buttons
// it offers. Now and then the program is killed (its folder left as a kill
// leaves it, the windows dropped) and started again in the same folder.
//
// The oracle follows every He age typed: after every step it is on an open
// window, in the draft (and a quit would ask naming its sheet), in a sample
// file the walk saved, in the draft a killed session left (and the start
// said so), or it was given up by the user: typed over, the sheet's Cancel,
// close or "No He Data" while it was on the sheet only, a kill while it was
// on screen only, or Discard at a question naming its sheet (or its file).
class ControlWalk : public QObject, public UserPrompts
{
public:
    enum Where { Nowhere, OnWindow, InDraft, InSaved, InKept };
    struct Age
    {
        QString text;
        Where was = OnWindow;
        bool gone = false;
        bool mayGo = false; // an action of the last step may give it up
        QString keptIn;     // the killed session's folder keeping it
    };

    ControlWalk(quint32 seed, int steps, const QString &startDir)
        : random(seed), stepsLeft(steps), startDir(startDir)
    {
        setPrompts(this);
    }
    ~ControlWalk() override { setPrompts(nullptr); }

    QString failure;
    QStringList log;
    bool over() const { return stepsLeft < 0 || !failure.isEmpty(); }

    // One session of the program, until it quits or is killed.
    void runOn(MainWindow &window)
    {
        w = &window;
        segmentOver = false;
        ending = false;
        checkStartMessage();
        QTimer::singleShot(0, this, [this] { step(); });
        while (!segmentOver)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        w = nullptr;
    }

    // ---- the prompt seam: the question's own buttons, one at random ----
    Button question(QWidget *, const QString &, const QString &text, Buttons buttons, Button) override
    {
        if (probing) {
            probeAsked = text;
            return QMessageBox::Cancel;
        }
        QList<Button> offered;
        for (Button b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Save, QMessageBox::Discard,
                         QMessageBox::Cancel})
            if (buttons.testFlag(b))
                offered << b;
        if (offered.isEmpty())
            offered << QMessageBox::Ok;
        Button answer = offered[pick(offered.size())];
        if (ending)
            answer = buttons.testFlag(QMessageBox::Discard) ? QMessageBox::Discard
                     : buttons.testFlag(QMessageBox::No)    ? QMessageBox::No
                                                            : offered.first();
        log << QString("  asked (answer %1): %2").arg(int(answer), 0, 16).arg(text.left(140).replace('\n', ' '));
        if (!ending)
            answered(text, answer);
        return answer;
    }
    Button questionWithButtonTexts(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                                   Button def, const QMap<Button, QString> &) override
    {
        return question(parent, title, text, buttons, def);
    }
    Button warning(QWidget *, const QString &, const QString &text, Buttons, Button) override
    {
        log << "  warned: " + text.left(160).replace('\n', ' ');
        if (starting)
            startSaid += text;
        return QMessageBox::Ok;
    }
    Button information(QWidget *, const QString &, const QString &text, Buttons, Button) override
    {
        log << "  told: " + text.left(100).replace('\n', ' ');
        return QMessageBox::Ok;
    }
    void about(QWidget *, const QString &, const QString &) override {}
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        const int choice = pick(3);
        const QString name = choice == 0 ? QString()
                             : choice == 1 ? startDir + QString("/S%1.txt").arg(++files)
                                           : startDir + "/Existing.txt";
        if (!name.isEmpty() && !savedFiles.contains(name))
            savedFiles << name;
        log << "  file name: " + (name.isEmpty() ? QString("declined") : name);
        return name;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    int getInt(QWidget *, const QString &, const QString &, int value, int, int, int, bool *ok) override
    {
        *ok = false;
        return value;
    }
    double getDouble(QWidget *, const QString &, const QString &, double value, double, double, int, bool *ok) override
    {
        *ok = false;
        return value;
    }
    QString getText(QWidget *, const QString &, const QString &, const QString &text, bool *ok) override
    {
        *ok = false;
        return text;
    }
    QString getItem(QWidget *, const QString &, const QString &, const QStringList &, int, bool, bool *ok) override
    {
        *ok = false;
        return {};
    }
    bool choosePrinter(QWidget *, QPrinter *) override { return false; }
    QFont chooseFont(QWidget *, const QFont &initial, bool *ok) override
    {
        *ok = false;
        return initial;
    }

    // What a start said, for the oracle of the kept drafts.
    bool starting = false;
    QString startSaid;

private:
    QRandomGenerator random;
    int stepsLeft;
    QString startDir;
    MainWindow *w = nullptr;
    QList<Age> ages;
    QStringList savedFiles;
    QStringList killedFolders;
    int files = 0, typedCount = 0, kills = 0;
    bool segmentOver = false, ending = false, probing = false;
    QString probeAsked;

    int pick(int n) { return n <= 1 ? 0 : int(random.bounded(quint32(n))); }

    // Discard at a question gives up what it names; taking up a kept
    // draft brings it back; a file replaced takes what it held with it.
    void answered(const QString &text, Button answer)
    {
        const bool namesHe = text.contains("\"Helium Data\"") || text.contains("Helium Data,")
                             || text.endsWith("Helium Data") || text.contains("Helium Data, kept");
        if (text.contains("earlier session")) {
            for (Age &a : ages)
                if (a.was == InKept && text.contains(a.keptIn)) {
                    if (answer == QMessageBox::Discard && !text.contains("Helium Data"))
                        failure = "the kept draft holding " + a.text + " was given up without naming its sheet";
                    if (answer == QMessageBox::Discard || answer == QMessageBox::Yes)
                        a.mayGo = true; // taken up (then in the draft) or given up
                }
            return;
        }
        if (text.contains("already exists") && answer == QMessageBox::Yes) {
            for (Age &a : ages)
                a.mayGo = a.mayGo || a.was == InSaved;
            return;
        }
        if (answer != QMessageBox::Discard || !namesHe)
            return;
        const bool sheetOnly = text.contains("Closing \"Helium Data\"");
        for (Age &a : ages)
            if (a.was == OnWindow || (!sheetOnly && a.was == InDraft))
                a.mayGo = true;
    }

    static QByteArray filesText(const QString &folder)
    {
        QByteArray all;
        const QDir dir(folder);
        for (const QString &name : dir.entryList({"MCMC*"}, QDir::Files))
            all += ScratchSession::readFile(dir.filePath(name));
        return all;
    }

    QList<QWidget *> openWindows() const
    {
        QList<QWidget *> open;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible() && top->isWindow() && !qobject_cast<QMenu *>(top))
                open << top;
        return open;
    }

    bool shownOnAWindow(const QString &text) const
    {
        for (QWidget *window : openWindows())
            for (QLineEdit *field : window->findChildren<QLineEdit *>())
                if (field->isVisible() && field->text() == text)
                    return true;
        return false;
    }

    Where whereIs(const Age &a) const
    {
        if (shownOnAWindow(a.text))
            return OnWindow;
        if (filesText(MyDir).contains(a.text.toLatin1()))
            return InDraft;
        for (const QString &file : savedFiles)
            if (ScratchSession::readFile(file).contains(a.text.toLatin1()))
                return InSaved;
        if (!a.keptIn.isEmpty() && filesText(a.keptIn).contains(a.text.toLatin1()))
            return InKept;
        return Nowhere;
    }

    void check()
    {
        bool unsavedDraft = false;
        for (Age &a : ages) {
            if (a.gone)
                continue;
            const Where now = whereIs(a);
            if (now == Nowhere && !a.mayGo) {
                failure = QString("the He age %1 (last %2) was lost without a question naming it").arg(a.text).arg(int(a.was));
                return;
            }
            a.gone = now == Nowhere;
            a.mayGo = false;
            if (now == InKept && a.was != InKept)
                failure = "the He age " + a.text + " turned up in a killed session's folder";
            a.was = now;
            if (now == InDraft)
                unsavedDraft = true;
        }
        if (!unsavedDraft || !w || !w->isVisible())
            return;
        // The draft holds an age no file keeps: a quit asks, naming its sheet.
        probing = true;
        probeAsked.clear();
        w->exitAction->trigger();
        probing = false;
        if (!probeAsked.contains("\"Helium Data\""))
            failure = "a quit would give up a He age of the draft without naming its sheet: " + probeAsked + "\n"
                      + filesText(MyDir);
    }

    // A start after a kill says where each kept draft is.
    void checkStartMessage()
    {
        for (const Age &a : ages)
            if (!a.gone && a.was == InKept && !startSaid.contains(a.keptIn))
                failure = "the start did not say that " + a.keptIn + " keeps a draft: " + startSaid;
        startSaid.clear();
    }

    void step()
    {
        if (segmentOver)
            return;
        if (!w->isVisible()) {
            segmentOver = true;
            return;
        }
        check();
        if (!failure.isEmpty() || --stepsLeft < 0) {
            endSegment();
            return;
        }
        QTimer::singleShot(0, this, [this] { step(); });
        act();
    }

    // The session quits, every question answered to let it go: a kill's
    // folder was copied before, the quit's own losses are the kill's.
    void endSegment()
    {
        ending = true;
        log << "end of the session";
        w->exitAction->trigger();
        segmentOver = true;
    }

    void kill()
    {
        const QString folder = copyAsKilledSession(startDir, QString("killed%1").arg(++kills));
        log << "KILL: " + folder;
        const QByteArray kept = filesText(folder);
        for (Age &a : ages) {
            if (a.gone)
                continue;
            if (kept.contains(a.text.toLatin1()) && a.was != InSaved) {
                a.was = InKept;
                a.keptIn = folder;
            } else if (a.was == OnWindow) {
                a.gone = true; // on screen only: a kill loses it
            }
        }
        endSegment();
    }

    using Action = std::pair<QString, std::function<void()>>;

    // A value the field takes: a new He age where ages are typed, a name
    // where no validator reads the field, otherwise one of a few numbers
    // the field's validator accepts.
    QString valueFor(QLineEdit *field)
    {
        if (field->objectName() == "HeAgelineEdit")
            return QString("%1.%2").arg(20 + pick(60)).arg(1000 + ++typedCount);
        if (field->objectName() == "HeNcclineEdit")
            return QString::number(70000 + 17 * ++typedCount);
        if (!field->validator())
            return QString("Nm%1").arg(++typedCount);
        QStringList candidates = {"1", "2.5", "10", "60", "100", "300", "350", "2000", "1000000", "0.5", "20"};
        for (int i = candidates.size() - 1; i > 0; --i)
            candidates.swapItemsAt(i, pick(i + 1));
        for (QString c : candidates) {
            int pos = 0;
            if (field->validator()->validate(c, pos) == QValidator::Acceptable)
                return c;
        }
        return QString();
    }

    void typeInto(QLineEdit *field)
    {
        const QString value = valueFor(field);
        if (value.isEmpty())
            return;
        for (Age &a : ages)
            if (!a.gone && field->text() == a.text)
                a.mayGo = true; // typed over: the user's own choice
        typeOver(field, value);
        if (tracked(field) && field->text() == value)
            ages << Age{value};
    }

    // The He sheet's age: what the oracle follows (the He content is
    // written in the unit the sheet keeps, not as typed).
    static bool tracked(const QLineEdit *field)
    {
        return qobject_cast<HeDialog *>(field->window()) && field->objectName() == "HeAgelineEdit";
    }

    static bool usable(QWidget *control, QWidget *window)
    {
        return control->isVisibleTo(window) && control->isEnabled();
    }

    // Buttons that open plots or start long work are left out: they would
    // only slow the walk.
    static bool slow(const QString &name)
    {
        return name.contains("Plot", Qt::CaseInsensitive) || name.contains("Radial", Qt::CaseInsensitive)
               || name.contains("Print", Qt::CaseInsensitive) || name.contains("Resample", Qt::CaseInsensitive);
    }

    // Leaving the He sheet by its Cancel, close or "No He Data" gives up
    // what it shows; "No He Data" also what it stored.
    void givingUpOn(QWidget *window, bool stored)
    {
        if (!qobject_cast<HeDialog *>(window))
            return;
        for (Age &a : ages) {
            if (a.gone)
                continue;
            if (stored && (a.was == OnWindow || a.was == InDraft))
                a.gone = true; // "No He Data": the sample has none, whatever a file still holds
            else if (a.was == OnWindow)
                a.mayGo = true;
        }
    }

    QList<Action> actionsOf(QWidget *window)
    {
        QList<Action> actions;
        const QString title = window->windowTitle();
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            if (!usable(b, window) || slow(b->objectName()) || b->text().isEmpty())
                continue;
            QPointer<QAbstractButton> button = b;
            QPointer<QWidget> in = window;
            // The ways on (OK, "no data", a way back, another analysis, a
            // save) come up as often as a few other controls together.
            const bool wayOn = qobject_cast<QDialogButtonBox *>(b->parentWidget()) || b->objectName() == "NoDataradioButton"
                               || b->objectName() == "ReturnpushButton" || b->objectName() == "SavepushButton";
            for (int weight = wayOn ? 4 : 1; weight > 0; --weight)
            actions << Action{title + ": " + b->text(), [this, button, in] {
                                  if (!button)
                                      return;
                                  const QString name = button->objectName();
                                  const bool cancel = button->text().contains("Cancel");
                                  if (cancel || name == "NoDataradioButton")
                                      givingUpOn(in, name == "NoDataradioButton");
                                  // The user asks for the age worked out from
                                  // the contents, in place of the one typed.
                                  if (button->text().contains("Calculate Age"))
                                      if (auto *he = qobject_cast<HeDialog *>(in.data()))
                                          for (Age &a : ages)
                                              if (!a.gone && a.was == OnWindow && he->HeAgelineEdit->text() == a.text)
                                                  a.gone = true;
                                  button->click();
                              }};
        }
        for (QLineEdit *f : window->findChildren<QLineEdit *>()) {
            if (!usable(f, window) || f->isReadOnly())
                continue;
            QPointer<QLineEdit> field = f;
            actions << Action{title + ": type into " + f->objectName(), [this, field] {
                                  if (field)
                                      typeInto(field);
                              }};
        }
        // The user fills in the empty fields one after another.
        QList<QPointer<QLineEdit>> empty;
        for (QLineEdit *f : window->findChildren<QLineEdit *>())
            if (usable(f, window) && !f->isReadOnly() && f->text().isEmpty())
                empty << f;
        if (!empty.isEmpty())
            for (int weight = 0; weight < 4; ++weight)
                actions << Action{title + ": fill in the empty fields", [this, empty] {
                                      for (const QPointer<QLineEdit> &field : empty)
                                          if (field && field->isEnabled() && field->text().isEmpty())
                                              typeInto(field);
                                  }};
        for (QComboBox *c : window->findChildren<QComboBox *>()) {
            if (!usable(c, window) || c->count() < 2)
                continue;
            QPointer<QComboBox> box = c;
            actions << Action{title + ": choose in " + c->objectName(), [this, box] {
                                  if (!box)
                                      return;
                                  const int index = pick(box->count());
                                  box->setCurrentIndex(index);
                                  emit box->activated(index);
                              }};
        }
        QPointer<QWidget> in = window;
        actions << Action{title + ": Escape", [this, in] {
                              if (!in)
                                  return;
                              givingUpOn(in, false);
                              QTest::keyClick(in, Qt::Key_Escape);
                          }};
        actions << Action{title + ": close", [this, in] {
                              if (!in)
                                  return;
                              givingUpOn(in, false);
                              closeByFrame(in);
                          }};
        return actions;
    }

    QList<Action> menuActions()
    {
        QList<Action> actions;
        for (QAction *a : w->fileMenu->actions()) {
            if (a->isSeparator() || !a->isEnabled() || !a->isVisible() || a->text().isEmpty())
                continue;
            QPointer<QAction> action = a;
            actions << Action{"File > " + QString(a->text()).remove('&'), [action] {
                                  if (action)
                                      action->trigger();
                              }};
        }
        return actions;
    }

    void act()
    {
        if (pick(60) == 0 && kills < 2)
            return kill();
        QList<Action> actions = menuActions();
        const QList<QWidget *> open = openWindows();
        // The windows on screen are where the user works: the menu is one
        // choice among theirs.
        QList<Action> ofWindows;
        for (QWidget *window : open)
            ofWindows += actionsOf(window);
        if (!ofWindows.isEmpty() && pick(12) != 0)
            actions = ofWindows;
        const Action chosen = actions[pick(actions.size())];
        log << chosen.first;
        chosen.second();
    }
};

class CorvaneDraftContentTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

    // The quit asked, answered "keep editing": its text.
    static QString quitQuestion(MainWindow &w, ScriptedPrompts &prompts)
    {
        const int before = prompts.count("question");
        prompts.answerQuestion(QMessageBox::Cancel);
        w.exitAction->trigger();
        if (prompts.count("question") == before) {
            prompts.checkAllUsed = false;
            return QString();
        }
        return prompts.lastMessage("question");
    }

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }

    // Seeded walks over whatever the open windows offer, kills included:
    // after every step every He age typed is where the user can find it, or
    // was given up by the user (see ControlWalk).
    void walksOverTheOpenWindowsLoseNothing_data()
    {
        QTest::addColumn<quint32>("first");
        for (quint32 first = 1; first <= 40; first += 4)
            QTest::addRow("seeds %u-%u", first, first + 3) << first;
    }

    void walksOverTheOpenWindowsLoseNothing()
    {
        QFETCH(quint32, first);
        const quint32 only = qEnvironmentVariableIntValue("WALK_SEED"); // one seed, to look at
        for (quint32 seed = first; seed < first + 4; ++seed) {
            if (only && seed != only)
                continue;
            session.freshWorkingDirectory();
            QUITALL = 0;
            QVERIFY(ScratchSession::writeFile(session.workPath("Existing.txt"), "kept\n"));
            ControlWalk walk(seed, 150, session.workPath());
            while (!walk.over()) {
                walk.starting = true;
                MainWindow w;
                walk.starting = false;
                w.show();
                walk.runOn(w);
                QUITALL = 0;
                ScratchSession::forgetEarlierQuit();
            }
            if (qEnvironmentVariableIsSet("WALK_LOG"))
                qDebug().noquote() << walk.log.join("\n");
            QVERIFY2(walk.failure.isEmpty(),
                     qPrintable(QString("seed %1: %2\nsteps:\n%3").arg(seed).arg(walk.failure, walk.log.join("\n"))));
        }
    }
    void init()
    {
        session.freshWorkingDirectory();
        QUITALL = 0;
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    // An analysis stored by "Add another age" is in the draft: the He
    // sheet's Cancel on the next, empty analysis gives up only that one,
    // and the way out asks naming every sheet whose values are unsaved.
    void anAnalysisStoredBeforeCancelIsAskedAbout_data()
    {
        QTest::addColumn<bool>("countsTyped");
        QTest::addColumn<QString>("then");
        for (bool counts : {false, true})
            for (const QString then : {"Quit", "Build New"})
                QTest::addRow("%s%s", counts ? "name on the count sheet, " : "", qPrintable(then)) << counts << then;
    }

    void anAnalysisStoredBeforeCancelIsAskedAbout()
    {
        QFETCH(bool, countsTyped);
        QFETCH(QString, then);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        Steps steps;
        if (countsTyped)
            steps.counts = [](CountsDialog *counts) {
                typeNameAndPlace(counts);
                noData(counts);
            };
        steps.he = [](HeDialog *he) {
            typeAnalysis(he, "45.6");
            he->SavepushButton->click(); // "Add another age"
            button(he, QDialogButtonBox::Cancel)->click();
        };
        buildNew(w, steps);
        QVERIFY2(workingFilesText().contains("45.6"), workingFilesText().constData());
        prompts.answerQuestion(QMessageBox::Cancel);
        if (then == "Quit")
            w.exitAction->trigger();
        else {
            EveryWindowShown leave([](QWidget *window) {
                if (auto *counts = qobject_cast<CountsDialog *>(window))
                    button(counts, QDialogButtonBox::Cancel)->click();
            });
            w.BuildAction->trigger();
        }
        const QStringList asked = prompts.messages("question");
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains('"' + HeTitle + '"'), qPrintable(asked[0]));
        QVERIFY2(!asked[0].contains('"' + CountTitle + '"'), qPrintable(asked[0]));
        QVERIFY(w.isVisible());
        QVERIFY(workingFilesText().contains("45.6"));
    }

    // A sample name and place typed, every sheet left on "no data", the
    // vitrinite sheet closed: the name is the draft's, and the quit asks.
    void aNameWithNoDataIsAskedAbout_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addRow("name and place typed") << true;
        QTest::addRow("nothing typed") << false;
    }

    void aNameWithNoDataIsAskedAbout()
    {
        QFETCH(bool, typed);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        Steps steps;
        steps.counts = [typed](CountsDialog *counts) {
            if (typed)
                typeNameAndPlace(counts);
            noData(counts);
        };
        steps.vr = [](VitriniteDialog *vr) { closeByFrame(vr); };
        buildNew(w, steps);
        const QString asked = quitQuestion(w, prompts);
        QCOMPARE(asked.contains("\"Sample\""), typed);
        if (!typed)
            QVERIFY2(asked.isEmpty(), qPrintable(asked));
    }

    // The count sheet left on "No Count Data", then come back to by the
    // length sheet's way back: it shows the choice, and what is typed
    // there undoes it, so that its OK saves the grains typed.
    void aSheetLeftOnNoDataTakesWhatIsTypedThere()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        int countSheets = 0;
        bool shownAsLeft = false, undone = false;
        QByteArray taken;
        Steps steps;
        steps.counts = [&](CountsDialog *counts) {
            if (++countSheets == 1) {
                noData(counts);
                return;
            }
            shownAsLeft = counts->NoDataradioButton->isChecked();
            typeTwoGrains(counts);
            undone = !counts->NoDataradioButton->isChecked();
            QPushButton *ok = button(counts, QDialogButtonBox::Ok);
            QVERIFY2(ok->isEnabled(), qPrintable(ok->toolTip()));
            ok->click();
            taken = ScratchSession::readFile(ScratchSession::workingFile("MCMCCOUNTS.txt"));
        };
        int lengthSheets = 0;
        steps.lengths = [&](LengthsDialog *lengths) {
            if (++lengthSheets == 1)
                lengths->ReturnpushButton->click();
            else
                button(lengths, QDialogButtonBox::Cancel)->click();
        };
        buildNew(w, steps);
        QCOMPARE(countSheets, 2);
        QVERIFY(shownAsLeft);
        QVERIFY(undone);
        QVERIFY2(taken.contains("12 30") && taken.contains("15 40"), taken.constData());
        QVERIFY2(prompts.messages("warning").isEmpty(), qPrintable(joined(prompts.messages("warning"))));
        QVERIFY(quitQuestion(w, prompts).contains('"' + CountTitle + '"'));
    }

    // The He sheet's OK taken, then on the vitrinite sheet "Return to He",
    // "No He Data" and "No Vitrinite Data": the draft holds no analysis,
    // and the settings save it.
    void noHeDataAfterAWayBackLeavesASavableDraft()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        const QString file = session.workPath("Rock.txt");
        int heSheets = 0, vrSheets = 0;
        Steps steps;
        steps.he = [&](HeDialog *he) {
            if (++heSheets == 1) {
                typeAnalysis(he, "45.6");
                button(he, QDialogButtonBox::Ok)->click();
            } else {
                noData(he);
            }
        };
        steps.vr = [&](VitriniteDialog *vr) {
            if (++vrSheets == 1)
                vr->ReturnpushButton->click();
            else
                noData(vr);
        };
        steps.settings = [&](ThermalHistorySDialog *settings) {
            prompts.answerSaveFile(file);
            settings->findChild<QPushButton *>("SavepushButton")->click();
            button(settings, QDialogButtonBox::Cancel)->click();
        };
        buildNew(w, steps);
        QCOMPARE(heSheets, 2);
        QVERIFY2(prompts.messages("warning").isEmpty(), qPrintable(joined(prompts.messages("warning"))));
        QVERIFY2(QFileInfo::exists(file), qPrintable(joined(prompts.messages("warning"))));
        QVERIFY(!ScratchSession::readFile(file).contains("45.6"));
    }

    // "Return to He" with a reflectance typed and no error yet asks naming
    // it: kept, the sheet stays with it; left out, the way back goes on.
    void aWayBackAsksBeforeLeavingAnIncompleteValue_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addRow("kept") << int(QMessageBox::Cancel);
        QTest::addRow("left out") << int(QMessageBox::Discard);
    }

    void aWayBackAsksBeforeLeavingAnIncompleteValue()
    {
        QFETCH(int, answer);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        bool stayed = false;
        QString shown;
        int heSheets = 0;
        Steps steps;
        steps.he = [&](HeDialog *he) {
            if (++heSheets == 1)
                noData(he);
            else
                button(he, QDialogButtonBox::Cancel)->click();
        };
        steps.vr = [&](VitriniteDialog *vr) {
            typeOver(vr->VR_lineEdit, "0.8");
            prompts.answerQuestion(QMessageBox::StandardButton(answer));
            vr->ReturnpushButton->click();
            stayed = !vr->ReturnToPrevious;
            shown = vr->VR_lineEdit->text();
            if (stayed) {
                prompts.answerQuestion(QMessageBox::Discard);
                closeByFrame(vr);
            }
        };
        buildNew(w, steps);
        const QStringList asked = prompts.messages("question");
        QVERIFY(!asked.isEmpty());
        QVERIFY2(asked[0].contains("VR 0.8") && asked[0].contains("Return to He"), qPrintable(asked[0]));
        QCOMPARE(stayed, answer == QMessageBox::Cancel);
        QCOMPARE(heSheets, answer == QMessageBox::Cancel ? 1 : 2);
        if (stayed)
            QCOMPARE(shown, QString("0.8"));
    }

    // Values typed into the settings after "Save data for reload" are not
    // in the saved file: Cancel, Escape and the close button ask naming the
    // settings, "keep editing" keeps them open with the values, and the quit
    // asks about them too.
    void settingsTypedAfterASaveAreAskedAbout_data()
    {
        QTest::addColumn<QString>("leaving");
        for (const QString leaving : {"Cancel", "Escape", "close"})
            QTest::addRow("%s", qPrintable(leaving)) << leaving;
    }

    void settingsTypedAfterASaveAreAskedAbout()
    {
        QFETCH(QString, leaving);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        const QString file = session.workPath("Rock.txt");
        QByteArray saved;
        bool keptOpen = false;
        QString kept, quitAsked;
        Steps steps;
        steps.he = [](HeDialog *he) {
            typeAnalysis(he, "45.6");
            button(he, QDialogButtonBox::Ok)->click();
        };
        steps.settings = [&](ThermalHistorySDialog *settings) {
            prompts.answerSaveFile(file);
            settings->findChild<QPushButton *>("SavepushButton")->click();
            saved = ScratchSession::readFile(file);
            auto *time = settings->findChild<QLineEdit *>("TimeMinlineEdit");
            typeOver(time, "30");
            prompts.answerQuestion(QMessageBox::Cancel);
            if (leaving == "Cancel")
                button(settings, QDialogButtonBox::Cancel)->click();
            else if (leaving == "Escape")
                QTest::keyClick(settings, Qt::Key_Escape);
            else
                closeByFrame(settings);
            keptOpen = settings->isVisible();
            kept = time->text();
            prompts.answerQuestion(QMessageBox::Cancel);
            w.exitAction->trigger();
            quitAsked = prompts.lastMessage("question");
            prompts.answerQuestion(QMessageBox::Discard);
            button(settings, QDialogButtonBox::Cancel)->click();
        };
        buildNew(w, steps);
        QVERIFY(!saved.isEmpty());
        QCOMPARE(ScratchSession::readFile(file), saved);
        const QStringList asked = prompts.messages("question");
        QCOMPARE(asked.size(), 3);
        QVERIFY2(asked[0].contains('"' + SettingsTitle + '"'), qPrintable(asked[0]));
        QVERIFY(keptOpen);
        QCOMPARE(kept, QString("30"));
        QVERIFY2(quitAsked.contains('"' + SettingsTitle + '"'), qPrintable(quitAsked));
        // The analysis is saved: no question names its sheet.
        for (const QString &q : asked)
            QVERIFY2(!q.contains('"' + HeTitle + '"'), qPrintable(q));
    }

    // Unticking a constraint row with values typed in it asks before they
    // go: kept, the row stays ticked with its values.
    void uncheckingAConstraintRowAsksBeforeClearingIt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addRow("kept") << int(QMessageBox::No);
        QTest::addRow("cleared") << int(QMessageBox::Yes);
    }

    void uncheckingAConstraintRowAsksBeforeClearingIt()
    {
        QFETCH(int, answer);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        QString asked, timeLeft;
        bool ticked = false;
        Steps steps;
        steps.he = [](HeDialog *he) {
            typeAnalysis(he, "45.6");
            button(he, QDialogButtonBox::Ok)->click();
        };
        steps.settings = [&](ThermalHistorySDialog *settings) {
            auto *row = settings->findChild<QCheckBox *>("ConstraincheckBox");
            auto *time = settings->findChild<QLineEdit *>("TimeMinlineEdit");
            typeOver(time, "30");
            if (!row->isChecked())
                row->click();
            prompts.answerQuestion(QMessageBox::StandardButton(answer));
            row->click();
            asked = prompts.lastMessage("question");
            ticked = row->isChecked();
            timeLeft = time->text();
            prompts.acceptUnscriptedMessages = true;
            prompts.answerQuestion(QMessageBox::Discard);
            button(settings, QDialogButtonBox::Cancel)->click();
        };
        buildNew(w, steps);
        QVERIFY2(asked.contains("30"), qPrintable(asked));
        QCOMPARE(ticked, answer == QMessageBox::No);
        QCOMPARE(timeLeft, answer == QMessageBox::No ? QString("30") : QString());
    }

    // The program killed while the sample is being built: the next start in
    // that folder keeps the draft and says so, and Build New offers it:
    // taken up, the count sheet opens with its grains; given up, its files
    // go; kept for later, they stay.
    void aKilledDraftIsOfferedAtTheNextStart_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addRow("taken up") << int(QMessageBox::Yes);
        QTest::addRow("given up") << int(QMessageBox::Discard);
        QTest::addRow("kept for later") << int(QMessageBox::No);
    }

    void aKilledDraftIsOfferedAtTheNextStart()
    {
        QFETCH(int, answer);
        QString killed;
        {
            ScriptedPrompts prompts;
            MainWindow w;
            w.show();
            Steps steps;
            steps.counts = [](CountsDialog *counts) {
                typeTwoGrains(counts);
                button(counts, QDialogButtonBox::Ok)->click();
            };
            steps.settings = [&](ThermalHistorySDialog *settings) {
                killed = copyAsKilledSession(session.workPath());
                prompts.answerQuestion(QMessageBox::Discard);
                button(settings, QDialogButtonBox::Cancel)->click();
            };
            buildNew(w, steps);
        }
        QVERIFY(!killed.isEmpty());
        const QByteArray counts = ScratchSession::readFile(killed + "/MCMCCOUNTS.txt");
        QVERIFY2(counts.contains("12 30"), counts.constData());

        ScriptedPrompts prompts;
        prompts.answerWarning();
        MainWindow next;
        next.show();
        const QString said = prompts.lastMessage();
        QVERIFY2(said.contains(killed) && said.contains(CountTitle), qPrintable(said));
        QCOMPARE(ScratchSession::readFile(killed + "/MCMCCOUNTS.txt"), counts);

        prompts.answerQuestion(QMessageBox::StandardButton(answer));
        QString shownName;
        int grains = -1;
        EveryWindowShown leave([&](QWidget *window) {
            if (auto *sheet = qobject_cast<CountsDialog *>(window)) {
                shownName = sheet->SampleID->text();
                grains = sheet->N_crystals;
                button(sheet, QDialogButtonBox::Cancel)->click();
            }
        });
        next.BuildAction->trigger();
        const QString offered = prompts.lastMessage("question");
        QVERIFY2(offered.contains(killed) && offered.contains(CountTitle), qPrintable(offered));
        QCOMPARE(shownName, answer == QMessageBox::Yes ? QString("Rock") : QString());
        QCOMPARE(grains > 0, answer == QMessageBox::Yes);
        QCOMPARE(QFileInfo::exists(killed + "/MCMCCOUNTS.txt"), answer == QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            // This session's draft now: a quit asks about it.
            QVERIFY(ScratchSession::readFile(ScratchSession::workingFile("MCMCCOUNTS.txt")) == counts);
            QVERIFY(quitQuestion(next, prompts).contains('"' + CountTitle + '"'));
        }
    }
};

QTEST_MAIN(CorvaneDraftContentTest)
#include "test_corvane_draft_content.moc"
