// The post-run MCMC dialog: what it shows of the file the sampler leaves at
// the end of a run, which input enables "Save for Rerun", what the save
// writes and hands to the next run, and Cancel, Escape and bad files.

#include "test_mcmc_support.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "mcmcdialog.h"
#include "mcmcdialogpost.h"
#include "track_mcmc_summary.h"

namespace {

const char kGrey[] = "background-color: Lightgray";

bool greyed(const QLineEdit *readout)
{
    return readout->styleSheet() == QLatin1String(kGrey);
}

// Shown and made the active window at once, so that focus moves and key
// presses reach it as they reach a user's window.
void showActive(QDialog &d)
{
    d.show();
    QApplication::setActiveWindow(&d);
}

} // namespace

class McmcPostDialogTest : public McmcDialogTestBase
{
    Q_OBJECT

    // What the sampler writes at the end of a run with one sample: no offset
    // move (0.0000), an FT move that was possible but never proposed (0.000),
    // no vitrinite data (0.0000).
    void writeSamplersFile()
    {
        QVERIFY(writeSamplersSettingsFile(settingsPath(), 1.0f));
    }

private slots:
    void init() { QVERIFY(startScratch()); }
    void cleanup() { endScratch(); }

    void showsTheSamplersRates()
    {
        writeSamplersFile();
        NForwardSkip[0] = 700;
        BurnInRun = 2000;
        PostBurnInRun = 5000;
        // The run's own choices are replaced by the file's.
        MCMCDialogPost d(nullptr, 1, dir_->path(), 0, 1);
        QCOMPARE(d.windowTitle(), QString("Corvane MCMC parameters"));
        QCOMPARE(chainTexts(d), QStringList({"2000", "5000", "10"}));
        // One sample has no offset: its steps show 0 (the sampler records 1), greyed.
        QCOMPARE(stepTexts(d), QStringList({"25.000", "30.000", "0.0", "-45.000", "0.0", "0.500", "1.000",
                                            "1.000"}));
        QVERIFY(!d.OffsetsigmalineEdit->isEnabled());
        QCOMPARE(rateTexts(d), QStringList({"0.2500", "0.3000", "0.0000", "0.1000", "0.1200", "0.000", "0.4000",
                                            "0.0000"}));
        // 700 proposals outside the prior, all counted after the burn-in, of
        // 5000 post-burn-in iterations: the run report's ratio.
        QCOMPARE(d.OutsidePriors->text(), QString("0.140"));
        QCOMPARE(ForwardSkipRatio, 0.14);
        QCOMPARE(d.GaussianProposal, 1);
        QCOMPARE(d.RejectComplex, 0);
        QVERIFY(d.radioButton->isChecked());
        QVERIFY(!d.radioButton_2->isCheckable());
        QVERIFY(!d.radioButtonRejectComplex->isChecked());
        // Moves the run did not use are greyed; time, temperature, birth and death never.
        QVERIFY(greyed(d.OffsetsigmalineEdit_2));
        QVERIFY(greyed(d.FTsigmalineEdit_1));
        QVERIFY(greyed(d.VRsigmalineEdit_1));
        QVERIFY(!greyed(d.HesigmalineEdit_1));
        QVERIFY(!greyed(d.TempsigmalineEdit_2));
        QVERIFY(d.TSCALElineEdit->isHidden());
        QVERIFY(d.OFFSCALElineEdit->isHidden());
        QVERIFY(okButton(d)->isEnabled());
        QVERIFY(cancelButton(d)->isEnabled());
        QVERIFY(!d.ReRunpushButton->isEnabled());
        QVERIFY(!d.RERUN);
        // The policy cannot be switched here.
        d.radioButton_2->click();
        QVERIFY(d.radioButton->isChecked());
        QCOMPARE(d.GaussianProposal, 1);
        QVERIFY(boxes_->boxes().isEmpty());
    }

    void readsRatesItsOwnWay_data()
    {
        QTest::addColumn<QByteArray>("rateLine");
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<QList<bool>>("grey"); // offset, FT, He, VR

        QTest::newRow("nan offset in any case, empty birth kept")
            << QByteArray("0.2|0.3|-NaN|0.1||0.5|nan|0.7|\n")
            << QStringList{"0.2", "0.3", "0.0", "0.1", "", "0.5", "nan", "0.7"}
            << QList<bool>{true, false, false, false};
        QTest::newRow("empty data rates")
            << QByteArray("0.2|0.3|0.4|0.1|0.2||||\n")
            << QStringList{"0.2", "0.3", "0.4", "0.1", "0.2", "0.0", "0.0", "0.0"}
            << QList<bool>{false, true, true, true};
        QTest::newRow("tiny and text rates") << QByteArray("0.2|0.3|0.0000009|0.1|0.2|x|0.00001|1e-7|\n")
                                             << QStringList{"0.2", "0.3", "0.0000009", "0.1", "0.2", "x", "0.00001",
                                                            "1e-7"}
                                             << QList<bool>{true, true, false, true};
    }

    void readsRatesItsOwnWay()
    {
        QFETCH(QByteArray, rateLine);
        QFETCH(QStringList, rates);
        QFETCH(QList<bool>, grey);
        writeTextFile(settingsPath(), "100 200 1 0 1\n1|2|3|4|5|6|7|8|\n" + rateLine);
        MCMCDialogPost d(nullptr, 2, dir_->path(), 1, 1);
        QCOMPARE(rateTexts(d), rates);
        const QList<bool> shown{greyed(d.OffsetsigmalineEdit_2), greyed(d.FTsigmalineEdit_1),
                                greyed(d.HesigmalineEdit_1), greyed(d.VRsigmalineEdit_1)};
        QCOMPARE(shown, grey);
        // Unlike the settings dialog, the offset steps stand as the file has them.
        QCOMPARE(d.OffsetsigmalineEdit->text(), QString("3"));
        QVERIFY(d.radioButton_2->isChecked());
        QVERIFY(!d.radioButton->isCheckable());
    }

    // The run report gave 392 proposals of 5000 post-burn-in iterations as
    // "ratio = 0.078400"; the dialog showed 0.039, the count over burn-in
    // and post-burn-in together.
    void outsidePriorShareIsTheReportsRatio()
    {
        writeTextFile(settingsPath(), "5000 5000 10 1 0\n1|2|3|4|5|6|7|8|\n1|2|3|4|5|6|7|8|\n");
        NForwardSkip[0] = 392;
        BurnInRun = 5000;
        PostBurnInRun = 5000;
        MCMCDialogPost d(nullptr, 1, dir_->path(), 0, 1);
        QCOMPARE(d.OutsidePriors->text(), QString("0.078"));
        QCOMPARE(ForwardSkipRatio, 392.0 / 5000.0);
    }

    void noRunLengthGivesNoShare()
    {
        writeTextFile(settingsPath(), "0 0 1 0 1\n1|2|3|4|5|6|7|8|\n1|2|3|4|5|6|7|8|\n");
        NForwardSkip[0] = 5;
        BurnInRun = PostBurnInRun = 0;
        MCMCDialogPost d(nullptr, 1, dir_->path(), 0, 1);
        QCOMPARE(d.OutsidePriors->text(), QString("0.000"));
        QCOMPARE(ForwardSkipRatio, 0.0);
    }

    // "Save for Rerun" follows the validators of the eleven editable fields
    // at the next selection change; the thinning must be a real one here.
    void saveFollowsFieldRules_data()
    {
        QTest::addColumn<int>("nfiles");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");

        QTest::newRow("as read") << 1 << "BurninlineEdit" << "2000" << true;
        QTest::newRow("thinning 0 is no chain") << 1 << "ThinninglineEdit" << "0" << false;
        QTest::newRow("thinning -2") << 1 << "ThinninglineEdit" << "-2" << false;
        QTest::newRow("thinning 10000") << 1 << "ThinninglineEdit" << "10000" << true;
        QTest::newRow("burn-in not a number") << 1 << "BurninlineEdit" << "12a" << false;
        QTest::newRow("one file: offset -1") << 1 << "OffsetsigmalineEdit" << "-1" << true;
        QTest::newRow("two files: offset below 0.001") << 2 << "OffsetsigmalineEdit" << "0.0005" << false;
        QTest::newRow("two files: birth offset 0") << 2 << "OFFSCALElineEdit" << "0" << false;
        QTest::newRow("He scale beyond 10") << 2 << "HesigmalineEdit" << "11" << false;
    }

    void saveFollowsFieldRules()
    {
        QFETCH(int, nfiles);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        writeSamplersFile();
        MCMCDialogPost d(nullptr, nfiles, dir_->path(), 1, 0);
        QLineEdit *edit = d.findChild<QLineEdit *>(field);
        QVERIFY(edit);
        edit->setText(text);
        QVERIFY2(!d.ReRunpushButton->isEnabled(), "typing alone changes nothing");
        d.ThinninglineEdit->selectAll();
        QCOMPARE(d.ReRunpushButton->isEnabled(), valid);
        // Valid input hands the default to "Save for Rerun"; invalid leaves OK as it was.
        QCOMPARE(okButton(d)->isEnabled(), !valid);
        QCOMPARE(d.ReRunpushButton->isDefault(), valid);
        QVERIFY(cancelButton(d)->isEnabled());
    }

    void saveForRerunWritesAndHandsOver()
    {
        writeSamplersFile();
        MCMCDialogPost d(nullptr, 2, dir_->path(), 1, 0);
        d.show();
        d.BurninlineEdit->setText("3000");
        d.ThinninglineEdit->setText("20");
        d.TimesigmalineEdit->setText("-12.5");
        d.OffsetsigmalineEdit->setText("2.5");
        d.radioButtonRejectComplex->setChecked(true);
        d.BurninlineEdit->selectAll();
        QVERIFY(d.ReRunpushButton->isEnabled());
        d.ReRunpushButton->click();

        QCOMPARE(readTextFile(settingsPath()),
                 QByteArray("3000 5000 20 1 1\n"
                            "-12.5|30.000|2.5|-45.000|1.000|0.500|1.000|1.000|\n"
                            "0.2500|0.3000|0.0000|0.1000|0.1200|0.000|0.4000|0.0000|\n"));
        QVERIFY(d.RERUN);
        QCOMPARE(d.Burnin, 3000);
        QCOMPARE(d.PostBurnin, 5000);
        QCOMPARE(d.Thinning, 20);
        QCOMPARE(d.TimeSigma, -12.5f);
        QCOMPARE(d.TempSigma, 30.0f);
        QCOMPARE(d.OffsetSigma, 2.5f);
        QCOMPARE(d.TSCALE, -45.0f);
        QCOMPARE(d.OFFSCALE, 1.0f);
        QCOMPARE(d.FTscale, 0.5f);
        QCOMPARE(d.Hescale, 1.0f);
        QCOMPARE(d.VRscale, 1.0f);
        QCOMPARE(d.GaussianProposal, 1);
        QCOMPARE(d.RejectComplex, 1);
        QVERIFY(!d.ReRunpushButton->isEnabled());
        QVERIFY(okButton(d)->isEnabled());
        QVERIFY(okButton(d)->isDefault());
        // The post-run dialog leaves the settings dialog's remembered choices alone.
        QCOMPARE(GaussianProposalStore, 0);
        QCOMPARE(RejectComplexStore, 1);

        // A second save rewrites the file and the members; RERUN stays.
        d.PostBurninlineEdit->setText("9000");
        d.PostBurninlineEdit->selectAll();
        d.ReRunpushButton->click();
        QCOMPARE(d.PostBurnin, 9000);
        QVERIFY(readTextFile(settingsPath()).startsWith("3000 9000 20 1 1\n"));
        QVERIFY(d.RERUN);

        // Both dialogs read the saved file back into the fields it came from.
        MCMCDialogPost post(nullptr, 2, dir_->path(), 0, 0);
        QCOMPARE(chainTexts(post), QStringList({"3000", "9000", "20"}));
        QCOMPARE(stepTexts(post), stepTexts(d));
        QCOMPARE(rateTexts(post), rateTexts(d));
        MCMCDialog settings(nullptr, 2, 500.0, false, dir_->path());
        QCOMPARE(chainTexts(settings), QStringList({"3000", "9000", "20"}));
        QCOMPARE(stepTexts(settings), stepTexts(d));
        QCOMPARE(rateTexts(settings), rateTexts(d));
        QVERIFY(boxes_->boxes().isEmpty());
    }

    // As a user saves: a click on "Save for Rerun" takes the focus, and the
    // save disables that button. The focus must not fall into a field, whose
    // select-all would run the validity test again and hand the default back
    // to the save: a second click would rewrite the file.
    void clickedSaveLeavesOkTheDefault()
    {
        writeSamplersFile();
        MCMCDialogPost d(nullptr, 1, dir_->path(), 1, 0);
        showActive(d);
        d.BurninlineEdit->setFocus();
        d.BurninlineEdit->selectAll();
        QTest::keyClicks(d.BurninlineEdit, "3000");
        QVERIFY(d.ReRunpushButton->isEnabled());
        QTest::mouseClick(d.ReRunpushButton, Qt::LeftButton);
        QVERIFY(readTextFile(settingsPath()).startsWith("3000 5000 10 1 0\n"));

        QVERIFY(!d.ReRunpushButton->isEnabled());
        QVERIFY(okButton(d)->isEnabled());
        QVERIFY(okButton(d)->isDefault());
        QCOMPARE(QApplication::focusWidget(), okButton(d));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // The cursor in a field the user is typing into: OK closes without
    // saving, so it is disabled at the first keystroke of a valid edit, not
    // only when the field is left (which would disable it under the click).
    void typingHandsTheDefaultToSave()
    {
        writeSamplersFile();
        MCMCDialogPost d(nullptr, 1, dir_->path(), 1, 0);
        showActive(d);
        QVERIFY(okButton(d)->isEnabled());
        QTest::mouseClick(d.PostBurninlineEdit, Qt::LeftButton);
        QVERIFY(!d.PostBurninlineEdit->hasSelectedText());
        QTest::keyClicks(d.PostBurninlineEdit, "0");
        QCOMPARE(d.PostBurninlineEdit->text(), QString("50000"));
        QVERIFY(!okButton(d)->isEnabled());
        QVERIFY(d.ReRunpushButton->isEnabled());
        QVERIFY(d.ReRunpushButton->isDefault());

        // Return in the field saves; OK then closes.
        QTest::keyClick(d.PostBurninlineEdit, Qt::Key_Return);
        QVERIFY(readTextFile(settingsPath()).startsWith("2000 50000 10 1 0\n"));
        QCOMPARE(d.PostBurnin, 50000);
        QVERIFY(okButton(d)->isEnabled());
        QTest::mouseClick(okButton(d), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));

        // A keystroke that leaves a field unacceptable keeps the save off and OK as it was.
        MCMCDialogPost bad(nullptr, 1, dir_->path(), 1, 0);
        showActive(bad);
        QTest::mouseClick(bad.ThinninglineEdit, Qt::LeftButton);
        QTest::keyClick(bad.ThinninglineEdit, Qt::Key_Home);
        QTest::keyClick(bad.ThinninglineEdit, Qt::Key_Delete);
        QCOMPARE(bad.ThinninglineEdit->text(), QString("0"));
        QVERIFY(!bad.ReRunpushButton->isEnabled());
        QVERIFY(okButton(bad)->isEnabled());
    }

    void cancelAndEscapeKeepTheRerun_data()
    {
        addCancelAndEscapeRows();
    }

    void cancelAndEscapeKeepTheRerun()
    {
        QFETCH(bool, escape);
        writeSamplersFile();
        MCMCDialogPost d(nullptr, 1, dir_->path(), 1, 0);
        d.show();
        d.ReRunpushButton->setEnabled(true);
        d.ReRunpushButton->click();
        const QByteArray saved = readTextFile(settingsPath());
        d.BurninlineEdit->setText("1");
        cancelOrEscape(d, escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(d.RERUN);
        QCOMPARE(d.Burnin, 2000);
        QCOMPARE(readTextFile(settingsPath()), saved);
    }

    // Without the file the dialog shows its defaults and the run's own
    // choices; OK waits for a save.
    void withoutFile()
    {
        MCMCDialogPost d(nullptr, 1, dir_->path(), 1, 1);
        QCOMPARE(chainTexts(d), QStringList({"10000", "10000", "1"}));
        QCOMPARE(stepTexts(d), QStringList({"20.0", "20.0", "0.0", "50.0", "0.0", "1.0", "1.0", "1.0"}));
        QCOMPARE(rateTexts(d), QStringList({"0.0", "0.0", "0.0", "", "", "0.0", "0.0", "0.0"}));
        QCOMPARE(d.OutsidePriors->text(), QString());
        QVERIFY(d.radioButton->isChecked());
        QVERIFY(d.radioButtonRejectComplex->isChecked());
        QVERIFY(!okButton(d)->isEnabled());
        QCOMPARE(d.findChild<QLabel *>("okHint")->text(),
                 QString("To close with OK: edit, then \"Save for Rerun\"."));
        QVERIFY(!d.ReRunpushButton->isEnabled());
        QVERIFY(cancelButton(d)->isEnabled());
        QVERIFY(boxes_->boxes().isEmpty());
    }

    void malformedFileNamesTheLine()
    {
        const QByteArray content("2000 5000 10 1 0\n25|30|1|45|1|0.5|1|1|\n0.25|0.3\n");
        writeTextFile(settingsPath(), content);
        MCMCDialogPost d(nullptr, 1, dir_->path(), 0, 1);
        QCOMPARE(boxes_->boxes().size(), 1);
        QCOMPARE(boxes_->boxes()[0].title, QString("Corvane"));
        QCOMPARE(boxes_->boxes()[0].text,
                 QString("Cannot read the MCMC settings:\n%1, line 3 has 2 fields separated by \"|\", 8 are needed.")
                     .arg(settingsPath()));
        QCOMPARE(chainTexts(d), QStringList({"10000", "10000", "1"}));
        QVERIFY(!okButton(d)->isEnabled());
        QCOMPARE(readTextFile(settingsPath()), content);
    }

    // A save that cannot be written is reported; the next run still gets
    // the fields the user saw.
    void unwritableSaveIsReported()
    {
        const QString missing = dir_->filePath("gone");
        MCMCDialogPost d(nullptr, 1, missing, 0, 1);
        d.BurninlineEdit->setText("4321");
        d.ReRunpushButton->setEnabled(true);
        d.ReRunpushButton->click();
        QCOMPARE(boxes_->boxes().size(), 1);
        QVERIFY2(boxes_->boxes()[0].text.startsWith(QString("Cannot write file %1/MCMC_run.txt:\n").arg(missing)),
                 qPrintable(boxes_->boxes()[0].text));
        QVERIFY(d.RERUN);
        QCOMPARE(d.Burnin, 4321);
        QCOMPARE(d.TimeSigma, 20.0f);
    }
};

QTEST_MAIN(McmcPostDialogTest)
#include "test_mcmc_post_dialog.moc"
