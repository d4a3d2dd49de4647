// The plot options dialog with its command in the main window, and the
// synthetic-data options dialog with the drawing window's switch.
#include <QtTest>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// The dialogs' forms are generated for this program from their paths.
#include "../../src/app/ui_plotoptionsdialog.h"
#include "../../src/shell/ui_syntheticdialog.h"
#include "detrital.h"
#include "options_file.h"
#include "plotoptionsdialog.h"
#include "run_test_support.h"
#include "scripted_prompts.h"
#include "syntheticdialog.h"
#include "zovez_p.h"

namespace {

void press(QDialogButtonBox *buttons, QDialogButtonBox::StandardButton which)
{
    buttons->button(which)->click();
}

// Types into a line edit as the user does, then leaves it.
void typeAndLeave(QLineEdit *field, const QString &text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

class CorvaneOptionDialogsTest : public RunTestCase
{
    Q_OBJECT

private slots:
    // ---- Plot options dialog ------------------------------------------------------

    void plotOptionsShowTheOptions()
    {
        PlotTimeMax = 500;
        PlotTimeMin = -1;
        PlotTempMax = 200;
        PlotTempMin = -1;
        MyFontName = "Helvetica";
        MyFontSize = 16;
        MyFontStyle = 0;
        MyFontWeight = 75;
        PlotOptionsDialog d(nullptr, -1, 1, 0, 1, 2, 1, 1, 0);
        QVERIFY(d.TempscalecheckBox->isChecked());
        QVERIFY(!d.TimescalecheckBox->isChecked()); // any positive value: decreasing
        QVERIFY(d.PlotscalecheckBox->isChecked() && d.GraphicscheckBox->isChecked());
        QVERIFY(!d.BinarycheckBox->isChecked() && !d.GradientcheckBox->isChecked());
        QVERIFY(d.WindowsOpencheckBox->isChecked() && d.PlotSingleTtcheckBox->isChecked());
        QCOMPARE(d.label_16->text(), QString("Current : Yes"));
        QCOMPARE(d.label_7->text(), QString(" (Current : only one open at a time)"));
        QCOMPARE(d.MaxTimelineEdit->text(), QString("500.00"));
        QVERIFY(d.MinTimelineEdit->text().isEmpty());
        QCOMPARE(d.MaxTemplineEdit->text(), QString("200.0"));
        QCOMPARE(d.MinTemplineEdit->text(), QString("-1.0"));
        QCOMPARE(d.MinScalelineEdit->text(), QString("1.000"));
        QCOMPARE(d.MaxScalelineEdit->text(), QString("100.000"));
        QCOMPARE(d.label_6->text(), QString("Current font is : Helvetica 16pt NormalBold"));
        QCOMPARE(d.windowTitle(), QString("Plot options"));
        QCOMPARE(d.size(), QSize(471, 639));
        QCOMPARE(d.label_4->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 2, 6));
    }

    // OK reads every box and field: a positive scale value comes back as 1,
    // empty ranges as 0, an emptied error-scale minimum as 0 (limited when
    // the options are written).
    void plotOptionsOkReadsTheFields()
    {
        PlotOptionsDialog d(nullptr, 2, 0, 0, 0, 1, 0, 0, 0);
        d.BinarycheckBox->setChecked(true);
        d.TimescalecheckBox->setChecked(true);
        d.GradientcheckBox->setChecked(true);
        d.MaxTimelineEdit->setText("300");
        d.MinTimelineEdit->setText(" ");
        d.MinScalelineEdit->clear();
        d.MaxScalelineEdit->setText("10");
        QSignalSpy answered(&d, &AnsweredDialog::answered);
        press(d.buttonBox, QDialogButtonBox::Ok);
        QVERIFY(d.OKed && !d.CANCELLED);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(d.TempScale, 1);
        QCOMPARE(d.Binary, 1);
        QCOMPARE(d.Timescale, -1);
        QCOMPARE(d.MyGradient, 1);
        QCOMPARE(d.WindowsOpen, 0);
        QCOMPARE(PlotTimeMax, 300.0f);
        QCOMPARE(PlotTimeMin, 0.0f);
        QCOMPARE(PlotTempMax, 0.0f);
        QCOMPARE(MinHeErrorScale, 0.0f);
        QCOMPARE(MaxHeErrorScale, 10.0f);
        QVERIFY(!d.isVisible());
    }

    // Cancel, Escape and the frame's close button all answer as Cancel.
    void plotOptionsCancelAnswers_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close") << 2;
    }

    void plotOptionsCancelAnswers()
    {
        QFETCH(int, how);
        PlotOptionsDialog d(nullptr, 1, 0, 0, 0, 1, 0, 0, 0);
        d.show();
        QSignalSpy answered(&d, &AnsweredDialog::answered);
        if (how == 0)
            press(d.buttonBox, QDialogButtonBox::Cancel);
        else if (how == 1)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.close();
        QVERIFY(d.CANCELLED && !d.OKed);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(PlotTimeMax, -1.0f);
    }

    // The font is taken at once, whatever the dialog's answer; a cancelled
    // font dialog changes nothing.
    void plotOptionsFont()
    {
        MyFontName = "Helvetica";
        MyFontSize = 16;
        MyFontStyle = 0;
        MyFontWeight = 75;
        PlotOptionsDialog d(nullptr, 1, 0, 0, 0, 1, 0, 0, 0);
        ScriptedPrompts prompts;
        prompts.answerFont(QFont(), false);
        d.FontcheckBox->click();
        QCOMPARE(MyFontName, QString("Helvetica"));
        QFont chosen("Courier", 12, 50);
        chosen.setStyle(QFont::StyleItalic);
        prompts.answerFont(chosen);
        d.FontcheckBox->click();
        QCOMPARE(MyFontName, QString("Courier"));
        QCOMPARE(MyFontSize, 12);
        QCOMPARE(MyFontStyle, 1);
        QCOMPARE(MyFontWeight, 50);
        QCOMPARE(d.label_6->text(), QString("Current font is : Courier 12pt ItalicMedium"));
        QCOMPARE(prompts.last("font")->dir, QFont("Helvetica", 16, 75).toString());
        press(d.buttonBox, QDialogButtonBox::Cancel);
        QCOMPARE(MyFontName, QString("Courier"));
    }

    // The command: OK sets the options, writes the file, says what changed
    // and sets the window list's size; Cancel changes nothing.
    void plotOptionsCommand()
    {
        MainWindow w;
        w.PlotOptions();
        PlotOptionsDialog *d = w.MyPlotOptionsDialog;
        QVERIFY(d && d->isVisible());
        d->PlotscalecheckBox->setChecked(true);
        d->WindowsOpencheckBox->setChecked(true);
        const int before = logLines(w).size();
        press(d->buttonBox, QDialogButtonBox::Ok);
        QCOMPARE(PlotPlotscale, 1);
        QCOMPARE(WindowsOpen, 1);
        QCOMPARE(w.NPLOTSMAX, 40);
        QCOMPARE(logLines(w).mid(before), QStringList({"Changed to Plot scales do not used excluded data",
                                                        "Changed to keep multiple graphics window open"}));
        const QStringList file = textLines(session.optionsFile());
        QCOMPARE(file.at(1), QString("PlotScale 1"));
        QCOMPARE(file.at(7), QString("1"));
        QVERIFY(!w.MyPlotOptionsDialog);

        w.PlotOptions();
        w.MyPlotOptionsDialog->WindowsOpencheckBox->setChecked(false);
        press(w.MyPlotOptionsDialog->buttonBox, QDialogButtonBox::Cancel);
        QCOMPARE(WindowsOpen, 1);
        QCOMPARE(w.NPLOTSMAX, 40);

        w.PlotOptions();
        const int unchanged = logLines(w).size();
        press(w.MyPlotOptionsDialog->buttonBox, QDialogButtonBox::Ok);
        QCOMPARE(logLines(w).size(), unchanged); // nothing changed, nothing said
    }

    // The options file's axis directions are read as 1 or -1 (0, as earlier
    // versions wrote it, as -1); another number is no direction and the file
    // is refused naming its line.
    void optionsFileAxisDirections_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("read"); // 0: refused
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("minus one") << "-1" << -1;
        QTest::newRow("five") << "5" << 0;
        QTest::newRow("minus three") << "-3" << 0;
    }

    void optionsFileAxisDirections()
    {
        QFETCH(QString, value);
        QFETCH(int, read);
        const QString file = session.workPath("options.txt");
        QVERIFY(ScratchSession::writeFile(file, QString("TemperatureScale %1\nPlotScale 0\nBinary 0\nGraphics 0\n"
                                                        "Time %1\n150 150\nHelvetica/16/0/75\n0\n/data\n1 100\n"
                                                        "-1000 -1000 -1000 -1000\n0\n0\n0\n1\n-1\n")
                                                    .arg(value)
                                                    .toLocal8Bit()));
        QString message;
        PlotTscale = Plottimescale = 1;
        const OptionsRead outcome = readOptionsFile(file, &message);
        if (read == 0) {
            QCOMPARE(outcome, OptionsRead::Malformed);
            QVERIFY2(message.contains(file + ", line 1: the temperature axis direction"), qPrintable(message));
            QCOMPARE(PlotTscale, 1);
            return;
        }
        QCOMPARE(outcome, OptionsRead::Read);
        QCOMPARE(PlotTscale, read);
        QCOMPARE(Plottimescale, read);
    }

    // ---- Synthetic-data options dialog ---------------------------------------------

    void syntheticFieldsOpenWithTheirBox()
    {
        SynDataOptionsDialog d(nullptr);
        d.show();
        QCOMPARE(d.windowTitle(), QString("Errors of the synthetic data"));
        // The designed size, grown below by the room of the hint that says
        // why OK is held back.
        const QLabel *hint = d.findChild<QLabel *>("okHint");
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(d.width(), 611);
        QVERIFY2(d.height() >= 206 && hint->geometry().bottom() < d.height(),
                 qPrintable(QString("form %1 high, hint to %2").arg(d.height()).arg(hint->geometry().bottom())));
        for (QLineEdit *f : {d.HePercentlineEdit, d.HeAbsErrorlineEdit, d.VRPercentlineEdit, d.VRAbsErrorlineEdit})
            QVERIFY(!f->isEnabled() && f->text().isEmpty());
        QTest::mouseClick(d.HeErrorcheckBox, Qt::LeftButton);
        QVERIFY(d.HeErrorcheckBox->isChecked());
        QVERIFY(d.HePercentlineEdit->isEnabled() && d.HeAbsErrorlineEdit->isEnabled());
        QVERIFY(!d.VRPercentlineEdit->isEnabled());

        // A row's error is given one way: a field the program filled empties
        // when the other is finished; one the user typed stays, and OK
        // names both.
        d.HeAbsErrorlineEdit->setText("1");
        typeAndLeave(d.HePercentlineEdit, "5");
        QVERIFY(d.HeAbsErrorlineEdit->text().isEmpty());
        typeAndLeave(d.HeAbsErrorlineEdit, "0.5");
        QCOMPARE(d.HePercentlineEdit->text(), QString("5"));
        QCOMPARE(d.HeAbsErrorlineEdit->text(), QString("0.5"));
        QPushButton *ok = d.buttonBox->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());
        QCOMPARE(ok->toolTip(), QString("He/Ar % error \"5\" and He/Ar absolute error \"0.5\" are both given: keep one"));
        // Above 100: kept as typed, and OK names it.
        d.HePercentlineEdit->clear();
        typeAndLeave(d.HePercentlineEdit, "200");
        QCOMPARE(d.HePercentlineEdit->text(), QString("200"));
        QVERIFY(!ok->isEnabled());
        QCOMPARE(ok->toolTip(), QString("He/Ar % error \"200\" is above 100"));
        d.HePercentlineEdit->clear();
        QVERIFY(ok->isEnabled() && ok->toolTip().isEmpty());

        // Unchecking empties the row's fields and leaves them enabled.
        QTest::mouseClick(d.HeErrorcheckBox, Qt::LeftButton);
        QVERIFY(!d.HeErrorcheckBox->isChecked());
        QVERIFY(d.HePercentlineEdit->text().isEmpty() && d.HePercentlineEdit->isEnabled());
    }

    // What a confirmed dialog sets: a row counts when its box is checked and
    // one of its values is above 0; a value not given is -1.
    void syntheticSettings_data()
    {
        QTest::addColumn<bool>("heBox");
        QTest::addColumn<QString>("hePercent");
        QTest::addColumn<QString>("heAbsolute");
        QTest::addColumn<bool>("vrBox");
        QTest::addColumn<QString>("vrPercent");
        QTest::addColumn<int>("heError");
        QTest::addColumn<double>("hePercentV");
        QTest::addColumn<double>("heErrorV");
        QTest::addColumn<int>("vrError");
        QTest::addColumn<double>("vrPercentV");
        QTest::newRow("nothing") << false << "" << "" << false << "" << 0 << -1.0 << -1.0 << 0 << -1.0;
        QTest::newRow("He percent") << true << "5" << "" << false << "" << 1 << 5.0 << -1.0 << 0 << -1.0;
        QTest::newRow("He absolute, VR percent") << true << "" << "0.5" << true << "2" << 1 << -1.0 << 0.5 << 1 << 2.0;
        QTest::newRow("value without its box") << false << "5" << "" << false << "3" << 0 << 5.0 << -1.0 << 0 << 3.0;
        QTest::newRow("box with a value of 0") << true << "0" << "" << false << "" << 0 << 0.0 << -1.0 << 0 << -1.0;
    }

    void syntheticSettings()
    {
        QFETCH(bool, heBox);
        QFETCH(QString, hePercent);
        QFETCH(QString, heAbsolute);
        QFETCH(bool, vrBox);
        QFETCH(QString, vrPercent);
        QFETCH(int, heError);
        QFETCH(double, hePercentV);
        QFETCH(double, heErrorV);
        QFETCH(int, vrError);
        QFETCH(double, vrPercentV);
        SynDataOptionsDialog d(nullptr);
        d.HeErrorcheckBox->setChecked(heBox);
        d.HePercentlineEdit->setText(hePercent);
        d.HeAbsErrorlineEdit->setText(heAbsolute);
        d.VRErrorcheckBox->setChecked(vrBox);
        d.VRPercentlineEdit->setText(vrPercent);
        takeSyntheticErrorSettings(d);
        QCOMPARE(HeError, heError);
        QCOMPARE(HePercentV, hePercentV);
        QCOMPARE(HeErrorV, heErrorV);
        QCOMPARE(VRError, vrError);
        QCOMPARE(VRPercentV, vrPercentV);
        QCOMPARE(VRErrorV, -1.0);
    }

    // The drawing window's switch: on, it asks; the answer sets the error
    // settings after OK and leaves them after Cancel; the switch stays on.
    void drawingWindowSyntheticSwitch()
    {
        HeError = 0;
        HePercentV = HeErrorV = 7;
        ZOVEZ_P window(nullptr, "draw", 0, 1, 1);
        window.btnSynthetic->click();
        QVERIFY(window.Gensyn);
        QCOMPARE(window.btnSynthetic->text(), QString("Yes synthetic datafile"));
        auto *d = qobject_cast<SynDataOptionsDialog *>(window.mySynDataOptionsDialog);
        QVERIFY(d && d->isVisible());
        press(d->buttonBox, QDialogButtonBox::Cancel);
        QVERIFY(!window.mySynDataOptionsDialog);
        QCOMPARE(HePercentV, 7.0);
        QVERIFY(window.Gensyn);

        window.btnSynthetic->click(); // off: nothing asked
        QVERIFY(!window.Gensyn);
        QCOMPARE(window.btnSynthetic->text(), QString("No synthetic datafile"));
        QVERIFY(!window.mySynDataOptionsDialog);

        window.btnSynthetic->click();
        d = qobject_cast<SynDataOptionsDialog *>(window.mySynDataOptionsDialog);
        d->HeErrorcheckBox->setChecked(true);
        d->HePercentlineEdit->setText("4");
        press(d->buttonBox, QDialogButtonBox::Ok);
        QCOMPARE(HeError, 1);
        QCOMPARE(HePercentV, 4.0);
        QCOMPARE(HeErrorV, -1.0);
    }
};

QTEST_MAIN(CorvaneOptionDialogsTest)
#include "test_corvane_option_dialogs.moc"
