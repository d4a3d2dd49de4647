// The end of a session: the working files of the exit's list go and nothing
// else; the last run's leftovers move into the output directory and its
// outputs are saved there once more; a copy that fails keeps its source.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QWindow>
#include <QtTest>

#include <memory>

#include "../../src/app/ui_detrital_inputs_dialog.h"
#include "../../src/app/ui_plotoptionsdialog.h"
#include "../../src/app/ui_project_dialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "../../src/sheets/ui_countresample.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/shell/ui_syntheticdialog.h"
#include "../common/gui/user_typing.h"
#include "axisdialog.h"
#include "checked_file.h"
#include "countresample.h"
#include "countsdialog.h"
#include "detrital_dialogs.h"
#include "hedialog.h"
#include "heg2015dialog.h"
#include "mcmcdialog.h"
#include "mcmcdialogpost.h"
#include "plotoptionsdialog.h"
#include "project_dialog.h"
#include "run_name_dialog.h"
#include "samplesettingsdialog.h"
#include "syntheticdialog.h"
#include "thermalhistorypdialog.h"
#include "run_test_support.h"
#include "scripted_prompts.h"
#include "unsaved_input.h"
#include "working_files.h"
#include "when_shown.h"

class CorvaneExitTest : public RunTestCase
{
    Q_OBJECT

    QStringList filesIn(const QString &dir) const { return QDir(dir).entryList(QDir::Files, QDir::Name); }

    // A run of the example sample named `runName` ("" for none), its outputs
    // those of a small real run.
    void namedRun(MainWindow &w, ScriptedPrompts &prompts, const QString &runName)
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 100, 300, 3);
        w.runData.hasRunNameDialog = !runName.isEmpty();
        w.runData.runName = runName;
        w.runSampler = fixtureSampler(session, "run_one");
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();
    }


    // The forms that stay open beside the main window, by the names of the
    // table below.
    QDialog *newForm(const QString &form)
    {
        const QString dir = session.workPath();
        if (form == "prior")
            return new ThermalHistoryPDialog(nullptr, 0.0f, 100.0, 2, false, dir);
        if (form == "MCMC settings")
            return new MCMCDialog(nullptr, 1, 100.0, false, dir);
        if (form == "MCMC settings after a run")
            return new MCMCDialogPost(nullptr, 1, dir, 0, 0);
        if (form == "sample settings")
            return new ThermalHistorySDialog(nullptr, 95.2f, 14.5f, 1.9f, "Rock A", -100, 0, 2.1f, 0.2f, -100, 16.3f,
                                             0, 0, 1, 0, 0, 0, 0, 0, 1, true, 0, 0, 0, 0, 0, 0, dir, false);
        if (form == "plot options")
            return new PlotOptionsDialog(nullptr, 1, 0, 0, 0, 1, 0, 0, 0);
        if (form == "synthetic data") {
            // The He/Ar row as the box ticked leaves it, ready for a value.
            auto *options = new SynDataOptionsDialog(nullptr);
            options->HeErrorcheckBox->setChecked(true);
            options->SetHe();
            return options;
        }
        if (form == "detrital placeholder samples")
            return new DetritalInputs_Dialog(nullptr, 120.0f, 2450.0f);
        if (form == "G2015 parameters")
            return new HeG2015Dialog(nullptr, "60");
        if (form == "axis scales") {
            bool enabled[4] = {true, false, true, false};
            return new AxisDialog(nullptr, 1, enabled, 0, 100, 10, 0, 0, 0, 0, 200, 20, 0, 0, 0);
        }
        if (form == "count resampling")
            return new CountResample(nullptr);
        if (form == "run name")
            return new RunNameDialog(nullptr, 0, nullptr, nullptr);
        if (form == "profile files") {
            const QString files[] = {dir + "/ridge 12.txt", dir + "/ridge 13.txt"};
            return new ProjectDialog(nullptr, 2, files);
        }
        return new CountsDialog(nullptr, 0, false);
    }

    static QTableWidget *sheetTable(QDialog *form)
    {
        auto *sheet = qobject_cast<CountsDialog *>(form);
        return sheet ? sheet->CountTableWidget : nullptr;
    }

    static QLineEdit *openCellEditor(QTableWidget *table)
    {
        QLineEdit *editor = table->viewport()->findChild<QLineEdit *>();
        return editor && editor->isVisible() ? editor : nullptr;
    }

    // What the form shows in the field typed into: a cell's editor while it
    // is open, else the cell.
    static QString shownText(QDialog *form, const QString &field)
    {
        if (QTableWidget *table = sheetTable(form)) {
            const QLineEdit *editor = openCellEditor(table);
            return editor ? editor->text() : table->item(0, 0)->text();
        }
        if (auto *box = form->findChild<QAbstractSpinBox *>(field))
            return box->text();
        return form->findChild<QLineEdit *>(field)->text();
    }

    // Types text as the user does: into the field over its whole text, or
    // into the sheet's first cell, whose editor the first key opens and
    // which stays open.
    static void typeInto(QDialog *form, const QString &field, const QString &text)
    {
        if (QTableWidget *table = sheetTable(form)) {
            table->setCurrentCell(0, 0);
            QTest::keyClick(table, text.at(0).toLatin1());
            QLineEdit *editor = openCellEditor(table);
            QVERIFY(editor);
            QTest::keyClicks(editor, text.mid(1));
            return;
        }
        // A spin box takes the keys itself, as from the keyboard.
        QWidget *edit = form->findChild<QAbstractSpinBox *>(field);
        if (!edit)
            edit = form->findChild<QLineEdit *>(field);
        QVERIFY2(edit && edit->isEnabled(), qPrintable(field));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    // The user goes through the form without changing a field: a cell's
    // editor opened by F2 on an empty cell, text selected, the cursor moved,
    // Tab (which hands the editor's text back to the sheet).
    static void goThroughWithoutTyping(QDialog *form, const QString &field)
    {
        QWidget *target = form->findChild<QAbstractSpinBox *>(field);
        if (!target)
            target = form->findChild<QLineEdit *>(field);
        if (QTableWidget *table = sheetTable(form)) {
            table->setCurrentCell(0, 0);
            QTest::keyClick(table, Qt::Key_F2);
            target = openCellEditor(table);
            QVERIFY(target);
        }
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_End);
        QTest::keyClick(target, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(target, Qt::Key_Tab);
    }

    // The ways out of Corvane. The frame's close button is clicked in the
    // window, which takes the focus first; the window manager's close request
    // comes with no click into Corvane (a cell editor elsewhere stays open).
    static void quitBy(MainWindow &w, const QString &way)
    {
        if (way == "File > Exit") {
            w.exitAction->trigger();
        } else if (way == "Ctrl+Q") {
            QApplication::setActiveWindow(&w);
            QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        } else if (way == "close button") {
            QApplication::setActiveWindow(&w);
            w.windowHandle()->close();
        } else {
            QCloseEvent request;
            QCoreApplication::sendEvent(&w, &request);
        }
    }
private slots:

    // Without a run: the exit removes the session's own folder with every
    // working file in it; the user's files beside it stay as they were, also
    // those named like working files, and the last run's leftovers land there.
    void exitRemovesOnlyItsOwnWorkingFiles()
    {
        const QStringList users = {"sample1.txt", "notes.txt", "Corvane.run", "CorvaneSummary.txt",
                                   "Corvane_predep.txt", "Corvane_SyntheticData.txt", "MTReRun.txt", "MCMCCOUNTS.txt"};
        for (const QString &name : users) QVERIFY(ScratchSession::writeFile(session.workPath(name), "the user's\n"));
        QString folder;
        {
            MainWindow w;
            folder = MyDir;
            QStringList all = workingFileNames() + exitWorkingFileNames() + exitRunOutputNames();
            all << "MTdataSyn.txt" << "CAge.txt" << "SyntheticData.txt" << "MTReRun.txt" << "MYFileOut.txt"
                << "SyntheticFT0.txt" << "SyntheticHe43_1.txt"
                << "CorvaneSummary.txt.a1B2c3";
            all.removeDuplicates();
            for (const QString &name : all) QVERIFY(ScratchSession::writeFile(folder + '/' + name, "x\n"));
        }
        QVERIFY(!QFile::exists(folder));
        // The detrital resampling log and the synthetic data set are moved,
        // here under the name of a run without a title.
        QStringList expected = users;
        expected << "_DetritalResampler.txt" << "_SyntheticData.txt";
        expected.sort();
        QCOMPARE(filesIn(session.workPath()), expected);
        for (const QString &name : users) QCOMPARE(ScratchSession::readFile(session.workPath(name)), QByteArray("the user's\n"));
    }

    // A run without a name saved into the working directory: its outputs
    // named like working files ("Corvane_SyntheticData.txt") stay at Exit.
    void exitKeepsSavedOutputsNamedLikeWorkingFiles()
    {
        ScriptedPrompts prompts;
        QHash<QString, QByteArray> saved;
        {
            MainWindow w;
            prompts.answerDirectory(session.workPath());
            w.BrowseAction->trigger();
            writeRunInputs(session, {"apatite_ft_sample.txt"});
            setChain(w, 100, 300, 3);
            const auto fixture = fixtureSampler(session, "run_one");
            w.runSampler = [fixture](const SamplerArguments &a) {
                fixture(a);
                ScratchSession::writeFile(ScratchSession::workingFile("SyntheticData.txt"), "synthetic\n");
            };
            prompts.answerDialog({"OK"});
            w.RunAction->trigger();
            for (const QString &name : filesIn(session.workPath())) saved[name] = ScratchSession::readFile(session.workPath(name));
        }
        for (const char *name : {"Corvane.txt", "Corvane.run", "Corvane_tto_fix.txt", "Corvane_SyntheticData.txt"})
            QVERIFY2(saved.contains(name), name);
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            QCOMPARE(ScratchSession::readFile(session.workPath(it.key())), it.value());
    }

    // Exit after a forward evaluation of a drawn history: the evaluation's run
    // file keeps its own name and the inversion's run file stays as it was.
    void exitAfterAForwardRunKeepsTheInversionsRunFile()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        const QString out = session.workPath("data/");
        QByteArray inversion;
        {
            MainWindow w;
            namedRun(w, prompts, "inv");
            inversion = ScratchSession::readFile(out + "inv.run");
            QVERIFY(inversion.startsWith("1\n"));
            // What the drawing window's evaluation does (one forward step), and
            // its save when the main window closes.
            setChain(w, 0, 1, 0);
            ForwardRun = 1;
            w.RunAction->trigger();
            w.OutFileName = "/inv_forward";
            w.fileSaveAs();
            w.OUTPUTSAVE = false;
            ForwardRun = 0;
        }
        QCOMPARE(ScratchSession::readFile(out + "inv.run"), inversion);
        QVERIFY(ScratchSession::readFile(out + "inv_forward.run").contains("\n0 1 0 "));
    }

    // A save that fails on a full output folder at Exit: the outputs stay in
    // the session's folder, the next start there keeps them and says where.
    void unsavedOutputsOutliveTheNextStart()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        QString folder;
        QByteArray summary;
        {
            MainWindow w;
            folder = MyDir;
            namedRun(w, prompts, "R");
            WriteFaults full;
            full.diskSpace = 0;
            full.pathPart = session.workPath("data/").toStdString();
            SetWriteFaults(full);
            prompts.answerQuestion(QMessageBox::Yes); // the first run, saved, is replaced once the user agrees
            w.RunAction->trigger();
            summary = ScratchSession::readFile(folder + "/CorvaneSummary.txt");
            QVERIFY(summary.size() > 5000);
        }
        ClearWriteFaults();
        QVERIFY2(prompts.lastMessage("warning").contains("they stay in " + folder), qPrintable(prompts.lastMessage()));
        prompts.asked.clear();
        MainWindow next;
        // Kept under the name of the copy they were to be.
        QCOMPARE(ScratchSession::readFile(folder + "/R.txt"), summary);
        QVERIFY2(prompts.lastMessage("warning").contains("they are kept in " + folder),
                 qPrintable(prompts.lastMessage("warning")));
        QVERIFY(prompts.lastMessage("warning").contains(folder + "/R.txt (run R, to be saved as "));
        QVERIFY(MyDir != folder);
    }

    // The output directory changed after a titled run: the saved outputs,
    // the run file among them, follow it; the copies the run saved before
    // stay; the working directory is left clean.
    void exitFollowsAChangedOutputDirectory()
    {
        ScriptedPrompts prompts;
        const QString moved = session.workPath("moved");
        QVERIFY(QDir().mkpath(moved));
        {
            MainWindow w;
            namedRun(w, prompts, "R");
            QVERIFY(QFile::exists(session.workPath("data/R.run")));
            QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("SyntheticData.txt"), "synthetic\n"));
            prompts.answerDirectory(moved);
            w.BrowseAction->trigger();
        }
        QCOMPARE(filesIn(moved), QStringList({"R.run", "R.txt", "R_SyntheticData.txt", "R_tto_fix.txt"}));
        QCOMPARE(ScratchSession::readFile(session.workPath("data/R.run")), ScratchSession::readFile(moved + "/R.run"));
        QCOMPARE(ScratchSession::readFile(moved + "/R.txt"),
                 ScratchSession::readFile(QString(TEST_DATA_DIR) + "/results/run_one/CorvaneSummary.txt"));
        QCOMPARE(filesIn(session.workPath()), QStringList());
    }

    // A run without a title keeps the default names, the detrital log's too;
    // the run file is saved with the outputs.
    void exitDefaultNamesAndTheDetritalLog()
    {
        ScriptedPrompts prompts;
        const QString moved = session.workPath("moved");
        QVERIFY(QDir().mkpath(moved));
        {
            MainWindow w;
            namedRun(w, prompts, QString());
            QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("SyntheticData.txt"), "synthetic\n"));
            QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("DetritalResampler.txt"), "log\n"));
            w.outdirectory = moved;
        }
        QVERIFY(QFile::exists(moved + "/Corvane_SyntheticData.txt"));
        QVERIFY(QFile::exists(moved + "/Corvane_DetritalResampler.txt"));
        QVERIFY(QFile::exists(moved + "/Corvane.run"));
        QVERIFY(QFile::exists(session.workPath("data/Corvane.run")));
    }

    // A move whose copy fails is reported and keeps its source (in the
    // session's folder, which stays for it); a run file of the run's name that
    // the session did not write is replaced only after the question.
    void failedMoveKeepsItsSource()
    {
        ScriptedPrompts prompts;
        const QString moved = session.workPath("moved");
        QVERIFY(QDir().mkpath(moved + "/R_SyntheticData.txt")); // a folder in the way
        QVERIFY(ScratchSession::writeFile(moved + "/R.run", "an older run file\n"));
        QString folder;
        {
            MainWindow w;
            folder = MyDir;
            namedRun(w, prompts, "R");
            QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("SyntheticData.txt"), "synthetic\n"));
            w.outdirectory = moved;
            prompts.answerWarning().answerQuestion(QMessageBox::Yes);
        }
        QVERIFY(prompts.lastMessage("warning").contains("R_SyntheticData.txt"));
        QVERIFY(prompts.lastMessage("question").contains(moved + "/R.run"));
        QCOMPARE(ScratchSession::readFile(folder + "/SyntheticData.txt"), QByteArray("synthetic\n"));
        QCOMPARE(ScratchSession::readFile(moved + "/R.run").left(2), QByteArray("1\n"));
    }

    // The detrital log and the synthetic data set that Exit moves out replace
    // a file of their names that this session did not write only when the
    // user agrees, both or neither; kept, they stay in the session's folder,
    // which a later start names.
    void exitAsksBeforeItsLeftoversReplaceAFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("protect");
        QTest::newRow("kept") << int(QMessageBox::No) << false;
        QTest::newRow("write-protected, kept") << int(QMessageBox::No) << true;
        QTest::newRow("replaced") << int(QMessageBox::Yes) << false;
    }
    void exitAsksBeforeItsLeftoversReplaceAFile()
    {
        QFETCH(int, answer);
        QFETCH(bool, protect);
        ScriptedPrompts prompts;
        const QString moved = session.workPath("moved/");
        QVERIFY(QDir().mkpath(moved));
        const QString users = moved + "R_DetritalResampler.txt";
        QVERIFY(ScratchSession::writeFile(users, "the user's own file\n"));
        if (protect) QVERIFY(QFile::setPermissions(users, QFileDevice::ReadOwner));
        QString folder;
        {
            MainWindow w;
            folder = MyDir;
            namedRun(w, prompts, "R");
            QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("SyntheticData.txt"), "synthetic\n"));
            QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("DetritalResampler.txt"), "log\n"));
            w.outdirectory = session.workPath("moved");
            prompts.answerQuestion(QMessageBox::StandardButton(answer));
        }
        const QString question = prompts.lastMessage("question");
        QVERIFY2(question.contains(users + (protect ? " (write-protected)" : "")), qPrintable(question));
        QFile::setPermissions(users, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (answer == QMessageBox::Yes) {
            QCOMPARE(ScratchSession::readFile(users), QByteArray("log\n"));
            QCOMPARE(ScratchSession::readFile(moved + "R_SyntheticData.txt"), QByteArray("synthetic\n"));
            QVERIFY(!QFileInfo::exists(folder));
            return;
        }
        QCOMPARE(ScratchSession::readFile(users), QByteArray("the user's own file\n"));
        QVERIFY(!QFile::exists(moved + "R_SyntheticData.txt"));
        QCOMPARE(ScratchSession::readFile(folder + "/DetritalResampler.txt"), QByteArray("log\n"));
        QCOMPARE(ScratchSession::readFile(folder + "/SyntheticData.txt"), QByteArray("synthetic\n"));
        QVERIFY(QFile::exists(moved + "R.txt"));
        prompts.asked.clear();
        prompts.answerWarning();
        MainWindow next;
        QVERIFY2(prompts.lastMessage("warning").contains("they are kept in " + folder),
                 qPrintable(prompts.lastMessage("warning")));
        QVERIFY(prompts.lastMessage("warning").contains("DetritalResampler.txt"));
    }

    // Closing Corvane (its frame, File > Exit, Ctrl+Q) with a sheet holding
    // values typed and not saved asks first: Cancel keeps the program, the
    // sheet and what was typed; Discard quits. Nothing typed: no question.
    void quittingAsksBeforeTypedValuesAreLost_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer"); // -1: no question expected
        QTest::addColumn<bool>("byExit");
        QTest::newRow("typed, cancel") << true << int(QMessageBox::Cancel) << false;
        QTest::newRow("typed, discard") << true << int(QMessageBox::Discard) << false;
        QTest::newRow("typed, File > Exit, cancel") << true << int(QMessageBox::Cancel) << true;
        QTest::newRow("nothing typed") << false << -1 << false;
    }

    void quittingAsksBeforeTypedValuesAreLost()
    {
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(bool, byExit);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        CountsDialog sheet(nullptr, 0, false);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        if (typed) {
            QTableWidget *table = sheet.CountTableWidget;
            table->setCurrentCell(0, 0);
            QTest::keyClick(table, Qt::Key_1);
            QLineEdit *editor = table->viewport()->findChild<QLineEdit *>();
            QVERIFY(editor);
            QTest::keyClicks(editor, "2");
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the editor hands its text on
            QCOMPARE(sheet.text(0, 0), QString("12"));
        }
        if (answer >= 0)
            prompts.answerQuestion(QMessageBox::StandardButton(answer));
        if (byExit)
            w.exitAction->trigger();
        else
            w.close();
        if (answer < 0) {
            QVERIFY(!w.isVisible());
            QVERIFY(prompts.lastMessage("question").isEmpty());
            return;
        }
        const QString question = prompts.lastMessage("question");
        QVERIFY2(question.contains(sheet.windowTitle()) && question.contains("not saved"), qPrintable(question));
        const bool kept = answer == QMessageBox::Cancel;
        QCOMPARE(w.isVisible(), kept);
        QCOMPARE(sheet.isVisible(), kept);
        QCOMPARE(sheet.text(0, 0), QString("12"));
    }

    // Every form that holds values typed and not saved counts at every way
    // out: the prior and the MCMC settings (before and after a run) open
    // beside the main window, the sample settings, a sheet's cell still in
    // its editor, the plot and synthetic-data options, the G2015 parameters,
    // the axis scales, the count resampling, the run name, the placeholder
    // samples of a detrital sample, also when its number was changed by the
    // arrows or the wheel. Cancel keeps the program, the form and what was
    // typed; Discard then quits. Going through a form without changing a
    // field is no typing: no question.
    void everyWayOutAsksForEveryTypedForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text"); // empty: gone through without typing
        QTest::addColumn<QString>("step"); // a spin box's step instead of typing
        QTest::addColumn<QString>("way");
        const struct {
            const char *form, *field, *text, *step;
        } forms[] = {{"prior", "OffsetRangelineEdit", "77.5", ""},
                     {"MCMC settings", "BurninlineEdit", "1234", ""},
                     {"MCMC settings after a run", "BurninlineEdit", "2345", ""},
                     {"sample settings", "TimeMaxlineEdit", "120", ""},
                     {"count sheet", "", "12", ""},
                     {"plot options", "MinTemplineEdit", "55", ""},
                     {"synthetic data", "HePercentlineEdit", "7.5", ""},
                     {"G2015 parameters", "DxlineEdit", "4e-07", ""},
                     {"axis scales", "XbmaxlineEdit", "150", ""},
                     {"count resampling", "AgelineEdit", "35.2", ""},
                     {"run name", "TitlelineEdit", "ridge", ""},
                     {"detrital placeholder samples", "spinBox", "12", ""},
                     {"detrital placeholder samples", "spinBox", "11", "Up key"}};
        for (const char *way : {"File > Exit", "Ctrl+Q", "close button", "window manager's close request"})
            for (const auto &f : forms)
                QTest::addRow("%s %s, %s", f.form, *f.step ? f.step : "typed", way)
                    << f.form << f.field << f.text << f.step << way;
        // Each way of stepping a spin box, and the digits of its line, count.
        for (const QString &step : spinBoxSteps())
            QTest::addRow("detrital placeholder samples by %s", qPrintable(step))
                << "detrital placeholder samples" << "spinBox"
                << QString(step == "Down key" ? "9" : step == "Page Up" ? "20" : "11")
                << step << "File > Exit";
        for (const auto &f : forms)
            if (!*f.step)
                QTest::addRow("%s gone through, window manager", f.form)
                    << f.form << f.field << QString() << QString() << "window manager's close request";
    }
    void everyWayOutAsksForEveryTypedForm()
    {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, step);
        QFETCH(QString, way);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        std::unique_ptr<QDialog> dialog(newForm(form));
        dialog->show();
        if (text.isEmpty()) {
            goThroughWithoutTyping(dialog.get(), field);
            quitBy(w, way);
            QVERIFY2(prompts.lastMessage("question").isEmpty(), qPrintable(prompts.lastMessage("question")));
            QVERIFY(!w.isVisible());
            return;
        }
        if (step.isEmpty())
            typeInto(dialog.get(), field, text);
        else
            stepSpinBox(dialog->findChild<QAbstractSpinBox *>(field), step);
        QCOMPARE(shownText(dialog.get(), field), text);

        prompts.answerQuestion(QMessageBox::Cancel);
        quitBy(w, way);
        const QString question = prompts.lastMessage("question");
        QVERIFY2(question.startsWith("Quit Corvane|") && question.contains(dialog->windowTitle()) &&
                     question.contains("not saved"),
                 qPrintable(question));
        QVERIFY(w.isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(shownText(dialog.get(), field), text);

        prompts.answerQuestion(QMessageBox::Discard);
        quitBy(w, way);
        QCOMPARE(prompts.count("question"), 2);
        QVERIFY(!w.isVisible());
    }

    // A box ticked or an option picked with the mouse is the user's input
    // as much as a typed field: a quit asks before it is thrown away. So is
    // a profile's file moved to the ignored ones.
    void aClickedChoiceCountsAsInput_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("button");
        QTest::newRow("prior, constraint box") << "prior" << "ConstraincheckBox";
        QTest::newRow("MCMC settings, reject-complex option") << "MCMC settings" << "radioButtonRejectComplex";
        QTest::newRow("plot options, SVG box") << "plot options" << "GraphicscheckBox";
        QTest::newRow("synthetic data, VR box") << "synthetic data" << "VRErrorcheckBox";
        QTest::newRow("G2015 parameters, Eb resampled") << "G2015 parameters" << "ReSampleEbcheckBox";
        QTest::newRow("profile files, no dummy data plotted") << "profile files" << "NoPlotcheckBox";
        QTest::newRow("profile files, a file ignored") << "profile files" << "rightButton";
    }
    void aClickedChoiceCountsAsInput()
    {
        QFETCH(QString, form);
        QFETCH(QString, button);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        std::unique_ptr<QDialog> dialog(newForm(form));
        dialog->show();
        auto *box = dialog->findChild<QAbstractButton *>(button);
        QVERIFY(box);
        if (auto *files = dialog->findChild<QListWidget *>("projectA"))
            files->setCurrentRow(0); // a selection, no input yet
        QVERIFY2(unsaved_input::windowsHoldingUnsavedInput().isEmpty(), qPrintable(button));
        const bool wasChecked = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        if (box->isCheckable())
            QVERIFY(box->isChecked() != wasChecked);
        else
            QCOMPARE(dialog->findChild<QListWidget *>("projectB")->count(), 1);

        prompts.answerQuestion(QMessageBox::Cancel);
        quitBy(w, "File > Exit");
        QVERIFY2(prompts.lastMessage("question").contains(dialog->windowTitle()),
                 qPrintable(prompts.lastMessage("question")));
        QVERIFY(w.isVisible());
    }

    // G2015 picked on the He sheet opens its parameter dialog, which the
    // sheet waits for: a quit then names that dialog, where the value typed
    // is, ahead of the sheet it came from. Cancel keeps both with the value;
    // Discard quits, which ends the sheet's wait.

    // OK of the MCMC settings stays where the dialog first drew it while the
    // user types or selects: a click there takes the values (the dialog
    // closes, the settings file holds them), and a quit after the run, with
    // the post-run dialog of the same title in front and untouched, asks
    // nothing.
    void okWhereFirstDrawnTakesTheMcmcSettings_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("values typed") << true;
        QTest::newRow("a value selected, nothing typed") << false;
    }
    void okWhereFirstDrawnTakesTheMcmcSettings()
    {
        QFETCH(bool, typed);
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        w.setRunAction->setEnabled(true);
        w.setRunAction->trigger();
        MCMCDialog *settings = w.MyMCMCDialog;
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QPushButton *ok = settings->buttonBox->button(QDialogButtonBox::Ok);
        const QPoint drawnAt = ok->mapTo(settings, ok->rect().center());
        if (typed) {
            retype(settings->BurninlineEdit, "10");
            retype(settings->PostBurninlineEdit, "80");
        } else {
            QTest::mouseDClick(settings->ThinninglineEdit, Qt::LeftButton);
            QVERIFY(settings->ThinninglineEdit->hasSelectedText());
        }
        QWidget *clicked = settings->childAt(drawnAt);
        QVERIFY(clicked);
        QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->mapFrom(settings, drawnAt));
        QVERIFY2(clicked == ok && !settings->isVisible(), qPrintable(clicked->objectName()));
        const QString chain = typed ? "10 80 1" : "10000 10000 1";
        QVERIFY2(textLines(ScratchSession::workingFile("MCMC_run.txt")).value(0).startsWith(chain + ' '),
                 qPrintable(textLines(ScratchSession::workingFile("MCMC_run.txt")).value(0)));

        w.runSampler = fixtureSampler(session, "run_one");
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();
        QVERIFY(w.MyMCMCDialogPost && w.MyMCMCDialogPost->isVisible());
        quitBy(w, "Ctrl+Q");
        QVERIFY2(prompts.lastMessage("question").isEmpty(), qPrintable(prompts.lastMessage("question")));
        QVERIFY(!w.isVisible());
    }

    void aQuitNamesTheG2015DialogAheadOfTheHeSheet()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        w.show();
        auto *sheet = new HeDialog(&w, 0, 0, 0, 0, false);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        for (QLineEdit *field : {sheet->UlineEdit, sheet->HeLengthlineEdit}) {
            retype(field, "20");
            QTest::keyClick(field, Qt::Key_Return);
        }
        QVERIFY(sheet->RadDamcomboBox->isEnabled());
        QString question, kept;
        bool allShown = false;
        WhenShown<HeG2015Dialog> typeAndQuit([&](HeG2015Dialog *g2015) {
            retype(g2015->DxlineEdit, "4e-07");
            prompts.answerQuestion(QMessageBox::Cancel);
            quitBy(w, "window manager's close request");
            question = prompts.lastMessage("question");
            allShown = w.isVisible() && sheet->isVisible() && g2015->isVisible();
            kept = g2015->DxlineEdit->text();
            prompts.answerQuestion(QMessageBox::Discard);
            quitBy(w, "File > Exit");
        });
        // G2015, four entries down the damage models, picked by the keyboard.
        for (int entry = 0; entry < 4 && w.isVisible(); ++entry)
            QTest::keyClick(sheet->RadDamcomboBox, Qt::Key_Down);
        QVERIFY(typeAndQuit.answered);
        QVERIFY2(question.startsWith("Quit Corvane|\"G2015 parameters\", \"Helium Data\" hold"), qPrintable(question));
        QVERIFY(allShown);
        QCOMPARE(kept, QString("4e-07"));
        QCOMPARE(prompts.count("question"), 2);
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(CorvaneExitTest)
#include "test_corvane_exit.moc"
