#include <QtTest>

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextEdit>

#include "scratch_session.h"
#include "scripted_prompts.h"
#include "checked_file.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "lengthsdialog.h"
// The count sheet's form is generated for this program from its path.
#include "../../src/sheets/ui_countsdialog.h"
#include "countsdialog.h"
#include "../sheets/counts_test_support.h"
#include "mainwindow.h"
#include "../../src/app/ui_mopenfilesdialog.h"
#include "mopenfilesdialog.h"
#include "run_state.h"
#include "shell_globals.h"

namespace {

QAction *actionNamed(MainWindow &w, const QString &name)
{
    const QHash<QString, QAction *> actions = {
        {"openAction", w.openAction}, {"BuildAction", w.BuildAction}, {"reviewAction", w.reviewAction},
        {"convertAction", w.convertAction}, {"openPrevRunAction", w.openPrevRunAction},
        {"replotfileAction", w.replotfileAction}, {"BrowseAction", w.BrowseAction},
        {"exitAction", w.exitAction}, {"cutAction", w.cutAction}, {"copyAction", w.copyAction},
        {"pasteAction", w.pasteAction}, {"deleteAction", w.deleteAction},
        {"ThermalHistPAction", w.ThermalHistPAction}, {"SingleTtAction", w.SingleTtAction},
        {"setRunAction", w.setRunAction}, {"RunAction", w.RunAction},
        {"setOptionsAction", w.setOptionsAction}, {"plotLLChainAction", w.plotLLChainAction},
        {"plotMAPChainAction", w.plotMAPChainAction}, {"plotActionTtLL", w.plotActionTtLL},
        {"plotActionPredLL", w.plotActionPredLL}, {"SummaryStatsActionLL", w.SummaryStatsActionLL},
        {"plotActionTtMAP", w.plotActionTtMAP}, {"plotActionPredMAP", w.plotActionPredMAP},
        {"SummaryStatsActionMAP", w.SummaryStatsActionMAP}, {"plotActionTtMode", w.plotActionTtMode},
        {"plotActionPredMode", w.plotActionPredMode}, {"SummaryStatsActionMode", w.SummaryStatsActionMode},
        {"plotActionTtExp", w.plotActionTtExp}, {"plotActionOffsetExp", w.plotActionOffsetExp},
        {"plotActionOffHist1", w.plotActionOffHist1}, {"plotActionOffHist", w.plotActionOffHist},
        {"plotActionPredExp", w.plotActionPredExp}, {"SummaryStatsActionExp", w.SummaryStatsActionExp},
        {"PlotAllAction", w.PlotAllAction}, {"aboutAction", w.aboutAction},
    };
    return actions.value(name);
}

// Texts of a menu's entries, "---" for a separator, "[title]" for a submenu.
QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            out << "---";
        else if (a->menu())
            out << "[" + a->menu()->title() + "]";
        else if (!a->text().isEmpty())
            out << a->text();
    }
    return out;
}

QString lastLogLine(const MainWindow &w)
{
    return w.textEdit->document()->lastBlock().text();
}

QColor lastLogColour(const MainWindow &w)
{
    const QTextBlock block = w.textEdit->document()->lastBlock();
    return block.begin().fragment().charFormat().foreground().color();
}

} // namespace

class CorvaneMenusTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init()
    {
        session.freshWorkingDirectory();
        HaveHe43 = HaveAr = He43MDD = HaveOSLData = 0;
        HaveFT = HaveFTZr = HaveHe = HaveHeZr = HaveKAr = 0;
    }
    void cleanup()
    {
        HaveHe43 = HaveAr = He43MDD = HaveOSLData = 0;
        HaveFT = HaveFTZr = HaveHe = HaveHeZr = HaveKAr = 0;
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    void actionsAtStart_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<bool>("enabled");
        const QKeySequence none;
        auto row = [](const char *member, const char *text, QKeySequence key, const char *tip, bool on) {
            QTest::newRow(member) << QString(member) << QString(text) << key << QString(tip) << on;
        };
        row("openAction", "&Open existing Corvane data file(s)...", QKeySequence(QKeySequence::Open), "Open Corvane data files", true);
        row("BuildAction", "Build &New Corvane data file", QKeySequence("Ctrl+N"), "Input data and allow to save to file", true);
        row("reviewAction", "Review existing Corvane data file", none, "Edit Corvane data files", true);
        row("convertAction", "Convert HeFTy to Corvane data file(s)...", none, "Convery HeFTy to Corvane data files", true);
        row("openPrevRunAction", "Open previous Corvane run", none, "Open File with details of a previous run", true);
        row("replotfileAction", "Open previous summary file for plotting", none, "Plot results under a new from a previous run file", true);
        row("BrowseAction", "Select output directory", none, "Selects a directory for storing all output", true);
        row("exitAction", "E&xit", QKeySequence("Ctrl+Q"), "Quit Corvane", true);
        row("cutAction", "Cu&t", QKeySequence(QKeySequence::Cut), "Cut the current selection's contents to the clipboard", true);
        row("copyAction", "&Copy", QKeySequence(QKeySequence::Copy), "Copy the current selection's contents to the clipboard", true);
        row("pasteAction", "&Paste", QKeySequence(QKeySequence::Paste), "Paste the clipboard's contents into the current selection", true);
        row("deleteAction", "&Delete", QKeySequence(QKeySequence::Delete), "Delete the current selection's contents", true);
        row("ThermalHistPAction", "Inverse model prior", QKeySequence("Ctrl+T"), "Enter general thermal history constraints for all samples", false);
        row("SingleTtAction", "Draw forward thermal history", QKeySequence("Ctrl+F"), "Enter a thermal history for one sample", false);
        row("setRunAction", "Set MCMC parameters", QKeySequence("Ctrl+M"), "Enter parameters for MCMC chain run", false);
        row("RunAction", "&Run", QKeySequence("Ctrl+R"), "Run MCMC chain run", false);
        row("setOptionsAction", "Corvane run and plot options", none, "Corvane run and plot options", true);
        row("plotLLChainAction", "Likelihood Chain", none, "Plots log likelihood v iteration for run", false);
        row("plotMAPChainAction", "Posterior Chain", none, "Plots log posterior v iteration for run", false);
        row("plotActionTtLL", "Thermal History", none, "Plots Max Like Thermal Historyfor run", false);
        row("plotActionPredLL", "Summary Model Predictions", none, "Plots Max Like Predictions", false);
        row("SummaryStatsActionLL", "Summary Information", none, "Plots Max Like Predictions", false);
        row("plotActionTtMAP", "Thermal History", none, "", false);
        row("plotActionPredMAP", "Summary Model Predictions", none, "Plots Max Post Predictions", false);
        row("SummaryStatsActionMAP", "Summary Information", none, "Plots Max Post Predictions", false);
        row("plotActionTtMode", "Thermal History", none, "Plots Max Mode Thermal History", false);
        row("plotActionPredMode", "Summary Model Predictions", none, "Plots Max Mode Predictions", false);
        row("SummaryStatsActionMode", "Summary Information", none, "Plots Max Mode Predictions", false);
        row("plotActionTtExp", "Thermal History", none, "Plots Expected Thermal History", false);
        row("plotActionOffsetExp", "Offset temperature history", none, "Plots offset temperature history", false);
        row("plotActionOffHist1", "Present day Offset histogram", none, "Plots present day offset histgram", false);
        row("plotActionOffHist", "Palaeo-Offset histogram", none, "Plots palaeo-offset histogram", false);
        row("plotActionPredExp", "Summary Model Predictions", none, "PlotsExpected Predictions", false);
        row("SummaryStatsActionExp", "Summary Information", none, "PlotsExpected Predictions", false);
        row("PlotAllAction", "Generate all plots", none, "produce all plots...", false);
        row("aboutAction", "&About", none, "Show the application's About box", true);
    }
    void actionsAtStart()
    {
        QFETCH(QString, member);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, statusTip);
        QFETCH(bool, enabled);

        MainWindow w;
        QAction *action = actionNamed(w, member);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->statusTip(), statusTip);
        QCOMPARE(action->isEnabled(), enabled);
        QVERIFY(!action->isCheckable());
        QVERIFY(action->icon().isNull());
        QCOMPARE(action->parent(), &w);
    }

    void menuStructure()
    {
        MainWindow w;
        QStringList bar;
        for (QAction *a : w.menuBar()->actions()) bar << (a->isSeparator() ? "---" : a->text());
        QCOMPARE(bar, QStringList({"&File", "&Edit", "&Thermal History Constraints", "&MCMC  run",
                                   "&Plotting", "---", "&Help"}));

        QCOMPARE(entries(w.fileMenu),
                 QStringList({"&Open existing Corvane data file(s)...", "Build &New Corvane data file",
                              "Review existing Corvane data file", "Convert HeFTy to Corvane data file(s)...",
                              "---", "Open previous Corvane run", "Open previous summary file for plotting",
                              "Select output directory", "---", "---", "---", "E&xit"}));
        QCOMPARE(w.fileMenu->actions().indexOf(w.separatorAction), 9);
        QCOMPARE(w.fileMenu->actions().indexOf(w.recentFileActions[0]), 10);
        for (QAction *recent : w.recentFileActions) QVERIFY(!recent->isVisible());
        QVERIFY(!w.separatorAction->isVisible());

        QCOMPARE(entries(w.editMenu), QStringList({"Cu&t", "&Copy", "&Paste", "&Delete"}));
        QCOMPARE(entries(w.thermalMenu), QStringList({"Inverse model prior", "Draw forward thermal history"}));
        QCOMPARE(entries(w.runMenu), QStringList({"Set MCMC parameters", "&Run"}));
        QVERIFY(w.runMenu->isEnabled());
        QVERIFY(w.helpMenu->isEnabled());
        QCOMPARE(entries(w.helpMenu), QStringList({"&About"}));

        QCOMPARE(entries(w.plotMenu),
                 QStringList({"Corvane run and plot options", "---", "[&Examine Chain..]", "[Max. Likelihood Model]",
                              "[Max. Posterior Model]", "[Max. Mode Model]", "[Expected Model]", "---",
                              "Generate all plots"}));
        QCOMPARE(entries(w.plotSubMenu), QStringList({"Likelihood Chain", "Posterior Chain"}));
        QCOMPARE(entries(w.plotLLSubMenu), QStringList({"Thermal History", "[Plot Individual Predictions]",
                                                        "Summary Model Predictions", "Summary Information"}));
        QCOMPARE(entries(w.plotMAPSubMenu), entries(w.plotLLSubMenu));
        QCOMPARE(entries(w.plotModeSubMenu),
                 QStringList({"Thermal History", "[Plot Individual T(t)]", "[Plot Individual Predictions]",
                              "Summary Model Predictions", "Summary Information"}));
        QCOMPARE(entries(w.plotEXPSubMenu),
                 QStringList({"Thermal History", "Offset temperature history", "[Plot Offset Histograms]",
                              "[Plot Individual T(t)]", "[Plot Individual Predictions]", "Summary Model Predictions",
                              "[Plot Individual FT sampling]", "[Plot Individual He/VR sampling]",
                              "[Plot Individual PreDeposition sampling]", "Summary Information"}));
        QCOMPARE(entries(w.plotEXPSubMenOff), QStringList({"Present day Offset histogram", "Palaeo-Offset histogram"}));

        for (QMenu *perSample : {w.plotLLSubMenui, w.plotMAPSubMenui, w.plotModeSubMenuTti, w.plotModeSubMenui,
                                 w.plotEXPSubMenuTti, w.plotEXPSubMenui})
            QVERIFY2(!perSample->isEnabled(), qPrintable(perSample->title()));
        for (QMenu *sampling : {w.plotExpSubMenKin, w.plotExpSubMenHe, w.plotExpSubMenPredep, w.plotEXPSubMenOff})
            QVERIFY2(sampling->isEnabled(), qPrintable(sampling->title()));
    }

    void editEntriesDoNothingWithoutASheet()
    {
        MainWindow w;
        QApplication::clipboard()->setText("kept");
        for (QAction *edit : {w.cutAction, w.copyAction, w.pasteAction, w.deleteAction}) edit->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
    }

    void editForwardingReachesAnOpenCountSheetOnly()
    {
        MainWindow w;
        auto *sheet = new CountsDialog(&w, 0, false);
        w.MyCountsDialog = sheet;
        sheet->setFormula(0, 0, "123");
        sheet->CountTableWidget->setCurrentCell(0, 0);

        sheet->CANCELLED = true; // a cancelled sheet gets nothing
        QApplication::clipboard()->setText("kept");
        w.Mcut();
        QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
        QCOMPARE(sheet->text(0, 0), QString("123"));

        sheet->CANCELLED = false;
        w.Mcut();
        QCOMPARE(QApplication::clipboard()->text().trimmed(), QString("123"));
        QVERIFY(sheet->text(0, 0).isEmpty());
    }

    // Build New clears the working files before its first window shows;
    // Review leaves them until a file to review is chosen, so a review
    // left with Cancel keeps the loaded data and the last run's files.
    void buildNewAndReviewClearTheWorkingFiles()
    {
        MainWindow w;
        // A count file that no saved sample holds is a draft of values taken:
        // Build New asks before it throws it away; the answer gives it up.
        ScriptedPrompts prompts;
        prompts.answerQuestion(QMessageBox::Discard);
        QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("MCMCCOUNTS.txt"), "x\n"));
        bool countsGoneFirst = false;
        QTimer::singleShot(0, [&] {
            countsGoneFirst = !QFile::exists(ScratchSession::workingFile("MCMCCOUNTS.txt"));
            QVERIFY(w.MyCountsDialog && w.MyCountsDialog->isVisible());
            w.MyCountsDialog->reject();
        });
        w.BuildAction->trigger();
        QVERIFY(countsGoneFirst);

        // Files of a data set loaded before; the length file holds no typed
        // value (a draft holding some would be asked about, and given up,
        // before the review starts).
        const QStringList loaded = {"MCMCLENGTHS.txt", "TRACKMCMCFILES.txt", "CorvaneSummary.txt"};
        for (const QString &name : loaded) QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile(name), "0\n"));
        QTimer::singleShot(0, [&] {
            QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->isVisible());
            w.MyMopenfilesDialog->reject();
        });
        w.reviewAction->trigger();
        for (const QString &name : loaded)
            QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile(name)), QByteArray("0\n"));
        QVERIFY(QFile::exists(ScratchSession::workingFile("CorvaneCRASH")));
        QVERIFY(w.REVIEW); // a cancelled review leaves the next Open reviewing
        QCOMPARE(REVIEWDATAFILE, 1);
        QVERIFY(w.RELOADCOUNTS && w.RELOADLENGTHS && w.RELOADHE && w.RELOADVR);
    }

    // The count sheet's working file cannot be written when the user leaves
    // it with OK or "No Count Data": Build New goes no further (the length
    // sheet would read an old or missing file); the warning names the file,
    // once, and the sheet comes back with what was typed, so a second OK
    // carries on.
    void buildNewStopsAtASheetThatWasNotSaved_data()
    {
        QTest::addColumn<bool>("noCountData");
        QTest::newRow("OK") << false;
        QTest::newRow("No Count Data") << true;
    }

    void buildNewStopsAtASheetThatWasNotSaved()
    {
        QFETCH(bool, noCountData);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        MainWindow w;
        const QString counts = ScratchSession::workingFile("MCMCCOUNTS.txt");
        bool stopped = false;
        bool carriedOn = false;
        QTimer::singleShot(0, [&] {
            QPointer<CountsDialog> sheet = w.MyCountsDialog;
            QVERIFY(sheet && sheet->isVisible());
            QAbstractItemModel *table = sheet->CountTableWidget->model();
            table->setData(table->index(0, 0), "12", Qt::EditRole);
            table->setData(table->index(0, 1), "30", Qt::EditRole);
            fillHeader(*sheet);
            QMetaObject::invokeMethod(sheet, "MytextChanged");
            QPushButton *ok = sheet->buttonBox->button(QDialogButtonBox::Ok);
            QVERIFY(ok->isEnabled());
            WriteFaults full;
            full.diskSpace = 0;
            full.pathPart = counts.toStdString();
            SetWriteFaults(full);
            if (noCountData)
                sheet->NoDataradioButton->click();
            else
                ok->click();
            ClearWriteFaults();
            QTimer::singleShot(0, [&, sheet, ok] {
                QCoreApplication::sendPostedEvents(sheet, QEvent::MetaCall);
                stopped = sheet && sheet->isVisible() && !sheet->OKed && !sheet->NODATA && !w.MyLengthsDialog &&
                          sheet->formula(0, 1) == "30" && !QFile::exists(counts);
                if (w.MyLengthsDialog) w.MyLengthsDialog->reject();
                if (!stopped) return;
                QTimer::singleShot(0, [&] {
                    carriedOn = w.MyLengthsDialog && w.MyLengthsDialog->isVisible();
                    if (w.MyLengthsDialog) w.MyLengthsDialog->reject();
                });
                ok->click();
            });
        });
        w.BuildAction->trigger();
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY2(prompts.lastMessage().contains("Cannot write file " + counts), qPrintable(prompts.lastMessage()));
        QVERIFY(stopped);
        QVERIFY(carriedOn);
        QVERIFY(QFile::exists(counts));
    }

    void keyboardPlotSwitch_data()
    {
        QTest::addColumn<int>("he43");
        QTest::addColumn<int>("ar");
        QTest::addColumn<int>("mdd");
        QTest::addColumn<int>("osl");
        QTest::addColumn<int>("ages"); // fission-track or He ages in the run
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("flags"); // plot43He, plotAr, plotOSL
        QTest::addColumn<QString>("message");
        QTest::addColumn<QColor>("colour");

        const QColor magenta(Qt::magenta), yellow(Qt::yellow);
        QTest::newRow("shift, He43 and Ar") << 1 << 1 << 0 << 0 << 1 << int(Qt::Key_Shift) << "100" << "Plotting 4He/3He + AHe" << magenta;
        QTest::newRow("control, He43 and Ar") << 1 << 1 << 0 << 0 << 1 << int(Qt::Key_Control) << "010" << "Plotting 40Ar/39Ar" << magenta;
        QTest::newRow("control, He MDD") << 1 << 1 << 1 << 0 << 1 << int(Qt::Key_Control) << "010" << "Plotting 4He/3He" << magenta;
        QTest::newRow("shift, Ar only") << 0 << 1 << 0 << 0 << 1 << int(Qt::Key_Shift) << "010" << "Plotting 40Ar/39Ar" << magenta;
        QTest::newRow("control, He43 only") << 1 << 0 << 0 << 0 << 1 << int(Qt::Key_Control) << "100" << "Plotting 4He/3He + AHe" << magenta;
        QTest::newRow("shift, OSL only") << 0 << 0 << 0 << 1 << 1 << int(Qt::Key_Shift) << "001" << "Plotting OSL" << magenta;
        QTest::newRow("control, OSL only") << 0 << 0 << 0 << 1 << 1 << int(Qt::Key_Control) << "000" << "" << QColor();
        QTest::newRow("dollar, He43 only") << 1 << 0 << 0 << 0 << 1 << int(Qt::Key_Dollar) << "001" << "Plotting OSL" << magenta;
        QTest::newRow("letter") << 1 << 1 << 0 << 1 << 1 << int(Qt::Key_A) << "000" << "Plotting AFT + AHe" << yellow;
        QTest::newRow("alt") << 0 << 0 << 0 << 1 << 1 << int(Qt::Key_Alt) << "000" << "Plotting AFT + AHe" << yellow;
        QTest::newRow("letter, luminescence alone") << 0 << 0 << 0 << 1 << 0 << int(Qt::Key_A) << "000"
                                                    << "Plotting each sample's own data (the run has no AFT or AHe)"
                                                    << yellow;
        QTest::newRow("no special data") << 0 << 0 << 0 << 0 << 1 << int(Qt::Key_Shift) << "000" << "" << QColor();
    }
    void keyboardPlotSwitch()
    {
        QFETCH(int, he43);
        QFETCH(int, ar);
        QFETCH(int, mdd);
        QFETCH(int, osl);
        QFETCH(int, ages);
        QFETCH(int, key);
        QFETCH(QString, flags);
        QFETCH(QString, message);
        QFETCH(QColor, colour);

        MainWindow w;
        w.plot43He = w.plotAr = w.plotOSL = true;
        HaveHe43 = he43;
        HaveAr = ar;
        He43MDD = mdd;
        HaveOSLData = osl;
        HaveFT = ages;
        const QString before = lastLogLine(w);

        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Dollar ? "$" : "");
        QApplication::sendEvent(&w, &release);

        QCOMPARE(QString("%1%2%3").arg(int(w.plot43He)).arg(int(w.plotAr)).arg(int(w.plotOSL)), flags);
        if (message.isEmpty()) {
            QCOMPARE(lastLogLine(w), before);
            return;
        }
        QCOMPARE(lastLogLine(w), message);
        QCOMPARE(lastLogColour(w), colour);
        w.logLine(Qt::blue, "next");
        w.textEdit->append("plain");
        QCOMPARE(lastLogColour(w), QColor(Qt::blue)); // the log's colour is blue again
    }

    // "$" is Shift and 4: the Shift released after the "$" keeps its choice,
    // whatever other data the run has; a later Shift alone chooses again.
    void dollarThenShiftKeepsLuminescence()
    {
        MainWindow w;
        HaveHe43 = 1;
        HaveAr = 0;
        He43MDD = 0;
        HaveOSLData = 1;
        QKeyEvent dollar(QEvent::KeyRelease, Qt::Key_Dollar, Qt::ShiftModifier, "$");
        QKeyEvent shift(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(&w, &dollar);
        QApplication::sendEvent(&w, &shift);
        QCOMPARE(QString("%1%2%3").arg(int(w.plot43He)).arg(int(w.plotAr)).arg(int(w.plotOSL)), QString("001"));
        QCOMPARE(lastLogLine(w), QString("Plotting OSL"));
        QApplication::sendEvent(&w, &shift);
        QCOMPARE(QString("%1%2%3").arg(int(w.plot43He)).arg(int(w.plotAr)).arg(int(w.plotOSL)), QString("100"));
    }
};

QTEST_MAIN(CorvaneMenusTest)
#include "test_corvane_menus.moc"
