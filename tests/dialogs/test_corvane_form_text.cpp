// Every Corvane dialog built from a designer form (settings and prior
// dialogs, run questions and notices, the sheets, the profile and run-name
// dialogs, the detrital and synthetic-data dialogs, the axis dialog) shows each
// label, button, check box and radio button text whole with the fonts of this
// platform, keeps apart the widgets its form kept apart, and has no button
// covering another. Widgets the forms keep hidden until some state needs them
// are shown for the check. Every number field of every form also keeps to
// the one number rule (number_field_check.h), and every push button answers
// a click where it is drawn and is reached by Tab (button_answer_check.h),
// the sheets also as they open holding data read back.
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "../../src/app/ui_mybroken_dialog.h"
#include "../../src/app/ui_detrital_inputs_dialog.h"
#include "../../src/app/ui_he43_notice.h"
#include "../../src/app/ui_opengraphics_dialog.h"
#include "../../src/app/ui_outputfiledialog.h"
#include "../../src/app/ui_plotoptionsdialog.h"
#include "../../src/app/ui_project_dialog.h"
#include "../../src/app/ui_rerundialog.h"
#include "../../src/app/ui_rerunfilesnotfound.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "../../src/sheets/ui_countresample.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_nomtlsd.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "../../src/shell/ui_syntheticdialog.h"
#include "../common/gui/button_answer_check.h"
#include "../common/gui/form_text_check.h"
#include "../common/gui/number_field_check.h"
#include "../common/gui/steady_buttons_check.h"
#include "test_mcmc_support.h"
#include "axisdialog.h"
#include "countresample.h"
#include "countsdialog.h"
#include "detrital_dialogs.h"
#include "he43_notice.h"
#include "hedialog.h"
#include "heg2015dialog.h"
#include "hezoneddialog.h"
#include "lengthsdialog.h"
#include "mcmcdialog.h"
#include "mcmcdialogpost.h"
#include "mfilesavedialog.h"
#include "nomtlsd.h"
#include "offsetdialog.h"
#include "plotoptionsdialog.h"
#include "project_dialog.h"
#include "rerun_prompts.h"
#include "run_name_dialog.h"
#include "run_notices.h"
#include "samplesettingsdialog.h"
#include "samplesettingsvrnotice.h"
#include "shell_globals.h"
#include "syntheticdialog.h"
#include "thermalhistorypdialog.h"
#include "vitrinitedialog.h"

using FormFactory = std::function<QDialog *(const QString &workDir)>;
Q_DECLARE_METATYPE(FormFactory)

namespace {

// The forms keep their files in MyDir: a scratch one for each test, and the
// program's own again afterwards, however the test ends.
class ScratchMyDir
{
public:
    ScratchMyDir() { MyDir = work_.path(); }
    ~ScratchMyDir() { MyDir = previous_; }
    QString path() const { return work_.path(); }

private:
    QTemporaryDir work_;
    const QString previous_ = MyDir;
};

QDialog *sampleSettings(const QString &workDir)
{
    return new ThermalHistorySDialog(nullptr, 95.2f, 14.5f, 1.9f, "Rock A", -100, 0, 2.1f, 0.2f, -100, 16.3f, 0, 0,
                                     1, 0, 0, 0, 0, 0, 1, true, 0, 0, 0, 0, 0, 0, workDir, false);
}

// Two data files of a profile, named as users name them.
const QString kProfileFiles[] = {"/home/user/ridge/Northern ridge sample 12 apatite.txt",
                                 "/home/user/ridge/Northern ridge sample 13 zircon.txt"};

QDialog *axisDialog(const QString &)
{
    bool enabled[4] = {true, true, true, true};
    return new AxisDialog(nullptr, 1, enabled, 0, 100, 10, 0, 100, 10, 0, 200, 20, 0, 200, 20);
}

// The sheets reviewing what they saved: the working file is read back as
// they open.
QDialog *reloadedCountSheet(const QString &workDir)
{
    QFile file(workDir + "/MCMCCOUNTS.txt");
    if (file.open(QIODevice::WriteOnly))
        file.write("Rock A\n100 200 1500\n3 350 50000.0 5000.000000\n2.000000 0.100000\n1\n1 0 0 \n\n"
                   "12 30 1.9\n8 20 2.1\n5 14 2.0\n");
    return new CountsDialog(nullptr, 0, true);
}

QDialog *reloadedLengthSheet(const QString &workDir)
{
    QFile::copy(QString(TEST_DATA_DIR) + "/sheets/lengths/groups.txt", workDir + "/MCMCLENGTHS.txt");
    return new LengthsDialog(nullptr, 0, true, false, false, -1.0f);
}

void writeWorkingFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// The review after a run, with the settings file the sampler wrote.
QDialog *mcmcReviewAfterRun(const QString &workDir)
{
    writeWorkingFile(workDir + "/MCMC_run.txt", fixture("two_groups.txt"));
    return new MCMCDialogPost(nullptr, 1, workDir, 0, 0);
}

QDialog *reloadedHeSheet(const QString &workDir)
{
    writeWorkingFile(workDir + "/MCMCHE.txt", "Rock He\n100 200 1500\n0\n5.2 10 20 300 35.6 2.3 120 80 80\nA 19.76 0.005 138000 0 2 0\n");
    return new HeDialog(nullptr, 0, 1, 0, 1, true);
}

QDialog *reloadedZonedSheet(const QString &workDir)
{
    writeWorkingFile(workDir + "/MCMCHeZ.txt", "S9\n4 5 600\n-3\n0 1 2 3\n10 4 5 6\n35.5 7 8 9\n2 1 4\n");
    return new HeZonedDialog(nullptr, 45.5, "S1", "1", "2", "300", "", "", "", 0, true);
}

QDialog *reloadedVitriniteSheet(const QString &workDir)
{
    writeWorkingFile(workDir + "/MCMCVR.txt", "S2\n1 2 300\n1\n0.5 0.05\n0\n-1.2 3.7 0 0\n2\n150 0.1 1e26\n\n");
    return new VitriniteDialog(nullptr, 0, true);
}

// The synthetic-data options with both errors ticked, so that their fields
// take keys.
QDialog *syntheticErrorsChosen(const QString &)
{
    auto *dialog = new SynDataOptionsDialog(nullptr);
    dialog->show();
    for (QCheckBox *box : {dialog->HeErrorcheckBox, dialog->VRErrorcheckBox})
        QTest::mouseClick(box, Qt::LeftButton);
    return dialog;
}

} // namespace

class CorvaneFormTextTest : public QObject
{
    Q_OBJECT

private slots:
    void everyTextShowsWhole_data()
    {
        QTest::addColumn<FormFactory>("make");
        QTest::addColumn<QString>("uiFile");
        const auto row = [](const char *name, FormFactory make, const char *ui) {
            QTest::newRow(name) << make << QString(ui);
        };
        row("MCMC settings", [](const QString &w) { return new MCMCDialog(nullptr, 1, 100.0, false, w); },
            "dialogs/mcmcdialog.ui");
        row("MCMC settings after a run", [](const QString &w) { return new MCMCDialogPost(nullptr, 1, w, 0, 0); },
            "dialogs/mcmcdialogpost.ui");
        row("overwrite prompt",
            [](const QString &) {
                return new MFileSaveDialog(nullptr, "/home/user/samples/Sample from the north ridge.txt");
            },
            "dialogs/mfilesavedialog.ui");
        row("offset notice", [](const QString &) { return new OffsetDialog(nullptr); }, "dialogs/offsetdialog.ui");
        row("sample settings", sampleSettings, "dialogs/samplesettingsdialog.ui");
        row("vitrinite notice", [](const QString &) { return new VRStrat_Dialog(nullptr); },
            "dialogs/samplesettingsvrnotice.ui");
        row("thermal-history prior",
            [](const QString &w) { return new ThermalHistoryPDialog(nullptr, 0.0f, 100.0, 2, false, w); },
            "dialogs/thermalhistorypdialog.ui");
        row("count sheet", [](const QString &) { return new CountsDialog(nullptr, 0, false); },
            "sheets/countsdialog.ui");
        row("count resampling", [](const QString &) { return new CountResample(nullptr); },
            "sheets/countresample.ui");
        row("length sheet", [](const QString &) { return new LengthsDialog(nullptr, 0, false, false, false, -1.0f); },
            "sheets/lengthsdialog.ui");
        row("axis scales", axisDialog, "common/gui/axisdialog.ui");
        row("He sheet", [](const QString &) { return new HeDialog(nullptr, 0, 0, 0, 0, false); },
            "sheets/hedialog.ui");
        row("zoned He sheet",
            [](const QString &) {
                return new HeZonedDialog(nullptr, 60.0, "Rock A", "1", "2", "3", "10", "20", "5", 0, false);
            },
            "sheets/hezoneddialog.ui");
        row("He kinetics", [](const QString &) { return new HeG2015Dialog(nullptr, "1"); },
            "sheets/heg2015dialog.ui");
        row("vitrinite sheet", [](const QString &) { return new VitriniteDialog(nullptr, 0, false); },
            "sheets/vitrinitedialog.ui");
        row("no lengths notice", [](const QString &) { return new NoMTLSD(nullptr); }, "sheets/nomtlsd.ui");
        row("plot options", [](const QString &) { return new PlotOptionsDialog(nullptr, 0, 0, 0, 0, 0, 1, 0, 0); },
            "app/plotoptionsdialog.ui");
        row("close old plot windows", [](const QString &) { return new OpenGraphics_Dialog(nullptr); },
            "app/opengraphics_dialog.ui");
        row("broken crystals", [](const QString &) { return new MyBroken_Dialog(nullptr); },
            "app/mybroken_dialog.ui");
        row("rerun start", [](const QString &) { return new ReRunDialog(nullptr); }, "app/rerundialog.ui");
        row("missing data file",
            [](const QString &) {
                auto *notice = new RerunFilesNotFound(nullptr);
                notice->label2->setText("Apatite fission tracks, northern ridge, sample 12.txt");
                return notice;
            },
            "app/rerunfilesnotfound.ui");
        row("profile files", [](const QString &) { return new ProjectDialog(nullptr, 2, kProfileFiles); },
            "app/project_dialog.ui");
        row("run name", [](const QString &) { return new RunNameDialog(nullptr, 2, kProfileFiles, nullptr); },
            "app/run_name_dialog.ui");
        row("detrital inputs", [](const QString &) { return new DetritalInputs_Dialog(nullptr, 120.0f, 2450.0f); },
            "app/detrital_inputs_dialog.ui");
        row("4He/3He notice", [](const QString &) { return new GetDiffHe43(nullptr); }, "app/he43_notice.ui");
        row("synthetic data", [](const QString &) { return new SynDataOptionsDialog(nullptr); },
            "shell/syntheticdialog.ui");
        row("output saved",
            [](const QString &) {
                return new OutputFileDialog(nullptr, "/home/user/projects/ridge/outputs/Northern ridge profile.txt");
            },
            "app/outputfiledialog.ui");
    }

    void everyTextShowsWhole()
    {
        QFETCH(FormFactory, make);
        QFETCH(QString, uiFile);
        const ScratchMyDir work;
        std::unique_ptr<QDialog> form(make(work.path()));
        // The form is shown and laid out by formFaults before the lists are measured.
        QStringList faults = formcheck::formFaults(form.get(), QString(TEST_DATA_DIR) + "/../../src/" + uiFile);
        faults += formcheck::cutListEntries(form.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Every number field shows what was typed, takes it within its bounds
    // or refuses it naming the field, the text and the bound.
    void everyNumberFieldKeepsToTheRule_data() { everyTextShowsWhole_data(); }

    void everyNumberFieldKeepsToTheRule()
    {
        QFETCH(FormFactory, make);
        const ScratchMyDir work;
        std::unique_ptr<QDialog> form(make(work.path()));
        const QStringList faults = numberfieldcheck::fieldFaults(form.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Each push button of every form, as it opens and on a 1280x800 screen,
    // is the widget under its centre, takes a mouse click there (OK and
    // Cancel end the dialog or say why not) and is reached by Tab.
    void everyButtonAnswersWhereDrawn_data()
    {
        everyTextShowsWhole_data();
        QTest::newRow("count sheet read back") << FormFactory(reloadedCountSheet) << QString();
        QTest::newRow("length sheet read back") << FormFactory(reloadedLengthSheet) << QString();
    }

    void everyButtonAnswersWhereDrawn()
    {
        QFETCH(FormFactory, make);
        for (const QSize &size : {QSize(), QSize(1280, 800)}) {
            const ScratchMyDir work;
            const QStringList faults = buttoncheck::buttonFaults([&] { return make(work.path()); }, size);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        }
    }

    // Each form's buttons stay where the form drew them as it opened while
    // the user types what it refuses and what it takes, into every number
    // field and cell: the hint that says why OK is held back comes, grows to
    // many lines and goes without moving a button or resizing the form. A
    // click where OK or Cancel was drawn, after typing, presses it.
    void buttonsStayWhereDrawnWhileTyping_data()
    {
        everyButtonAnswersWhereDrawn_data();
        QTest::newRow("MCMC settings after a run, from the run's file") << FormFactory(mcmcReviewAfterRun) << QString();
        QTest::newRow("He sheet read back") << FormFactory(reloadedHeSheet) << QString();
        QTest::newRow("zoned He sheet read back") << FormFactory(reloadedZonedSheet) << QString();
        QTest::newRow("vitrinite sheet read back") << FormFactory(reloadedVitriniteSheet) << QString();
        QTest::newRow("synthetic data, both errors chosen") << FormFactory(syntheticErrorsChosen) << QString();
    }

    void buttonsStayWhereDrawnWhileTyping()
    {
        QFETCH(FormFactory, make);
        const ScratchMyDir work;
        const QString faults = steadycheck::faultsWhileTyping([&] { return make(work.path()); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    // A sheet fills its labels as the user works; a longer text is fitted
    // while the sheet is shown.
    void sheetLabelFilledLaterShowsWhole()
    {
        const ScratchMyDir work;
        CountsDialog sheet(nullptr, 0, false);
        sheet.show();
        sheet.NoCrystals->setText("No. of crystals = 1234 (12 without tracks)");
        sheet.Pchisqlabel->setText("P(chi^2) = 0.000012345");
        // The grains' mean composition with its spread.
        sheet.label_comp->setText("Average comp. 12.100+10.4183");
        // A file read in gives a dosimeter density in full and renames the
        // columns for ages measured by laser ablation.
        sheet.Rho_dlineEdit->setText("1.23457e+06");
        sheet.CountTableWidget->setHorizontalHeaderItem(4, new QTableWidgetItem("Age Error (Ma)"));
        sheet.CountTableWidget->setHorizontalHeaderItem(1, new QTableWidgetItem("ICPMS Age (Ma)"));
        QCoreApplication::processEvents();
        const QString ui = QString(TEST_DATA_DIR) + "/../../src/sheets/countsdialog.ui";
        const QStringList faults = formcheck::cutTexts(&sheet) + formcheck::newOverlaps(&sheet, ui)
                                   + formcheck::cutColumnTitles(&sheet) + formcheck::cutFieldValues(&sheet);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // The length sheet reviewing a sample whose tracks carry compositions in
    // groups, one track outside them: the orange notice, the average
    // composition, the count of lengths and the sort notice are each read
    // whole, none over another, and the table's column titles too.
    void groupedCompositionsOnTheLengthSheetShowWhole()
    {
        const ScratchMyDir work;
        QVERIFY(QFile::copy(QString(TEST_DATA_DIR) + "/sheets/lengths/groups.txt", work.path() + "/MCMCLENGTHS.txt"));
        LengthsDialog sheet(nullptr, 0, true, false, false, -1.0f);
        sheet.show();
        sheet.SortLabel->setText("Sorted by comp.");
        sheet.SortLabel->show();
        QCoreApplication::processEvents();
        QVERIFY(sheet.label_CompRange->isVisible());
        QVERIFY(sheet.label_comp->text().startsWith("Average comp. "));
        const QStringList faults = formcheck::cutTexts(&sheet) + formcheck::overlappingTexts(&sheet)
                                   + formcheck::cutColumnTitles(&sheet) + formcheck::partlyShownColumns(&sheet);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Clicking a column title sorts the sheet and says so in red above the
    // table, between the sheet's buttons and choices: the words stand clear
    // of them.
    void sortNoticeStandsClear_data()
    {
        QTest::addColumn<bool>("lengths");
        QTest::addColumn<QString>("notice");
        for (const char *notice : {"Sorted by Length", "Sorted by Angle", "Sorted by comp."})
            QTest::newRow(qPrintable(QString("length sheet, ") + notice)) << true << QString(notice);
        for (const char *notice : {"Sorted by Ns", "Sorted by Ni", "Sorted by comp.", "Sorted by age"})
            QTest::newRow(qPrintable(QString("count sheet, ") + notice)) << false << QString(notice);
    }

    void sortNoticeStandsClear()
    {
        QFETCH(bool, lengths);
        QFETCH(QString, notice);
        const ScratchMyDir work;
        std::unique_ptr<QDialog> sheet;
        if (lengths)
            sheet.reset(new LengthsDialog(nullptr, 0, false, false, false, -1.0f));
        else
            sheet.reset(new CountsDialog(nullptr, 0, false));
        sheet->show();
        auto *label = sheet->findChild<QLabel *>("SortLabel");
        QVERIFY(label);
        label->setText(notice);
        QCoreApplication::processEvents();
        const QStringList faults = formcheck::cutTexts(sheet.get()) + formcheck::textOverSiblings(label);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(CorvaneFormTextTest)
#include "test_corvane_form_text.moc"
