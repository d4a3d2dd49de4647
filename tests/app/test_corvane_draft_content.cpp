// What the draft of a sample holds decides what a way out asks about, not the
// way the values came there: analyses stored by "Add another age" outlive
// the sheet's Cancel, a sheet left on "no data" comes back as it was left
// and takes what is typed there, values typed into the settings after a
// save are asked about, and a draft outlives a kill of the program.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "../sheets/cell_keys.h"
#include "../sheets/counts_test_support.h"
#include "shown_fields.h"
#include "samplesettingsvrnotice.h"
#include "../../src/dialogs/ui_samplesettingsvrnotice.h"
#include "countsdialog.h"
#include "countsdialog_globals.h"
#include "draft_test_support.h"
#include "hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "hezoneddialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "heg2015dialog.h"
#include "lengthsdialog.h"
#include "mainwindow.h"
#include "mopenfilesdialog.h"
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

// A fission-track sample with counts and lengths, its decimals of three digits.
const QByteArray WalkDataFile = "Data\n0.0 0.0 500\n1 3 2 350 1e+06 2000\n105\n3 0.457 0.113\n1 16.317\n1\n0\n1\n"
                                "15 5 20.0 20.0\n85.513 4.217\n14.117 1.417\n1.517 0.157\n10 25 0.417\n12 30 0.517\n"
                                "14.017 35 0.417\n13.517 60 0.517\n12.217 20 0.457\n";

QString joined(const QStringList &texts)
{
    return texts.join("\n---\n");
}

} // namespace

// A seeded random walk over the building of samples whose every step is one
// of the actions the open windows offer at that moment: a visible, enabled
// button, check box or radio button of a window, a field or a table cell
// typed into, a choice of a list, the window's Escape or close button, an
// entry of the main window's File menu; every question answered with one of
// the buttons it offers; a file chooser answered with the user's data file
// or nothing, so that the file input windows of Review and Open (one, or two
// at once) open and review it. Now and then the program is killed (its
// folder left as a kill leaves it, the windows dropped) and started again in
// the same folder.
//
// Every value typed into a sheet or the sample settings is a number (or a
// name) no other typed value shares, noted in a ledger with the window and
// field it was typed into. After every step the oracle looks, as the user
// would, for each: on an open window, in a file the walk saved (a sample or
// its age-group files), in the draft (and a quit would ask naming its
// sheet), in the draft a killed session left (and the start said so); or it
// was given up by the user: typed over, a sheet's Cancel, close or "no
// data" while it was on that sheet only, a kill while it was on screen
// only, or Discard (or Yes) at a question naming its window or sheet.
// Besides, no action on a file input window changes a draft holding a typed
// value unless the user gave it up at a question. And what a window handed
// over (a data sheet or the zoning form its working file, the G2015 form
// with its He sheet's analysis, the sample settings the sample file a save
// wrote) is, field by field, what a fresh copy opened by the program's own
// reader on that file shows, for as long as nothing else rewrites the file.
class ControlWalk : public QObject, public UserPrompts
{
public:
    enum Where { Nowhere, OnWindow, InDraft, InSaved, InKept };
    struct Typed
    {
        QString text;
        QString window;     // the title of the window it was typed into
        QString field;      // the field's name, or the table cell
        bool header = false; // the sample's name or place, which every sheet's file holds
        Where was = OnWindow;
        bool gone = false;
        bool mayGo = false; // an action of the last step may give it up
        QString keptIn;     // the killed session's folder keeping it
        int order = 0;      // when it was typed

        QString describe() const { return QString("%1 typed into %2 of \"%3\"").arg(text, field, window); }
    };

    // `everyField`: the ledger follows every field and cell typed into,
    // else the He sheet's ages only.
    ControlWalk(quint32 seed, int steps, const QString &startDir, bool everyField = false)
        : random(seed), stepsLeft(steps), startDir(startDir), everyField(everyField)
    {
        setPrompts(this);
    }
    ~ControlWalk() override { setPrompts(nullptr); }

    QString failure;
    QStringList log;
    QString correctionSheet;  // the sheet a refused save opens next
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
        if (readingBack) {
            readerSaid += text;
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
        if (answer == QMessageBox::Discard || answer == QMessageBox::Yes) {
            givenUpSinceAct = true;
            givenUpAt << text;
        }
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
        if (readingBack) {
            readerSaid += text;
            return QMessageBox::Ok;
        }
        log << "  warned: " + text.left(160).replace('\n', ' ');
        // A save the run refused leads to the sheet named first.
        if (text.contains("which opens on it now"))
            correctionSheet = text.section('"', 1, 1);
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
    // The file input window's "Open file": the user's data file, or nothing chosen.
    QStringList openFileNames(QWidget *, const QString &, const QString &, const QString &) override
    {
        const QStringList chosen = pick(3) == 0 ? QStringList() : QStringList{startDir + "/Data.txt"};
        log << "  files chosen: " + chosen.join(' ');
        return chosen;
    }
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
    bool everyField;
    MainWindow *w = nullptr;
    QList<Typed> ledger;
    QStringList savedFiles;
    QStringList killedFolders;
    int files = 0, typedCount = 0, kills = 0;
    mutable int windowsSeen = 0; // the order windows came on screen in
    bool segmentOver = false, ending = false, probing = false, formAnswered = false;
    // The last action was on a file input window, with the draft as it was
    // before and whether it held a typed value then.
    bool lastOnFileInput = false, typedInDraftBeforeAct = false, givenUpSinceAct = false;
    QByteArray draftBeforeAct;
    QStringList givenUpAt; // the questions of the last action the user answered by giving up what they name
    QString probeAsked;

    int pick(int n) { return n <= 1 ? 0 : int(random.bounded(quint32(n))); }

    static QString quoted(const QString &title) { return '"' + title + '"'; }

    // The sheets' titles: the names a question gives the draft's values.
    static QStringList sheetTitles() { return {CountTitle, "Track Length Data", HeTitle, "VR Data"}; }

    // The question names the window or sheet that holds the value: the
    // sample's name and place, which every sheet's file holds, go with any
    // sheet named (or the sample itself).
    // (The kept draft's question lists its sheets unquoted.)
    static bool names(const QString &text, const Typed &t, bool inQuotes = true)
    {
        const auto named = [&](const QString &title) { return text.contains(inQuotes ? quoted(title) : title); };
        if (named(t.window))
            return true;
        // A question may name the value itself, as typed.
        if (text.contains(QRegularExpression("(^|[ :(\"])" + QRegularExpression::escape(t.text) + "($|[ ,;.)\"\n])")))
            return true;
        if (!t.header)
            return false;
        if (named("Sample"))
            return true;
        for (const QString &sheet : sheetTitles())
            if (named(sheet))
                return true;
        return false;
    }

    // Discard (or Yes) at a question gives up what it names; taking up a
    // kept draft brings it back; a file replaced takes what it held with it.
    void answered(const QString &text, Button answer)
    {
        if (text.contains("earlier session")) {
            for (Typed &t : ledger)
                if (!t.gone && t.was == InKept && text.contains(t.keptIn)) {
                    if (answer == QMessageBox::Discard && !names(text, t, false))
                        failure = "the kept draft holding " + t.describe() + " was given up without naming its sheet";
                    if (answer == QMessageBox::Discard || answer == QMessageBox::Yes)
                        t.mayGo = true; // taken up (then in the draft) or given up
                }
            for (const QString &folder : handedKept.keys())
                if (text.contains(folder) && answer != QMessageBox::No) {
                    const QMap<Kind, Handed> kept = handedKept.take(folder);
                    if (answer == QMessageBox::Yes) {
                        for (Kind kind : {Counts, Lengths, He, Vr, Zoning, G2015Form}) {
                            if (kept.contains(kind))
                                handed[kind] = kept[kind];
                            else
                                handed.remove(kind);
                        }
                    }
                }
            return;
        }
        if (text.contains("already exists") || text.contains("will be replaced")) {
            if (answer == QMessageBox::Yes)
                for (Typed &t : ledger)
                    t.mayGo = t.mayGo || t.was == InSaved;
            return;
        }
        if (answer != QMessageBox::Discard && answer != QMessageBox::Yes)
            return;
        // "Closing" a sheet gives up what is on it, not what the draft holds.
        const bool windowOnly = text.startsWith("Closing ");
        for (Typed &t : ledger)
            if (!t.gone && names(text, t) && (t.was == OnWindow || (!windowOnly && t.was == InDraft)))
                t.mayGo = true;
    }

    static QByteArray filesText(const QString &folder, const QStringList &patterns = {"MCMC*"})
    {
        QByteArray all;
        const QDir dir(folder);
        for (const QString &name : dir.entryList(patterns, QDir::Files))
            all += ScratchSession::readFile(dir.filePath(name)) + '\n';
        return all;
    }

    // The text holds the value as typed, or as a number written otherwise
    // ("350.47" as "3.5047e+02", or "-350.47" where the sign is a flag: a
    // sample file marks a fixed range "-100.49").
    static bool holds(const QByteArray &text, const QString &value)
    {
        bool numeric = false;
        const double number = value.toDouble(&numeric);
        for (const QByteArray &word : text.simplified().replace(',', ' ').replace(';', ' ').split(' ')) {
            if (word == value.toLatin1())
                return true;
            bool ok = false;
            const double read = word.toDouble(&ok);
            // A sign may mark a flag of the value (a He analysis's U and Th
            // varied with its zoning): the value is held all the same.
            const double magnitude = number >= 0 ? std::abs(read) : read;
            if (numeric && ok && std::abs(magnitude - number) <= 1e-9 * std::max(1.0, std::abs(number)))
                return true;
        }
        return false;
    }

    // The open windows in an order of the walk's own, the longest open
    // first: Qt lists them as its hash of their addresses falls, which
    // differs from run to run, and the seed then no longer decides the steps.
    QList<QWidget *> openWindows() const
    {
        QList<QWidget *> open;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible() && top->isWindow() && !qobject_cast<QMenu *>(top))
                open << top;
        std::sort(open.begin(), open.end(),
                  [](const QWidget *a, const QWidget *b) { return a->windowTitle() < b->windowTitle(); });
        const auto seen = [this](QWidget *window) {
            if (!window->property("walkSeen").isValid())
                window->setProperty("walkSeen", ++windowsSeen);
            return window->property("walkSeen").toInt();
        };
        for (QWidget *window : open)
            seen(window);
        std::stable_sort(open.begin(), open.end(), [&seen](QWidget *a, QWidget *b) { return seen(a) < seen(b); });
        return open;
    }

    bool shownOnAWindow(const QString &text) const
    {
        for (QWidget *window : openWindows()) {
            for (QLineEdit *field : window->findChildren<QLineEdit *>())
                if (field->isVisible() && field->text() == text)
                    return true;
            for (QTableWidget *table : window->findChildren<QTableWidget *>())
                if (table->isVisible())
                    for (int r = 0; r < table->rowCount(); ++r)
                        for (int c = 0; c < table->columnCount(); ++c)
                            if (!table->isColumnHidden(c) && table->item(r, c) && table->item(r, c)->text() == text)
                                return true;
        }
        return false;
    }

    // A value a saved file holds is kept, whatever copy the draft still has:
    // a quit after the save rightly asks nothing about it.
    Where whereIs(const Typed &t) const
    {
        if (shownOnAWindow(t.text))
            return OnWindow;
        if (holds(filesText(startDir, {"*.txt"}), t.text))
            return InSaved;
        if (holds(filesText(MyDir), t.text))
            return InDraft;
        if (!t.keptIn.isEmpty() && holds(filesText(t.keptIn), t.text))
            return InKept;
        return Nowhere;
    }

    void check()
    {
        // A sheet that refused its OK comes back once the click is handled:
        // what the last action left queued runs before the oracle looks (no
        // step of the walk is queued yet).
        // The sheet a refused save opens to correct waits for the user, in
        // what the last action queued: the walk leaves it by its Cancel.
        const auto flushing = std::make_shared<bool>(!correctionSheet.isEmpty());
        const QString sheetTitle = correctionSheet;
        correctionSheet.clear();
        const auto cancelCorrection = std::make_shared<std::function<void()>>();
        *cancelCorrection = [this, flushing, sheetTitle, cancelCorrection] {
            if (!*flushing)
                return;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *sheet = qobject_cast<QDialog *>(top))
                    if (sheet->isVisible() && sheet->windowTitle() == sheetTitle) {
                        log << "  the sheet to correct, " + sheetTitle + ": Cancel";
                        sheet->reject();
                        break;
                    }
            QTimer::singleShot(20, this, [cancelCorrection] {
                if (*cancelCorrection)
                    (*cancelCorrection)();
            });
        };
        if (*flushing)
            QTimer::singleShot(0, this, [cancelCorrection] {
                if (*cancelCorrection)
                    (*cancelCorrection)();
            });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        *flushing = false;
        *cancelCorrection = nullptr;
        if (!w || !w->isVisible())
            return;
        QList<const Typed *> unsaved;
        for (Typed &t : ledger) {
            if (t.gone)
                continue;
            const Where now = whereIs(t);
            if (now == Nowhere && !t.mayGo && superseded(t)) {
                log << "  ledger: " + t.describe() + " replaced by a later one";
                t.gone = true;
                continue;
            }
            if (now == Nowhere && !t.mayGo) {
                failure = QString("%1 (last where %2) was lost without a question naming it; the draft:\n%3")
                              .arg(t.describe())
                              .arg(int(t.was))
                              .arg(QString(filesText(MyDir)));
                return;
            }
            if (now != t.was)
                log << QString("  ledger: %1 now %2").arg(t.describe(), QStringList{"given up", "on a window", "in the draft", "saved", "kept"}[now]);
            t.gone = now == Nowhere;
            t.mayGo = false;
            if (now == InKept && t.was != InKept)
                failure = t.describe() + " turned up in a killed session's folder";
            t.was = now;
            if (now == InDraft)
                unsaved << &t;
        }
        if (unsaved.isEmpty() || !w || !w->isVisible())
            return;
        // The draft holds values no file keeps: a quit asks, naming their sheets.
        probing = true;
        probeAsked.clear();
        w->exitAction->trigger();
        probing = false;
        for (const Typed *t : unsaved)
            if (!names(probeAsked, *t)) {
                failure = "a quit would give up " + t->describe() + " of the draft without naming its sheet: "
                          + probeAsked + "\n" + filesText(MyDir);
                return;
            }
    }

    // The draft's working files have one owner, the sample being built: a
    // file input window (a review's or an opening's, current or left
    // behind) changes a draft holding typed values only after a question
    // the user answered by giving it up.
    void checkDraftOwner()
    {
        if (!lastOnFileInput || !typedInDraftBeforeAct || givenUpSinceAct || failure.size())
            return;
        if (filesText(MyDir) != draftBeforeAct)
            failure = "a file input window changed the draft unasked; it held:\n" + draftBeforeAct + "\nit holds:\n"
                      + filesText(MyDir);
    }

    // A start after a kill says where each kept draft is.
    void checkStartMessage()
    {
        for (const Typed &t : ledger)
            if (!t.gone && t.was == InKept && !startSaid.contains(t.keptIn))
                failure = "the start did not say that " + t.keptIn + " keeps a draft: " + startSaid;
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
        checkDraftOwner();
        check();
        if (failure.isEmpty())
            checkHandedBack();
        // A form of the He sheet was answered: the user goes on once the
        // sheet has taken the answer, not in between. (A zero-time call
        // would come in the same pass of the events as this one; a timer
        // comes after the sheet's wait has looked again.)
        if (formAnswered && failure.isEmpty()) {
            formAnswered = false;
            QTimer::singleShot(1, this, [this] { step(); });
            return;
        }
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
        segmentOver = true; // a step queued before runs no more, not even inside the quit
        w->exitAction->trigger();
    }

    void kill()
    {
        const QString folder = copyAsKilledSession(startDir, QString("killed%1").arg(++kills));
        log << "KILL: " + folder;
        // The settings' record follows a saved file, which a kill leaves.
        const std::optional<Handed> settings =
            handed.contains(Settings) ? std::optional<Handed>(handed.take(Settings)) : std::nullopt;
        handedKept[folder] = handed;
        handed.clear();
        if (settings)
            handed[Settings] = *settings;
        const QByteArray kept = filesText(folder);
        for (Typed &t : ledger) {
            if (t.gone)
                continue;
            if (holds(kept, t.text) && t.was != InSaved) {
                t.was = InKept;
                t.keptIn = folder;
            } else if (t.was == OnWindow) {
                t.gone = true; // on screen only: a kill loses it
            }
        }
        endSegment();
    }

    // ---- What a sheet or form handed to the draft shows when it comes back ----

    // The windows whose OK (or way back) hands what they show to a working
    // file of the draft, from which the program's own reader opens them again;
    // the G2015 form's values go with its He sheet's analysis, and the sample
    // settings' into the sample file a save writes.
    enum Kind { NoKind, Counts, Lengths, He, Vr, Zoning, G2015Form, Settings };

    static Kind kindOf(const QWidget *window)
    {
        if (qobject_cast<const CountsDialog *>(window))
            return Counts;
        if (qobject_cast<const LengthsDialog *>(window))
            return Lengths;
        if (qobject_cast<const HeDialog *>(window))
            return He;
        if (qobject_cast<const VitriniteDialog *>(window))
            return Vr;
        if (qobject_cast<const HeZonedDialog *>(window))
            return Zoning;
        if (qobject_cast<const HeG2015Dialog *>(window))
            return G2015Form;
        if (qobject_cast<const ThermalHistorySDialog *>(window))
            return Settings;
        return NoKind;
    }

    static QString kindName(Kind kind)
    {
        return QStringList{"",        CountTitle,       "Track Length Data", HeTitle, "VR Data", "the zoning form",
                           "the G2015 form", "the sample settings"}[kind];
    }

    static QString workingFileOf(Kind kind)
    {
        return ScratchSession::workingFile(QStringList{"", "MCMCCOUNTS.txt", "MCMCLENGTHS.txt", "MCMCHE.txt",
                                                       "MCMCVR.txt", "MCMCHeZ.txt", "MCMCHE.txt"}[kind]);
    }

    // The sheet or form took its leave with OK or its way back: what it
    // showed is the draft's.
    template <typename Window>
    static bool handedOver(const QWidget *window)
    {
        const auto *w = qobject_cast<const Window *>(window);
        return w && (w->OKed || w->ReturnToPrevious);
    }
    static bool handedOver(const QWidget *window)
    {
        return handedOver<CountsDialog>(window) || handedOver<LengthsDialog>(window) || handedOver<HeDialog>(window)
               || handedOver<VitriniteDialog>(window) || handedOver<HeZonedDialog>(window);
    }

    // What a window showed when it was last handed to the draft, and its
    // working file as that leaving wrote it (noted at the next look).
    // The settings take from the data sheets what their file does not hold:
    // a reader of the file is given it as the sheets would.
    struct FromTheSheets
    {
        float maxAge = 0, mtl = 0, sd = 0, alphaDam = 0, vrObserved = 0;
        int analyses = 0, vrValues = 0, vrConstrain = 0;
        bool multi = false;
    };
    struct Handed
    {
        ShownFields shown;
        QByteArray file;
        bool fileNoted = false;
        bool headerOnly = false; // a He sheet of several analyses: its last one is not the one it opens on
        QStringList notCompared; // fields given up at a question of the leaving, or left aside as found
        QString path;            // the file written, where it is no working file (the settings' sample file)
        FromTheSheets sheets;
    };
    QMap<Kind, Handed> handed;
    QMap<QString, QMap<Kind, Handed>> handedKept; // by the killed session's folder keeping the draft

    static bool isHeaderField(const QString &key)
    {
        return QStringList{"SampleID", "Xlocation", "Ylocation", "Zlocation"}.contains(key);
    }

    // What a window shows that no working file holds: the view's own
    // choices and the results it works out, which it shows anew.
    static QStringList notInTheFile(Kind kind)
    {
        switch (kind) {
        case Counts:
            return {"CentralAgelineEdit", "LogcheckBox"};
        case Zoning:
            return {"SampleID", "Xlocation", "Ylocation", "Zlocation"};
        // The sample's damage model is its He analyses' (the He block of the
        // sample file), which the He sheet reads back and hands the settings.
        case Settings:
            return {"RadDamcomboBox"};
        // The grain's radius as the He sheet works it out, shown for
        // reference when the form opens: no file holds it.
        case G2015Form:
            return {"RactlineEdit"};
        default:
            return {};
        }
    }

    // The same meaning shown alike: a sheet left holding nothing (its "no
    // data" not chosen) opens again on "no data".
    // A box that cannot be ticked is unticked too.
    static bool sameMeaning(const QString &field, const QString &left, const QString &back)
    {
        if (field == "NoDataradioButton" && left != "ticked" && back == "ticked")
            return true;
        return (left.isEmpty() && back == "clear") || (left == "clear" && back.isEmpty());
    }

    // A table's entries row by row, the rows holding nothing left out: a
    // track typed below empty rows is the sheet's first when it comes back.
    static QMap<QString, QStringList> tableRows(const ShownFields &shown)
    {
        QMap<QString, QMap<int, QStringList>> cells;
        static const QRegularExpression cell("^(\\w+)\\[(\\d+),(\\d+)\\]$");
        for (auto f = shown.cbegin(); f != shown.cend(); ++f) {
            const QRegularExpressionMatch m = cell.match(f.key());
            if (m.hasMatch())
                cells[m.captured(1)][m.captured(2).toInt()] << m.captured(3) + "=" + f.value();
        }
        QMap<QString, QStringList> rows;
        for (auto t = cells.cbegin(); t != cells.cend(); ++t)
            for (const QStringList &row : t.value())
                rows[t.key()] << row.join(' ');
        return rows;
    }

    static QString differences(Kind kind, const ShownFields &left, const ShownFields &back, bool headerOnly,
                               const QStringList &notCompared = {})
    {
        QStringList differ;
        QStringList keys = left.keys() + back.keys();
        keys.removeDuplicates();
        const QMap<QString, QStringList> leftRows = tableRows(left), backRows = tableRows(back);
        for (const QString &key : keys) {
            const QString field = key.section('[', 0, 0);
            // Tables are compared by their rows of entries, in order.
            if (key.contains('[') && leftRows.value(field) == backRows.value(field))
                continue;
            if (notInTheFile(kind).contains(field) || (headerOnly && !isHeaderField(field)) || notCompared.contains(key))
                continue;
            const QString l = left.value(key), b = back.value(key);
            if (l != b && !sameMeaning(field, l, b))
                differ << QString("%1: \"%2\" against \"%3\"").arg(key, left.value(key), back.value(key));
        }
        return differ.join('\n');
    }

    // The working directory's files as they are, put back after the reader
    // has looked: opening a sheet on its file copies it (the He sheet's
    // stored analyses), which must not change what the walk meets.
    class WorkingFilesKept
    {
    public:
        WorkingFilesKept()
        {
            const QDir dir(ScratchSession::workingFile());
            for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
                if (name != "session.lock")
                    files[name] = ScratchSession::readFile(dir.filePath(name));
        }
        ~WorkingFilesKept()
        {
            const QDir dir(ScratchSession::workingFile());
            for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
                if (name != "session.lock" && !files.contains(name))
                    QFile::remove(dir.filePath(name));
            for (auto f = files.cbegin(); f != files.cend(); ++f)
                if (ScratchSession::readFile(dir.filePath(f.key())) != f.value())
                    ScratchSession::writeFile(dir.filePath(f.key()), f.value());
        }

    private:
        QMap<QString, QByteArray> files;
    };

    // What the program's own reader shows of the kind's working file: the
    // window opened on it as a way back opens it, never shown. The He
    // sheet's count of analyses read is given too.
    bool readingBack = false;
    QString readerSaid;
    ShownFields readBack(Kind kind, const Handed &handedOver, int *analyses = nullptr)
    {
        const ShownFields &left = handedOver.shown;
        const WorkingFilesKept kept;
        // The count sheet's module keeps what an import told in globals.
        const int fileOpened = FileOpened, plotAgevAge = PlotAgevAge;
        readingBack = true;
        readerSaid.clear();
        std::unique_ptr<QWidget> reader;
        std::optional<ShownFields> form; // what a form of the reader shows, in place of the reader's own fields
        switch (kind) {
        case Counts:
            reader.reset(new CountsDialog(nullptr, 1, true));
            break;
        case Lengths:
            reader.reset(new LengthsDialog(nullptr, 1, true, false, false, -1.0f));
            break;
        case He: {
            auto *he = new HeDialog(nullptr, 0, 1, 0, 1, true);
            reader.reset(he);
            if (analyses)
                *analyses = he->NHe_RELOAD;
            // A file of no analysis opens a fresh sheet, titled from the
            // other sheets, as the way back to it does.
            if (he->NHe_RELOAD <= 0)
                reader.reset(new HeDialog(nullptr, 0, 0, 0, 1, false));
            break;
        }
        case Vr:
            reader.reset(new VitriniteDialog(nullptr, 1, true));
            break;
        case G2015Form: {
            // The form as choosing G2015 again on the sheet opened on the
            // file shows it, for its one analysis.
            auto *he = new HeDialog(nullptr, 0, 1, 0, 1, true);
            reader.reset(he);
            if (analyses)
                *analyses = he->NHe_RELOAD;
            if (he->NHe_RELOAD != 1)
                form = ShownFields();
            else if (he->RadDamcomboBox->currentIndex() != 4)
                form = ShownFields{{"the He sheet's damage model", he->RadDamcomboBox->currentText()}};
            else
                form = g2015Shown(he->makeG2015Form(), *he);
            break;
        }
        case Settings: {
            // As a review of the sample file shows its settings.
            const FromTheSheets &f = handedOver.sheets;
            auto *settings = new ThermalHistorySDialog(nullptr, f.maxAge, f.mtl, f.sd, QString(), -100, 0, 0, 0, -100,
                                                       16.3f, 0, 0, 1, f.analyses, f.alphaDam, f.vrValues,
                                                       f.vrConstrain, f.vrObserved, 1, true, 0, 0, 0, 0, 0, 0,
                                                       QString(), f.multi);
            reader.reset(settings);
            if (!settings->showReviewedFile(handedOver.path))
                readerSaid += "the settings' reader refused " + handedOver.path;
            break;
        }
        case Zoning:
            reader.reset(new HeZonedDialog(nullptr, 0, left.value("SampleID"), left.value("Xlocation"),
                                           left.value("Ylocation"), left.value("Zlocation"), QString(), QString(),
                                           QString(), 1, true));
            break;
        case NoKind:
            break;
        }
        const ShownFields shown = form ? *form : reader ? shownFields(reader.get()) : ShownFields();
        reader.reset();
        readingBack = false;
        FileOpened = fileOpened;
        PlotAgevAge = plotAgevAge;
        return shown;
    }

    // What the G2015 form shows of its analysis: D0 and Ea are the He
    // sheet's (the form's Dx and Ex hand them over, and the sheet keeps what
    // is typed there since); the range of Eb only while Eb is resampled.
    static ShownFields g2015Shown(const HeG2015Dialog *form, const HeDialog &sheet)
    {
        ShownFields shown = shownFields(form);
        shown["DxlineEdit"] = sheet.DolineEdit->text();
        shown["ExlineEdit"] = sheet.ActEnlineEdit->text();
        if (!form->ReSampleEbcheckBox->isChecked())
            for (const char *hidden : {"ReSampleEbMinlineEdit", "ReSampleEbMaxlineEdit"})
                shown.remove(hidden);
        return shown;
    }

    // The G2015 parameters the He sheet's analysis on show is saved with:
    // those its form handed over by OK (nothing else is G2015's).
    static std::optional<ShownFields> g2015OfAnalysis(const QWidget *window)
    {
        const auto *he = qobject_cast<const HeDialog *>(window);
        if (!he || he->RadDamcomboBox->currentIndex() != 4 || he->MyMineral != he_grain::Apatite || !he->MyHeG2015Dialog
            || !he->MyHeG2015Dialog->OKed)
            return std::nullopt;
        return g2015Shown(he->MyHeG2015Dialog, *he);
    }

    // The window was left by OK or its way back, showing `shown`: the draft
    // now holds it, and the sample's name and place for every sheet.
    void noteHanded(Kind kind, const QWidget *window, const ShownFields &shown, bool headerOnly)
    {
        for (auto h = handed.begin(); h != handed.end(); ++h)
            if (h.key() != Zoning && h.key() != G2015Form && h.key() != Settings)
                for (const char *field : {"SampleID", "Xlocation", "Ylocation", "Zlocation"})
                    if (kind != Zoning && shown.contains(field))
                        h->shown[field] = shown.value(field);
        Handed h{shown, QByteArray(), false, headerOnly, {}};
        // The He sheet's ejection distance, proposed from the contents and
        // not typed, is shown otherwise than the file holds it at times
        // (found by this walk, reported, not put right here).
        if (kind == He && !inLedger(shown.value("HeEjectlineEdit")))
            h.notCompared << "HeEjectlineEdit";
        // The He file holds contents in ppm and He in ncc/gm alone: amounts
        // left in another unit come back converted, in the file's unit.
        if (kind == He && shown.contains("UcomboBox") && shown.value("UcomboBox") != "ppm")
            h.notCompared << "UcomboBox" << "UlineEdit" << "ThlineEdit" << "SmlineEdit";
        if (kind == He && shown.contains("HecomboBox") && shown.value("HecomboBox") != "ncc/gm")
            h.notCompared << "HecomboBox" << "HeNcclineEdit";
        // A value the leaving asked about by name, and the user gave up.
        for (auto f = shown.cbegin(); f != shown.cend(); ++f)
            for (const QString &asked : givenUpAt)
                if (!f.value().isEmpty() && f.value() != "ticked" && f.value() != "clear"
                    && asked.contains(QRegularExpression("(^|[ :(\"])" + QRegularExpression::escape(f.value()) + "($|[ ,;.)\"\n])")))
                    h.notCompared << f.key();
        // A box ticked that the leaving asked about by its text, given up.
        for (const QAbstractButton *box : window->findChildren<QAbstractButton *>())
            for (const QString &asked : givenUpAt)
                if (box->isCheckable() && box->isChecked() && !box->text().isEmpty()
                    && asked.contains('"' + QString(box->text()).remove('&') + '"'))
                    h.notCompared << box->objectName();
        // The reactions typed, given up as a whole.
        for (const QString &asked : givenUpAt)
            if (asked.contains("the reactions typed in the kinetic table"))
                for (auto f = shown.cbegin(); f != shown.cend(); ++f)
                    if (f.key().startsWith("VRTableWidget["))
                        h.notCompared << f.key();
        // Typing a or b ticks "VR = exp(a + bF)": given up, they take it along.
        if (h.notCompared.contains("a_lineEdit") || h.notCompared.contains("b_lineEdit"))
            h.notCompared << "VR_F_checkBox";
        handed[kind] = h;
        log << "  handed to the draft: " + kindName(kind);
    }

    // Each save of the settings writes what they show into the sample file,
    // by whatever way it came (OK, "Save data for reload", a question's
    // Save): what they showed when it was written is noted then.
    void watchSaves(ThermalHistorySDialog *settings)
    {
        if (settings->property("walkWatched").toBool())
            return;
        settings->setProperty("walkWatched", true);
        QPointer<ThermalHistorySDialog> watched = settings;
        settings->sampleSaved = [this, watched, told = settings->sampleSaved] {
            if (watched) {
                Handed h{shownFields(watched), QByteArray(), false, false, {}, watched->MyfileName, {}};
                h.sheets = {watched->findChild<QLineEdit *>("OldestAgePlineEdit")->text().toFloat(),
                            watched->findChild<QLineEdit *>("MTLlineEdit")->text().toFloat(),
                            watched->findChild<QLineEdit *>("SDlineEdit")->text().toFloat(),
                            float(watched->NAlphaDam),
                            watched->VRObs,
                            watched->NNHe,
                            watched->NN_VR,
                            watched->VRCon,
                            watched->multi};
                handed[Settings] = h;
                log << "  saved by the settings: " + watched->MyfileName;
            }
            if (told)
                told();
        };
    }

    // After every step: each window handed to the draft opens again on its
    // working file showing what it showed when it was left, and one that
    // came back (untouched since) shows what the reader reads. A working
    // file written since by something else (the draft given up, a kept
    // draft taken up, another sample) ends the record.
    void checkHandedBack()
    {
        for (auto h = handed.begin(); h != handed.end() && failure.isEmpty();) {
            const Kind kind = h.key();
            const QString path = h->path.isEmpty() ? workingFileOf(kind) : h->path;
            const QByteArray now = QFile::exists(path) ? ScratchSession::readFile(path) : QByteArray();
            if (!h->fileNoted) {
                h->file = now;
                h->fileNoted = true;
            }
            if (now != h->file || now.isEmpty()) {
                log << "  no longer followed: " + kindName(kind) + (now.isEmpty() ? " (no working file)" : " (its working file rewritten)");
                h = handed.erase(h);
                continue;
            }
            int analyses = 1;
            const ShownFields back = readBack(kind, *h, &analyses);
            if (!readerSaid.isEmpty())
                failure = QString("the working file of %1 was refused by its reader: %2").arg(kindName(kind), readerSaid);
            const QString differ = differences(kind, h->shown, back, h->headerOnly || analyses != 1, h->notCompared);
            if (failure.isEmpty() && !differ.isEmpty())
                failure = QString("%1 opens again on its working file otherwise than it was left:\n%2\nthe file:\n%3")
                              .arg(kindName(kind), differ, QString(now));
            for (QWidget *window : openWindows())
                if (failure.isEmpty() && kindOf(window) == kind && cameBack(window)) {
                    const QString shownDiffer = differences(kind, back, shownOf(window), analyses != 1);
                    if (!shownDiffer.isEmpty())
                        failure = QString("%1 came back otherwise than its working file reads:\n%2\nthe file:\n%3")
                                      .arg(kindName(kind), shownDiffer, QString(now));
                }
            ++h;
        }
    }

    // The window came back as the working file holds it and the user has not
    // acted on it since: a sheet opened again, or the G2015 form chosen again
    // on a He sheet that came back with G2015 chosen. (The settings come
    // back from no file the walk saved.)
    static bool cameBack(const QWidget *window)
    {
        switch (kindOf(window)) {
        case Settings:
            return false;
        case G2015Form:
            return !window->property("walkTouched").toBool() && window->parentWidget()
                   && window->parentWidget()->property("walkG2015CameBack").toBool()
                   && qobject_cast<const HeDialog *>(window->parentWidget())->MyHeG2015Dialog == window;
        default:
            return !window->property("walkTouched").toBool();
        }
    }

    static ShownFields shownOf(const QWidget *window)
    {
        if (const auto *form = qobject_cast<const HeG2015Dialog *>(window))
            return g2015Shown(form, *qobject_cast<const HeDialog *>(form->parentWidget()));
        return shownFields(window);
    }

    using Action = std::pair<QString, std::function<void()>>;

    bool inLedger(const QString &text) const
    {
        for (const Typed &t : ledger)
            if (t.text == text)
                return true;
        return false;
    }

    // A value the field takes that tells it apart: a number near one the
    // field's validator accepts, its last digits the walk's own count, or a
    // name; otherwise one of a few plain numbers (then not followed).
    QString valueFor(const std::function<bool(const QString &)> &accepts, bool named)
    {
        if (named)
            return QString("Nm%1").arg(++typedCount);
        QStringList candidates = {"1", "2.5", "10", "60", "100", "300", "350", "2000", "1000000", "0.5", "20", "12", "40"};
        for (int i = candidates.size() - 1; i > 0; --i)
            candidates.swapItemsAt(i, pick(i + 1));
        for (const QString &c : candidates) {
            for (int tries = 0; tries < 20; ++tries) {
                const int code = 11 + (++typedCount % 88);
                for (const QString &v : {QString("%1.%2").arg(c.section('.', 0, 0)).arg(code),
                                         QString::number(c.section('.', 0, 0).toLongLong() * 100 + code)})
                    if (accepts(v) && !inLedger(v))
                        return v;
            }
        }
        for (const QString &c : candidates)
            if (accepts(c))
                return c;
        return QString();
    }

    // The He content is written in the unit the sheet keeps, not as typed;
    // the central age is the sheet's own result, worked out anew.
    bool followed(QWidget *window, const QString &field) const
    {
        if (!everyField)
            return qobject_cast<HeDialog *>(window) && field == "HeAgelineEdit";
        const bool ofTheSample = qobject_cast<CountsDialog *>(window) || qobject_cast<LengthsDialog *>(window)
                                 || qobject_cast<HeDialog *>(window) || qobject_cast<VitriniteDialog *>(window)
                                 || qobject_cast<ThermalHistorySDialog *>(window);
        // The He file keeps contents in ppm: typed in another unit, they are
        // saved converted, as the He is.
        if (const auto *he = qobject_cast<HeDialog *>(window))
            if (he->UcomboBox->currentIndex() != 0 && heContentFields().contains(field))
                return false;
        return ofTheSample && field != "HeNcclineEdit" && field != "CentralAgelineEdit";
    }

    static QStringList heContentFields() { return {"UlineEdit", "ThlineEdit", "SmlineEdit"}; }

    static bool isHeader(QWidget *window, const QString &field)
    {
        return !qobject_cast<ThermalHistorySDialog *>(window)
               && QStringList{"SampleID", "Xlocation", "Ylocation", "Zlocation"}.contains(field);
    }

    // What was shown where the user types is typed over: the user's own
    // choice, whatever copy of it a file still holds.
    void typingOver(const QString &shown)
    {
        for (Typed &t : ledger)
            if (!t.gone && !shown.isEmpty() && shown == t.text)
                t.gone = true;
    }

    void note(QWidget *window, const QString &field, const QString &value, const QString &shown)
    {
        if (!followed(window, field) || shown != value || inLedger(value))
            return;
        Typed t{value, window->windowTitle(), field, isHeader(window, field)};
        t.order = ledger.size();
        ledger << t;
    }

    // The sample has one name and place, whichever sheet they are typed
    // on: one typed later into the same field, once the sample holds it,
    // takes the place of an earlier one.
    bool superseded(const Typed &t) const
    {
        if (!t.header)
            return false;
        for (const Typed &later : ledger)
            if (later.order > t.order && later.header && later.field == t.field && !later.gone) {
                // Shown on a later sheet, it is the sample's place there too.
                const Where where = whereIs(later);
                if (where == InDraft || where == InSaved || (where == OnWindow && holds(filesText(MyDir), later.text)))
                    return true;
            }
        return false;
    }

    // The VR kinetic table's frequency factors in the rows the walk types into.
    static QStringList frequencyFactorCells()
    {
        QStringList cells;
        for (int row = 1; row <= 4; ++row)
            cells << QString("VRTableWidget row %1 column 3").arg(row);
        return cells;
    }

    void typeInto(QLineEdit *field)
    {
        const QString value = valueFor(
            [field](QString v) {
                int pos = 0;
                return !field->validator() || field->validator()->validate(v, pos) == QValidator::Acceptable;
            },
            !field->validator());
        if (value.isEmpty())
            return;
        typingOver(field->text());
        // c or d typed under "Calculate Ln(A) = c + d*Eact" works the
        // frequency factors out of them: the typed ones go aside.
        if (field->objectName() == "c_lineEdit" || field->objectName() == "d_lineEdit")
            choosingToGiveUp(field->window(), frequencyFactorCells());
        typeOver(field, value);
        // A field no validator reads, but the name, shows the sheet's own result.
        if (field->validator() || field->objectName() == "SampleID")
            note(field->window(), field->objectName(), value, field->text());
    }

    // A cell of one of the first rows typed into as the user does: the key
    // that opens its editor, the rest, then Tab.
    void typeIntoCell(QTableWidget *table)
    {
        QList<int> shownColumns;
        for (int c = 0; c < table->columnCount(); ++c)
            if (!table->isColumnHidden(c))
                shownColumns << c;
        if (shownColumns.isEmpty() || table->rowCount() == 0)
            return;
        const int row = pick(std::min(4, table->rowCount()));
        const int column = shownColumns[pick(shownColumns.size())];
        const QString value = valueFor([](const QString &) { return true; }, false);
        QTableWidgetItem *before = table->item(row, column);
        typingOver(before ? before->text() : QString());
        QApplication::setActiveWindow(table->window());
        table->setFocus();
        table->setCurrentCell(row, column);
        typeIntoCurrentCell(table, value);
        // Tab hands the editor's text to its cell at once; posted events are
        // left to the walk's loop, which holds the walk's own next step.
        QPointer<QTableWidget> still = table;
        if (QWidget *focus = QApplication::focusWidget())
            QTest::keyClick(focus, Qt::Key_Tab);
        if (!still)
            return;
        const QTableWidgetItem *item = table->item(row, column);
        note(table->window(), QString("%1 row %2 column %3").arg(table->objectName()).arg(row + 1).arg(column + 1), value,
             item ? item->text() : QString());
    }

    // A control of the window itself, not of a form it opened (the He
    // sheet's zoning and G2015 forms are its children, windows of their own).
    static bool usable(QWidget *control, QWidget *window)
    {
        return control->window() == window && control->isVisibleTo(window) && control->isEnabled();
    }

    // Buttons that open plots or start long work are left out: they would
    // only slow the walk.
    static bool slow(const QString &name)
    {
        return name.contains("Plot", Qt::CaseInsensitive) || name.contains("Radial", Qt::CaseInsensitive)
               || name.contains("Print", Qt::CaseInsensitive) || name.contains("Resample", Qt::CaseInsensitive);
    }

    // Leaving a sheet by its Cancel, close or "no data" gives up what it
    // shows; "no data" also what it stored. The settings ask instead.
    void givingUpOn(QWidget *window, bool stored)
    {
        const bool sheet = qobject_cast<CountsDialog *>(window) || qobject_cast<LengthsDialog *>(window)
                           || qobject_cast<HeDialog *>(window) || qobject_cast<VitriniteDialog *>(window);
        if (!sheet)
            return;
        for (Typed &t : ledger) {
            if (t.gone || t.window != window->windowTitle())
                continue;
            if (stored && !t.header && (t.was == OnWindow || t.was == InDraft))
                t.gone = true; // "no data": the sample has none, whatever a file still holds
            else if (t.was == OnWindow || (stored && t.was == InDraft))
                t.mayGo = true;
        }
    }

    // A choice that shows the program's values in place of typed ones is
    // the user's own, as typing over them would be: unticking "VR = exp(a +
    // bF)" takes the model's a and b; a model with its own initial length and
    // no kinetic parameter shows those and sets the typed ones aside (they
    // come back with a model that takes them).
    void choosingToGiveUp(QWidget *window, const QStringList &fields)
    {
        for (Typed &t : ledger)
            if (!t.gone && t.was != InSaved && t.window == window->windowTitle() && fields.contains(t.field))
                t.gone = true;
    }

    // A button of the window pressed, with what the walk's ledger and
    // oracle take from it.
    void press(const QPointer<QAbstractButton> &button, const QPointer<QWidget> &in)
    {
        if (!button)
            return;
        const QString name = button->objectName();
        const bool cancel = button->text().contains("Cancel");
        if (cancel || name == "NoDataradioButton")
            givingUpOn(in, name == "NoDataradioButton");
        if (name == "VR_F_checkBox" && button->isChecked())
            choosingToGiveUp(in, {"a_lineEdit", "b_lineEdit"});
        // The zoning's OK makes its volume means the grain's contents.
        if (auto *zoning = qobject_cast<HeZonedDialog *>(in.data()))
            if (button.data() == draft_test::button(zoning, QDialogButtonBox::Ok))
                if (QWidget *he = zoning->parentWidget())
                    choosingToGiveUp(he, {"UlineEdit", "ThlineEdit", "SmlineEdit"});
        // G2015's OK puts the model's D0 and Ea in place of
        // those its sheet shows (typed there while the form
        // waited), as choosing a model with its own does.
        if (auto *g2015 = qobject_cast<HeG2015Dialog *>(in.data()))
            if (button.data() == draft_test::button(g2015, QDialogButtonBox::Ok))
                if (QWidget *he = g2015->parentWidget())
                    choosingToGiveUp(he, {"DolineEdit", "ActEnlineEdit"});
        // "Calculate Ln(A) = c + d*Eact" ticked works the
        // frequency factors out of c and d and sets the typed
        // ones aside; unticked it sets c and d aside (each
        // comes back with the choice undone).
        if (name == "FreqFactcheckBox")
            choosingToGiveUp(in, button->isChecked() ? QStringList{"c_lineEdit", "d_lineEdit"}
                                                     : frequencyFactorCells());
        // Another kind of kinetic parameter puts its own default
        // in place of a value outside its calibration.
        if (QStringList{"DparcheckBox", "ClApcheckBox", "OHApcheckBox", "ClWtcheckBox",
                        "Rmr0checkBox", "EffClcheckBox"}.contains(name))
            choosingToGiveUp(in, {"KinParlineEdit"});
        // The user asks for the age worked out from
        // the contents, in place of the one typed.
        if (button->text().contains("Calculate Age"))
            if (auto *he = qobject_cast<HeDialog *>(in.data()))
                typingOver(he->HeAgelineEdit->text());
        // ... and the length worked out from the Ft typed in its place.
        if (name == "FttoReqcheckBox")
            if (auto *he = qobject_cast<HeDialog *>(in.data()))
                typingOver(he->HeLengthlineEdit->text());
        const Kind kind = kindOf(in);
        const bool leaving = kind != NoKind && (name == "ReturnpushButton"
                              || button.data() == draft_test::button(in, QDialogButtonBox::Ok));
        const ShownFields before = leaving ? shownFields(in) : ShownFields();
        const std::optional<ShownFields> g2015 = leaving ? g2015OfAnalysis(in) : std::nullopt;
        // An analysis written before ("Add another age"): the one on
        // show is not the first, which the sheet opens on.
        const auto *heBefore = qobject_cast<HeDialog *>(in.data());
        const bool laterAnalysis = heBefore && heBefore->NHe >= 1;
        button->click();
        // The He sheet takes a form's answer once its wait looks again.
        formAnswered = formAnswered || qobject_cast<HeZonedDialog *>(in.data()) || qobject_cast<HeG2015Dialog *>(in.data());
        if (leaving && in && handedOver(in)) {
            const auto *he = qobject_cast<HeDialog *>(in.data());
            noteHanded(kind, in, before, he && (he->NHe != 1 || laterAnalysis));
            if (g2015 && he->NHe == 1 && !laterAnalysis)
                noteHanded(G2015Form, in, *g2015, false);
        }
    }

    // G2015 chosen on a He sheet that came back with it chosen, untouched:
    // the form opens on the parameters its file holds.
    static void notingG2015ChosenAgain(QWidget *window)
    {
        if (auto *he = qobject_cast<HeDialog *>(window))
            he->setProperty("walkG2015CameBack",
                            !he->property("walkTouchedBefore").toBool() && he->RadDamcomboBox->currentIndex() == 4);
    }

    // The ways on that hand over what the He sheet's forms and the settings
    // show come up as often as the user sets out to do something: the He
    // sheet's and its forms' OK, the settings' OK and save.
    static bool reachingOn(QWidget *window, QAbstractButton *b)
    {
        const auto ok = [window, b] {
            const auto *box = qobject_cast<QDialogButtonBox *>(b->parentWidget());
            return box && box->objectName() == "buttonBox" && b == box->button(QDialogButtonBox::Ok)
                   && box->window() == window;
        };
        if (qobject_cast<ThermalHistorySDialog *>(window))
            return ok() || b->objectName() == "SavepushButton";
        return ok() && (qobject_cast<HeDialog *>(window) || qobject_cast<HeZonedDialog *>(window)
                        || qobject_cast<HeG2015Dialog *>(window));
    }

    QList<Action> actionsOf(QWidget *window)
    {
        QList<Action> actions;
        const QString title = window->windowTitle();
        if (auto *settings = qobject_cast<ThermalHistorySDialog *>(window))
            watchSaves(settings);
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            if (!usable(b, window) || slow(b->objectName()) || b->text().isEmpty())
                continue;
            QPointer<QAbstractButton> button = b;
            QPointer<QWidget> in = window;
            // The ways on (OK, "no data", a way back, another analysis, a
            // save) come up as often as a few other controls together.
            const bool wayOn = qobject_cast<QDialogButtonBox *>(b->parentWidget()) || b->objectName() == "NoDataradioButton"
                               || b->objectName() == "ReturnpushButton" || b->objectName() == "SavepushButton";
            // "Calculate Ln(A)  = c + d*Eact" sets values aside both ways
            // and opens c and d to typing: it comes up as often as a way on.
            const bool settingAside = b->objectName() == "FreqFactcheckBox";
            for (int weight = reachingOn(window, b) ? 4 + PurposeWeight : wayOn || settingAside ? 4 : 1; weight > 0;
                 --weight)
            actions << Action{title + ": " + b->text(), [this, button, in] { press(button, in); }};
        }
        for (QLineEdit *f : window->findChildren<QLineEdit *>()) {
            if (!usable(f, window) || f->isReadOnly())
                continue;
            QPointer<QLineEdit> field = f;
            // Typing is most of what the user does on a sheet.
            for (int weight = 0; weight < 3; ++weight)
                actions << Action{title + ": type into " + f->objectName(), [this, field] {
                                      if (field)
                                          typeInto(field);
                                  }};
        }
        for (QTableWidget *t : window->findChildren<QTableWidget *>()) {
            if (!usable(t, window) || t->editTriggers() == QAbstractItemView::NoEditTriggers)
                continue;
            QPointer<QTableWidget> table = t;
            for (int weight = 0; weight < 6; ++weight)
                actions << Action{title + ": type into a cell of " + t->objectName(), [this, table] {
                                      if (table)
                                          typeIntoCell(table);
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
                                  if (box->objectName() == "AnnealcomboBox" && index >= 2)
                                      choosingToGiveUp(box->window(), {"KinParlineEdit", "KinParErrlineEdit", "InitialLengthlineEdit"});
                                  // A damage model shows its own D0 and Ea (G2015 those of its form).
                                  if (box->objectName() == "RadDamcomboBox" && index != 0)
                                      choosingToGiveUp(box->window(), {"DolineEdit", "ActEnlineEdit"});
                                  if (box->objectName() == "RadDamcomboBox" && index == 4)
                                      notingG2015ChosenAgain(box->window());
                                  // Contents read in another unit than ppm are saved converted.
                                  if (box->objectName() == "UcomboBox" && index != 0)
                                      choosingToGiveUp(box->window(), heContentFields());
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
        actions += purposefulActionsOf(window);
        // A window the user has acted on no longer shows only what it came
        // back with.
        for (Action &action : actions)
            action.second = [in, act = action.second] {
                if (in) {
                    in->setProperty("walkTouchedBefore", in->property("walkTouched"));
                    in->setProperty("walkTouched", true);
                }
                act();
            };
        return actions;
    }

    // What a user sets out to do on a window beside single clicks and
    // keys, so that the walk reaches the forms an analysis opens and the
    // settings' constraint rows: a grain's contents and size typed on the
    // He sheet (its zoning and damage models then on offer), the G2015
    // model chosen, a constraint row ticked and filled in, whole or in part.
    static constexpr int PurposeWeight = 6; // as often as a few single controls together
    QList<Action> purposefulActionsOf(QWidget *window)
    {
        QList<Action> actions;
        const QString title = window->windowTitle();
        if (auto *he = qobject_cast<HeDialog *>(window)) {
            QPointer<HeDialog> sheet = he;
            for (int weight = 0; weight < PurposeWeight; ++weight)
                actions << Action{title + ": type a grain's U, Th and length", [this, sheet] {
                                      for (const char *name : {"SampleID", "Zlocation", "UlineEdit", "ThlineEdit", "HeLengthlineEdit"}) {
                                          auto *field = sheet ? sheet->findChild<QLineEdit *>(name) : nullptr;
                                          if (field && usable(field, sheet) && !field->isReadOnly()
                                              && (field->text().isEmpty() || QByteArray(name).endsWith("lineEdit")))
                                              typeInto(field);
                                      }
                                  }};
            if (usable(he->RadDamcomboBox, he) && he->RadDamcomboBox->findText("G2015", Qt::MatchContains) >= 0)
                for (int weight = 0; weight < PurposeWeight; ++weight)
                    actions << Action{title + ": choose G2015", [this, sheet] {
                                          if (!sheet || !sheet->RadDamcomboBox->isEnabled())
                                              return;
                                          choosingToGiveUp(sheet, {"DolineEdit", "ActEnlineEdit"});
                                          notingG2015ChosenAgain(sheet);
                                          const int g2015 = sheet->RadDamcomboBox->findText("G2015", Qt::MatchContains);
                                          sheet->RadDamcomboBox->setCurrentIndex(g2015);
                                          emit sheet->RadDamcomboBox->activated(g2015);
                                      }};
            if (usable(he->ZonedcheckBox, he) && !he->ZonedcheckBox->isChecked())
                for (int weight = 0; weight < PurposeWeight; ++weight)
                    actions << Action{title + ": tick Crystal zonation", [sheet] {
                                          if (sheet && sheet->ZonedcheckBox->isEnabled())
                                              sheet->ZonedcheckBox->click();
                                      }};
            // The user who opens a form to take it: its OK once the form is up.
            const auto takingTheForm = [this](const std::function<QDialog *()> &form) {
                QTimer::singleShot(1, this, [this, form] {
                    QPointer<QWidget> shown = form();
                    if (!shown || !shown->isVisible() || !w)
                        return;
                    // Some of its fields typed over first, or none.
                    for (QLineEdit *field : shown->findChildren<QLineEdit *>())
                        if (usable(field, shown) && !field->isReadOnly() && pick(3) == 0)
                            typeInto(field);
                    QPointer<QAbstractButton> ok = draft_test::button(shown, QDialogButtonBox::Ok);
                    if (!ok->isEnabled())
                        return;
                    log << shown->windowTitle() + ": OK, as the user set out to";
                    shown->setProperty("walkTouched", true);
                    press(ok, shown);
                });
            };
            if (usable(he->RadDamcomboBox, he) && he->RadDamcomboBox->findText("G2015", Qt::MatchContains) >= 0)
                for (int weight = 0; weight < PurposeWeight; ++weight)
                    actions << Action{title + ": choose G2015 and take its form", [this, sheet, takingTheForm] {
                                          if (!sheet || !sheet->RadDamcomboBox->isEnabled())
                                              return;
                                          choosingToGiveUp(sheet, {"DolineEdit", "ActEnlineEdit"});
                                          notingG2015ChosenAgain(sheet);
                                          takingTheForm([sheet]() -> QDialog * { return sheet ? sheet->MyHeG2015Dialog : nullptr; });
                                          const int g2015 = sheet->RadDamcomboBox->findText("G2015", Qt::MatchContains);
                                          sheet->RadDamcomboBox->setCurrentIndex(g2015);
                                          emit sheet->RadDamcomboBox->activated(g2015);
                                      }};
            // The user who has given the analysis's forms what they ask
            // fills in the rest and hands the analysis over.
            QPointer<QAbstractButton> ok = draft_test::button(he, QDialogButtonBox::Ok);
            if (he->MyHeG2015Dialog && he->MyHeG2015Dialog->OKed)
                for (int weight = 0; weight < PurposeWeight; ++weight)
                    actions << Action{title + ": fill in the analysis and OK", [this, sheet, ok] {
                                          for (QLineEdit *field : sheet ? sheet->findChildren<QLineEdit *>() : QList<QLineEdit *>())
                                              if (usable(field, sheet) && !field->isReadOnly() && field->text().isEmpty())
                                                  typeInto(field);
                                          if (sheet && ok && ok->isEnabled())
                                              press(ok, sheet.data());
                                      }};
            if (usable(he->ZonedcheckBox, he) && !he->ZonedcheckBox->isChecked())
                for (int weight = 0; weight < PurposeWeight; ++weight)
                    actions << Action{title + ": tick Crystal zonation and take its form", [sheet, takingTheForm] {
                                          if (!sheet || !sheet->ZonedcheckBox->isEnabled())
                                              return;
                                          takingTheForm([sheet]() -> QDialog * { return sheet ? sheet->MyHeZonedDialog : nullptr; });
                                          sheet->ZonedcheckBox->click();
                                      }};
        }
        if (qobject_cast<ThermalHistorySDialog *>(window)) {
            QPointer<QWidget> settings = window;
            const QList<QPair<const char *, QStringList>> rows = {
                {"ConstraincheckBox", {"TimeMinlineEdit", "TimeMaxlineEdit", "TempMinlineEdit", "TempMaxlineEdit"}},
                {"PTempConstraincheckBox", {"PTempMinlineEdit", "PTempMaxlineEdit"}}};
            for (const auto &row : rows) {
                auto *box = window->findChild<QCheckBox *>(row.first);
                if (!box || !usable(box, window))
                    continue;
                for (int weight = 0; weight < PurposeWeight; ++weight)
                    actions << Action{title + ": fill in the row of " + box->text(), [this, settings, row] {
                                          auto *box = settings ? settings->findChild<QCheckBox *>(row.first) : nullptr;
                                          if (!box || !box->isEnabled())
                                              return;
                                          if (!box->isChecked())
                                              box->click();
                                          // Some of the row's fields, or all of them.
                                          const int typed = 1 + pick(row.second.size());
                                          for (int i = 0; i < typed && settings; ++i)
                                              if (auto *field = settings->findChild<QLineEdit *>(row.second[i]))
                                                  if (usable(field, settings))
                                                      typeInto(field);
                                      }};
            }
        }
        return actions;
    }

    QList<Action> menuActions()
    {
        QList<Action> actions;
        for (QAction *a : w->fileMenu->actions()) {
            if (a->isSeparator() || !a->isEnabled() || !a->isVisible() || a->text().isEmpty())
                continue;
            QPointer<QAction> action = a;
            // Building a sample is what the walk is about.
            for (int weight = a == w->BuildAction ? 3 : 1; weight > 0; --weight)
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
        // WALK_WINDOWS set: the log names the windows open at each step.
        if (qEnvironmentVariableIsSet("WALK_WINDOWS")) {
            QStringList titles;
            for (QWidget *window : open)
                titles << window->windowTitle();
            log << "  (open: " + titles.join(", ") + ")";
            // As it happens, for a walk that crashes before its log is shown.
            fprintf(stderr, "%s  (open: %s)\n", qPrintable(chosen.first), qPrintable(titles.join(", ")));
        }
        lastOnFileInput = chosen.first.startsWith("Corvane File Input");
        typedInDraftBeforeAct = false;
        for (const Typed &t : ledger)
            typedInDraftBeforeAct = typedInDraftBeforeAct || (!t.gone && t.was == InDraft);
        givenUpSinceAct = false;
        givenUpAt.clear();
        draftBeforeAct = filesText(MyDir);
        chosen.second();
    }
};

class CorvaneDraftContentTest : public QObject
{
    Q_OBJECT

    ScratchSession session;
    // A hundred seeds of 150 steps each, for every walk, a data row each
    // (a row stays short on a busy machine).
    static constexpr quint32 Seeds = 100;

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
        QTest::addColumn<quint32>("seed");
        // WALK_FROM and WALK_TO walk other seeds, to look further.
        const quint32 from = qEnvironmentVariableIsSet("WALK_FROM") ? qEnvironmentVariableIntValue("WALK_FROM") : 1;
        const quint32 to = qEnvironmentVariableIsSet("WALK_TO") ? qEnvironmentVariableIntValue("WALK_TO") : Seeds;
        for (quint32 seed = from; seed <= to; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void walksOverTheOpenWindowsLoseNothing() { walk(false); }

    // The same walks, the ledger following every field and cell of the
    // sheets and the settings typed into.
    void walksKeepEveryTypedField_data() { walksOverTheOpenWindowsLoseNothing_data(); }
    void walksKeepEveryTypedField() { walk(true); }

private:
    void walk(bool everyField)
    {
        QFETCH(quint32, seed);
        const quint32 only = qEnvironmentVariableIntValue("WALK_SEED"); // one seed, to look at
        if (only && seed != only)
            return;
        session.freshWorkingDirectory();
        QUITALL = 0;
        QVERIFY(ScratchSession::writeFile(session.workPath("Existing.txt"), "kept\n"));
        // The data file the file input windows open (or review): a
        // sample whose numbers no typed value takes (those end in two
        // digits from 11 on), so that the ledger never finds one there.
        QVERIFY(ScratchSession::writeFile(session.workPath("Data.txt"), WalkDataFile));
        ControlWalk walk(seed, 150, session.workPath(), everyField);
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

private slots:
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

    // The He sheet cancelled while it waits for the zoning form of its
    // analysis, and Build New before that wait has looked again: the hidden
    // sheet goes with its form, nothing of it is touched afterwards (a crash
    // the walk met), and the new sample's count sheet opens.
    void aSheetGivenUpWhileItsZoningWaitsIsLeftAlone()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        w.show();
        int countSheets = 0;
        bool zoningShown = false;
        Steps steps;
        steps.counts = [&countSheets](CountsDialog *counts) {
            if (++countSheets == 1)
                noData(counts);
            else
                button(counts, QDialogButtonBox::Cancel)->click();
        };
        steps.he = [&w, &zoningShown](HeDialog *he) {
            typeAnalysis(he, "45.6");
            QVERIFY(he->ZonedcheckBox->isEnabled());
            QPointer<HeDialog> sheet = he;
            QTimer::singleShot(0, &w, [&w, &zoningShown, sheet] {
                zoningShown = sheet && sheet->MyHeZonedDialog && sheet->MyHeZonedDialog->isVisible();
                if (sheet)
                    button(sheet, QDialogButtonBox::Cancel)->click();
                w.BuildAction->trigger();
            });
            he->ZonedcheckBox->click();
        };
        buildNew(w, steps);
        QVERIFY(zoningShown);
        QCOMPARE(countSheets, 2);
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
        QTest::addColumn<QStringList>("typed"); // field, text, what the question names
        const QStringList vr{"VR_lineEdit", "0.8", "VR 0.8"};
        // The kinetics go with a whole observation only: an error alone
        // leaves a typed b out too.
        const QStringList errorAndB{"ERR_lineEdit", "2.49", "error 2.49", "b_lineEdit", "2.52", "b 2.52"};
        QTest::addRow("kept") << int(QMessageBox::Cancel) << vr;
        QTest::addRow("left out") << int(QMessageBox::Discard) << vr;
        QTest::addRow("error and b, kept") << int(QMessageBox::Cancel) << errorAndB;
        QTest::addRow("error and b, left out") << int(QMessageBox::Discard) << errorAndB;
    }

    void aWayBackAsksBeforeLeavingAnIncompleteValue()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, typed);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        bool stayed = false;
        QStringList shown;
        int heSheets = 0;
        Steps steps;
        steps.he = [&](HeDialog *he) {
            if (++heSheets == 1)
                noData(he);
            else
                button(he, QDialogButtonBox::Cancel)->click();
        };
        steps.vr = [&](VitriniteDialog *vr) {
            for (int i = 0; i < typed.size(); i += 3)
                typeOver(vr->findChild<QLineEdit *>(typed[i]), typed[i + 1]);
            prompts.answerQuestion(QMessageBox::StandardButton(answer));
            vr->ReturnpushButton->click();
            stayed = !vr->ReturnToPrevious;
            for (int i = 0; i < typed.size(); i += 3)
                shown << vr->findChild<QLineEdit *>(typed[i])->text();
            if (stayed) {
                prompts.answerQuestion(QMessageBox::Discard);
                closeByFrame(vr);
            }
        };
        buildNew(w, steps);
        const QStringList asked = prompts.messages("question");
        QVERIFY(!asked.isEmpty());
        QVERIFY2(asked[0].contains("Return to He"), qPrintable(asked[0]));
        for (int i = 0; i < typed.size(); i += 3)
            QVERIFY2(asked[0].contains(typed[i + 2]), qPrintable(asked[0]));
        QCOMPARE(stayed, answer == QMessageBox::Cancel);
        QCOMPARE(heSheets, answer == QMessageBox::Cancel ? 1 : 2);
        if (stayed)
            for (int i = 0; i < typed.size(); i += 3)
                QCOMPARE(shown[i / 3], typed[i + 1]);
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

    // The VR sheet typed into (the values of the issue's report, with the
    // EasyRo a the sheet starts with) and left by "Return to He", then come
    // back to by "No He Data"; or left by OK, the program killed, and the
    // kept draft taken up: each way back shows every field and cell as it
    // was left, and its OK writes the file that way back read.
    void theVrSheetComesBackAsItWasLeft_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Return to He, then No He Data") << "return";
        QTest::newRow("a kill, then the kept draft taken up") << "kill";
    }

    void theVrSheetComesBackAsItWasLeft()
    {
        QFETCH(QString, way);
        ShownFields left, back;
        QByteArray leftFile, writtenBack;
        const auto typeVr = [&](VitriniteDialog *vr) {
            QApplication::setActiveWindow(vr);
            typeOver(vr->VR_lineEdit, "0.912");
            typeOver(vr->ERR_lineEdit, "0.025");
            typeOver(vr->b_lineEdit, "3.845");
            typeIntoCell(vr->VRTableWidget, 2, 1, "0.820");
            left = shownFields(vr);
        };
        const auto compareVr = [&](VitriniteDialog *vr) {
            back = shownFields(vr);
            leftFile = ScratchSession::readFile(ScratchSession::workingFile("MCMCVR.txt"));
            button(vr, QDialogButtonBox::Ok)->click();
            writtenBack = ScratchSession::readFile(ScratchSession::workingFile("MCMCVR.txt"));
        };
        // The notice before the settings of a vitrinite sample, read.
        EveryWindowShown notice([](QWidget *window) {
            if (auto *d = qobject_cast<VRStrat_Dialog *>(window))
                d->ui->OKpushButton->click();
        });
        QString killed;
        {
            ScriptedPrompts prompts;
            prompts.checkAllUsed = false;
            MainWindow w;
            w.show();
            int heSheets = 0, vrSheets = 0;
            Steps steps;
            steps.counts = [](CountsDialog *counts) {
                typeTwoGrains(counts);
                button(counts, QDialogButtonBox::Ok)->click();
            };
            steps.he = [&](HeDialog *he) {
                ++heSheets;
                noData(he);
            };
            steps.vr = [&](VitriniteDialog *vr) {
                if (++vrSheets == 1) {
                    typeVr(vr);
                    if (way == "return")
                        vr->ReturnpushButton->click();
                    else
                        button(vr, QDialogButtonBox::Ok)->click();
                    return;
                }
                compareVr(vr);
            };
            steps.settings = [&](ThermalHistorySDialog *settings) {
                if (way == "kill")
                    killed = copyAsKilledSession(session.workPath());
                prompts.answerQuestion(QMessageBox::Discard);
                button(settings, QDialogButtonBox::Cancel)->click();
            };
            buildNew(w, steps);
            QCOMPARE(vrSheets, way == "return" ? 2 : 1);
        }
        if (way == "kill") {
            QVERIFY(!killed.isEmpty());
            ScriptedPrompts prompts;
            prompts.checkAllUsed = false;
            prompts.answerWarning();
            MainWindow next;
            next.show();
            prompts.answerQuestion(QMessageBox::Yes);
            Steps steps;
            steps.counts = [](CountsDialog *counts) { button(counts, QDialogButtonBox::Ok)->click(); };
            steps.he = [](HeDialog *he) { noData(he); };
            steps.vr = compareVr;
            steps.settings = [&](ThermalHistorySDialog *settings) {
                prompts.answerQuestion(QMessageBox::Discard);
                button(settings, QDialogButtonBox::Cancel)->click();
            };
            buildNew(next, steps);
        }
        QVERIFY(!back.isEmpty());
        QCOMPARE(shownDifferences(left, back), QString());
        QCOMPARE(writtenBack, leftFile);
        QVERIFY2(leftFile.contains("0.912 0.025") && leftFile.contains("3.845"), leftFile.constData());
    }

    // Build New from a named count sheet: the He sheet's analysis, its
    // zoning given and OK'd, then a new name and Z typed on the He sheet,
    // each field left by a click into the next: both stay as typed, OK
    // takes them, and every working file of the sample gets them.
    void theHeSheetsTitleTypedAfterTheZoningStays()
    {
        ScriptedPrompts prompts;
        prompts.checkAllUsed = false;
        MainWindow w;
        w.show();
        QStringList shown;
        QString heldBack;
        EveryWindowShown zoning([](QWidget *window) {
            if (auto *z = qobject_cast<HeZonedDialog *>(window))
                button(z, QDialogButtonBox::Ok)->click();
        });
        Steps steps;
        steps.counts = [](CountsDialog *counts) {
            typeTwoGrains(counts);
            button(counts, QDialogButtonBox::Ok)->click();
        };
        int heShows = 0;
        QByteArray heFile;
        steps.he = [&](HeDialog *he) {
            if (++heShows > 1)
                return; // shown again by the zoning's OK, inside this step
            QApplication::setActiveWindow(he);
            typeAnalysis(he, "45.6");
            he->ZonedcheckBox->click();
            for (const auto &entry : {std::make_pair(he->SampleID, "NEWNAME2"), std::make_pair(he->Zlocation, "888")}) {
                QTest::mouseClick(entry.first, Qt::LeftButton);
                retype(entry.first, entry.second);
                QTest::mouseClick(he->HeAgelineEdit, Qt::LeftButton); // the field is left
                QCoreApplication::processEvents();
            }
            shown = QStringList{he->SampleID->text(), he->Zlocation->text()};
            QPushButton *ok = button(he, QDialogButtonBox::Ok);
            const QLabel *hint = he->findChild<QLabel *>("okHint");
            heldBack = ok->isEnabled() ? QString() : "grey: " + ok->toolTip() + " / " + (hint ? hint->text() : QString());
            if (ok->isEnabled())
                ok->click();
            if (he->isVisible())
                button(he, QDialogButtonBox::Cancel)->click();
        };
        steps.vr = [&](VitriniteDialog *vr) {
            heFile = ScratchSession::readFile(ScratchSession::workingFile("MCMCHE.txt"));
            button(vr, QDialogButtonBox::Cancel)->click();
        };
        buildNew(w, steps);
        QCOMPARE(shown, (QStringList{"NEWNAME2", "888"}));
        QVERIFY2(heldBack.isEmpty(), qPrintable(heldBack));
        QVERIFY2(heFile.startsWith("NEWNAME2\n") && heFile.contains("45.6"), heFile.constData());
        for (const char *file : {"MCMCHeZ.txt", "MCMCCOUNTS.txt"}) {
            const QList<QByteArray> lines = ScratchSession::readFile(ScratchSession::workingFile(file)).split('\n');
            QVERIFY2(lines.value(0) == "NEWNAME2" && lines.value(1).endsWith(" 888"),
                     qPrintable(QString(file) + ": " + lines.value(0) + " / " + lines.value(1)));
        }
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
        const QString killed = killedWhileBuilding();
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

private:
    // The example sample, as a data file of the user's to open or review.
    QString dataFile()
    {
        const QString file = session.workPath("Reviewed.txt");
        QFile::remove(file);
        QFile::copy(QStringLiteral(EXAMPLES_DIR "/apatite_ft_sample.txt"), file);
        return file;
    }

    // A session building a sample (two grains taken by the count sheet's
    // OK, `atSettings` on the sample settings) is killed there: the folder
    // it leaves.
    QString killedWhileBuilding(const std::function<void(ThermalHistorySDialog *, ScriptedPrompts &)> &atSettings = {})
    {
        QString killed;
        ScriptedPrompts prompts;
        // A save says what it wrote.
        prompts.acceptUnscriptedMessages = bool(atSettings);
        prompts.checkAllUsed = !atSettings;
        MainWindow w;
        w.show();
        Steps steps;
        steps.counts = [](CountsDialog *counts) {
            typeTwoGrains(counts);
            button(counts, QDialogButtonBox::Ok)->click();
        };
        steps.settings = [&](ThermalHistorySDialog *settings) {
            if (atSettings) atSettings(settings, prompts);
            killed = copyAsKilledSession(session.workPath());
            prompts.answerQuestion(QMessageBox::Discard);
            button(settings, QDialogButtonBox::Cancel)->click();
        };
        buildNew(w, steps);
        return killed;
    }

private slots:
    // A file input window opened by Review or Open and left waiting: Build
    // New, the earlier session's draft taken up, closes it, so that its
    // "Open file" cannot put a data file's values in the draft's place;
    // the draft stays, and a quit asks naming its sheet.
    void aFileInputWindowLeftOpenNeverWritesOverTheDraft_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::newRow("Review") << "Review";
        QTest::newRow("Open") << "Open";
    }
    void aFileInputWindowLeftOpenNeverWritesOverTheDraft()
    {
        QFETCH(QString, opening);
        const QString killed = killedWhileBuilding();
        const QByteArray draft = ScratchSession::readFile(killed + "/MCMCCOUNTS.txt");
        QVERIFY2(draft.contains("12 30"), draft.constData());
        const QString file = dataFile();

        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.checkAllUsed = false;
        MainWindow w;
        w.show();
        QPointer<MopenfilesDialog> input;
        bool leftOnScreen = false;
        EveryWindowShown script([&](QWidget *window) {
            if (auto *shown = qobject_cast<MopenfilesDialog *>(window)) {
                if (input) return;
                input = shown;
                QTimer::singleShot(0, &w, [&] {
                    prompts.answerQuestion(QMessageBox::Yes); // take the kept draft up
                    w.BuildAction->trigger();
                });
            } else if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                leftOnScreen = input && input->isVisible();
                if (leftOnScreen) {
                    // The user goes on in the window left behind.
                    prompts.answerOpenFiles({file});
                    input->OpenNextButton->click();
                    input->CancelButton->click();
                }
                button(counts, QDialogButtonBox::Cancel)->click();
            }
        });
        (opening == "Review" ? w.reviewAction : w.openAction)->trigger();
        QVERIFY(input.isNull() || !input->isVisible());
        QVERIFY2(!leftOnScreen, "the file input window stayed on screen over the draft taken up");
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("MCMCCOUNTS.txt")), draft);
        QVERIFY(quitQuestion(w, prompts).contains('"' + CountTitle + '"'));
    }

    // A second file input window closes the first, which no opening waits
    // for any more.
    void aSecondFileInputWindowClosesTheFirst_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("Review, then Review") << "Review";
        QTest::newRow("Open, then Review") << "Open";
    }
    void aSecondFileInputWindowClosesTheFirst()
    {
        QFETCH(QString, first);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.checkAllUsed = false;
        MainWindow w;
        w.show();
        QList<QPointer<MopenfilesDialog>> inputs;
        bool firstOnScreen = false;
        EveryWindowShown script([&](QWidget *window) {
            auto *shown = qobject_cast<MopenfilesDialog *>(window);
            if (!shown) return;
            inputs << shown;
            if (inputs.size() == 1) {
                QTimer::singleShot(0, &w, [&] { w.reviewAction->trigger(); });
                return;
            }
            firstOnScreen = inputs[0] && inputs[0]->isVisible();
            for (const QPointer<MopenfilesDialog> &input : inputs)
                if (input && input->isVisible()) input->CancelButton->click();
        });
        (first == "Review" ? w.reviewAction : w.openAction)->trigger();
        QCOMPARE(inputs.size(), 2);
        QVERIFY2(!firstOnScreen, "the first file input window stayed on screen beside the second");
    }

    // Values the draft took while a file input window waited: the window's
    // "Open file" names their sheet and replaces them only after Discard.
    void openingAFileAsksBeforeItReplacesTheDraft_data() { aFileInputWindowLeftOpenNeverWritesOverTheDraft_data(); }
    void openingAFileAsksBeforeItReplacesTheDraft()
    {
        QFETCH(QString, opening);
        const QString file = dataFile();
        const QByteArray draft = "Rock\n1 2 300\n2 350 1000000 2000\n0 0\n1\n\n12 30\n15 40\n";
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.checkAllUsed = false;
        MainWindow w;
        w.show();
        QStringList asked;
        QByteArray keptAtCancel;
        EveryWindowShown script([&](QWidget *window) {
            auto *input = qobject_cast<MopenfilesDialog *>(window);
            if (!input || !asked.isEmpty()) return;
            QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("MCMCCOUNTS.txt"), draft));
            prompts.answerOpenFiles({file}).answerQuestion(QMessageBox::Cancel);
            input->OpenNextButton->click();
            asked = prompts.messages("question");
            keptAtCancel = ScratchSession::readFile(ScratchSession::workingFile("MCMCCOUNTS.txt"));
            prompts.answerOpenFiles({file}).answerQuestion(QMessageBox::Discard);
            input->OpenNextButton->click();
            input->CancelButton->click();
        });
        (opening == "Review" ? w.reviewAction : w.openAction)->trigger();
        QCOMPARE(keptAtCancel, draft);
        QVERIFY2(!asked.isEmpty() && asked[0].contains('"' + CountTitle + '"'), qPrintable(joined(asked)));
        QVERIFY(ScratchSession::readFile(ScratchSession::workingFile("MCMCCOUNTS.txt")) != draft);
    }

    // The draft a killed session leaves names only what was typed into it:
    // a sample saved since, or a data file only opened, is no draft at all;
    // a sheet typed into over an opened file is named alone.
    void aKeptDraftNamesOnlyWhatWasTyped_data()
    {
        QTest::addColumn<QString>("session");
        QTest::newRow("sample saved") << "sample saved";
        QTest::newRow("data file opened") << "data file opened";
        QTest::newRow("one sheet typed over a reviewed file") << "one sheet typed over a reviewed file";
    }
    void aKeptDraftNamesOnlyWhatWasTyped()
    {
        QFETCH(QString, session);
        QString killed;
        if (session == "sample saved") {
            const QString saved = this->session.workPath("Rock.txt");
            killed = killedWhileBuilding([&](ThermalHistorySDialog *settings, ScriptedPrompts &prompts) {
                prompts.answerSaveFile(saved);
                settings->findChild<QPushButton *>("SavepushButton")->click();
            });
            QVERIFY(QFileInfo::exists(saved));
        } else {
            const QString file = dataFile();
            const bool typed = session.startsWith("one sheet");
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            prompts.checkAllUsed = false;
            MainWindow w;
            w.show();
            EveryWindowShown script([&](QWidget *window) {
                if (auto *input = qobject_cast<MopenfilesDialog *>(window)) {
                    prompts.answerOpenFiles({file});
                    input->OpenNextButton->click();
                    if (!typed) killed = copyAsKilledSession(this->session.workPath());
                    input->FinishButton->click();
                } else if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                    typeOver(counts->zetalineEdit, "987.6");
                    button(counts, QDialogButtonBox::Ok)->click();
                } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                    killed = copyAsKilledSession(this->session.workPath());
                    button(lengths, QDialogButtonBox::Cancel)->click();
                }
            });
            (typed ? w.reviewAction : w.openAction)->trigger();
            prompts.answerQuestion(QMessageBox::Discard);
            w.exitAction->trigger();
        }
        QVERIFY(!killed.isEmpty());
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.checkAllUsed = false;
        MainWindow next;
        const QString said = prompts.messages().join('\n');
        if (!session.startsWith("one sheet")) {
            QVERIFY2(!said.contains("never saved"), qPrintable(said));
            return;
        }
        QVERIFY2(said.contains("never saved") && said.contains(killed), qPrintable(said));
        QVERIFY2(said.contains(CountTitle), qPrintable(said));
        for (const QString &other : {QString("Track Length Data"), HeTitle})
            QVERIFY2(!said.contains(other), qPrintable(said));
        // Taken up, only the count sheet's values are unsaved.
        prompts.answerQuestion(QMessageBox::Yes);
        EveryWindowShown leave([&](QWidget *window) {
            if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                QCOMPARE(counts->zetalineEdit->text(), QString("987.6"));
                button(counts, QDialogButtonBox::Cancel)->click();
            }
        });
        next.BuildAction->trigger();
        const QString quit = quitQuestion(next, prompts);
        QVERIFY2(quit.contains('"' + CountTitle + '"') && !quit.contains("Track Length Data"), qPrintable(quit));
    }
};

QTEST_MAIN(CorvaneDraftContentTest)
#include "test_corvane_draft_content.moc"
