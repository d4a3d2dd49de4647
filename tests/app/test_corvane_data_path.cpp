// Getting data into a run from the main window, as a user does it: File >
// Open and Finish give the log's summary and, through the prior and the MCMC
// settings, the Run; a review leads through the count and length sheets to
// the sample settings; a detrital sample opened alone gets its placeholder
// profile; a new opening dismantles the last one.
#include <QtTest>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

#include <functional>

#include "data_path_test_support.h"
#include "when_shown.h"
#include "scratch_session.h"
#include "scripted_prompts.h"

#include "../../src/app/ui_detrital_inputs_dialog.h"
#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/app/ui_project_dialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "countsdialog.h"
#include "detrital_dialogs.h"
#include "hedialog.h"
#include "lengthsdialog.h"
#include "mainwindow.h"
#include "mcmcdialog.h"
#include "mopenfilesdialog.h"
#include "project_dialog.h"
#include "project_list_widget.h"
#include "run_name_dialog.h"
#include "samplesettingsdialog.h"
#include "thermalhistorypdialog.h"
#include "vitrinitedialog.h"
#include "../../src/dialogs/ui_samplesettingsdialog.h"

namespace {

// The input dialog is answered: its files opened through the chooser, then Finish.
void openAndFinish(MopenfilesDialog *input, ScriptedPrompts &prompts, const QStringList &paths)
{
    prompts.answerOpenFiles(paths);
    input->OpenNextButton->click();
    input->FinishButton->click();
}

void okClicks(QDialogButtonBox *box)
{
    box->button(QDialogButtonBox::Ok)->click();
}

} // namespace

class CorvaneDataPathTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

    QString copyOf(const QString &from, const QString &name)
    {
        const QString to = session.workPath(name);
        QFile::remove(to);
        if (!QFile::copy(from, to)) qFatal("cannot copy %s", qPrintable(from));
        return to;
    }

    // The data files of these names in the working directory: the detrital
    // test set's files (the river with its hypsometry), or for a name
    // "ridge<elevation>" an apatite sample at that elevation.
    QStringList dataFiles(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            if (name.startsWith("ridge")) {
                paths << session.workPath(name + ".txt");
                ScratchSession::writeFile(paths.last(), apatiteSample(name.toLatin1(), name.mid(5).toInt()));
                continue;
            }
            paths << copyOf(fixturePath("detrital/" + name + ".txt"), name + ".txt");
            if (name == "river") copyOf(fixturePath("detrital/riverHy.txt"), "riverHy.txt");
        }
        return paths;
    }

    // What the project dialog offers: its two lists and whether predictions
    // of the ignored samples can be asked for.
    static QString projectOffer(const ProjectDialog *p)
    {
        const auto names = [](const QListWidget *list) {
            QStringList out;
            for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
            return out.join(", ");
        };
        return QString("use: %1; ignore: %2; predictions of ignored samples %3")
            .arg(names(p->projectA), names(p->projectB), p->PredcheckBox->isCheckable() ? "offered" : "not offered");
    }

    // File > Open of `paths` and Finish: what the project dialog offers and
    // what comes of OK (the data taken or not, the warnings, a quit). OK is
    // pressed only when the dialog offers `expected` (or for any offer when
    // it is empty); another offer ends the opening with Cancel instead.
    QString openingOutcome(MainWindow &w, ScriptedPrompts &prompts, const QStringList &paths,
                           const QString &expected = QString())
    {
        prompts.acceptUnscriptedMessages = true;
        const int earlierWarnings = prompts.count("warning");
        QString offered;
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, paths); });
        WhenShown<ProjectDialog> project([&](ProjectDialog *p) {
            offered = projectOffer(p);
            if (expected.isEmpty() || offered == expected) {
                okClicks(p->buttonBox);
                return;
            }
            p->reject();
            QTimer::singleShot(0, &w, [&w] { w.MyMopenfilesDialog->reject(); });
        });
        w.openAction->trigger();
        const MopenfilesDialog *taken = w.MyMopenfilesDialog && w.MyMopenfilesDialog->OKed ? w.MyMopenfilesDialog : nullptr;
        return offered + (taken ? QString(" -> %1 files taken").arg(taken->Nfiles) : QString(" -> not taken")) +
               QString(", %1 warning(s)").arg(prompts.count("warning") - earlierWarnings) +
               (w.QUIT_SENT ? ", quitting" : "");
    }

    // The example sample with these constraint lines in place of its box.
    QString reviewedSample(const QStringList &constraints)
    {
        QByteArray text = DataPathSession::read(examplePath());
        const int box = text.indexOf("\n15 5 20.0 20.0\n");
        const int count = text.indexOf('\n') + 1;
        if (box < 0 || text.indexOf("\n", count) < 0) qFatal("the example sample changed");
        const int line3 = text.indexOf('\n', count) + 1;
        text.replace(box + 1, QByteArray("15 5 20.0 20.0").size(), constraints.join('\n').toLatin1());
        text.replace(line3, 1, QByteArray::number(constraints.size()));
        const QString path = session.workPath("S12.txt");
        DataPathSession::write(path, text);
        return path;
    }

    static QList<QLineEdit *> constraintFields(const ThermalHistorySDialog *s)
    {
        return {s->ui->TimeMinlineEdit,  s->ui->TimeMaxlineEdit,  s->ui->TempMinlineEdit,
                s->ui->TempMaxlineEdit, s->ui->PTempMinlineEdit, s->ui->PTempMaxlineEdit};
    }

    static QStringList constraintTexts(const ThermalHistorySDialog *s)
    {
        QStringList texts;
        for (const QLineEdit *field : constraintFields(s)) texts << field->text();
        return texts;
    }

    // What the sample settings start from: kinetic parameter and value,
    // model, initial length, the box and the present day.
    static QStringList settingsState(const ThermalHistorySDialog *s)
    {
        QStringList kinds;
        for (const QCheckBox *b : {s->ui->DparcheckBox, s->ui->ClWtcheckBox, s->ui->ClApcheckBox,
                                   s->ui->OHApcheckBox, s->ui->Rmr0checkBox, s->ui->EffClcheckBox})
            if (b->isChecked()) kinds << b->text();
        const QStringList c = constraintTexts(s);
        return {"kinetic " + kinds.join(", ") + " " + s->ui->KinParlineEdit->text() + " +- " +
                    s->ui->KinParErrlineEdit->text(),
                "model " + s->ui->AnnealcomboBox->currentText(),
                "initial length " + s->ui->InitialLengthlineEdit->text() +
                    (s->ui->CalcInitialLengthcheckBox->isChecked() ? " calculated" : ""),
                QString("box %1").arg(s->ui->ConstraincheckBox->isChecked() ? "on" : "off"),
                "box " + c.mid(0, 4).join(' '),
                QString("present day %1").arg(s->ui->PTempConstraincheckBox->isChecked() ? "on" : "off"),
                "present day " + c.mid(4, 2).join(' '), s->ui->Helabel->text()};
    }

    // Build New with no data on any sheet: the sample settings it opens.
    QStringList newSampleSettings(MainWindow &w)
    {
        QStringList state;
        WhenShown<CountsDialog> counts([](CountsDialog *c) { c->NoDataradioButton->click(); });
        WhenShown<LengthsDialog> lengthSheet([](LengthsDialog *l) { l->NoDataradioButton->click(); });
        WhenShown<HeDialog> heSheet([](HeDialog *h) { h->NoDataradioButton->click(); });
        WhenShown<VitriniteDialog> vrSheet([](VitriniteDialog *v) { v->NoDataradioButton->click(); });
        WhenShown<ThermalHistorySDialog> settings([&](ThermalHistorySDialog *s) {
            state = settingsState(s);
            s->ui->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        w.BuildAction->trigger();
        if (!settings.answered) qWarning("Build New did not reach the sample settings");
        return state;
    }

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init()
    {
        session.freshWorkingDirectory();
        DataPathSession::resetRunState();
    }
    void cleanup() { DataPathSession::resetRunState(); }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    // File > Open, Finish: the log summarises the sample; the prior, then the
    // MCMC settings, open the way to Run.
    void openingASampleLeadsToTheRun()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        const QString rock = copyOf(examplePath(), "S12.txt");
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, {rock}); });
        w.openAction->trigger();
        QVERIFY(input.answered);
        QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->OKed);
        const QString log = w.textEdit->toPlainText();
        QVERIFY(log.contains("-------- File 1 --------------\n" + rock + "\nFT central age 69.62 MTL 14.10 SD 1.50"));
        QVERIFY(w.MyMopenfilesDialog->MyRunNameDialog->isVisible());
        QVERIFY(!w.runMenu->isEnabled());
        QVERIFY(!w.RunAction->isEnabled());
        QVERIFY(w.ThermalHistPAction->isEnabled());
        QVERIFY(w.SingleTtAction->isEnabled());
        QCOMPARE(PredictIgnoredAtEnd, 0);

        w.ThermalHistPAction->trigger();
        QCOMPARE(w.NFILES, 1);
        QCOMPARE(w.TimeMaxTt, 105.0);
        QVERIFY(w.runMenu->isEnabled());
        QVERIFY(w.setRunAction->isEnabled());
        QCOMPARE(w.recentFiles.value(0), rock);
        w.setRunAction->trigger();
        QVERIFY(w.RunAction->isEnabled());
    }

    // Run pressed while the run-name dialog still asks waits for the answer
    // (it went ahead as "Corvane" before): OK runs under the typed name,
    // Cancel under the name of a run without one. Run pressed again during
    // the wait starts nothing more.
    void runWaitsForTheRunNameStillAsked_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("saved");
        QTest::newRow("OK") << "OK" << "Ridge A.txt";
        QTest::newRow("Cancel") << "Cancel" << "Corvane.txt";
    }

    void runWaitsForTheRunNameStillAsked()
    {
        QFETCH(QString, button);
        QFETCH(QString, saved);
        MainWindow w;
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        const QString rock = copyOf(examplePath(), "S12.txt");
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, {rock}); });
        w.openAction->trigger();
        QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->OKed);
        w.ThermalHistPAction->trigger();
        okClicks(w.MyThermalHistoryPDialog->findChild<QDialogButtonBox *>("buttonBox"));
        w.setRunAction->trigger();
        QVERIFY(w.MyMCMCDialog);
        w.MyMCMCDialog->BurninlineEdit->setText("5");
        w.MyMCMCDialog->PostBurninlineEdit->setText("5");
        w.MyMCMCDialog->ThinninglineEdit->setText("1");
        QPointer<RunNameDialog> asking = w.MyMopenfilesDialog->MyRunNameDialog;
        QVERIFY(asking && asking->isVisible());

        prompts.answerDialogBy([&w, button](QDialog *dialog) {
            auto *name = qobject_cast<RunNameDialog *>(dialog);
            QVERIFY(name);
            name->TitlelineEdit->setText("Ridge A");
            w.RunAction->trigger();
            name->buttonBox->button(button == "OK" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        w.RunAction->trigger();
        QVERIFY(prompts.allAnswered());
        QVERIFY(asking && !asking->isVisible());
        QCOMPARE(w.textEdit->toPlainText().count("Running...."), 1);
        QVERIFY(QFile::exists(session.workPath(saved)));
        const QStringList outputs = QDir(session.workPath(QString())).entryList({"*.txt"});
        QVERIFY2(outputs.filter(QRegularExpression("^(Corvane|Ridge A)\\.txt$")).size() == 1,
                 qPrintable(outputs.join(", ")));
    }

    // A cancelled file chooser keeps the input dialog and the wait; Cancel
    // ends both. The next Open dismantles the cancelled dialog and the
    // per-sample entries of the last run.
    void cancelAndTheNextOpening()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        bool stillWaiting = false;
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) {
            prompts.answerOpenFiles({});
            d->OpenNextButton->click();
            QVERIFY(d->CANCELLED && d->isVisible());
            QTimer::singleShot(0, d, [&stillWaiting, d] {
                stillWaiting = d->isVisible();
                d->CancelButton->click();
            });
        });
        w.Mopen();
        QVERIFY(stillWaiting);
        QPointer<MopenfilesDialog> cancelled = w.MyMopenfilesDialog;
        QVERIFY(cancelled && cancelled->CANCELLED);
        QVERIFY(!cancelled->MyRunNameDialog);

        auto *perSample = new QAction("S12.txt", &w);
        w.plotLLSubMenui->addAction(perSample);
        w.PlotActionIndL[0] = perSample;
        w.ALREADYRUN = w.OUTPUTSAVE = true;
        w.plotActionTtLL->setEnabled(true);
        w.plotLLSubMenui->setEnabled(true);
        WhenShown<MopenfilesDialog> next([](MopenfilesDialog *d) { d->reject(); });
        w.Mopen();
        QVERIFY(cancelled.isNull());
        QVERIFY(w.plotLLSubMenui->actions().isEmpty());
        QVERIFY(!w.PlotActionIndL[0]);
        QVERIFY(!w.ALREADYRUN && !w.OUTPUTSAVE);
        QVERIFY(!w.plotActionTtLL->isEnabled());
        QVERIFY(!w.plotLLSubMenui->isEnabled());
    }

    // Review: the count and length sheets show the file's grains and
    // lengths, the helium and vitrinite sheets that the sample has none of
    // their data; the sample settings show the file's settings and save the
    // sample.
    void reviewLeadsThroughTheSheetsToTheSampleSettings()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        const QString rock = copyOf(examplePath(), "S12.txt");
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, {rock}); });
        QString grains, lengths, cut, sheetMTL, sheetAge;
        WhenShown<CountsDialog> counts([&](CountsDialog *c) {
            grains = c->text(0, 0) + " " + c->text(0, 1) + " / " + c->text(1, 0) + " " + c->text(1, 1);
            // The sheet's own central age of the grains, or the file's when it has computed none.
            sheetAge = QString::number(c->central_age > 0 ? c->central_age : 69.62f, 'f', 2);
            okClicks(c->buttonBox);
        });
        QString refusal, typedBack;
        bool heldBack = false;
        WhenShown<LengthsDialog> lengthSheet([&](LengthsDialog *l) {
            lengths = QString("%1 %2 %3 (%4)").arg(l->text(0, 0), l->text(1, 0), l->text(2, 0)).arg(l->NLengths);
            // Edit > Cut reaches the length sheet, once.
            QApplication::clipboard()->clear();
            l->LengthTableWidget->setCurrentCell(2, 0);
            w.cutAction->trigger();
            cut = QApplication::clipboard()->text().trimmed() + " cut, left \"" + l->text(2, 0) + "\"";
            // The track left without its length holds OK back, and the hint names it.
            heldBack = !l->buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
            refusal = l->findChild<QLabel *>("okHint")->text();
            // The length pasted back, it saves.
            l->LengthTableWidget->setCurrentCell(2, 0);
            w.pasteAction->trigger();
            typedBack = l->text(2, 0);
            QPointer<LengthsDialog> sheet = l;
            okClicks(l->buttonBox);
            // The mean of the lengths as saved.
            QVERIFY(sheet);
            sheetMTL = QString::number(sheet->MTL, 'f', 2);
        });
        bool noHelium = false, noVitrinite = false;
        WhenShown<HeDialog> heSheet([&](HeDialog *h) {
            noHelium = h->NoDataradioButton->isChecked() && h->SampleID->text() == "S12_EDM";
            okClicks(h->buttonBox);
        });
        WhenShown<VitriniteDialog> vrSheet([&](VitriniteDialog *v) {
            noVitrinite = v->NoDataradioButton->isChecked() && v->SampleID->text() == "S12_EDM";
            okClicks(v->buttonBox);
        });
        QString settingsShown;
        const QString saved = session.workPath("S12_saved.txt");
        WhenShown<ThermalHistorySDialog> settings([&](ThermalHistorySDialog *s) {
            settingsShown = QStringList({s->ui->OldestAgePlineEdit->text(), s->ui->AnnealcomboBox->currentText(),
                                         s->ui->KinParlineEdit->text(),
                                         s->ui->TimeMinlineEdit->text(), s->ui->TempMinlineEdit->text(),
                                         s->ui->MTLlineEdit->text(), s->ui->InitialLengthlineEdit->text()})
                                .join(" | ");
            prompts.answerSaveFile(saved);
            s->ui->SavepushButton->click();
        });
        w.reviewAction->trigger();

        QCOMPARE(grains, QString("10 25 / 12 30"));
        // Reviewing checks the composition bins and shows the tracks in the
        // order the file saved them (their compositions 0.4, 0.5, 0.45).
        QCOMPARE(lengths, QString("14.0 13.5 12.2 (3)"));
        QCOMPARE(cut, QString("12.2 cut, left \"\""));
        QVERIFY(noHelium && noVitrinite);
        // The length sheet's own mean (of its projected lengths) reaches the settings.
        // The reviewed file's own settings, as it writes them.
        QCOMPARE(settingsShown, sheetAge + " | Ketcham et al 2007 | 0.45 | 15 | 20.0 | " + sheetMTL + " | 16.3");
        // The cut left track 3 with its angle and composition but no length:
        // the sheet names it rather than write its angle where the length stands.
        QVERIFY(heldBack);
        QVERIFY2(refusal.contains("row 3, Length (microns): empty"), qPrintable(refusal));
        QCOMPARE(typedBack, QString("12.2"));
        QVERIFY(w.MyThermalHistorySDialog->SAVEed);
        QVERIFY(QFile::exists(saved));
        QFile savedFile(saved);
        QVERIFY(savedFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> savedLines = savedFile.readAll().split('\n');
        QCOMPARE(savedLines.value(4), QByteArray("3 0.45 0.1"));
        QCOMPARE(savedLines.value(9), QByteArray("15 5 20.0 20.0"));
        QCOMPARE(w.curFile, saved);
        QVERIFY(w.INDTHERMALDONE && w.FTAGEDONE && w.LENGTHSDONE && w.HEDONE && w.VRDONE);
        QVERIFY(!w.REVIEW);
        QCOMPARE(ReviewMyDir, session.workPath());
    }

    // A review writes back the constraint lines the file holds, as it holds
    // them: a temperature range past its mean (reaching below 0 C, which the
    // run reads) is shown and saved as read, however focus and Tab pass
    // over the fields, not cut to the mean.
    void reviewWritesItsRangesBackAsRead_data()
    {
        QTest::addColumn<QStringList>("constraints");
        QTest::addColumn<QStringList>("shown"); // box time, range, temperature, range; present day, range
        QTest::newRow("box and present day") << QStringList{"15 5 10.0 20.0", "5 10"}
                                             << QStringList{"15", "5", "10.0", "20.0", "5", "10"};
        QTest::newRow("present day alone") << QStringList{"5 10"} << QStringList{"", "", "", "", "5", "10"};
    }

    void reviewWritesItsRangesBackAsRead()
    {
        QFETCH(QStringList, constraints);
        MainWindow w;
        ScriptedPrompts prompts;
        const QString rock = reviewedSample(constraints);
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, {rock}); });
        WhenShown<CountsDialog> counts([](CountsDialog *c) { okClicks(c->buttonBox); });
        WhenShown<LengthsDialog> lengthSheet([](LengthsDialog *l) { okClicks(l->buttonBox); });
        WhenShown<HeDialog> heSheet([](HeDialog *h) { okClicks(h->buttonBox); });
        WhenShown<VitriniteDialog> vrSheet([](VitriniteDialog *v) { okClicks(v->buttonBox); });
        QStringList shown, afterTabs;
        bool saveOffered = false;
        const QString saved = session.workPath("S12_saved.txt");
        WhenShown<ThermalHistorySDialog> settings([&](ThermalHistorySDialog *s) {
            shown = constraintTexts(s);
            QApplication::setActiveWindow(s);
            for (QLineEdit *field : constraintFields(s)) {
                QTest::mouseClick(field, Qt::LeftButton);
                QTest::keyClick(field, Qt::Key_Tab);
            }
            afterTabs = constraintTexts(s);
            saveOffered = s->ui->SavepushButton->isEnabled();
            prompts.answerSaveFile(saved);
            s->ui->SavepushButton->click();
        });
        w.reviewAction->trigger();
        QTEST(shown, "shown");
        QTEST(afterTabs, "shown");
        QVERIFY(saveOffered);
        QVERIFY(w.MyThermalHistorySDialog && w.MyThermalHistorySDialog->SAVEed);
        const QList<QByteArray> read = DataPathSession::read(rock).split('\n');
        const QList<QByteArray> written = DataPathSession::read(saved).split('\n');
        QCOMPARE(written.value(2).split(' ').value(0), QByteArray::number(constraints.size()));
        QCOMPARE(written.mid(9, constraints.size()), read.mid(9, constraints.size()));
    }

    // A review saved without an edit keeps every digit of its zeta and rho-d,
    // its kinetic line, its constraint box and its He analysis's ejection
    // distance, D0 and Ea, however many the file gives.
    void reviewWritesItsDigitsBack()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        const QByteArray box = "15.125 5.0625 20.25 20.0";
        QByteArray text = DataPathSession::read(reviewedSample({box}));
        text.replace("\n3 0.45 0.1\n", "\n3 0.4512345 0.1012345\n");
        text.replace(" 2 350 1e+06 2000\n", " 2 350.12345 1.2345678e+06 2000\n");
        const QByteArray mineral = "A 18.01234 0.0051234 138400.5 0 2 0";
        text += "1\n0\n5000 0.2 0.3 0 100.0123 8 60 0 0\n" + mineral + "\n";
        const QString rock = session.workPath("S12.txt");
        DataPathSession::write(rock, text);
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, {rock}); });
        WhenShown<CountsDialog> counts([](CountsDialog *c) { okClicks(c->buttonBox); });
        WhenShown<LengthsDialog> lengthSheet([](LengthsDialog *l) { okClicks(l->buttonBox); });
        WhenShown<HeDialog> heSheet([](HeDialog *h) { okClicks(h->buttonBox); });
        WhenShown<VitriniteDialog> vrSheet([](VitriniteDialog *v) { okClicks(v->buttonBox); });
        const QString saved = session.workPath("S12_saved.txt");
        QString held;
        WhenShown<ThermalHistorySDialog> settings([&](ThermalHistorySDialog *s) {
            if (!s->ui->SavepushButton->isEnabled()) {
                held = s->ui->buttonBox->button(QDialogButtonBox::Ok)->toolTip();
                s->ui->buttonBox->button(QDialogButtonBox::Cancel)->click();
                return;
            }
            prompts.answerSaveFile(saved);
            s->ui->SavepushButton->click();
        });
        w.reviewAction->trigger();
        QCOMPARE(held, QString());
        QVERIFY(w.MyThermalHistorySDialog && w.MyThermalHistorySDialog->SAVEed);
        const QList<QByteArray> written = DataPathSession::read(saved).split('\n');
        QCOMPARE(written.value(2).split(' ').value(4).toDouble(), 1.2345678e+06);
        QCOMPARE(written.value(2).split(' ').value(3), QByteArray("350.12345"));
        QCOMPARE(written.value(2).split(' ').value(5), QByteArray("2000"));
        QCOMPARE(written.value(9), box);
        QCOMPARE(written.value(4), QByteArray("3 0.4512345 0.1012345"));
        QVERIFY2(written.contains(mineral), DataPathSession::read(saved).constData());
    }

    // A sample built with Build New starts from the settings' defaults:
    // nothing of a file reviewed before (its kinetic value, its box, its
    // present day) reaches its sample settings, whether that review was
    // saved or left with Cancel on the way. The same sheets in a window that
    // reviewed nothing give the defaults.
    void aNewSampleStartsFromTheDefaultSettings_data()
    {
        QTest::addColumn<QString>("reviewEnds");
        QTest::newRow("review saved") << "saved";
        QTest::newRow("review left with Cancel on the He sheet") << "He sheet cancelled";
        QTest::newRow("review left with Cancel on the sample settings") << "settings cancelled";
    }

    void aNewSampleStartsFromTheDefaultSettings()
    {
        QFETCH(QString, reviewEnds);
        QStringList defaults;
        {
            MainWindow fresh;
            defaults = newSampleSettings(fresh);
        }
        QVERIFY(!defaults.isEmpty());
        MainWindow w;
        ScriptedPrompts prompts;
        const QString rock = reviewedSample({"15 5 10.0 20.0", "5 10"});
        QString reviewedSettings;
        {
            WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, {rock}); });
            WhenShown<CountsDialog> counts([](CountsDialog *c) { okClicks(c->buttonBox); });
            WhenShown<LengthsDialog> lengthSheet([](LengthsDialog *l) { okClicks(l->buttonBox); });
            WhenShown<HeDialog> heSheet([&](HeDialog *h) {
                if (reviewEnds == "He sheet cancelled")
                    h->buttonBox->button(QDialogButtonBox::Cancel)->click();
                else
                    okClicks(h->buttonBox);
            });
            WhenShown<VitriniteDialog> vrSheet([](VitriniteDialog *v) { okClicks(v->buttonBox); });
            WhenShown<ThermalHistorySDialog> settings([&](ThermalHistorySDialog *s) {
                reviewedSettings = settingsState(s).join(" | ");
                if (reviewEnds == "saved") {
                    prompts.answerSaveFile(session.workPath("S12_saved.txt"));
                    s->ui->SavepushButton->click();
                } else {
                    s->ui->buttonBox->button(QDialogButtonBox::Cancel)->click();
                }
            });
            w.reviewAction->trigger();
        }
        if (reviewEnds != "He sheet cancelled")
            QVERIFY2(reviewedSettings.contains("0.45 +- 0.1") && reviewedSettings.contains("box 15 5 10.0 20.0") &&
                         reviewedSettings.contains("present day 5 10"),
                     qPrintable(reviewedSettings));
        QCOMPARE(newSampleSettings(w), defaults);
    }

    // A detrital sample opened alone: the user is asked for the number of
    // placeholder samples over the catchment (350 to 2150 m here); they are
    // written beside it and the program ends through its normal close. The
    // set-up reads the new files with the detrital sample as a profile.
    void aDetritalSampleAloneGetsAPlaceholderProfile()
    {
        auto w = std::make_unique<MainWindow>();
        ScriptedPrompts prompts;
        const QString river = copyOf(fixturePath("detrital/river.txt"), "river.txt");
        ScratchSession::writeFile(session.workPath("riverHy.txt"), "2 0\n0.0 350\n1.0 2150\n");
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, {river}); });
        QStringList labels;
        WhenShown<DetritalInputs_Dialog> question([&](DetritalInputs_Dialog *q) {
            labels << q->label->text();
            q->spinBox->setValue(7);
            labels << q->label->text();
            prompts.answerInformation();
            okClicks(q->OKpushButton);
        });
        w->Mopen();
        QCOMPARE(labels, QStringList({"Elevation Range =  350 to 2150 Interval : 200 m",
                                      "Elevation Range =  350 to 2150 Interval : 300 m"}));
        QVERIFY(prompts.lastMessage("information").contains("7 placeholder samples written beside it"));
        QCOMPARE(w->QUIT_SENT, 1);
        w.reset(); // the normal close's clean-up runs
        QVERIFY(!QFile::exists(ScratchSession::workingFile("CorvaneCRASH")));
        QVERIFY(QFile::exists(session.optionsFile()));

        QStringList profile{session.workPath("river2150_TOP.txt")};
        for (int z = 2150; z >= 350; z -= 300) profile << session.workPath(QString("riverDummy%1.txt").arg(z));
        profile << session.workPath("river350_BASE.txt") << river;
        QByteArray list;
        for (const QString &p : profile) list += p.toLocal8Bit() + "\n";
        ScratchSession::writeFile(session.workPath("TRACKMCMCFILES.txt"), list);
        QByteArray dir = (session.workPath() + "/").toLocal8Bit();
        double span = 0;
        int hier = 0;
        DataPathSession::resetRunState();
        QVERIFY2(setup(profile.size(), &span, &hier, dir.size(), dir.data()) >= 0, SetupMessage);
        QCOMPARE(HaveDetrital, profile.size());
        QCOMPARE(Depth[0], 2250.0f);
        QCOMPARE(Depth[8], 250.0f);
        for (int s = 0; s < 9; ++s) QCOMPARE(DummySample[s], 1);
    }

    // Cancel writes nothing and returns to the main window.
    void cancellingThePlaceholderQuestionWritesNothing()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        const QString river = copyOf(fixturePath("detrital/river.txt"), "river.txt");
        copyOf(fixturePath("detrital/riverHy.txt"), "riverHy.txt");
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, {river}); });
        WhenShown<DetritalInputs_Dialog> question([](DetritalInputs_Dialog *q) { q->reject(); });
        w.Mopen();
        QVERIFY(question.answered);
        QCOMPARE(w.QUIT_SENT, 0);
        QVERIFY(w.MyMopenfilesDialog->CANCELLED);
        QVERIFY(!w.MyMopenfilesDialog->isVisible());
        QVERIFY(w.textEdit->toPlainText().contains("No placeholder files were written."));
        QCOMPARE(QDir(session.workPath()).entryList({"river*"}), QStringList({"river.txt", "riverHy.txt"}));
    }

    // The prior dialog offers the prior written last only for the data it
    // was written for: the same files opened again keep it; other data get
    // their own defaults (a 0.5 +- 0.5 Ma box from luminescence data hid the
    // 70 Ma detrital ages), until OK writes theirs.
    void thePriorFollowsTheOpenedData()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        const QString rock = copyOf(examplePath(), "S12.txt");
        const auto timeBox = [&w] {
            QWidget *d = w.MyThermalHistoryPDialog;
            return d->findChild<QLineEdit *>("TimeMinlineEdit")->text() + " " +
                   d->findChild<QLineEdit *>("TimeMaxlineEdit")->text();
        };
        const auto typeTimeBoxAndOk = [&w](const QString &text) {
            QWidget *d = w.MyThermalHistoryPDialog;
            for (const char *name : {"TimeMinlineEdit", "TimeMaxlineEdit"})
                d->findChild<QLineEdit *>(name)->setText(text);
            okClicks(d->findChild<QDialogButtonBox *>("buttonBox"));
        };
        const auto openData = [&](const QStringList &paths) {
            WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, paths); });
            WhenShown<ProjectDialog> project([](ProjectDialog *p) { okClicks(p->buttonBox); });
            w.openAction->trigger();
            QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->OKed);
        };

        openData({rock});
        w.ThermalHistPAction->trigger();
        QCOMPARE(timeBox(), QString("105.00 105.00"));
        typeTimeBoxAndOk("0.5");
        openData({rock});
        w.ThermalHistPAction->trigger();
        QCOMPARE(timeBox(), QString("0.5 0.5"));

        QStringList detrital;
        for (const char *name : {"dummy_top", "profile_real", "dummy_mid", "dummy_base", "river", "riverHy"})
            detrital << copyOf(fixturePath(QString("detrital/%1.txt").arg(name)), QString("%1.txt").arg(name));
        detrital.removeLast();
        openData(detrital);
        QCOMPARE(w.MyMopenfilesDialog->TimeMaxTt, 80.0);
        w.ThermalHistPAction->trigger();
        QCOMPARE(timeBox(), QString("80.00 80.00"));
        QVERIFY(w.textEdit->toPlainText().contains("The prior of the earlier data files is not offered for these"));
        QCOMPARE(w.MyThermalHistoryPDialog->findChild<QLabel *>("label_30")->text(),
                 QString("Elevation difference = 1700.0 m 1400.0 m "));
        // Cancel writes nothing: the prior of the first data stays theirs.
        w.MyThermalHistoryPDialog->reject();
        w.ThermalHistPAction->trigger();
        QCOMPARE(timeBox(), QString("80.00 80.00"));
        typeTimeBoxAndOk("75");
        w.ThermalHistPAction->trigger();
        QCOMPARE(timeBox(), QString("75 75"));
    }

    // File > Open again while the project dialog of the last opening waits
    // for its answer: that opening ends, and the new one is assembled.
    void openingAgainWhileTheProjectDialogWaits()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        QStringList detrital;
        for (const char *name : {"dummy_top", "profile_real", "dummy_mid", "dummy_base", "river", "riverHy"})
            detrital << copyOf(fixturePath(QString("detrital/%1.txt").arg(name)), QString("%1.txt").arg(name));
        detrital.removeLast();
        WhenShown<MopenfilesDialog> first([&](MopenfilesDialog *d) { openAndFinish(d, prompts, detrital); });
        WhenShown<ProjectDialog> firstProject([&](ProjectDialog *) {
            WhenShown<MopenfilesDialog> second([&](MopenfilesDialog *d) { openAndFinish(d, prompts, detrital); });
            WhenShown<ProjectDialog> secondProject([](ProjectDialog *p) { okClicks(p->buttonBox); });
            w.openAction->trigger();
            QVERIFY(second.answered && secondProject.answered);
        });
        w.openAction->trigger();
        QVERIFY(firstProject.answered);
        QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->OKed);
        QCOMPARE(w.MyMopenfilesDialog->Nfiles, 5);
    }

    // Data opened again, in any order after other data, are offered and
    // taken as at the program's first opening: no choice of the earlier
    // opening (the detrital river left out of the profile, the detrital
    // data found by its data check) is offered as this one's.
    void reopeningStartsAsTheFirstOpening_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("then");
        const QStringList detrital{"dummy_top", "profile_real", "dummy_mid", "dummy_base", "river"};
        const QStringList profile{"ridge1200", "ridge400"};
        QTest::newRow("the detrital set again") << detrital << detrital;
        QTest::newRow("a profile after the detrital set") << detrital << profile;
        QTest::newRow("the detrital set after a profile") << profile << detrital;
    }

    void reopeningStartsAsTheFirstOpening()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, then);
        QString fresh;
        {
            MainWindow w;
            ScriptedPrompts prompts;
            fresh = openingOutcome(w, prompts, dataFiles(then));
        }
        QVERIFY2(fresh.contains(QString("-> %1 files taken, 0 warning(s)").arg(then.size())), qPrintable(fresh));
        DataPathSession::resetRunState();
        MainWindow w;
        ScriptedPrompts prompts;
        QVERIFY(openingOutcome(w, prompts, dataFiles(first)).contains("files taken"));
        const QString expectedOffer = fresh.section(" -> ", 0, 0);
        QCOMPARE(openingOutcome(w, prompts, dataFiles(then), expectedOffer), fresh);
    }

    // A detrital run with one sample used for the inversion: OK is refused
    // with the reason, under a title that says what it is about, and the
    // project dialog comes back with the choice; the session goes on, and
    // the choice mended is taken.
    void aDetritalRunWithOneUsedSampleIsRefusedAndTheChoiceKept()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        const QStringList detrital = dataFiles({"dummy_top", "profile_real", "dummy_mid", "dummy_base", "river"});
        const auto moveOver = [](ProjectListWidget *from, QToolButton *arrow, const QString &name) {
            const QList<QListWidgetItem *> found = from->findItems(name, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            from->setCurrentItem(found.first());
            arrow->click();
        };
        QString offeredAgain;
        std::unique_ptr<WhenShown<ProjectDialog>> again;
        WhenShown<MopenfilesDialog> input([&](MopenfilesDialog *d) { openAndFinish(d, prompts, detrital); });
        WhenShown<ProjectDialog> project([&](ProjectDialog *p) {
            again = std::make_unique<WhenShown<ProjectDialog>>([&](ProjectDialog *shownAgain) {
                offeredAgain = projectOffer(shownAgain);
                moveOver(shownAgain->projectB, shownAgain->leftButton, "profile_real.txt");
                okClicks(shownAgain->buttonBox);
            });
            moveOver(p->projectA, p->rightButton, "profile_real.txt");
            prompts.answerWarning();
            okClicks(p->buttonBox);
        });
        w.openAction->trigger();
        QVERIFY(again && again->answered);
        QCOMPARE(offeredAgain, QString("use: river.txt; ignore: dummy_top.txt, dummy_mid.txt, dummy_base.txt, "
                                       "profile_real.txt; predictions of ignored samples not offered"));
        const QStringList warnings = prompts.messages("warning");
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith("Samples for the inversion|Only one sample is marked \"Use for Inversion\", "
                                        "but river.txt holds detrital data"),
                 qPrintable(warnings[0]));
        QCOMPARE(w.QUIT_SENT, 0);
        QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->OKed);
        QCOMPARE(w.MyMopenfilesDialog->Nfiles, 5);
    }

    void lengthSheetEditForwarding()
    {
        MainWindow w;
        auto *sheet = new LengthsDialog(&w, 0, false, false, false, -1);
        w.MyLengthsDialog = sheet;
        sheet->setFormula(0, 0, "14.5");
        sheet->LengthTableWidget->setCurrentCell(0, 0);
        sheet->CANCELLED = true; // a cancelled sheet gets nothing
        QApplication::clipboard()->setText("kept");
        w.Mcut1();
        w.Mdel1();
        QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
        QCOMPARE(sheet->text(0, 0), QString("14.5"));
        sheet->CANCELLED = false;
        w.Mcopy1();
        QCOMPARE(QApplication::clipboard()->text().trimmed(), QString("14.5"));
        w.Mdel1();
        QVERIFY(sheet->text(0, 0).isEmpty());
        w.Mpaste1();
    }
};

QTEST_MAIN(CorvaneDataPathTest)
#include "test_corvane_data_path.moc"
