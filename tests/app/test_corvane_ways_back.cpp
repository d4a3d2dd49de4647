// Every way the user comes back to a data sheet of the sample being built
// shows it as it was left: the sheet's own Return and the way forward again,
// the next sheet's Return, "No ... Data" of the next sheet and the Returns
// back, "keep editing" answered at Build New or at a quit, a kill of the
// program and the kept draft taken up, and File > Review of the sample
// saved. Seeded values are typed into the sheet as the user types them; the
// sheet that comes back shows every field and cell with the text typed, and
// its OK writes the working file its first leaving wrote (a review's is the
// reader's own).
#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <random>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "../sheets/cell_keys.h"
#include "../sheets/counts_test_support.h"
#include "../sheets/he_test_support.h"
#include "countsdialog.h"
#include "draft_test_support.h"
#include "hedialog.h"
#include "lengthsdialog.h"
#include "mainwindow.h"
#include "mopenfilesdialog.h"
#include "samplesettingsdialog.h"
#include "scripted_prompts.h"
#include "shell_globals.h"
#include "shown_fields.h"
#include "vitrinitedialog.h"
#include "when_shown.h"

using namespace draft_test;

namespace {

const char *const Counts = "counts";
const char *const Lengths = "lengths";
const char *const He = "He";
const char *const Vr = "VR";

// The sheet's working file, which its OK and its Return write.
QString workingFileOf(const QString &sheet)
{
    if (sheet == Counts) return "MCMCCOUNTS.txt";
    if (sheet == Lengths) return "MCMCLENGTHS.txt";
    return "MCMCHE.txt";
}

QString sheetOf(QWidget *window)
{
    if (qobject_cast<CountsDialog *>(window)) return Counts;
    if (qobject_cast<LengthsDialog *>(window)) return Lengths;
    if (qobject_cast<HeDialog *>(window)) return He;
    if (qobject_cast<VitriniteDialog *>(window)) return Vr;
    return QString();
}

// The questions of the program answered with what the test set last (Cancel,
// "keep editing", until it says otherwise), each kept; file choosers and the
// other message boxes as ScriptedPrompts answers them.
class WayBackPrompts : public ScriptedPrompts
{
public:
    WayBackPrompts()
    {
        acceptUnscriptedMessages = true;
        checkAllUsed = false;
    }
    Button question(QWidget *, const QString &title, const QString &text, Buttons, Button) override
    {
        asked << AskedQuestion{"question", title, text, {}, {}, {}};
        return answer;
    }
    Button questionWithButtonTexts(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                                   Button def, const QMap<Button, QString> &) override
    {
        return question(parent, title, text, buttons, def);
    }
    Button answer = QMessageBox::Cancel;
};

// The seeded values of one sheet typed key by key, as the user types them;
// the place fields named in `placeLeftEmpty` are left empty.
void typeCounts(CountsDialog *d, std::mt19937 &random, quint32 seed, const QStringList &placeLeftEmpty)
{
    const int grains = 2 + static_cast<int>(seed % 4);
    for (int r = 0; r < grains; ++r)
        typeGrainRow(*d, r, {typedNumber(random, 1, 90, 0), typedNumber(random, 1, 90, 0),
                             typedNumber(random, 1, 3, 1 + (seed + r) % 2)});
    typeOver(d->SampleID, QString("Rock %1").arg(seed));
    const QStringList place = typedPlace(random, placeLeftEmpty);
    typeOver(d->Xlocation, place[0]);
    typeOver(d->Ylocation, place[1]);
    typeOver(d->Zlocation, place[2]);
    typeOver(d->zetalineEdit, typedNumber(random, 200, 400, 1 + seed % 3));
    typeOver(d->Rho_dlineEdit, typedNumber(random, 1e5, 2e6, seed % 3));
    typeOver(d->NdlineEdit, typedNumber(random, 1000, 9000, 0));
    QMetaObject::invokeMethod(d, "MytextChanged");
    QMetaObject::invokeMethod(d, "CenAge");
}

void typeLengths(LengthsDialog *d, std::mt19937 &random, quint32 seed, const QStringList &placeLeftEmpty)
{
    typeOver(d->SampleID, QString("Rock %1").arg(seed));
    const QStringList place = typedPlace(random, placeLeftEmpty);
    typeOver(d->Xlocation, place[0]);
    typeOver(d->Ylocation, place[1]);
    typeOver(d->Zlocation, place[2]);
    const int tracks = 3 + static_cast<int>(seed % 4);
    for (int r = 0; r < tracks; ++r) {
        typeIntoCell(d->LengthTableWidget, r, 0, typedNumber(random, 8, 17, 1 + (seed + r) % 3));
        typeIntoCell(d->LengthTableWidget, r, 1, typedNumber(random, 1, 89, (seed + r) % 2));
        typeIntoCell(d->LengthTableWidget, r, 2, typedNumber(random, 1, 3, 1 + (seed + r) % 3));
    }
    d->textChanged();
}

// An analysis; its Sm and its width and thickness are left empty for some
// seeds, and for others the grain is zoned (its zones typed into the
// zoning form): the sheet then shows the zoning's mean contents and the
// ejection distance that goes with them; others take the G2015 damage
// model with parameters typed into its form.
void typeHe(HeDialog *d, std::mt19937 &random, quint32 seed, const QStringList &placeLeftEmpty)
{
    // The user's clicks give the sheet the keyboard, and each field left
    // for the next reworks what follows from it.
    QApplication::setActiveWindow(d);
    for (const auto &entry : seededAnalysis(*d, random, seed, seed % 3 == 0))
        if (!entry.second.isEmpty() && !placeLeftEmpty.contains(entry.first->objectName())) {
            entry.first->setFocus(Qt::MouseFocusReason);
            typeOver(entry.first, entry.second);
        }
    // The last field left, as a user leaves it for the next: what the sheet
    // works out from it (the ejection distance) is then shown.
    if (QWidget *field = QApplication::focusWidget())
        field->clearFocus();
    if (seed % 4 == 3) {
        // The G2015 damage model, its parameters typed into its form.
        whenWaiting(*d, [&random, seed](HeDialog &s) {
            HeG2015Dialog *g = s.MyHeG2015Dialog;
            QApplication::setActiveWindow(g);
            const int model = int(seed % 3);
            g->AnnealcomboBox->setCurrentIndex(model);
            emit g->AnnealcomboBox->activated(model);
            typeOver(g->clineEdit, typedNumber(random, 1e-7, 1e-6, 9));
            typeOver(g->EblineEdit, typedNumber(random, 20, 40, 1 + seed % 3));
            typeOver(g->C1lineEdit, typedNumber(random, 0.5, 15, 2));
            g->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        chooseDamageModel(*d, 4);
        QCOMPARE(d->RadDamcomboBox->currentIndex(), 4);
        QApplication::setActiveWindow(d);
    }
    if (seed % 4 != 1)
        return;
    whenWaiting(*d, [&random, seed](HeDialog &s) {
        HeZonedDialog *z = s.MyHeZonedDialog;
        QApplication::setActiveWindow(z);
        const QList<QStringList> rows = typedZoneRows(random, seed, z->formula(1, 0), 3);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c)
                typeIntoCell(z->HeZoneTableWidget, r, c, rows[r][c]);
        z->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    d->ZonedcheckBox->click();
    QApplication::setActiveWindow(d);
}

// What a way back does at each showing of each sheet, in order; a sheet
// shown more often than its list says is left with "no data". The typed
// sheet's first entry is how it is left once typed, its last "compare".
// Actions: "ok", "no data", "return", "cancel", "quit, keep editing,
// return"; the settings: "give up", "kill", "save".
struct Way
{
    QString name;
    QMap<QString, QStringList> sheets;
    QString settings = "give up";
    // After the first walk through the sheets: "Build New, keep editing",
    // "start again, Yes" (after a kill) or "review".
    QString then;
};

QList<Way> waysBackTo(const QString &sheet)
{
    const QString next = sheet == Counts ? Lengths : sheet == Lengths ? He : Vr;
    const QString afterNext = next == Lengths ? He : Vr;
    const QString previous = sheet == He ? Lengths : Counts;
    QList<Way> ways;
    if (sheet == Counts) {
        ways << Way{"the length sheet's Return", {{sheet, {"ok", "compare"}}, {next, {"return"}}}, {}, {}};
    } else {
        ways << Way{"its Return, then the way forward",
                    {{sheet, {"return", "compare"}}, {previous, {"no data", "no data"}}}, {}, {}};
        ways << Way{"the next sheet's Return", {{sheet, {"ok", "compare"}}, {next, {"return"}}}, {}, {}};
    }
    if (sheet != He)
        ways << Way{"No Data of the next sheet, then the Returns back",
                    {{sheet, {"ok", "compare"}}, {next, {"no data", "return"}}, {afterNext, {"return"}}}, {}, {}};
    ways << Way{"a quit, keep editing, then the next sheet's Return",
                {{sheet, {"ok", "compare"}}, {next, {"quit, keep editing, return"}}}, {}, {}};
    ways << Way{"Build New, keep editing", {{sheet, {"ok", "compare"}}, {Vr, {"cancel"}}}, {}, "Build New, keep editing"};
    ways << Way{"a kill, then the kept draft taken up", {{sheet, {"ok", "compare"}}}, "kill", "start again, Yes"};
    ways << Way{"File Review of the sample saved", {{sheet, {"ok", "compare"}}}, "save", "review"};
    return ways;
}

// One walk through the sheets as a way back goes: the sheet typed into,
// left, and compared where it comes back.
class WayBackWalk
{
public:
    WayBackWalk(const QString &typed, const Way &way, quint32 seed, const QString &startDir,
                const QStringList &placeLeftEmpty)
        : typed(typed), way(way), seed(seed), random(seed), startDir(startDir), placeLeftEmpty(placeLeftEmpty)
    {
    }

    void shown(QWidget *window, MainWindow &w, WayBackPrompts &prompts)
    {
        if (auto *settings = qobject_cast<ThermalHistorySDialog *>(window)) {
            atSettings(settings, prompts);
            return;
        }
        if (auto *input = qobject_cast<MopenfilesDialog *>(window)) {
            input->OpenNextButton->click();
            input->FinishButton->click();
            return;
        }
        const QString sheet = sheetOf(window);
        if (sheet.isEmpty())
            return;
        QApplication::setActiveWindow(window);
        const int visit = visits[sheet]++;
        const QString action = way.sheets.value(sheet).value(visit, "no data");
        if (sheet == typed && action == "compare") {
            compare(window);
            return;
        }
        const bool typing = sheet == typed && visit == 0;
        if (typing) {
            type(window);
            left = shownFields(window);
        }
        leave(window, action, w, prompts);
        if (typing)
            leftFile = ScratchSession::readFile(ScratchSession::workingFile(workingFileOf(typed)));
    }

    // What the walk saw, for a failure's message.
    QString story() const
    {
        QStringList said;
        for (const QString &sheet : visits.keys())
            said << QString("%1 shown %2 times").arg(sheet).arg(visits[sheet]);
        return said.join(", ") + "\nquestions:\n" + questions.join("\n") + "\nthe sheet's file when left:\n" +
               QString::fromUtf8(leftFile) + "\nwhen it came back:\n" + QString::fromUtf8(fileShown);
    }

    ShownFields left, back;
    QByteArray leftFile, fileShown, writtenBack;
    QStringList questions;
    QString savedSample;
    QString killed;

private:
    void type(QWidget *window)
    {
        if (auto *counts = qobject_cast<CountsDialog *>(window))
            typeCounts(counts, random, seed, placeLeftEmpty);
        else if (auto *lengths = qobject_cast<LengthsDialog *>(window))
            typeLengths(lengths, random, seed, placeLeftEmpty);
        else if (auto *he = qobject_cast<HeDialog *>(window))
            typeHe(he, random, seed, placeLeftEmpty);
    }


    void compare(QWidget *window)
    {
        back = shownFields(window);
        fileShown = ScratchSession::readFile(ScratchSession::workingFile(workingFileOf(typed)));
        button(window, QDialogButtonBox::Ok)->click();
        writtenBack = ScratchSession::readFile(ScratchSession::workingFile(workingFileOf(typed)));
    }

    void leave(QWidget *window, const QString &action, MainWindow &w, WayBackPrompts &prompts)
    {
        if (action == "ok") {
            button(window, QDialogButtonBox::Ok)->click();
        } else if (action == "no data") {
            noData(window);
        } else if (action == "return") {
            window->findChild<QPushButton *>("ReturnpushButton")->click();
        } else if (action == "cancel") {
            button(window, QDialogButtonBox::Cancel)->click();
        } else if (action == "quit, keep editing, return") {
            const int before = prompts.count("question");
            prompts.answer = QMessageBox::Cancel;
            w.exitAction->trigger();
            if (prompts.count("question") == before)
                questions << "(the quit asked nothing)";
            window->findChild<QPushButton *>("ReturnpushButton")->click();
        }
        noteQuestions(prompts);
    }

    void atSettings(ThermalHistorySDialog *settings, WayBackPrompts &prompts)
    {
        const QString action = settingsVisits++ == 0 ? way.settings : QString("give up");
        if (action == "kill")
            killed = copyAsKilledSession(startDir);
        if (action == "save") {
            savedSample = startDir + "/Rock.txt";
            prompts.answerSaveFile(savedSample);
            settings->findChild<QPushButton *>("SavepushButton")->click();
        }
        prompts.answer = QMessageBox::Discard;
        button(settings, QDialogButtonBox::Cancel)->click();
        prompts.answer = QMessageBox::Cancel;
        noteQuestions(prompts);
    }

    void noteQuestions(const WayBackPrompts &prompts)
    {
        for (int i = questionsNoted; i < prompts.asked.size(); ++i)
            questions << prompts.asked[i].kind + ": " + prompts.asked[i].text.left(160);
        questionsNoted = prompts.asked.size();
    }

    const QString typed;
    const Way way;
    const quint32 seed;
    std::mt19937 random;
    const QString startDir;
    const QStringList placeLeftEmpty;
    QMap<QString, int> visits;
    int settingsVisits = 0;
    int questionsNoted = 0;
};

} // namespace

class CorvaneWaysBackTest : public QObject
{
    Q_OBJECT

    ScratchSession session;
    static constexpr quint32 SeedsPerWay = 2;

    // Build New with every window shown answered by the walk.
    static void buildNew(MainWindow &w, WayBackWalk &walk, WayBackPrompts &prompts)
    {
        EveryWindowShown script([&](QWidget *window) { walk.shown(window, w, prompts); });
        w.BuildAction->trigger();
    }

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init()
    {
        session.freshWorkingDirectory();
        QUITALL = 0;
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    // A row a sheet, a way back to it and a seed: the sheet typed into
    // through the main window's Build New (the sheets before it left with
    // "no data"), left as the way leaves it, and compared where it comes
    // back. The He sheet has no "No Data" of the next sheet to come back by:
    // the sample settings after "No VR Data" lead nowhere back.
    // A place field left empty comes back empty, not as a 0 nobody typed:
    // the He sheet's X and Y by every way (its OK waits for Z alone; the
    // count and length sheets' OK, which the walk's comparison presses,
    // waits for the whole place). A review shows the sample file, which
    // holds 0 there.
    void aSheetComesBackAsItWasLeftByEveryWay_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("way");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QStringList>("placeLeftEmpty");
        quint32 seed = 1;
        for (const QString sheet : {Counts, Lengths, He}) {
            const QList<Way> ways = waysBackTo(sheet);
            for (int i = 0; i < ways.size(); ++i)
                for (quint32 k = 0; k < SeedsPerWay; ++k, ++seed)
                    QTest::addRow("%s sheet, %s, seed %u", qPrintable(sheet), qPrintable(ways[i].name), seed)
                        << sheet << i << seed << QStringList();
        }
        const QList<Way> heWays = waysBackTo(He);
        for (int i = 0; i < heWays.size(); ++i)
            if (heWays[i].then != "review") {
                QTest::addRow("%s sheet, %s, seed %u, X and Y left empty", qPrintable(He), qPrintable(heWays[i].name),
                              seed)
                    << He << i << seed << QStringList{"Xlocation", "Ylocation"};
                ++seed;
            }
    }

    void aSheetComesBackAsItWasLeftByEveryWay()
    {
        QFETCH(QString, sheet);
        QFETCH(int, way);
        QFETCH(quint32, seed);
        QFETCH(QStringList, placeLeftEmpty);
        const Way chosen = waysBackTo(sheet)[way];
        WayBackWalk walk(sheet, chosen, seed, session.workPath(), placeLeftEmpty);
        {
            WayBackPrompts prompts;
            MainWindow w;
            w.show();
            buildNew(w, walk, prompts);
            if (chosen.then == "Build New, keep editing") {
                prompts.answer = QMessageBox::Cancel;
                buildNew(w, walk, prompts);
            } else if (chosen.then == "review") {
                QVERIFY2(QFileInfo::exists(walk.savedSample), qPrintable(walk.story()));
                prompts.answerOpenFiles({walk.savedSample});
                EveryWindowShown script([&](QWidget *window) { walk.shown(window, w, prompts); });
                w.reviewAction->trigger();
            }
        }
        if (chosen.then == "start again, Yes") {
            QVERIFY2(!walk.killed.isEmpty(), qPrintable(walk.story()));
            WayBackPrompts prompts;
            MainWindow next;
            next.show();
            prompts.answer = QMessageBox::Yes;
            EveryWindowShown script([&](QWidget *window) {
                prompts.answer = QMessageBox::Cancel;
                walk.shown(window, next, prompts);
            });
            next.BuildAction->trigger();
        }
        QVERIFY2(!walk.left.isEmpty() && !walk.back.isEmpty(), qPrintable(walk.story()));
        const QString differences = shownDifferences(walk.left, walk.back);
        QVERIFY2(differences.isEmpty(), qPrintable(differences + '\n' + walk.story()));
        // The working file it came back from, and the one its OK writes, are
        // the one its first leaving wrote; a review's is the reader's own
        // (with the sample's kinetic kind and the count sheet's summary).
        if (chosen.then == "review")
            return;
        QCOMPARE(QString::fromUtf8(walk.fileShown), QString::fromUtf8(walk.leftFile));
        QCOMPARE(QString::fromUtf8(walk.writtenBack), QString::fromUtf8(walk.leftFile));
    }
};

QTEST_MAIN(CorvaneWaysBackTest)
#include "test_corvane_ways_back.moc"
