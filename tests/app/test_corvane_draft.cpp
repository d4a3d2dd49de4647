// The sample being built in the data sheets is one draft: what each sheet's
// OK took, the windows still open and the sample settings, kept until the
// settings save the sample file or the user gives it up after a question
// naming what it holds. Leaving a later sheet or the settings, or declining
// the file name, loses nothing silently; Build New and every quit ask.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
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
#include "vitrinitedialog.h"

namespace {

const QString HeTitle = "Helium Data";
const QString SettingsTitle = "Corvane Individual Sample information";

// Runs `answer` for every window shown, once its show is over (so inside the
// wait of the launcher that showed it).
class EveryWindowShown : public QObject
{
public:
    explicit EveryWindowShown(std::function<void(QWidget *)> answer) : answer(std::move(answer))
    {
        qApp->installEventFilter(this);
    }
    ~EveryWindowShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType() && static_cast<QWidget *>(object)->isWindow()) {
            QPointer<QWidget> window = static_cast<QWidget *>(object);
            QTimer::singleShot(0, this, [this, window] {
                if (window)
                    answer(window);
            });
        }
        return false;
    }

private:
    std::function<void(QWidget *)> answer;
};

void noData(QWidget *sheet)
{
    sheet->findChild<QRadioButton *>("NoDataradioButton")->click();
}

QPushButton *button(QWidget *window, QDialogButtonBox::StandardButton which)
{
    return window->findChild<QDialogButtonBox *>("buttonBox")->button(which);
}

// One analysis typed key by key as the user does; `age` tells it apart.
void typeAnalysis(HeDialog *he, const QString &age)
{
    for (const auto &entry : {std::make_pair(he->SampleID, QString("Rock He")), std::make_pair(he->Xlocation, QString("1")),
                              std::make_pair(he->Ylocation, QString("2")), std::make_pair(he->Zlocation, QString("300")),
                              std::make_pair(he->HeAgelineEdit, age),
                              std::make_pair(he->HeAgeErrorlineEdit, QString("2.3")),
                              std::make_pair(he->HeLengthlineEdit, QString("60"))})
    {
        retype(entry.first, entry.second);
        entry.first->selectAll(); // the sheet looks at its fields again
        entry.first->deselect();
    }
}

QByteArray workingFilesText()
{
    QByteArray all;
    const QDir dir(ScratchSession::workingFile());
    for (const QString &name : dir.entryList({"MCMC*"}, QDir::Files))
        all += ScratchSession::readFile(dir.filePath(name));
    return all;
}

// The window's close button, as the window manager sends it.
void closeByFrame(QWidget *window)
{
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    if (close.isAccepted())
        window->hide();
}

} // namespace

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

    // Build New with no data on the count and length sheets, an analysis
    // of age `age` typed on the He sheet and taken by its OK, then `atVr`
    // on the vitrinite sheet and `atSettings` on the sample settings.
    static void buildWithAnalysis(MainWindow &w, const QString &age, std::function<void(VitriniteDialog *)> atVr,
                                  std::function<void(ThermalHistorySDialog *)> atSettings)
    {
        EveryWindowShown script([&](QWidget *window) {
            if (auto *counts = qobject_cast<CountsDialog *>(window)) {
                noData(counts);
            } else if (auto *lengths = qobject_cast<LengthsDialog *>(window)) {
                noData(lengths);
            } else if (auto *he = qobject_cast<HeDialog *>(window)) {
                typeAnalysis(he, age);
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
            for (const QString then : {"Build New", "Quit"})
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
        if (then == "Quit")
            w.exitAction->trigger();
        else
            w.BuildAction->trigger();
        questions = prompts.messages("question");
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].contains('"' + HeTitle + '"'), qPrintable(questions[0]));
        QVERIFY(w.isVisible());
        QVERIFY(workingFilesText().contains("45.6"));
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
        QFile::remove(file);
        QVERIFY(QFile::copy(examplePath("apatite_ft_sample.txt"), file));
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true; // the data check's notices of an opened file
        MainWindow w;
        w.show();
        int countSheets = 0;
        EveryWindowShown script([&](QWidget *window) {
            if (auto *input = qobject_cast<MopenfilesDialog *>(window)) {
                prompts.answerOpenFiles({file});
                input->OpenNextButton->click();
                input->FinishButton->click();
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
