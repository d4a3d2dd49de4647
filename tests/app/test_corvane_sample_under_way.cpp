// A sample is built in the data sheets one sheet after the other while the
// main window's File menu stays usable. An action that would throw away what
// the sheets hold (Build New, Open, Review, quitting) asks first while a
// window of the sample holds values the user typed, or while the sample
// holds typed values that a sheet's OK took in and no data file keeps yet:
// Cancel keeps the window, its values and the working files; Discard gives
// the sample up and goes on. Convert HeFTy writes beside its exports only and
// asks nothing. With nothing typed nothing is asked. A sample given up never
// goes on to its next sheet.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <functional>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "countsdialog.h"
#include "hedialog.h"
#include "hezoneddialog.h"
#include "lengthsdialog.h"
#include "mainwindow.h"
#include "mopenfilesdialog.h"
#include "run_test_support.h"
#include "samplesettingsdialog.h"
#include "scripted_prompts.h"
#include "user_typing.h"
#include "when_shown.h"
#include "vitrinitedialog.h"

namespace {

QTableWidget *tableOf(QWidget *window)
{
    if (auto *counts = qobject_cast<CountsDialog *>(window))
        return counts->CountTableWidget;
    if (auto *lengths = qobject_cast<LengthsDialog *>(window))
        return lengths->LengthTableWidget;
    if (auto *zoned = qobject_cast<HeZonedDialog *>(window))
        return zoned->HeZoneTableWidget;
    if (auto *vr = qobject_cast<VitriniteDialog *>(window))
        return vr->VRTableWidget;
    return nullptr;
}

// The field typed into where the window has no table.
QLineEdit *fieldOf(QWidget *window)
{
    if (auto *he = qobject_cast<HeDialog *>(window))
        return he->UlineEdit;
    return window->findChild<QLineEdit *>("TimeMaxlineEdit");
}

const QString Typed = "12";

// Types as the user does: a sheet's first cell (its editor opened by the
// first key, the entry ended by Return), or a field over its whole text.
void typeInto(QWidget *window)
{
    if (QTableWidget *table = tableOf(window)) {
        table->setFocus();
        table->setCurrentCell(0, 0);
        QTest::keyClick(table, Typed.at(0).toLatin1());
        QLineEdit *editor = table->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor && editor->isVisible());
        QTest::keyClicks(editor, Typed.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return;
    }
    QLineEdit *field = fieldOf(window);
    QVERIFY(field && field->isEnabled());
    retype(field, Typed);
}

QString shownValue(QWidget *window)
{
    if (QTableWidget *table = tableOf(window))
        return table->item(0, 0) ? table->item(0, 0)->text() : QString();
    return fieldOf(window)->text();
}

void clickButton(QDialogButtonBox *box, QDialogButtonBox::StandardButton which)
{
    box->button(which)->click();
}

// Leaves a window of the sample as the user does with Cancel (Escape for the
// sample settings); a zoned grain's sheet takes its He sheet with it.
void cancel(QWidget *window)
{
    if (auto *settings = qobject_cast<ThermalHistorySDialog *>(window)) {
        QTest::keyClick(settings, Qt::Key_Escape);
        return;
    }
    clickButton(window->findChild<QDialogButtonBox *>("buttonBox"), QDialogButtonBox::Cancel);
    if (auto *zoned = qobject_cast<HeZonedDialog *>(window))
        if (auto *he = qobject_cast<HeDialog *>(zoned->parentWidget()))
            clickButton(he->buttonBox, QDialogButtonBox::Cancel);
}

void noData(QWidget *sheet)
{
    sheet->findChild<QRadioButton *>("NoDataradioButton")->click();
}

// One analysis of a sample typed key by key, then OK.
void typeOneAnalysis(HeDialog *he)
{
    for (const auto &entry : {std::make_pair(he->SampleID, "Rock He"), std::make_pair(he->Xlocation, "1"),
                              std::make_pair(he->Ylocation, "2"), std::make_pair(he->Zlocation, "300"),
                              std::make_pair(he->HeAgelineEdit, "45.6"),
                              std::make_pair(he->HeAgeErrorlineEdit, "2.3"),
                              std::make_pair(he->HeLengthlineEdit, "60")})
    {
        retype(entry.first, entry.second);
        entry.first->selectAll(); // the sheet looks at its fields again
        entry.first->deselect();
    }
    QPushButton *ok = he->buttonBox->button(QDialogButtonBox::Ok);
    if (!ok->isEnabled()) {
        QTest::qFail(qPrintable("OK is held back: " + ok->toolTip()), __FILE__, __LINE__);
        clickButton(he->buttonBox, QDialogButtonBox::Cancel);
        return;
    }
    ok->click();
}

// A grain whose zoning is given: the box ticked by the program, so that the
// He sheet holds nothing the user typed.
void openZonedSheet(HeDialog *he)
{
    he->HeLengthlineEdit->setText("60");
    he->HeLengthlineEdit->selectAll(); // the sheet looks at its fields again
    he->HeLengthlineEdit->deselect();
    if (!he->ZonedcheckBox->isEnabled()) {
        QTest::qFail("the zoned grain's box is not offered", __FILE__, __LINE__);
        clickButton(he->buttonBox, QDialogButtonBox::Cancel);
        return;
    }
    he->ZonedcheckBox->setChecked(true);
    QMetaObject::invokeMethod(he, "Zonation");
}

QMap<QString, QByteArray> workingFiles()
{
    QMap<QString, QByteArray> files;
    const QDir dir(ScratchSession::workingFile());
    for (const QString &name : dir.entryList({"MCMC*"}, QDir::Files))
        files[name] = ScratchSession::readFile(dir.filePath(name));
    return files;
}

// What the user saw once the action was chosen.
struct Seen
{
    bool acted = false;
    bool windowKept = false;
    QString valueKept;
    bool filesKept = false;
    QMap<QString, QByteArray> filesAfter; // the working files once the action returned
    bool analysisInFiles = false;         // the He analysis taken was in them before
    QStringList shownAfter;   // classes of the windows shown after the action
    QStringList shownByAction; // those shown until the action returned
    QStringList newCountSheets; // first cell of each count sheet the action showed
    int questions = 0;          // asked until the action returned
};

} // namespace

class CorvaneSampleUnderWayTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

    QString sampleFile()
    {
        const QString path = session.workPath("data/Rock.txt");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        if (!QFile::copy(examplePath("apatite_ft_sample.txt"), path))
            qFatal("cannot copy the example sample");
        return path;
    }

    static void choose(MainWindow &w, const QString &action)
    {
        if (action == "Build New")
            w.BuildAction->trigger();
        else if (action == "Open")
            w.openAction->trigger();
        else if (action == "Review")
            w.reviewAction->trigger();
        else if (action == "Convert HeFTy")
            w.convertAction->trigger();
        else
            w.exitAction->trigger();
    }

    static QString titleOf(const QString &at)
    {
        const QMap<QString, QString> titles = {{"count", "Track Count Data"}, {"length", "Track Length Data"},
                                               {"He", "Helium Data"},       {"zoned", "He Zoning Data"},
                                               {"vitrinite", "VR Data"},    {"sample settings",
                                                                              "Corvane Individual Sample information"}};
        return titles.value(at);
    }

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init() { session.freshWorkingDirectory(); }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    // Each action chosen from the main window while each window of a sample
    // is on screen: holding a typed value or nothing; or, with nothing typed
    // on the vitrinite sheet, after an analysis typed into the He sheet and
    // taken by its OK (kept only in the working files until the sample
    // settings save the sample), or after the sample was saved.
    void actionsWhileASampleIsBuilt_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("at");   // the window of the sample on screen
        QTest::addColumn<QString>("held"); // "typed" there, "taken" by the He sheet's OK, "saved", "nothing"
        QTest::addColumn<int>("answer");   // to the question; NoButton: no question expected
        const QStringList sheets = {"count", "length", "He", "zoned", "vitrinite", "sample settings"};
        for (const QString action : {"Build New", "Open", "Review", "Convert HeFTy"}) {
            const bool asks = action != QLatin1String("Convert HeFTy");
            for (const QString &at : sheets) {
                if (asks) {
                    QTest::addRow("%s, %s typed, Cancel", qPrintable(action), qPrintable(at))
                        << action << at << "typed" << int(QMessageBox::Cancel);
                    QTest::addRow("%s, %s typed, Discard", qPrintable(action), qPrintable(at))
                        << action << at << "typed" << int(QMessageBox::Discard);
                } else {
                    QTest::addRow("%s, %s typed", qPrintable(action), qPrintable(at))
                        << action << at << "typed" << int(QMessageBox::NoButton);
                }
                QTest::addRow("%s, %s untouched", qPrintable(action), qPrintable(at))
                    << action << at << "nothing" << int(QMessageBox::NoButton);
            }
        }
        for (const QString action : {"Build New", "Open", "Review", "Quit"}) {
            QTest::addRow("%s, He analysis taken, Cancel", qPrintable(action))
                << action << "vitrinite" << "taken" << int(QMessageBox::Cancel);
            QTest::addRow("%s, He analysis taken, Discard", qPrintable(action))
                << action << "vitrinite" << "taken" << int(QMessageBox::Discard);
        }
        QTest::addRow("Convert HeFTy, He analysis taken") << "Convert HeFTy" << "vitrinite" << "taken"
                                                          << int(QMessageBox::NoButton);
        QTest::addRow("Build New, sample saved") << "Build New" << "sample settings" << "saved"
                                                 << int(QMessageBox::NoButton);
    }

    void actionsWhileASampleIsBuilt()
    {
        QFETCH(QString, action);
        QFETCH(QString, at);
        QFETCH(QString, held);
        QFETCH(int, answer);
        const bool asks = answer != QMessageBox::NoButton;
        const bool goesOn = answer != QMessageBox::Cancel && action != "Convert HeFTy";
        const QString file = sampleFile();

        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true; // the data check's notices of an opened file
        MainWindow w;
        w.show();
        Seen seen;
        QMap<QString, int> shows;

        auto act = [&](QWidget *window) {
            if (held == "typed")
                typeInto(window);
            if (held == "saved") {
                prompts.answerSaveFile(session.workPath("data/Built.txt"));
                window->findChild<QPushButton *>("SavepushButton")->click();
                if (!QFile::exists(session.workPath("data/Built.txt"))) {
                    QTest::qFail(qPrintable("not saved: " + prompts.lastMessage("warning")), __FILE__, __LINE__);
                    cancel(window);
                    return;
                }
            }
            const QMap<QString, QByteArray> before = workingFiles();
            for (const QByteArray &text : before)
                seen.analysisInFiles = seen.analysisInFiles || text.contains("Rock He");
            if (asks)
                prompts.answerQuestion(QMessageBox::StandardButton(answer));
            if (action == "Convert HeFTy")
                prompts.answerOpenFiles({}); // the file chooser left
            QPointer<QWidget> target = window;
            seen.acted = true;
            choose(w, action);
            seen.windowKept = target && target->isVisible();
            if (target)
                seen.valueKept = shownValue(target);
            seen.filesAfter = workingFiles();
            seen.filesKept = seen.filesAfter == before;
            seen.shownByAction = seen.shownAfter;
            seen.questions = prompts.messages("question").size();
            // The sample's window still waited on is left, so that its
            // build ends: the sample settings ask first while the sample
            // holds values not saved, and are told to give it up.
            if (target && target->isVisible()) {
                if (qobject_cast<ThermalHistorySDialog *>(target) && held != "nothing")
                    prompts.answerQuestion(QMessageBox::Discard);
                cancel(target);
            }
        };

        EveryWindowShown script([&](QWidget *window) {
            const QString kind = window->metaObject()->className();
            const int n = ++shows[kind];
            if (seen.acted)
                seen.shownAfter << kind;
            if (auto *input = qobject_cast<MopenfilesDialog *>(window)) {
                prompts.answerOpenFiles({file});
                input->OpenNextButton->click();
                input->FinishButton->click();
            } else if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                if (n > 1) {
                    seen.newCountSheets << counts->text(0, 0);
                    cancel(counts);
                } else if (at == "count") {
                    act(counts);
                } else {
                    noData(counts);
                }
            } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                if (n == 1)
                    at == "length" ? act(lengths) : noData(lengths);
            } else if (auto *he = qobject_cast<HeDialog *>(window)) {
                if (n > 1)
                    return;
                if (at == "He")
                    act(he);
                else if (at == "zoned")
                    openZonedSheet(he);
                else if (held == "taken" || held == "saved")
                    typeOneAnalysis(he);
                else
                    noData(he);
            } else if (auto *zoned = qobject_cast<HeZonedDialog *>(window)) {
                if (n == 1)
                    act(zoned);
            } else if (auto *vr = qobject_cast<VitriniteDialog *>(window)) {
                if (n == 1)
                    at == "vitrinite" ? act(vr) : noData(vr);
            } else if (auto *settings = qobject_cast<ThermalHistorySDialog *>(window)) {
                if (n == 1)
                    act(settings);
            }
        });
        w.BuildAction->trigger();
        QVERIFY2(seen.acted, "the sheet was never reached");

        QCOMPARE(seen.analysisInFiles, held == "taken" || held == "saved");
        const QStringList questions = prompts.messages("question").mid(0, seen.questions);
        if (!asks) {
            QVERIFY2(questions.isEmpty(), qPrintable(questions.join("\n")));
        } else {
            QCOMPARE(questions.size(), 1);
            const QString named = held == "taken" ? titleOf("He") : titleOf(at);
            QVERIFY2(questions[0].contains('"' + named + '"') && questions[0].contains("not saved"),
                     qPrintable(questions[0]));
        }
        if (!goesOn) {
            // Nothing of the sample is lost, and the action did nothing.
            QVERIFY(seen.windowKept);
            if (held == "typed")
                QCOMPARE(seen.valueKept, Typed);
            QVERIFY(seen.filesKept);
            QVERIFY2(seen.shownByAction.isEmpty(), qPrintable(seen.shownByAction.join(", ")));
            QVERIFY(w.isVisible());
            return;
        }
        // The sample was given up: its windows are gone, and none of its
        // sheets came on screen after the action but the action's own.
        QVERIFY(!seen.windowKept);
        // The analysis taken into the working files went with the sample (a
        // quit leaves them to the next start's clean-up).
        for (auto file = seen.filesAfter.cbegin(); action != "Quit" && file != seen.filesAfter.cend(); ++file)
            QVERIFY2(!file.value().contains("Rock He"), qPrintable(file.key()));
        for (const char *sheet : {"LengthsDialog", "HeDialog", "HeZonedDialog", "VitriniteDialog",
                                  "ThermalHistorySDialog"})
            QVERIFY2(!seen.shownAfter.contains(sheet), qPrintable(seen.shownAfter.join(", ")));
        if (action == "Build New") {
            QCOMPARE(seen.newCountSheets, QStringList{QString()});
        } else if (action == "Open") {
            QVERIFY(seen.shownAfter.contains("MopenfilesDialog"));
            QVERIFY(seen.newCountSheets.isEmpty());
            QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->OKed);
        } else if (action == "Review") {
            QVERIFY(seen.shownAfter.contains("MopenfilesDialog"));
            QCOMPARE(seen.newCountSheets.size(), 1);
            QVERIFY(!seen.newCountSheets[0].isEmpty()); // the reviewed file's first grain
        } else {
            QVERIFY(!w.isVisible());
        }
    }

    // A review left at its file-input dialog is over: the next File > Open
    // opens files for a run, not a file to review in the sheets.
    void openAfterAReviewLeftOpensForARun()
    {
        const QString file = sampleFile();
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true; // the data check's notices of an opened file
        MainWindow w;
        w.show();
        QList<bool> inputsForReview;
        int countSheets = 0;
        EveryWindowShown script([&](QWidget *window) {
            if (auto *input = qobject_cast<MopenfilesDialog *>(window)) {
                inputsForReview << input->Review;
                if (inputsForReview.size() == 1) {
                    input->CancelButton->click();
                    return;
                }
                prompts.answerOpenFiles({file});
                input->OpenNextButton->click();
                input->FinishButton->click();
            } else if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                ++countSheets;
                cancel(counts);
            }
        });
        w.reviewAction->trigger();
        w.openAction->trigger();
        QCOMPARE(inputsForReview, (QList<bool>{true, false}));
        QCOMPARE(countSheets, 0);
        QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->OKed && !w.MyMopenfilesDialog->Review);
        QVERIFY(prompts.messages("question").isEmpty());
    }
};

QTEST_MAIN(CorvaneSampleUnderWayTest)
#include "test_corvane_sample_under_way.moc"
