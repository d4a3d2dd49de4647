// The helium sheet's working file "MCMCHE.txt": each confirmed analysis
// written with its flags, zoning block, mineral line and G2015 line; the
// other sheets' headers kept in step; the 30-analysis capacity; stored
// analyses shown one at a time and written back; and a malformed file
// refused whole with its file and line.

#include "text_reading.h"
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "fetched.h"
#include "he_test_support.h"
#include "run_state.h"

#include <QtTest>

namespace {

const QStringList AgeOnly = {"", "", "", "", "45.6", "2.3", "120", "80", "80"};

void addAnother(HeDialog &d)
{
    d.SavepushButton->click();
}

QByteArray header(const QByteArray &code)
{
    return "Rock He\n100 200 1500\n" + code + "\n";
}

// Accepts the G2015 dialog the sheet will wait for, with Eb sampled within
// 20 to 40 kJ/mol when asked.
void answerG2015(HeDialog &d, bool resampleEb)
{
    whenWaiting(d, [resampleEb](HeDialog &s) {
        if (resampleEb) {
            s.MyHeG2015Dialog->ReSampleEbcheckBox->click();
            s.MyHeG2015Dialog->ReSampleEbMinlineEdit->setText("20");
            s.MyHeG2015Dialog->ReSampleEbMaxlineEdit->setText("40");
        }
        acceptG2015(s);
    });
}

std::unique_ptr<HeDialog> reviewSheet(int analyses)
{
    return std::make_unique<HeDialog>(nullptr, 0, analyses, 0, 1, true);
}

// An analysis typed under Flowers' model with "Resample eU" ticked and the
// percentage given.
std::unique_ptr<HeDialog> sheetWithEUVariation(const QString &percent)
{
    auto d = freshSheet();
    fillHeader(*d);
    type(*d, {"0", "10", "20", "", "45.6", "2.3", "120", "80", "80"});
    chooseDamageModel(*d, 2); // Flowers
    d->eUcheckBox->click();
    d->eUlineEdit->setText(percent);
    return d;
}

} // namespace

class TestHeFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { resetHeliumGlobals(); }

    // ---- Writing ---------------------------------------------------------------------------------

    void analysesAreWrittenInTurn()
    {
        ScratchWorkDir work;
        work.write("MCMCHE.txt", "left by an earlier sample\n");
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, AgeOnly);
        addAnother(*d);
        QCOMPARE(d->NHe, 1);
        QVERIFY(d->HeAgelineEdit->text().isEmpty()); // cleared for the next analysis
        QCOMPARE(d->NoHeAges->text(), QString("No. of He Ages = 1"));
        type(*d, {"", "", "", "", "12", "1", "60", "", ""});
        ok(*d)->click();
        QVERIFY(d->OKed);
        QCOMPARE(d->NHe, 2);
        QCOMPARE(work.read("MCMCHE.txt"), header("0") + "0.0 0.0 0.0 0.0 45.6 2.3 120 80 80\n"
                                                         "A 20.00 0.005 138000 0 2 0\n"
                                                         "0.0 0.0 0.0 0.0 12 1 60 0.0 0.0\n"
                                                         "A 20.00 0.005 138000 0 2 0\n");
        // Every other sheet's file starts with this sample's header.
        for (const char *other : {"MCMCCOUNTS.txt", "MCMCLENGTHS.txt", "MCMCVR.txt"})
            QCOMPARE(work.read(other), QByteArray("Rock He\n100 200 1500\n"));
    }

    // An analysis whose working file cannot be written is not taken: the
    // sheet stays (or comes back) on it with what was typed, the earlier file
    // stays, and once the disk has room OK writes it as the same analysis.
    void anAnalysisThatCannotBeSavedIsNotLeft_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("before");
        QTest::newRow("OK, first analysis") << "OK" << 0;
        QTest::newRow("OK, second analysis") << "OK" << 1;
        QTest::newRow("Add another age") << "Add another age" << 1;
        QTest::newRow("Return to previous") << "Return" << 0;
    }
    void anAnalysisThatCannotBeSavedIsNotLeft()
    {
        const QString button = fetched<QString>("button");
        const int before = fetched<int>("before");
        ScratchWorkDir work;
        work.write("MCMCHE.txt", "left by an earlier sample\n");
        auto d = freshSheet();
        d->show();
        fillHeader(*d);
        if (before == 1) {
            type(*d, AgeOnly);
            addAnother(*d);
        }
        const QByteArray saved = work.read("MCMCHE.txt");
        type(*d, {"", "", "", "", "12", "1", "60", "", ""});
        ScriptedPrompts user;
        user.answerWarning();
        {
            FullDiskFor full(work.path("MCMCHE.txt"));
            QAbstractButton *pressed = button == "OK" ? static_cast<QAbstractButton *>(ok(*d))
                                       : button == "Return" ? d->ReturnpushButton
                                                            : d->SavepushButton;
            pressed->click();
        }
        QCoreApplication::sendPostedEvents(d.get(), QEvent::MetaCall);
        QVERIFY(d->isVisible());
        QVERIFY(!d->OKed && !d->ReturnToPrevious && !d->NODATA && !d->CANCELLED);
        QCOMPARE(d->NHe, before);
        QCOMPARE(d->HeAgelineEdit->text(), QString("12"));
        QCOMPARE(d->HeLengthlineEdit->text(), QString("60"));
        QVERIFY(user.lastMessage().contains("Cannot write file " + work.path("MCMCHE.txt")));
        QCOMPARE(work.read("MCMCHE.txt"), saved);

        ok(*d)->click();
        QVERIFY(d->OKed);
        QCOMPARE(d->NHe, before + 1);
        QCOMPARE(work.read("MCMCHE.txt"), (before == 1 ? saved : header("0"))
                                              + "0.0 0.0 0.0 0.0 12 1 60 0.0 0.0\n"
                                                "A 20.00 0.005 138000 0 2 0\n");
    }

    // A working file that came to hold a NUL byte between two analyses is
    // not read as text and not rewritten: the next analysis is refused with
    // the file and line, and the damaged file is left for the user to see.
    // Before, its bytes were taken as they stood and the analysis appended.
    void aWorkingFileHoldingNulIsNotRewritten()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, AgeOnly);
        addAnother(*d);
        QByteArray damaged = work.read("MCMCHE.txt");
        damaged[damaged.indexOf("45.6")] = '\0';
        work.write("MCMCHE.txt", damaged);
        type(*d, {"", "", "", "", "12", "1", "60", "", ""});
        ScriptedPrompts user;
        user.answerWarning();
        ok(*d)->click();
        QVERIFY(!d->OKed);
        QCOMPARE(d->NHe, 1);
        QVERIFY2(user.lastMessage().contains("Cannot read file " + work.path("MCMCHE.txt"))
                     && user.lastMessage().contains("line 4: holds a NUL byte"),
                 qPrintable(user.lastMessage()));
        QCOMPARE(work.read("MCMCHE.txt"), damaged);
    }

    void flagsAreMinusSigns_data()
    {
        QTest::addColumn<int>("geometry");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("ending");
        QTest::newRow("whole grain") << 0 << QStringList{} << "45.6 2.3 120 80 80";
        QTest::newRow("0T fragment") << 4 << QStringList{} << "45.6 2.3 -120 -80 80";
        QTest::newRow("1T fragment") << 3 << QStringList{} << "45.6 2.3 120 -80 80";
        QTest::newRow("age resampled") << 0 << QStringList{"age"} << "-45.6 2.3 120 80 80";
        QTest::newRow("error resampled") << 0 << QStringList{"error"} << "45.6 -2.3 120 80 80";
        QTest::newRow("ignored") << 0 << QStringList{"ignore"} << "-45.6 -2.3 120 80 80";
        QTest::newRow("error wins over ignore") << 0 << QStringList{"ignore", "error"} << "45.6 -2.3 120 80 80";
    }
    void flagsAreMinusSigns()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        d->SpherecomboBox->setCurrentIndex(fetched<int>("geometry"));
        type(*d, AgeOnly);
        for (const QString &box : fetched<QStringList>("boxes")) {
            if (box == "age")
                d->HeResamplecheckBox->click();
            if (box == "error")
                d->HeResamplecheckBox_1->click();
            if (box == "ignore")
                d->HeIgnorecheckBox->click();
        }
        ok(*d)->click();
        const QStringList lines = QString::fromUtf8(work.read("MCMCHE.txt")).split('\n');
        QVERIFY(lines.value(3).endsWith(fetched<QString>("ending")));
        QCOMPARE(lines.value(4), QString("A 20.00 0.005 138000 0 2 0"));
    }

    void zonedFirstAnalysisCarriesItsProfile()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, {"8", "100", "50", "10", "45.6", "2.3", "45.5", "", ""});
        whenWaiting(*d, [](HeDialog &s) { s.MyHeZonedDialog->buttonBox->button(QDialogButtonBox::Ok)->click(); });
        d->ZonedcheckBox->click();
        QVERIFY(d->Zoned);
        const QString eject = d->HeEjectlineEdit->text();
        QVERIFY(!d->Req->isHidden());
        addAnother(*d);
        QVERIFY(!d->ZonedcheckBox->isEnabled() && !d->Zoned); // only the first analysis can be zoned
        // Nothing of the first grain is shown for the next one.
        QVERIFY(d->label_FtCorr->text().isEmpty());
        QVERIFY(d->Req->isHidden() && d->Mass->isHidden());
        type(*d, AgeOnly);
        // The second grain's dimensions do not offer a zoning the file cannot keep.
        QVERIFY(!d->ZonedcheckBox->isEnabled() && !d->ZonedcheckBox->isCheckable());
        ok(*d)->click();
        const QByteArray mineral = "A " + eject.toUtf8() + " 0.005 138000 0 2 0\n";
        QCOMPARE(work.read("MCMCHE.txt"), header("0") + "8 -100 -50 -10 45.6 2.3 45.5 0.0 0.0\n"
                                                         "2\n0.0 100 50 10\n45.5 100 50 10\n5 2 2\n"
                                                         + mineral
                                                         + "0.0 0.0 0.0 0.0 45.6 2.3 120 80 80\n"
                                                         + mineral);
    }

    void damageModelCodes_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("resampleEb");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("lines"); // %1: the ejection distance on the sheet
        QTest::addColumn<int>("arbel");
        QTest::newRow("Willett") << 5 << false << QByteArray("-2") << "A %1 6.0714e-5 122300 -2 2 0\n" << 1;
        QTest::newRow("Guenthner zircon") << 3 << false << QByteArray("3") << "Z %1 19.3188 165000 3 2 0\n" << 0;
        QTest::newRow("G2015, Eb fixed") << 4 << false << QByteArray("4")
                                         << "A %1 3e-07 100000 4 2 0\n2.4e-07 30 13 0.225 -5451 \n" << 0;
        QTest::newRow("G2015, Eb resampled") << 4 << true << QByteArray("-4")
                                             << "A %1 3e-07 100000 -4 2 0\n2.4e-07 30 13 0.225 -5451 20 40 \n" << 0;
    }
    void damageModelCodes()
    {
        QFETCH(int, entry);
        QFETCH(bool, resampleEb);
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, {"0", "10", "20", "", "45.6", "2.3", "120", "80", "80"});
        if (entry == 4)
            answerG2015(*d, resampleEb);
        chooseDamageModel(*d, entry);
        touch(d->HeAgelineEdit);
        ok(*d)->click();
        QVERIFY(d->OKed);
        QFETCH(QByteArray, code);
        const QString lines = fetched<QString>("lines").arg(d->HeEjectlineEdit->text());
        // A sampled Eb marks the analysis for resampling (the minus sign before its age).
        const QByteArray age = resampleEb ? "-45.6" : "45.6";
        QCOMPARE(work.read("MCMCHE.txt"), header(code) + "0 10 20 0.0 " + age + " 2.3 120 80 80\n" + lines.toUtf8());
        QTEST(Arbel, "arbel");
    }

    // Asking for an eU variation marks the analysis for the run's
    // resampling: the eU varies only for an analysis so marked. Where the
    // mark or the percentage is missing, OK is held naming it, and nothing
    // is written.
    void anEUVariationIsWrittenWithItsResamplingMark_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QStringList>("afterwards"); // boxes clicked after "Resample eU"
        QTest::addColumn<QString>("held");            // part of the message; empty: written
        QTest::newRow("marked with it") << "10" << QStringList{} << "";
        QTest::newRow("mark taken off") << "10" << QStringList{"age"} << "only when \"Resample He age with MCMC\"";
        QTest::newRow("ignored instead") << "10" << QStringList{"ignore"} << "only when \"Resample He age";
        QTest::newRow("error resampled instead") << "10" << QStringList{"error"} << "untick \"Resample eU\"";
        QTest::newRow("no percentage") << "" << QStringList{} << "enter the % variation of its eU";
    }
    // The eU variation comes back as typed, its trailing zeros with it.
    void anEUVariationComesBackAsTyped_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::newRow("a trailing zero") << "12.50";
        QTest::newRow("a zero decimal") << "20.0";
        QTest::newRow("whole") << "5";
    }
    void anEUVariationComesBackAsTyped()
    {
        const QString percent = fetched<QString>("percent");
        ScratchWorkDir work;
        {
            auto d = sheetWithEUVariation(percent);
            touch(d->HeAgelineEdit);
            ok(*d)->click();
            QVERIFY(d->OKed);
        }
        auto back = reviewSheet(1);
        QVERIFY(back->eUcheckBox->isChecked());
        QCOMPARE(back->eUlineEdit->text(), percent);
    }

    void anEUVariationIsWrittenWithItsResamplingMark()
    {
        const QString percent = fetched<QString>("percent");
        const QString held = fetched<QString>("held");
        ScratchWorkDir work;
        auto d = sheetWithEUVariation(percent);
        QVERIFY(d->HeResamplecheckBox->isChecked());
        for (const QString &box : fetched<QStringList>("afterwards"))
            (box == "age" ? d->HeResamplecheckBox : box == "error" ? d->HeResamplecheckBox_1 : d->HeIgnorecheckBox)
                ->click();
        touch(d->HeAgelineEdit);
        ScriptedPrompts user;
        if (!held.isEmpty())
            user.answerWarning();
        ok(*d)->click();
        if (held.isEmpty()) {
            QVERIFY(d->OKed);
            QVERIFY(user.asked.isEmpty());
            const QString mineral = "A " + d->HeEjectlineEdit->text() + " 6.0714e-5 122300 2 2 10\n";
            QCOMPARE(work.read("MCMCHE.txt"), header("2") + "0 10 20 0.0 -45.6 2.3 120 80 80\n" + mineral.toUtf8());
        } else {
            QVERIFY(!d->OKed);
            QVERIFY2(user.lastMessage().contains(held), qPrintable(user.lastMessage()));
            QVERIFY(!QFile::exists(work.path("MCMCHE.txt")));
        }
    }

    // The G2015 model varies Eb, not eU: choosing it (or no model) unticks a
    // "Resample eU" ticked before and greys it, so the box shows what is
    // written; "Resample Eb" marks the analysis for resampling instead.
    void aModelWithoutEUVariationShowsTheBoxAsWritten_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("resampleEb");
        QTest::addColumn<QByteArray>("written"); // the data line's age and the mineral line's end
        QTest::newRow("G2015") << 4 << false << QByteArray("45.6|4 2 0");
        QTest::newRow("G2015, Eb resampled") << 4 << true << QByteArray("-45.6|-4 2 0");
        QTest::newRow("None") << 0 << false << QByteArray("-45.6|0 2 0");
    }
    void aModelWithoutEUVariationShowsTheBoxAsWritten()
    {
        const int entry = fetched<int>("entry");
        const bool resampleEb = fetched<bool>("resampleEb");
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, {"0", "10", "20", "", "45.6", "2.3", "120", "80", "80"});
        chooseDamageModel(*d, 2);
        d->eUcheckBox->click();
        d->eUlineEdit->setText("10");
        if (entry == 4) {
            d->HeResamplecheckBox->click(); // the mark taken off again
            answerG2015(*d, resampleEb);
        }
        chooseDamageModel(*d, entry);
        QVERIFY(!d->eUcheckBox->isChecked());
        QVERIFY(!d->eUcheckBox->isCheckable());
        QVERIFY(d->eUlineEdit->text().isEmpty() && d->eUlineEdit->isHidden());
        QCOMPARE(d->HeResamplecheckBox->isChecked(), entry != 4 || resampleEb);
        touch(d->HeAgelineEdit);
        ok(*d)->click();
        QVERIFY(d->OKed);
        const QList<QByteArray> written = fetched<QByteArray>("written").split('|');
        const QList<QByteArray> lines = work.read("MCMCHE.txt").split('\n');
        QVERIFY(lines.value(3).contains(" " + written[0] + " "));
        QVERIFY2(lines.value(4).endsWith(" " + written[1]), lines.value(4).constData());
    }

    void potassiumGrainIsACylinder()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        d->apatiteRadioButton_3->click();
        type(*d, AgeOnly);
        ok(*d)->click();
        QVERIFY(work.read("MCMCHE.txt").endsWith("K 9.54 4.0e-6 217568 0 1 0\n"));
    }

    void noDataOnAnEmptySheetWritesNothing()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        d->NoDataradioButton->click();
        QVERIFY(d->OKed);
        QVERIFY(!QFile::exists(work.path("MCMCHE.txt")));
    }

    void noDataAfterAnAnalysisLeavesTheHeaderOnly()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, AgeOnly);
        d->NoDataradioButton->setCheckable(true);
        d->NoDataradioButton->click();
        QVERIFY(d->NODATA && d->OKed);
        QCOMPARE(d->NHe, 0);
        QCOMPARE(work.read("MCMCHE.txt"), QByteArray("Rock He\n100 200 1500\n"));
    }

    // A sample holds 30 analyses: the user hears so when the 30th is
    // written, and a 31st is not written.
    void thirtyAnalysesAtMost()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        ScriptedPrompts prompts;
        prompts.answerInformation().answerWarning();
        for (int i = 0; i < 30; ++i) {
            type(*d, AgeOnly);
            addAnother(*d);
        }
        QCOMPARE(prompts.count("information"), 1);
        QCOMPARE(prompts.lastMessage("information"),
                 QString("Corvane|This sample now holds 30 He analyses, the most a sample can hold."));
        type(*d, AgeOnly);
        QVERIFY(!d->SavepushButton->isEnabled());
        ok(*d)->click();
        QCOMPARE(prompts.lastMessage(), QString("Corvane|A sample holds at most 30 He analyses: this analysis is not saved."));
        QCOMPARE(d->NHe, 30);
        QCOMPARE(work.read("MCMCHE.txt").count("A 20.00 0.005 138000 0 2 0\n"), 30);
    }

    // ---- Reading ---------------------------------------------------------------------------------

    void reviewStepsThroughStoredAnalyses()
    {
        ScratchWorkDir work;
        const QByteArray stored = header("0") + "5.2 10.1 20.3 0 -45.6 -2.3 120 80 80\nA 20 0.005 138000 0 2 0\n"
                                  "5.2 10.1 20.3 0 45.6 -2.3 120 -80 80\nA 20 0.005 138000 0 2 0\n"
                                  "5.2 10.1 20.3 1 45.6 2.3 -120 -80 80\nZ 20 4.6e-05 169000 0 2 0\n";
        work.write("MCMCHE.txt", stored);
        auto d = reviewSheet(3);
        QCOMPARE(d->SavepushButton->text(), QString("Review next age"));
        QCOMPARE(d->NoHeAges->text(), QString("No. of He Ages = 1 of 3"));
        QVERIFY(d->HeIgnorecheckBox->isChecked() && d->MyIgnore);
        QCOMPARE(d->HeAgelineEdit->text(), QString("45.6"));
        addAnother(*d);
        QVERIFY(!d->HeIgnorecheckBox->isChecked() && d->HeResamplecheckBox_1->isChecked());
        QCOMPARE(d->SpherecomboBox->currentIndex(), 3);
        QCOMPARE(d->Req->text(), QString("Req = N/A : 1T Fragment"));
        addAnother(*d);
        QCOMPARE(d->SpherecomboBox->currentIndex(), 4);
        QVERIFY(d->apatiteRadioButton_2->isChecked());
        QCOMPARE(d->HeLengthlineEdit->text(), QString("120"));
        QCOMPARE(d->SavepushButton->text(), QString("Add another age"));
        ok(*d)->click();
        QCOMPARE(d->NHe, 3);
        // Gone through without a change, every number is saved as the file wrote it.
        QCOMPARE(work.read("MCMCHE.txt"), stored);
    }

    // A review shows each stored analysis in the file's units, whatever units
    // an earlier sheet of the session used, and writes every number back in
    // its digits (an ejection distance of four decimals included).
    void reviewWritesTheFileBackAsRead()
    {
        ScratchWorkDir work;
        {
            auto earlier = freshSheet();
            earlier->UcomboBox->setCurrentIndex(1);
            emit earlier->UcomboBox->activated(1);
            earlier->HecomboBox->setCurrentIndex(4);
            emit earlier->HecomboBox->activated(4);
        }
        const QByteArray stored = header("0") + "5000 0.2 0.3 0 100.0123 8.00123 60 0 0\n"
                                                "A 18.0123 0.005 138000 0 2 0\n"
                                                "5000 0.2 0.3 0 44.81 3.58 60.125 0 0\n"
                                                "A 18.0123 0.005 138000 0 2 0\n";
        work.write("MCMCHE.txt", stored);
        ScriptedPrompts prompts;
        auto d = reviewSheet(2);
        QCOMPARE(d->UcomboBox->currentText(), QString("ppm"));
        QCOMPARE(d->HecomboBox->currentText(), QString("ncc/gm"));
        addAnother(*d);
        QCOMPARE(d->NoHeAges->text(), QString("No. of He Ages = 2 of 2"));
        QCOMPARE(d->UcomboBox->currentText(), QString("ppm"));
        QCOMPARE(d->HecomboBox->currentText(), QString("ncc/gm"));
        QCOMPARE(d->HeEjectlineEdit->text(), QString("18.0123"));
        ok(*d)->click();
        QVERIFY2(d->OKed, qPrintable(prompts.messages().join('\n')));
        QCOMPARE(work.read("MCMCHE.txt"), stored);
    }

    // A sheet opened on more analyses than its working file holds (a count
    // left from another sample) shows what the file holds.
    void sheetCountsTheAnalysesItsFileHolds()
    {
        ScratchWorkDir work;
        auto missing = reviewSheet(2);
        QCOMPARE(missing->NoHeAges->text(), QString("No. of He Ages entered = 0"));
        QCOMPARE(missing->SavepushButton->text(), QString("Add another age"));
        QVERIFY(!missing->RELOAD);
        work.write("MCMCHE.txt", header("0") + "5.2 10.1 20.3 0 45.6 2.3 120 80 80\nA 20 0.005 138000 0 2 0\n");
        auto one = reviewSheet(2);
        QCOMPARE(one->NoHeAges->text(), QString("No. of He Ages = 1 of 1"));
        QCOMPARE(one->SavepushButton->text(), QString("Add another age"));
    }

    // Leaving a review early keeps the analyses not yet shown.
    void okDuringReviewKeepsTheRest()
    {
        ScratchWorkDir work;
        const QByteArray rest = "5.2 10.1 20.3 0 45.6 2.3 120 80 80\nA 20 0.005 138000 0 2 0\n"
                                "6.2 10.1 20.3 0 55.6 2.3 120 80 80\nA 20 0.005 138000 0 2 0\n";
        work.write("MCMCHE.txt", header("0") + "5.2 10.1 20.3 0 35.6 2.3 120 80 80\nA 20 0.005 138000 0 2 0\n" + rest);
        auto d = reviewSheet(3);
        d->HeAgelineEdit->setText("36.6");
        ok(*d)->click();
        QCOMPARE(d->NHe, 3);
        QCOMPARE(work.read("MCMCHE.txt"), header("0") + "5.2 10.1 20.3 0 36.6 2.3 120 80 80\n"
                                                         "A 20 0.005 138000 0 2 0\n" + rest);
    }

    // A saved analysis keeps the ejection distance it holds when it is
    // reviewed and its fields are gone through: the distance the sheet now
    // weighs from its contents (19.66 um here) does not replace the saved one.
    void reviewKeepsTheSavedEjectionDistance()
    {
        ScratchWorkDir work;
        const QByteArray stored = header("0") + "5.2 10 20 300 35.6 2.3 120 80 80\nA 19.76 0.005 138000 0 2 0\n";
        work.write("MCMCHE.txt", stored);
        auto d = reviewSheet(1);
        QCOMPARE(d->HeEjectlineEdit->text(), QString("19.76"));
        for (QLineEdit *field : {d->HeNcclineEdit, d->UlineEdit, d->ThlineEdit, d->SmlineEdit, d->HeLengthlineEdit})
            emit field->editingFinished(); // tabbed through
        QCOMPARE(d->HeEjectlineEdit->text(), QString("19.76"));
        ok(*d)->click();
        QVERIFY2(work.read("MCMCHE.txt").contains("\nA 19.76 0.005 138000 0 2 0\n"), work.read("MCMCHE.txt").constData());
    }

    void reviewKeepsDamageModels_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("mineral");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Willett") << QByteArray("-2") << QByteArray("A 20 6.0714e-05 122300 -2 2 0\n") << QByteArray()
                                 << "Willett";
        QTest::newRow("G2015, Ketcham annealing") << QByteArray("5") << QByteArray("A 20 3e-07 100000 5 2 0\n")
                                                  << QByteArray("2.4e-07 30 0.83 0.0 0.0 \n") << "G2015";
        // The sample's code as its file says it, above grains of their own models.
        QTest::newRow("Willett sample of zircons") << QByteArray("-2") << QByteArray("Z 15.65 4.6e-5 169000 0 2 0\n")
                                                   << QByteArray() << "None";
        QTest::newRow("each analysis its own model") << QByteArray("7")
                                                     << QByteArray("A 20 6.0714e-05 122300 2 2 0\n")
                                                     << QByteArray() << "Flowers";
        QTest::newRow("Willett by the sample settings") << QByteArray("8")
                                                        << QByteArray("A 20 6.0714e-05 122300 2 2 0\n")
                                                        << QByteArray() << "Flowers";
    }
    void reviewKeepsDamageModels()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, mineral);
        QFETCH(QByteArray, extra);
        ScratchWorkDir work;
        QByteArray analyses;
        for (const char *age : {"41.00", "42.00", "43.00"})
            analyses += "5.20 10.10 20.30 0.00 " + QByteArray(age) + " 2.30 120.000 80.00 80.00\n" + mineral + extra;
        work.write("MCMCHE.txt", header(code) + analyses);
        auto d = reviewSheet(3);
        QTEST(d->RadDamcomboBox->currentText(), "shown");
        QCOMPARE(Arbel, code == "-2" ? 1 : 0);
        addAnother(*d);
        addAnother(*d);
        ok(*d)->click();
        QCOMPARE(work.read("MCMCHE.txt"), header(code) + analyses);
    }

    // A review shows each stored analysis with its own eU variation, as the
    // run takes the line: a percentage varies the eU of an analysis marked
    // for resampling whatever its damage model (a G2015 grain's too, its Eb
    // then staying as given), none leaves the box unticked, whatever the
    // analysis before showed. The box can be ticked where the sheet offers
    // the variation (not for G2015 or no model). Gone through, the file is
    // written back as read.
    void reviewShowsEachAnalysisItsOwnEUVariation_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArrayList>("analyses");
        QTest::addColumn<QStringList>("shown"); // per analysis: ticked|text|can be ticked
        const QByteArray data = "5.20 10.10 20.30 0.00 -41.00 2.30 120.000 80.00 80.00\n";
        const QByteArray g2015eU = data + "A 20 3e-07 100000 4 2 10\n2.4e-07 30 13 0.225 -5451\n";
        const QByteArray g2015EbAndEU = data + "A 20 3e-07 100000 -4 2 10\n2.4e-07 30 13 0.225 -5451 20 40\n";
        const QByteArray g2015 = data + "A 20 3e-07 100000 4 2 0\n2.4e-07 30 13 0.225 -5451\n";
        const QByteArray flowers = data + "A 20 6.0714e-05 122300 2 2 0\n";
        const QByteArray flowersEU = data + "A 20 6.0714e-05 122300 2 2 5\n";
        QTest::newRow("G2015 with eU, then Flowers without")
            << QByteArray("4") << QByteArrayList{g2015eU, flowers} << QStringList{"1|10|1", "0||1"};
        QTest::newRow("Flowers with eU, then G2015 without")
            << QByteArray("2") << QByteArrayList{flowersEU, g2015} << QStringList{"1|5|1", "0||0"};
        QTest::newRow("G2015 sampling Eb, with eU")
            << QByteArray("-4") << QByteArrayList{g2015EbAndEU, flowers} << QStringList{"1|10|1", "0||1"};
    }
    void reviewShowsEachAnalysisItsOwnEUVariation()
    {
        const QByteArrayList analyses = fetched<QByteArrayList>("analyses");
        const QStringList shown = fetched<QStringList>("shown");
        ScratchWorkDir work;
        const QByteArray text = header(fetched<QByteArray>("code")) + analyses.join();
        work.write("MCMCHE.txt", text);
        ScriptedPrompts prompts;
        auto d = reviewSheet(analyses.size());
        for (int a = 0; a < analyses.size(); ++a) {
            if (a > 0)
                addAnother(*d);
            const QString seen = QStringList{d->eUcheckBox->isChecked() ? "1" : "0", d->eUlineEdit->text(),
                                             d->eUcheckBox->isCheckable() ? "1" : "0"}
                                     .join('|');
            QCOMPARE(seen, shown.at(a));
            QCOMPARE(d->eUlineEdit->isHidden(), !d->eUcheckBox->isChecked());
        }
        ok(*d)->click();
        QVERIFY2(d->OKed, qPrintable(prompts.messages().join('\n')));
        QCOMPARE(work.read("MCMCHE.txt"), text);
    }

    void reviewedZonedGrainKeepsItsProfile()
    {
        ScratchWorkDir work;
        const QByteArray text = header("0") + "0.00 -100.00 -50.00 -10.00 45.60 2.30 45.500 0.00 0.00\n"
                                              "2\n0 100 50 10\n45.5 100 50 10\n5 2 2\nA 20 0.005 138000 0 2 0\n";
        work.write("MCMCHE.txt", text);
        auto d = reviewSheet(1);
        QVERIFY(d->Zoned && d->ZonedcheckBox->isChecked());
        ok(*d)->click();
        QCOMPARE(work.read("MCMCHE.txt"), text);
    }

    // Reopening the zoning of a stored grain and pressing OK changes none of
    // its values: above all not the measured He, which the run dates a
    // grain by when no age is given.
    void reopenedZoningKeepsTheStoredGrain_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("zoning confirmed") << true;
        QTest::newRow("zoning cancelled") << false;
    }
    void reopenedZoningKeepsTheStoredGrain()
    {
        ScratchWorkDir work;
        const QByteArray text = header("0") + "10.50 -20.00 -30.00 -5.00 0.00 2.30 45.500 0.00 0.00\n"
                                              "2\n0 20 30 5\n45.5 20 30 5\n5 2 2\nA 20 0.005 138000 0 2 0\n";
        work.write("MCMCHE.txt", text);
        work.write("MCMCHeZ.txt", "Rock He\n100 200 1500\n2\n0 20 30 5\n45.5 20 30 5\n5 2 2\n");
        auto d = reviewSheet(1);
        QCOMPARE(d->HeNcclineEdit->text(), QString("10.50"));
        const bool accept = fetched<bool>("accept");
        whenWaiting(*d, [accept](HeDialog &s) {
            s.MyHeZonedDialog->buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        d->ZonedcheckBox->click();
        QCOMPARE(d->HeNcclineEdit->text(), QString("10.50"));
        QCOMPARE(d->UlineEdit->text(), QString("20.00"));
        ok(*d)->click();
        const QStringList record = QString::fromUtf8(work.read("MCMCHE.txt")).split('\n');
        QCOMPARE(record.value(3).section(' ', 0, 0), QString("10.50"));
        if (accept)
            QCOMPARE(work.read("MCMCHE.txt"), text);
    }

    void olderFormsAreRead_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("analysis");
        QTest::addColumn<QStringList>("shown"); // He, U, Th, Sm, age, error, length, width, thickness
        QTest::addColumn<int>("mineral");
        // A line without Sm shows its field empty, as a field left empty.
        QTest::newRow("eight values, three-value mineral line")
            << QByteArray("0") << QByteArray("5.2 10.1 20.3 45.6 2.3 120 80 80\n20 4.6e-05 169000\n")
            << QStringList{"5.2", "10.1", "20.3", "", "45.6", "2.3", "120", "80", "80"} << 1;
        QTest::newRow("zircon by the sample's code")
            << QByteArray("3") << QByteArray("5.2 10.1 20.3 45.6 2.3 120 80 80\n20 4.6e-05 169000\n")
            << QStringList{"5.2", "10.1", "20.3", "", "45.6", "2.3", "120", "80", "80"} << 2;
        QTest::newRow("six-value mineral line")
            << QByteArray("0") << QByteArray("5.2\t10.1 20.3 1 45.6 2.3 120 80 80\nz 20 4.6e-05 169000 0 2\n")
            << QStringList{"5.2", "10.1", "20.3", "1", "45.6", "2.3", "120", "80", "80"} << 2;
    }
    void olderFormsAreRead()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, analysis);
        ScratchWorkDir work;
        work.write("MCMCHE.txt", header(code) + analysis);
        auto d = reviewSheet(1);
        const QStringList shown{d->HeNcclineEdit->text(), d->UlineEdit->text(), d->ThlineEdit->text(),
                                d->SmlineEdit->text(), d->HeAgelineEdit->text(), d->HeAgeErrorlineEdit->text(),
                                d->HeLengthlineEdit->text(), d->HeWidthlineEdit->text(),
                                d->HeThicknesslineEdit->text()};
        QTEST(shown, "shown");
        QTEST(d->MyMineral, "mineral");
    }

    void malformedFileIsRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fault");
        const QByteArray good = "5.2 10.1 20.3 0 45.6 2.3 120 80 80\nA 20 0.005 138000 0 2 0\n";
        QTest::newRow("code no number") << header("none") + good << "line 3: \"none\" is no damage-model code";
        QTest::newRow("seven values") << header("0") + "5.2 10.1 20.3 45.6 2.3 120 80\nA 20 0.005 138000 0 2 0\n"
                                      << "line 4: analysis 1 needs He, U, Th, Sm, age, error, length, width and "
                                         "thickness (8 or 9 numbers)";
        QTest::newRow("five-value mineral line") << header("0") + good + "5.2 10.1 20.3 0 45.6 2.3 120 80 80\nA 20 0.005 138000 0\n"
                                                 << "line 7: the mineral line of analysis 2 needs the mineral letter, "
                                                    "ejection, Do, Ea, damage code, geometry and eU variation";
        QTest::newRow("fifteen zones") << header("0") + "0 -1 -1 -1 45.6 2.3 45 0 0\n15\n"
                                       << "line 5: \"15\" is no number of zone rows from 1 to 14";
        QTest::newRow("G2015 line missing") << header("4") + "5.2 10.1 20.3 0 45.6 2.3 120 80 80\nA 20 3e-07 100000 4 2 0\n"
                                            << "line 6: the G2015 line of analysis 1 needs 5 values";
        QTest::newRow("mineral line missing") << header("0") + "5.2 10.1 20.3 0 45.6 2.3 120 80 80\n"
                                              << "line 5: the file ends before the mineral line of analysis 1";
        // Decimal numbers only, and whole numbers whose size is one too
        // (-2147483648 had no magnitude); bytes that are no text are named.
        const QString needs = "analysis 1 needs He, U, Th, Sm, age, error, length, width and thickness (8 or 9 numbers)";
        QTest::newRow("inf age") << header("0") + "5.2 10.1 20.3 0 inf 2.3 120 80 80\nA 20 0.005 138000 0 2 0\n"
                                 << "line 4: " + needs;
        QTest::newRow("nan U") << header("0") + "5.2 nan 20.3 0 45.6 2.3 120 80 80\nA 20 0.005 138000 0 2 0\n"
                               << "line 4: " + needs;
        QTest::newRow("1e400 length") << header("0") + "5.2 10.1 20.3 0 45.6 2.3 1e400 80 80\nA 20 0.005 138000 0 2 0\n"
                                      << "line 4: " + needs;
        QTest::newRow("zones -2147483648") << header("0") + "0 -1 -1 -1 45.6 2.3 45 0 0\n-2147483648\n"
                                           << "line 5: \"-2147483648\" is no number of zone rows from 1 to 14";
        QTest::newRow("code -2147483648") << header("-2147483648") + good
                                          << "line 3: \"-2147483648\" is no damage-model code";
        QTest::newRow("lone carriage returns") << QByteArray("S1\r1 2 300\r0\r") + good
                                               << "line 1: ends its lines with a lone carriage return (CR), as old "
                                                  "Mac OS files do: save the file with LF or CR LF line ends";
        QByteArray many = header("0");
        for (int i = 0; i < 31; ++i)
            many += good;
        QTest::newRow("31 analyses") << many << "line 64: more than 30 analyses; a sample holds at most 30";
    }
    void malformedFileIsRefusedWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fault);
        ScratchWorkDir work;
        work.write("MCMCHE.txt", text);
        MessageBoxCatcher boxes;
        HeDialog sheet(nullptr, 0, 2, 0, 0, true);
        HeDialog *d = &sheet;
        QCOMPARE(boxes.texts(), QStringList{QString("Cannot read file %1:\n%2.").arg(work.path("MCMCHESTORE.txt"), fault)});
        for (QLineEdit *field : {d->SampleID, d->Zlocation, d->HeAgelineEdit, d->UlineEdit, d->HeLengthlineEdit})
            QVERIFY(field->text().isEmpty());
        QCOMPARE(d->RadDamcomboBox->currentIndex(), 0);
        QCOMPARE(work.read("MCMCHE.txt"), text);
    }

    // A line past the longest any reader takes is refused where it starts,
    // not read whole (10 MB took seconds), and named with the working file
    // itself: before, the sheet then opened empty without a word.
    void overlongLineInTheWorkingFileIsNamed()
    {
        const QByteArray text = header("0") + QByteArray(2 << 20, '5') + "\n";
        ScratchWorkDir work;
        work.write("MCMCHE.txt", text);
        MessageBoxCatcher boxes;
        HeDialog sheet(nullptr, 0, 2, 0, 0, true);
        QCOMPARE(boxes.texts(), QStringList{QString("Cannot read file %1:\nline 4: %2.")
                                                .arg(work.path("MCMCHE.txt"), TEXT_LONG_LINE_FAULT)});
        QVERIFY(sheet.SampleID->text().isEmpty());
        QCOMPARE(work.read("MCMCHE.txt"), text);
    }
};

QTEST_MAIN(TestHeFile)
#include "test_he_file.moc"
