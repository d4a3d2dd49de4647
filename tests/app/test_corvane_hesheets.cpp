// The helium and vitrinite steps of the main window's input chain: each
// waits for its sheet and then goes forward, back or stops; the sample's name
// travels between the sheets, and the Edit menu reaches the sheet on screen.
// The user's answers run when each sheet is shown (inside the launcher's wait).
#include <QAction>
#include <QClipboard>
#include <QTextEdit>
#include <QtTest>
#include <functional>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "app_test_support.h"
#include "countsdialog.h"
#include "lengthsdialog.h"
#include "mopenfilesdialog.h"
#include "unsaved_input.h"
#include "hedialog.h"
#include "hezoneddialog.h"
#include "mainwindow.h"
#include "samplesettingsdialog.h"
#include "samplesettingsvrnotice.h"
#include "../../src/dialogs/ui_samplesettingsvrnotice.h"
#include "user_prompts.h"
#include "vitrinitedialog.h"

namespace {

// Runs an answer each time a window of type W is shown, once the show is
// over (so inside the wait that follows it).
template <typename W>
class WhenShown : public QObject
{
public:
    explicit WhenShown(std::function<void(W *, int)> answer) : answer(std::move(answer))
    {
        qApp->installEventFilter(this);
    }
    int shown = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        W *window = qobject_cast<W *>(object);
        if (event->type() == QEvent::Show && window) {
            const int n = ++shown;
            QMetaObject::invokeMethod(this, [this, window, n] { answer(window, n); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void(W *, int)> answer;
};

void touch(QLineEdit *field)
{
    field->selectAll();
    field->deselect();
}

// One complete analysis of a named sample, then OK.
void enterOneAnalysis(HeDialog *he, const QString &name)
{
    he->SampleID->setText(name);
    he->Xlocation->setText("1");
    he->Ylocation->setText("2");
    he->Zlocation->setText("300");
    for (const auto &entry : {std::make_pair(he->HeAgelineEdit, "45.6"), std::make_pair(he->HeAgeErrorlineEdit, "2.3"),
                              std::make_pair(he->HeLengthlineEdit, "60")}) {
        entry.first->setText(entry.second);
        touch(entry.first);
    }
    he->buttonBox->button(QDialogButtonBox::Ok)->click();
}

// Chooses one file in every file chooser.
class FileChooser : public UserPrompts
{
public:
    explicit FileChooser(const QString &path) : path(path) { setPrompts(this); }
    ~FileChooser() override { setPrompts(nullptr); }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return path; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        ++saveChoices;
        return path;
    }
    QStringList openFileNames(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {path};
    }
    Button warning(QWidget *, const QString &, const QString &text, Buttons, Button) override
    {
        warnings << text;
        return QMessageBox::Ok;
    }
    Button information(QWidget *, const QString &, const QString &, Buttons, Button) override
    {
        return QMessageBox::Ok;
    }
    QStringList warnings;
    int saveChoices = 0;

private:
    QString path;
};

// A fission-track sample with two He analyses.
const QByteArray SampleWithTwoHeAnalyses = "Rock Two\n0.0 0.0 0.0\n1 3 2 350 1e+06 2000\n105\n3 0.45 0.1\n1 16.3\n"
                                           "1\n0\n1\n15 5 20.0 20.0\n69.62 17.63\n14.1 1.41\n1.5 0.15\n"
                                           "10 25 0.4\n12 30 0.5\n14.0 35 0.4\n13.5 60 0.5\n12.2 20 0.45\n"
                                           "2\n0\n5000 0.2 0.3 0 100.0123 8 60 0 0\nA 18.0123 0.005 138000 0 2 0\n"
                                           "4000 0.2 0.3 0 44.81 3.5 60 0 0\nA 18.0123 0.005 138000 0 2 0\n";

void okClick(QDialogButtonBox *box)
{
    box->button(QDialogButtonBox::Ok)->click();
}

// Answers every question with one button and keeps what each asked.
class QuestionAnswerer : public UserPrompts
{
public:
    explicit QuestionAnswerer(Button answer) : answer(answer) { setPrompts(this); }
    ~QuestionAnswerer() override { setPrompts(nullptr); }
    Button question(QWidget *, const QString &, const QString &text, Buttons, Button) override
    {
        asked << text;
        return answer;
    }
    QStringList asked;

private:
    Button answer;
};

void leaveSettings(ThermalHistorySDialog *settings, int)
{
    QTest::keyClick(settings, Qt::Key_Escape);
}

} // namespace

class CorvaneHeSheetsTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init() { session.freshWorkingDirectory(); }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    void cancelledHeliumSheetEndsTheChain()
    {
        MainWindow w;
        WhenShown<HeDialog> he([](HeDialog *d, int) { d->buttonBox->button(QDialogButtonBox::Cancel)->click(); });
        w.newHeAge();
        QVERIFY(w.MyHeDialog && w.MyHeDialog->CANCELLED);
        QVERIFY(!w.MyVitriniteDialog);
        QVERIFY(!w.HEDONE);
        QVERIFY(!w.ThermalHistPAction->isEnabled());
    }

    // A review cancelled at the He sheet leaves nothing for the sample built
    // next: its He sheet starts empty, counts no stored analysis and offers
    // no review.
    void buildNewAfterACancelledReviewStartsClean()
    {
        MainWindow w;
        const QString file = session.workPath("RockTwo.txt");
        ScratchSession::writeFile(file, SampleWithTwoHeAnalyses);
        FileChooser chooser(file);
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d, int) {
            d->OpenNextButton->click();
            d->FinishButton->click();
        });
        WhenShown<CountsDialog> counts([](CountsDialog *c, int n) {
            if (n == 1)
                okClick(c->buttonBox);
            else
                c->NoDataradioButton->click();
        });
        WhenShown<LengthsDialog> lengths([](LengthsDialog *l, int n) {
            if (n == 1)
                okClick(l->buttonBox);
            else
                l->NoDataradioButton->click();
        });
        QStringList shown;
        WhenShown<HeDialog> he([&shown](HeDialog *h, int) {
            shown << h->NoHeAges->text() + " | " + h->SavepushButton->text() + " | " + h->UlineEdit->text();
            h->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        w.reviewAction->trigger();
        QCOMPARE(shown.value(0), QString("No. of He Ages = 1 of 2 | Review next age | 0.2"));
        w.BuildAction->trigger();
        QCOMPARE(he.shown, 2);
        QCOMPARE(shown.value(1), QString("No. of He Ages entered = 0 | Add another age | "));
        QVERIFY(!QFile::exists(ScratchSession::workingFile("MCMCHESTORE.txt")));
    }

    void forwardThroughVitriniteToTheSampleSettings()
    {
        MainWindow w;
        WhenShown<HeDialog> he([](HeDialog *d, int) { enterOneAnalysis(d, "Rock He"); });
        WhenShown<VitriniteDialog> vr([](VitriniteDialog *d, int) {
            QCOMPARE(d->SampleID->text(), QString("Rock He")); // the title comes from the helium sheet
            d->NoDataradioButton->click();
        });
        // The sheets' state is read while the settings wait: leaving them
        // unsaved asks about the analysis the He sheet took, and giving the
        // draft up there removes its working files.
        QuestionAnswerer user(QMessageBox::Discard);
        bool done = false, actions = false, heFile = false;
        int analyses = -1, reflectances = -1;
        QByteArray vrFile;
        WhenShown<ThermalHistorySDialog> settings([&](ThermalHistorySDialog *s, int n) {
            done = w.HEDONE && w.VRDONE;
            analyses = w.MyHeDialog ? w.MyHeDialog->NHe : -1;
            reflectances = w.N_VR;
            actions = w.ThermalHistPAction->isEnabled() && w.SingleTtAction->isEnabled();
            heFile = QFile::exists(ScratchSession::workingFile("MCMCHE.txt"));
            vrFile = ScratchSession::readFile(ScratchSession::workingFile("MCMCVR.txt"));
            leaveSettings(s, n);
        });
        w.newHeAge();
        QVERIFY(done);
        QCOMPARE(analyses, 1);
        QCOMPARE(reflectances, 0);
        QVERIFY(actions);
        QCOMPARE(settings.shown, 1);
        QVERIFY(heFile);
        QCOMPARE(vrFile, QByteArray("Rock He\n1 2 300\n\n"));
        QCOMPARE(user.asked.size(), 1);
        QVERIFY2(user.asked.value(0).contains("\"Helium Data\""), qPrintable(user.asked.value(0)));
    }

    // The notice before the settings of a vitrinite sample asks for its
    // constraints, and the settings save such a sample only with them: OK
    // and "Save data for reload" wait for the constraint box and the present
    // day, saying so, and the saved file carries both.
    void vitriniteSampleIsSavedWithItsConstraints()
    {
        MainWindow w;
        const QString saved = session.workPath("rock_vr.txt");
        FileChooser prompts(saved);
        WhenShown<VitriniteDialog> vr([](VitriniteDialog *d, int) {
            const std::pair<QLineEdit *, const char *> typed[] = {{d->SampleID, "Rock VR"}, {d->Xlocation, "1"},
                                                                  {d->Ylocation, "2"},       {d->Zlocation, "300"},
                                                                  {d->VR_lineEdit, "0.85"},  {d->ERR_lineEdit, "0.05"}};
            for (const auto &field : typed) {
                field.first->selectAll();
                QTest::keyClicks(field.first, field.second);
                touch(field.first);
            }
            okClick(d->buttonBox);
        });
        WhenShown<VRStrat_Dialog> notice([](VRStrat_Dialog *d, int) { d->ui->OKpushButton->click(); });
        QString okHeldBack, okHeldWhenFilled;
        bool saveOffered = true, okAfterSave = false;
        WhenShown<ThermalHistorySDialog> settings([&](ThermalHistorySDialog *d, int) {
            QPushButton *ok = d->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
            QPushButton *save = d->findChild<QPushButton *>("SavepushButton");
            okHeldBack = ok->isEnabled() ? QString() : ok->toolTip();
            saveOffered = save->isEnabled();
            ok->click(); // grey: nothing is saved
            const std::pair<const char *, const char *> constraints[] = {
                {"TimeMinlineEdit", "100"}, {"TimeMaxlineEdit", "10"},  {"TempMinlineEdit", "20"},
                {"TempMaxlineEdit", "10"},  {"PTempMinlineEdit", "15"}, {"PTempMaxlineEdit", "5"}};
            for (const auto &field : constraints) {
                QLineEdit *e = d->findChild<QLineEdit *>(field.first);
                e->selectAll();
                QTest::keyClicks(e, field.second);
            }
            okHeldWhenFilled = ok->toolTip();
            QVERIFY(save->isEnabled());
            save->click();
            okAfterSave = ok->isEnabled();
            ok->click();
        });
        w.newVR();
        QCOMPARE(notice.shown, 1);
        QVERIFY2(okHeldBack.contains("To save a sample with vitrinite data: fill in the Constrained point's time"),
                 qPrintable(okHeldBack));
        QVERIFY(!saveOffered);
        QVERIFY2(!okHeldWhenFilled.contains("vitrinite"), qPrintable(okHeldWhenFilled));
        QVERIFY(okAfterSave);
        QCOMPARE(prompts.saveChoices, 1);
        QVERIFY2(prompts.warnings.isEmpty(), qPrintable(prompts.warnings.join('\n')));
        const QList<QByteArray> lines = ScratchSession::readFile(saved).split('\n');
        QVERIFY2(lines.value(2).startsWith("2 "), ScratchSession::readFile(saved).constData());
        QCOMPARE(lines.value(9), QByteArray("-100 -10 20 10")); // no predepositional history before deposition
        QCOMPARE(lines.value(10), QByteArray("15 -5"));
    }

    void returnFromVitriniteReopensTheStoredAnalyses()
    {
        MainWindow w;
        QString shownAge;
        WhenShown<HeDialog> he([&shownAge](HeDialog *d, int n) {
            if (n == 1) {
                enterOneAnalysis(d, "Rock He");
                return;
            }
            shownAge = d->HeAgelineEdit->text();
            d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        WhenShown<VitriniteDialog> vr([](VitriniteDialog *d, int) { d->ReturnpushButton->click(); });
        w.newHeAge();
        QCOMPARE(he.shown, 2);
        QCOMPARE(shownAge, QString("45.6"));
        QVERIFY(w.RELOADHE && w.RELOADVR);
        QVERIFY(w.MyVitriniteDialog->isHidden());
    }

    // The He sheet left with "No He Data" and shown again by the VR
    // sheet's Return, the earlier sheets left with "no data" holding
    // nothing: it shows the name
    // and place its working file holds (its own, and a place field typed on
    // the VR sheet), not empty fields that its next leaving writes over them.
    void theHeSheetBackFromVitriniteShowsTheSamplesTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vrY");
        QTest::addColumn<QStringList>("shown"); // name, X, Y, Z on the He sheet's return
        QTest::newRow("name and Z") << "Rock He" << "" << QStringList{"Rock He", "", "", "12.45"};
        QTest::newRow("Z alone, Y typed on the VR sheet") << "" << "20.48" << QStringList{"", "", "20.48", "12.45"};
    }
    void theHeSheetBackFromVitriniteShowsTheSamplesTitle()
    {
        QFETCH(QString, name);
        QFETCH(QString, vrY);
        MainWindow w;
        WhenShown<CountsDialog> counts([](CountsDialog *c, int) { c->NoDataradioButton->click(); });
        WhenShown<LengthsDialog> lengths([](LengthsDialog *l, int) { l->NoDataradioButton->click(); });
        QStringList shown;
        WhenShown<HeDialog> he([&](HeDialog *d, int n) {
            if (n == 1) {
                d->SampleID->setText(name);
                d->Zlocation->setText("12.45");
                touch(d->Zlocation);
                d->NoDataradioButton->click();
                return;
            }
            shown = QStringList{d->SampleID->text(), d->Xlocation->text(), d->Ylocation->text(),
                                d->Zlocation->text()};
            d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        WhenShown<VitriniteDialog> vr([&](VitriniteDialog *d, int) {
            d->Ylocation->setText(vrY);
            touch(d->Ylocation);
            d->ReturnpushButton->click();
        });
        QuestionAnswerer user(QMessageBox::Discard);
        w.BuildAction->trigger();
        QCOMPARE(he.shown, 2);
        QTEST(shown, "shown");
    }

    void nameTypedInTheVitriniteSheetReachesTheHeliumSheet()
    {
        MainWindow w;
        WhenShown<HeDialog> he([](HeDialog *d, int) { enterOneAnalysis(d, "Rock He"); });
        WhenShown<VitriniteDialog> vr([](VitriniteDialog *d, int) {
            d->SampleID->setText("Rock Renamed");
            d->NoDataradioButton->click();
        });
        // Read while the settings wait: leaving them with the analysis
        // unsaved asks, and giving the draft up takes the sheets with it.
        QuestionAnswerer user(QMessageBox::Discard);
        QString heName;
        WhenShown<ThermalHistorySDialog> settings([&](ThermalHistorySDialog *s, int n) {
            heName = w.MyHeDialog ? w.MyHeDialog->SampleID->text() : QString();
            leaveSettings(s, n);
        });
        w.newHeAge();
        QCOMPARE(heName, QString("Rock Renamed"));
        QCOMPARE(user.asked.size(), 1);
    }

    void wellFilesEndTheChainWithALogLine()
    {
        MainWindow w;
        ScratchSession::writeFile(session.workPath("W1.txt"), "5 6\n2\n0 0\n2000 200\n0\n3\n100 0.4 0.05\n"
                                                               "200 0.5 0.05\n300 0.6 0.05\n");
        FileChooser chooser(session.workPath("W1.txt"));
        WhenShown<VitriniteDialog> vr([](VitriniteDialog *d, int) { d->VRfileradioButton->click(); });
        w.newVR();
        QCOMPARE(w.MyVitriniteDialog->FilesDone, 3);
        QVERIFY(w.textEdit->toPlainText().endsWith("Created 3 VR only data files"));
        QVERIFY(!w.MyThermalHistorySDialog);
        QVERIFY(!w.VRDONE);
    }

    // The zoning form of a grain takes its name and place from the He sheet
    // as it stands, and the He sheet keeps what is typed into it after the
    // zoning's OK: the name and Z typed there stay when the field is left,
    // OK takes them, and every working file of the sample, the zoning's too,
    // gets them.
    void theHeSheetKeepsItsTitleAroundTheZoningForm_data()
    {
        QTest::addColumn<bool>("typedBeforeZoning");
        QTest::newRow("typed after the zoning's OK") << false;
        QTest::newRow("typed before ticking the zoning") << true;
    }
    void theHeSheetKeepsItsTitleAroundTheZoningForm()
    {
        QFETCH(bool, typedBeforeZoning);
        MainWindow w;
        // An earlier sheet named the sample.
        ScratchSession::writeFile(ScratchSession::workingFile("MCMCCOUNTS.txt"), "Rock Old\n1 2 300\n");
        QString heldBack, zoningName;
        QStringList shown;
        const auto retitle = [](HeDialog *d) {
            for (const auto &entry : {std::make_pair(d->SampleID, "NEWNAME2"), std::make_pair(d->Zlocation, "888")}) {
                entry.first->setFocus();
                entry.first->selectAll();
                QTest::keyClicks(entry.first, entry.second);
                touch(entry.first);
                d->HeAgelineEdit->setFocus(); // the field is left
                QCoreApplication::processEvents();
            }
        };
        WhenShown<HeZonedDialog> zoned([&zoningName](HeZonedDialog *z, int) {
            zoningName = z->SampleID->text() + " " + z->Zlocation->text();
            okClick(z->buttonBox);
        });
        WhenShown<HeDialog> he([&](HeDialog *d, int) {
            d->show();
            QApplication::setActiveWindow(d);
            for (const auto &entry : {std::make_pair(d->SampleID, "Rock Old"), std::make_pair(d->Xlocation, "1"),
                                      std::make_pair(d->Ylocation, "2"), std::make_pair(d->Zlocation, "300"),
                                      std::make_pair(d->HeAgelineEdit, "45.6"), std::make_pair(d->HeAgeErrorlineEdit, "2.3"),
                                      std::make_pair(d->HeLengthlineEdit, "60")}) {
                entry.first->setText(entry.second);
                touch(entry.first);
            }
            if (typedBeforeZoning)
                retitle(d);
            d->ZonedcheckBox->click();
            if (!typedBeforeZoning)
                retitle(d);
            shown = QStringList{d->SampleID->text(), d->Zlocation->text()};
            QPushButton *ok = d->buttonBox->button(QDialogButtonBox::Ok);
            heldBack = ok->isEnabled() ? QString() : ok->toolTip();
            if (ok->isEnabled())
                ok->click();
            else
                d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        WhenShown<VitriniteDialog> vr([](VitriniteDialog *d, int) { d->buttonBox->button(QDialogButtonBox::Cancel)->click(); });
        QuestionAnswerer user(QMessageBox::Discard);
        w.newHeAge();
        QCOMPARE(zoned.shown, 1);
        QCOMPARE(zoningName, typedBeforeZoning ? QString("NEWNAME2 888") : QString("Rock Old 300"));
        QCOMPARE(shown, (QStringList{"NEWNAME2", "888"}));
        QVERIFY2(heldBack.isEmpty(), qPrintable(heldBack));
        for (const char *file : {"MCMCHE.txt", "MCMCHeZ.txt", "MCMCCOUNTS.txt"}) {
            const QList<QByteArray> lines = ScratchSession::readFile(ScratchSession::workingFile(file)).split('\n');
            QVERIFY2(lines.value(0) == "NEWNAME2", qPrintable(QString(file) + ": " + lines.value(0)));
            QVERIFY2(lines.value(1).endsWith(" 888"), qPrintable(QString(file) + ": " + lines.value(1)));
        }
    }

    void editMenuReachesTheVitriniteSheetOnScreen()
    {
        MainWindow w;
        QString pasted;
        WhenShown<VitriniteDialog> vr([&w, &pasted](VitriniteDialog *d, int) {
            d->VRTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
            QApplication::clipboard()->setText("99");
            w.pasteAction->trigger();
            pasted = d->formula(0, 0);
            d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        w.newVR();
        QCOMPARE(pasted, QString("99"));
        // A cancelled sheet takes no more Edit commands.
        QApplication::clipboard()->setText("77");
        w.Mpaste2();
        QCOMPARE(w.MyVitriniteDialog->formula(0, 0), QString("99"));
    }

    void editMenuReachesTheZonedGrainSheet()
    {
        MainWindow w;
        w.MyHeDialog = new HeDialog(&w, 0, 0, 0, 0, false);
        w.Mpaste3(); // no zoned-grain sheet yet: nothing happens
        HeZonedDialog *zoned = new HeZonedDialog(w.MyHeDialog, 45.5, "S", "1", "2", "3", "", "", "", 0, false);
        w.MyHeDialog->MyHeZonedDialog = zoned;
        zoned->HeZoneTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 1, 0, 1), true);
        QApplication::clipboard()->setText("12.5");
        w.Mpaste3();
        QCOMPARE(zoned->formula(0, 1), QString("12.5"));
        w.Mcopy3();
        QCOMPARE(QApplication::clipboard()->text(), QString("12.5"));
        zoned->CANCELLED = true;
        QApplication::clipboard()->setText("7");
        w.Mpaste3();
        QCOMPARE(zoned->formula(0, 1), QString("12.5"));
    }
};

QTEST_MAIN(CorvaneHeSheetsTest)
#include "test_corvane_hesheets.moc"
