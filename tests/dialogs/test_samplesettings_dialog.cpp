// The sample settings dialog's fields: what construction shows for the values
// the main window passes, how the model and kinetic choices change the form,
// the input checks that enable OK and "Save data for reload", reading an
// existing sample file's settings, and Cancel/Escape.

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "../sheets/fetched.h"
#include "run_state.h"
#include "samplesettings_test_support.h"
#include "samplesettingsvrnotice.h"
#include "user_typing.h"

class TestSampleSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }

    void kineticArguments_data();
    void kineticArguments();
    void kindStaysWhateverItsValue_data();
    void kindStaysWhateverItsValue();
    void constraintArguments_data();
    void constraintArguments();
    void titleSaysWhatItHolds();
    void stratigraphicAgesFillTimeBox();
    void willettFlagShowsWillett();
    void vitriniteOnlySample();
    void annealingChoices();
    void aFixedLengthModelSetsTypedValuesAside_data();
    void aFixedLengthModelSetsTypedValuesAside();
    void kineticChoices_data();
    void kineticChoices();
    void toggles();
    void inputChecks();
    void okNeedsKineticValueForKetcham();
    void vitriniteSampleNeedsPresentDay();
    void typedConstraintsEnableButtons_data();
    void refusedTypedValueHoldsBothButtonsBack_data();
    void refusedTypedValueHoldsBothButtonsBack();
    void retypingAMeanKeepsItsRange();
    void typedConstraintsEnableButtons();
    void subZeroPresentDayTakesAWidth_data();
    void subZeroPresentDayTakesAWidth();
    void readSampleFile_data();
    void readSampleFile();
    void unreadableSampleFileIsNamed();
    void cancelAndEscapeEndTheWait();
    void aHalfFilledRowHoldsBothSaves_data();
    void aHalfFilledRowHoldsBothSaves();
    void anEmptyRowHoldsOnlyWhenItsBoxIsTicked_data();
    void anEmptyRowHoldsOnlyWhenItsBoxIsTicked();
    void greyOkSaysWhy_data();
    void greyOkSaysWhy();
};

void TestSampleSettingsDialog::kineticArguments_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("err");
    QTest::addColumn<int>("anneal");
    QTest::addColumn<float>("initialLength");
    QTest::addColumn<QString>("checkedBox");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<QString>("errText");
    QTest::addColumn<bool>("calculate");
    QTest::addColumn<int>("annealIndex");
    QTest::addColumn<QString>("lengthText");
    QTest::addColumn<bool>("resample");

    QTest::newRow("counts with Dpar") << 0 << 2.1f << 0.2f << -100 << 16.3f << "DparcheckBox" << "2.100" << "0.200" << true << 0 << "16.3" << false;
    QTest::newRow("no kinetic data") << -100 << -100.0f << -100.0f << -100 << 16.3f << "ClWtcheckBox" << "0.040" << "0.000" << true << 0 << "16.3" << false;
    // A value outside its kind's calibration, or past its bound, stays what
    // and of what kind it is (a notice says so, or OK refuses it).
    QTest::newRow("Dpar outside calibration") << 0 << 0.5f << 0.1f << -100 << 16.3f << "DparcheckBox" << "0.500" << "0.100" << true << 0 << "16.3" << false;
    QTest::newRow("rmr0 past its bound") << 4 << 1.3f << 0.1f << -100 << 16.3f << "Rmr0checkBox" << "1.300" << "0.100" << true << 0 << "16.3" << false;
    QTest::newRow("effective Cl negative") << 5 << -0.5f << 0.1f << -100 << 16.3f << "EffClcheckBox" << "-0.500" << "0.100" << true << 0 << "16.3" << false;
    QTest::newRow("sampled initial length") << 0 << 2.1f << 0.2f << -100 << -15.5f << "DparcheckBox" << "2.100" << "0.200" << true << 0 << "15.5" << true;
    QTest::newRow("Tagami") << 0 << 2.1f << 0.2f << 106 << 16.3f << "" << "0.0" << "0.0" << false << 3 << "11.35" << false;
    QTest::newRow("Yamada short term") << 0 << 2.1f << 0.2f << 108 << 16.3f << "" << "0.0" << "0.0" << false << 5 << "11.17" << false;
    // Laslett et al. take no kinetic value: the sheets' is set aside, as
    // under the other fixed-length models.
    QTest::newRow("Laslett") << 3 << 0.1f << 0.0f << 102 << 16.3f << "" << "0.0" << "0.0" << false << 2 << "16.3" << false;
    QTest::newRow("Ketcham 1999") << 1 << 0.1f << 0.0f << 100 << 16.3f << "ClApcheckBox" << "0.100" << "0.000" << true << 1 << "16.3" << false;
    // A count sheet's compositions typed without naming their parameter:
    // the box of the parameter the file will record is ticked.
    QTest::newRow("composition without its parameter") << -1 << 1.6f << 0.1f << -100 << 16.3f << "DparcheckBox" << "1.600" << "0.100" << true << 0 << "16.3" << false;
    QTest::newRow("no composition, no parameter") << -1 << 0.0f << 0.0f << -100 << 16.3f << "ClWtcheckBox" << "0.040" << "0.000" << true << 0 << "16.3" << false;
}

void TestSampleSettingsDialog::kineticArguments()
{
    QFETCH(int, code);
    QFETCH(float, value);
    QFETCH(float, err);
    QFETCH(int, anneal);
    QFETCH(float, initialLength);
    QFETCH(QString, checkedBox);
    SampleArgs a;
    a.KinPar = code;
    a.KinValue = value;
    a.KinValueErr = err;
    a.Anneal = anneal;
    a.InitialLength = initialLength;
    auto d = a.make();

    for (QCheckBox* b : {box(*d, "DparcheckBox"), box(*d, "ClApcheckBox"), box(*d, "OHApcheckBox"), box(*d, "ClWtcheckBox"),
                           box(*d, "Rmr0checkBox"), box(*d, "EffClcheckBox")})
        QCOMPARE(b->isChecked(), b->objectName() == checkedBox);
    QTEST(edit(*d, "KinParlineEdit")->text(), "valueText");
    QTEST(edit(*d, "KinParErrlineEdit")->text(), "errText");
    QTEST(box(*d, "CalcInitialLengthcheckBox")->isChecked(), "calculate");
    QTEST(combo(*d, "AnnealcomboBox")->currentIndex(), "annealIndex");
    QTEST(edit(*d, "InitialLengthlineEdit")->text(), "lengthText");
    QTEST(box(*d, "ResampleLengthcheckBox")->isChecked(), "resample");
}

void TestSampleSettingsDialog::kindStaysWhateverItsValue_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("bins");
    QTest::addColumn<QString>("checkedBox");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<QString>("notice");  // empty: none
    QTest::addColumn<bool>("savable"); // "Save data for reload" enabled

    const QString calibrated = "Dpar %1 um lies outside the models' calibration (1 to 4 um); it is kept.";
    QTest::newRow("Dpar 2.1") << 0 << 2.1f << false << "DparcheckBox" << "2.100" << QString() << true;
    QTest::newRow("Dpar 4.5") << 0 << 4.5f << false << "DparcheckBox" << "4.500" << calibrated.arg("4.500") << true;
    QTest::newRow("Dpar 0.5") << 0 << 0.5f << false << "DparcheckBox" << "0.500" << calibrated.arg("0.500") << true;
    QTest::newRow("typed 4.5, no kind") << -1 << 4.5f << false << "DparcheckBox" << "4.500" << calibrated.arg("4.500") << true;
    QTest::newRow("binned 5.4, no kind") << -1 << 5.4f << true << "DparcheckBox" << "5.400" << calibrated.arg("5.400") << true;
    QTest::newRow("binned 1.5, no kind") << -1 << 1.5f << true << "DparcheckBox" << "1.500" << QString() << true;
    QTest::newRow("binned Dpar 1.5") << 0 << 1.5f << true << "DparcheckBox" << "1.500" << QString() << true;
    QTest::newRow("Cl wt % 6.5") << 3 << 6.5f << false << "ClWtcheckBox" << "6.500"
                                 << "Cl 6.500 wt % lies outside the models' calibration (0 to 6 wt %); it is kept." << true;
    QTest::newRow("Cl wt % 8, past its bound") << 3 << 8.0f << false << "ClWtcheckBox" << "8.000"
                                               << "Cl 8.000 wt % lies outside the models' calibration (0 to 6 wt %); it is kept."
                                               << false;
    QTest::newRow("Dpar 12, past its bound") << 0 << 12.0f << false << "DparcheckBox" << "12.000" << calibrated.arg("12.000")
                                             << false;
}

// The kind given (by an import or a file) or, without one, Dpar, is the one
// ticked, whatever the value: a value outside the calibration is shown as it
// is with a notice, and one past what the kind can be keeps the sample
// from being saved.
void TestSampleSettingsDialog::kindStaysWhateverItsValue()
{
    QFETCH(int, code);
    QFETCH(float, value);
    QFETCH(bool, bins);
    QFETCH(QString, checkedBox);
    QFETCH(QString, notice);
    SampleArgs a;
    a.KinPar = code;
    a.KinValue = value;
    a.KinValueErr = 0.2f;
    a.MyMulti = bins;
    a.INPUTDATA = false;
    a.MFileName.clear();
    auto d = a.make();
    for (QCheckBox* b : {box(*d, "DparcheckBox"), box(*d, "ClApcheckBox"), box(*d, "OHApcheckBox"), box(*d, "ClWtcheckBox"),
                           box(*d, "Rmr0checkBox"), box(*d, "EffClcheckBox")})
        QCOMPARE(b->isChecked(), b->objectName() == checkedBox);
    QTEST(edit(*d, "KinParlineEdit")->text(), "valueText");
    QCOMPARE(label(*d, "KinNoticelabel")->text(), notice);
    QTEST(button(*d, "SavepushButton")->isEnabled(), "savable");
}

void TestSampleSettingsDialog::constraintArguments_data()
{
    QTest::addColumn<float>("Tmin");
    QTest::addColumn<float>("Tmax");
    QTest::addColumn<float>("PTemin");
    QTest::addColumn<bool>("constrained");
    QTest::addColumn<QString>("timeMean");
    QTest::addColumn<QString>("timeRange");
    QTest::addColumn<bool>("predep");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("presentMean");

    QTest::newRow("no predepositional history") << -50.0f << 10.0f << 0.0f << true << "50.00" << "10.00" << false << false << "";
    QTest::newRow("predepositional history") << 50.0f << 10.0f << 0.0f << true << "50.00" << "10.00" << true << false << "";
    QTest::newRow("present day only") << 0.0f << 0.0f << 15.0f << false << "" << "" << false << true << "15.00";
}

void TestSampleSettingsDialog::constraintArguments()
{
    SampleArgs a;
    QFETCH(float, Tmin);
    QFETCH(float, Tmax);
    QFETCH(float, PTemin);
    a.Tmin = Tmin;
    a.Tmax = Tmax;
    a.Temin = 100;
    a.Temax = 20;
    a.PTemin = PTemin;
    a.PTemax = -5;
    auto d = a.make();
    QTEST(box(*d, "ConstraincheckBox")->isChecked(), "constrained");
    QTEST(d->isConstrained, "constrained");
    QTEST(edit(*d, "TimeMinlineEdit")->text(), "timeMean");
    QTEST(edit(*d, "TimeMaxlineEdit")->text(), "timeRange");
    QTEST(box(*d, "PreDepcheckBox")->isChecked(), "predep");
    QTEST(box(*d, "PTempConstraincheckBox")->isChecked(), "present");
    QTEST(edit(*d, "PTempMinlineEdit")->text(), "presentMean");
    QCOMPARE(edit(*d, "PTempMaxlineEdit")->text(), PTemin > 0 ? QString("5.00") : QString());
}

void TestSampleSettingsDialog::titleSaysWhatItHolds()
{
    auto d = SampleArgs().make();
    QCOMPARE(d->windowTitle(), QString("Corvane Individual Sample information"));
}

void TestSampleSettingsDialog::stratigraphicAgesFillTimeBox()
{
    StratAgeUpper = 60;
    StratAgeLower = 40;
    auto d = SampleArgs().make();
    StratAgeUpper = StratAgeLower = -1;
    QCOMPARE(edit(*d, "TimeMinlineEdit")->text(), QString("50.00"));
    QCOMPARE(edit(*d, "TimeMaxlineEdit")->text(), QString("10.00"));
}

void TestSampleSettingsDialog::willettFlagShowsWillett()
{
    SampleArgs a;
    a.NHe = 2;
    a.AlphaDam = 2;
    Arbel = 1;
    auto d = a.make();
    Arbel = 0;
    QCOMPARE(combo(*d, "RadDamcomboBox")->currentText(), QString("Willett"));
    QCOMPARE(d->NAlphaDam, 8);
    QCOMPARE(label(*d, "Helabel")->text(), QString("No. of Helium : 2"));
}

void TestSampleSettingsDialog::vitriniteOnlySample()
{
    SampleArgs a;
    a.MaxAge = -1;
    a.MTL = -1;
    a.SD = -1;
    a.N_VR = 3;
    a.VRObserved = 0.85f;
    a.VRConstrain = 1;
    auto d = a.make();
    QVERIFY(d->MyVRStratDialog);
    QVERIFY(!d->MyVRStratDialog->isVisible());
    QVERIFY(!box(*d, "PreDepcheckBox")->isCheckable());
    QCOMPARE(edit(*d, "OldestAgePlineEdit")->text(), QString("0.00"));
    QCOMPARE(edit(*d, "SDlineEdit")->text(), QString("0.000"));
    QCOMPARE(label(*d, "VRlabel")->text(), QString("Vitrinite : 0.85"));
    QVERIFY(box(*d, "VRcheckBox")->isChecked());

    d->MyVRStratDialog->findChild<QPushButton*>("OKpushButton")->click();
    QVERIFY(d->MyVRStratDialog->isOKed);
    auto closedNotice = a.make();
    closedNotice->MyVRStratDialog->show();
    QTest::keyClick(closedNotice->MyVRStratDialog, Qt::Key_Escape);
    QVERIFY2(closedNotice->MyVRStratDialog->isOKed, "Escape ends the wait for the notice");

    SampleArgs withoutVr;
    auto plain = withoutVr.make();
    QVERIFY(!plain->MyVRStratDialog);
    QVERIFY(!box(*plain, "VRcheckBox")->isEnabled());
}

void TestSampleSettingsDialog::annealingChoices()
{
    auto d = SampleArgs().make();
    const QString lengthBefore = edit(*d, "InitialLengthlineEdit")->text();
    box(*d, "ProjectedLengthscheckBox")->setChecked(true);
    d->MySetAnneal(3);  // Tagami
    for (QCheckBox* b : {box(*d, "CalcInitialLengthcheckBox"), box(*d, "DparcheckBox"), box(*d, "ClWtcheckBox"),
                           box(*d, "ClApcheckBox"), box(*d, "OHApcheckBox"), box(*d, "Rmr0checkBox"), box(*d, "FMcheckBox"),
                           box(*d, "FFMcheckBox"), box(*d, "ProjectedLengthscheckBox"), box(*d, "CfLengthscheckBox")})
        QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    QCOMPARE(edit(*d, "KinParlineEdit")->text(), QString("0.0"));
    QCOMPARE(edit(*d, "KinParErrlineEdit")->text(), QString("0.0"));
    QCOMPARE(edit(*d, "InitialLengthlineEdit")->text(), QString("11.35"));

    d->MySetAnneal(0);  // Ketcham 2007: 11.35 is no length for it
    QVERIFY(box(*d, "CalcInitialLengthcheckBox")->isChecked());
    QCOMPARE(edit(*d, "InitialLengthlineEdit")->text(), lengthBefore);

    d->MySetAnneal(2);  // Laslett
    QVERIFY(box(*d, "FMcheckBox")->isChecked());
    QVERIFY(!box(*d, "FFMcheckBox")->isChecked());
    d->MySetAnneal(1);
    QCOMPARE(edit(*d, "InitialLengthlineEdit")->text(), QString("16.3"));

    combo(*d, "RadDamcomboBox")->setCurrentIndex(5);
    d->MyRadDam(5);
    QCOMPARE(d->NAlphaDam, 5);
}

void TestSampleSettingsDialog::aFixedLengthModelSetsTypedValuesAside_data()
{
    QTest::addColumn<int>("fixedModel");
    QTest::addColumn<int>("backTo");
    QTest::addColumn<bool>("typedUnderFixed");

    for (int fixedModel : {2, 3, 4, 5})
        for (int backTo : {0, 1}) {
            const QByteArray name = QByteArray::number(fixedModel) + " then " + QByteArray::number(backTo);
            QTest::newRow(name.constData()) << fixedModel << backTo << false;
            QTest::newRow((name + ", length typed under the fixed model").constData()) << fixedModel << backTo << true;
        }
}

// A model that takes no kinetic parameter and has its own initial length
// shows those in the fields; what the user typed there comes back when a
// model that takes them is chosen again, unless a new value was typed since.
void TestSampleSettingsDialog::aFixedLengthModelSetsTypedValuesAside()
{
    QFETCH(int, fixedModel);
    QFETCH(int, backTo);
    QFETCH(bool, typedUnderFixed);

    auto d = SampleArgs().make();
    edit(*d, "KinParlineEdit")->setText("2.35");
    edit(*d, "KinParErrlineEdit")->setText("0.24");
    edit(*d, "InitialLengthlineEdit")->setText("15.92");
    // The boxes the fixed models set: the kind, the etchant, the length worked out.
    const char* const boxes[] = {"DparcheckBox", "FFMcheckBox", "FMcheckBox", "CalcInitialLengthcheckBox"};
    QMap<QString, QString> ticked;
    for (const char* name : boxes) ticked[name] = box(*d, name)->isChecked() ? "ticked" : "clear";
    d->MySetAnneal(fixedModel);
    QCOMPARE(edit(*d, "KinParlineEdit")->text(), QString("0.0"));
    QCOMPARE(edit(*d, "KinParErrlineEdit")->text(), QString("0.0"));
    // What the model does not take is greyed, as its save writes it.
    for (const char* name : {"KinParlineEdit", "KinParErrlineEdit"}) QVERIFY(!edit(*d, name)->isEnabled());
    for (const char* name : boxes) QVERIFY2(!box(*d, name)->isEnabled(), name);
    QVERIFY(!box(*d, "DparcheckBox")->isChecked());
    QCOMPARE(label(*d, "KinNoticelabel")->text(), QString());  // no calibration for 0.0 to be outside
    QVERIFY(edit(*d, "InitialLengthlineEdit")->text() != QString("15.92"));
    if (typedUnderFixed)
        edit(*d, "InitialLengthlineEdit")->setText("14.71");
    // Another fixed model on the way keeps what was set aside.
    d->MySetAnneal(fixedModel == 3 ? 4 : 3);
    if (typedUnderFixed)
        edit(*d, "InitialLengthlineEdit")->setText("14.71");
    d->MySetAnneal(backTo);
    for (const char* name : boxes) {
        QCOMPARE(QString(box(*d, name)->isChecked() ? "ticked" : "clear"), ticked[name]);
        QCOMPARE(box(*d, name)->isEnabled(), QString(name) != "CalcInitialLengthcheckBox" || backTo == 1);
    }
    QCOMPARE(edit(*d, "KinParlineEdit")->text(), QString("2.35"));
    QCOMPARE(edit(*d, "KinParErrlineEdit")->text(), QString("0.24"));
    QCOMPARE(edit(*d, "InitialLengthlineEdit")->text(), QString(typedUnderFixed ? "14.71" : "15.92"));
}

void TestSampleSettingsDialog::kineticChoices_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Dpar over Cl default") << "DparcheckBox" << "0.040" << "0.000" << "2.00";
    QTest::newRow("Dpar over out-of-range value") << "DparcheckBox" << "0.040" << "0.010" << "2.00";
    QTest::newRow("Dpar keeps a Dpar") << "DparcheckBox" << "2.3" << "0.1" << "2.3";
    QTest::newRow("rmr0 keeps 0.5") << "Rmr0checkBox" << "0.5" << "0.1" << "0.5";
    QTest::newRow("rmr0 replaces 2.0") << "Rmr0checkBox" << "2.0" << "0.1" << "0.83";
    QTest::newRow("Cl wt replaces Dpar default") << "ClWtcheckBox" << "0.8" << "0" << "0.04";
    QTest::newRow("Cl wt keeps measured 0.8") << "ClWtcheckBox" << "0.8" << "0.1" << "0.8";
    QTest::newRow("effective Cl has no default") << "EffClcheckBox" << "3.0" << "0.1" << "3.0";
    QTest::newRow("OH apfu replaces unacceptable") << "OHApcheckBox" << "3.5" << "0.1" << "0.05";
    QTest::newRow("Cl apfu replaces empty") << "ClApcheckBox" << "" << "" << "0.01";
}

void TestSampleSettingsDialog::kineticChoices()
{
    QFETCH(QString, boxName);
    QFETCH(QString, value);
    QFETCH(QString, err);
    auto d = SampleArgs().make();
    edit(*d, "KinParlineEdit")->setText(value);
    edit(*d, "KinParErrlineEdit")->setText(err);
    QCheckBox* clicked = d->findChild<QCheckBox*>(boxName);
    clicked->click();
    QTEST(edit(*d, "KinParlineEdit")->text(), "expected");
    for (QCheckBox* other : {box(*d, "DparcheckBox"), box(*d, "ClApcheckBox"), box(*d, "OHApcheckBox"), box(*d, "ClWtcheckBox"),
                             box(*d, "Rmr0checkBox"), box(*d, "EffClcheckBox")})
        QCOMPARE(other->isChecked(), other == clicked);
}

void TestSampleSettingsDialog::toggles()
{
    SampleArgs a;
    a.Anneal = 100;  // Ketcham et al. (1999): the length worked out or given
    a.UCLEtch = 1;
    a.Projtracks = 1;
    a.Cftracks = 0;
    auto d = a.make();
    QVERIFY(box(*d, "FMcheckBox")->isChecked());
    box(*d, "FFMcheckBox")->click();
    QCOMPARE(d->SUCL, 0);
    QVERIFY(box(*d, "FFMcheckBox")->isChecked() && !box(*d, "FMcheckBox")->isChecked());
    box(*d, "FFMcheckBox")->click();
    QCOMPARE(d->SUCL, 1);
    QVERIFY(box(*d, "FMcheckBox")->isChecked() && !box(*d, "FFMcheckBox")->isChecked());

    box(*d, "ProjectedLengthscheckBox")->click();
    QCOMPARE(d->SProjtracks, -1);
    QVERIFY(!box(*d, "ProjectedLengthscheckBox")->isChecked());
    box(*d, "CfLengthscheckBox")->click();
    QCOMPARE(d->SCftracks, 1);
    QVERIFY(box(*d, "CfLengthscheckBox")->isChecked());
    box(*d, "CalcInitialLengthcheckBox")->click();
    QCOMPARE(d->SCalcInitialLength, 0);

    SampleArgs none;
    none.Projtracks = -2;
    QVERIFY(!box(*none.make(), "ProjectedLengthscheckBox")->isEnabled());
}

namespace {

bool okEnabled(const ThermalHistorySDialog& d) { return buttons(d, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled(); }

void fill(QLineEdit* e, const QString& text) { e->setText(text); }

// The time-temperature box 50 +- 10 Ma, 100 +- 20 C passed in.
void giveConstraintBox(SampleArgs& a)
{
    a.Tmin = 50;
    a.Tmax = 10;
    a.Temin = 100;
    a.Temax = 20;
}

}  // namespace

void TestSampleSettingsDialog::inputChecks()
{
    SampleArgs a;
    a.INPUTDATA = false;
    auto d = a.make();
    // Empty constraint rows are no constraint, whichever check ran last.
    QVERIFY2(okEnabled(*d), "empty constraint fields are no error as the form opens");
    QVERIFY(button(*d, "SavepushButton")->isEnabled());
    d->MytextChanged();
    QVERIFY2(okEnabled(*d), "empty constraint fields are no error while typing");

    fill(edit(*d, "TimeMaxlineEdit"), "60");
    QTest::keyClicks(edit(*d, "TimeMinlineEdit"), "40");
    fill(edit(*d, "TempMinlineEdit"), "100");
    fill(edit(*d, "TempMaxlineEdit"), "20");
    // Leaving a field offers a time range the user did not type the mean
    // typed below it.
    emit edit(*d, "TempMaxlineEdit")->editingFinished();
    QCOMPARE(edit(*d, "TimeMaxlineEdit")->text(), QString("40"));
    QVERIFY(box(*d, "ConstraincheckBox")->isChecked());
    QCOMPARE(d->Ntime, 1);

    fill(edit(*d, "PTempMinlineEdit"), "15");
    d->MytextChanged();
    QVERIFY2(!okEnabled(*d), "one present-day field alone is incomplete");
    fill(edit(*d, "PTempMaxlineEdit"), "10");
    d->MytextChanged();
    QVERIFY(box(*d, "PTempConstraincheckBox")->isChecked());
    QCOMPARE(d->Ntime, 2);
    QVERIFY(okEnabled(*d));

    // Unticking a row holding typed values asks before it clears them; the
    // user agrees to clear each row.
    ScriptedPrompts user;
    user.answerQuestion(QMessageBox::Yes).answerQuestion(QMessageBox::Yes);
    box(*d, "ConstraincheckBox")->click();
    QCOMPARE(d->Ntime, 1);
    QVERIFY(!d->isConstrained);
    for (QLineEdit* e : {edit(*d, "TimeMinlineEdit"), edit(*d, "TimeMaxlineEdit"), edit(*d, "TempMinlineEdit"), edit(*d, "TempMaxlineEdit")})
        QVERIFY(e->text().isEmpty());
    box(*d, "PTempConstraincheckBox")->click();
    QCOMPARE(d->Ntime, 0);
    QVERIFY(edit(*d, "PTempMinlineEdit")->text().isEmpty());

    SampleArgs gathered;
    auto fromSheets = gathered.make();
    QVERIFY2(okEnabled(*fromSheets), "a sample from the sheets can be accepted at once");
    fromSheets->MytextChanged();
    QVERIFY2(!okEnabled(*fromSheets), "after an edit a sample from the sheets must be saved first");
}

void TestSampleSettingsDialog::okNeedsKineticValueForKetcham()
{
    SampleArgs a;
    a.INPUTDATA = false;
    auto d = a.make();
    edit(*d, "KinParlineEdit")->clear();
    d->MytextChanged();
    QVERIFY(!okEnabled(*d));
    QVERIFY(!button(*d, "SavepushButton")->isEnabled());
    combo(*d, "AnnealcomboBox")->setCurrentIndex(2);
    d->MySetAnneal(2);
    d->MytextChanged();
    QVERIFY2(okEnabled(*d), "Laslett et al takes no kinetic value");
}

void TestSampleSettingsDialog::vitriniteSampleNeedsPresentDay()
{
    SampleArgs a;
    a.N_VR = 1;
    giveConstraintBox(a);
    auto d = a.make();
    d->MytextChanged();
    QVERIFY(!button(*d, "SavepushButton")->isEnabled());
    fill(edit(*d, "PTempMinlineEdit"), "15");
    fill(edit(*d, "PTempMaxlineEdit"), "5");
    d->MytextChanged();
    QVERIFY(button(*d, "SavepushButton")->isEnabled());
}

void TestSampleSettingsDialog::typedConstraintsEnableButtons_data()
{
    QTest::addColumn<bool>("fromSheets");
    QTest::addColumn<int>("nVr");
    QTest::addColumn<bool>("okWhenTyped");

    // A sample from the sheets is saved before OK; one with vitrinite data
    // needs both constraint boxes filled before it can be saved.
    QTest::newRow("vitrinite sample from the sheets") << true << 1 << false;
    QTest::newRow("opened sample") << false << 0 << true;
}

// As a user fills the present-day box after the dialog has checked its
// fields once: the buttons follow the last keystroke, with no need to leave
// the field or toggle a box before they can be clicked.
void TestSampleSettingsDialog::typedConstraintsEnableButtons()
{
    QFETCH(bool, fromSheets);
    QFETCH(int, nVr);
    SampleArgs a;
    a.INPUTDATA = fromSheets;
    a.N_VR = nVr;
    a.VRObserved = 0.85f;
    giveConstraintBox(a);
    auto d = a.make();
    d->show();
    QApplication::setActiveWindow(d.get());
    QLineEdit* time = edit(*d, "TimeMinlineEdit");
    time->setFocus();
    time->selectAll();
    QCOMPARE(button(*d, "SavepushButton")->isEnabled(), nVr == 0);

    QLineEdit* range = edit(*d, "PTempMaxlineEdit");
    QLineEdit* mean = edit(*d, "PTempMinlineEdit");
    QTest::mouseClick(range, Qt::LeftButton);
    QTest::keyClicks(range, "5");
    QVERIFY2(!okEnabled(*d), "one present-day field alone is incomplete");
    QTest::mouseClick(mean, Qt::LeftButton);
    QTest::keyClicks(mean, "15");
    QCOMPARE(range->text(), QString("5"));  // not cut to the "1" typed on the way
    QVERIFY(box(*d, "PTempConstraincheckBox")->isChecked());
    QCOMPARE(d->Ntime, 2);
    QVERIFY(button(*d, "SavepushButton")->isEnabled());
    QTEST(okEnabled(*d), "okWhenTyped");

    // Emptying a field takes the save back at once: the present day is
    // half filled now, and a vitrinite sample needs it whole anyway.
    QTest::keyClick(mean, Qt::Key_Backspace);
    QTest::keyClick(mean, Qt::Key_Backspace);
    QVERIFY(mean->text().isEmpty());
    QVERIFY(!button(*d, "SavepushButton")->isEnabled());
    QVERIFY(!okEnabled(*d));
}

// A value a field refuses is never dropped by a save: "Save data for
// reload" and OK wait until it is mended, and the hint names the field,
// the text and the bound (a constraint may be as old as the Earth).
void TestSampleSettingsDialog::refusedTypedValueHoldsBothButtonsBack_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("taken");
    QTest::newRow("time past the Earth") << "TimeMinlineEdit" << "4600.01"
                                         << "Constrained point time mean \"4600.01\" is above 4600" << false;
    QTest::newRow("decimal comma") << "TimeMinlineEdit" << "50,5"
                                   << "Constrained point time mean \"50,5\" has a decimal comma" << false;
    QTest::newRow("old constraint") << "TimeMinlineEdit" << "1500" << "" << true;
    QTest::newRow("present day too hot") << "PTempMinlineEdit" << "501"
                                         << "Present day temperature mean \"501\" is above 500" << false;
    QTest::newRow("uncertainty with a comma") << "KinParErrlineEdit" << "0,2"
                                              << "Dpar (microns) uncertainty \"0,2\" has a decimal comma" << false;
}

void TestSampleSettingsDialog::refusedTypedValueHoldsBothButtonsBack()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    SampleArgs a;
    giveConstraintBox(a); // the row whole but for the field typed
    auto d = a.make();
    d->show();
    QLineEdit* field = edit(*d, qPrintable(fetched<QString>("field")));
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), typed);
    QCOMPARE(button(*d, "SavepushButton")->isEnabled(), taken);
    const QLabel* hint = d->findChild<QLabel*>("okHint");
    const QString said = hint ? hint->text() : QString();
    if (taken) {
        // Nothing refused: OK waits only for the sample to be saved, and says so.
        QCOMPARE(said, QString("To go on: save the sample with \"Save data for reload\" first."));
        return;
    }
    QVERIFY(!okEnabled(*d));
    QVERIFY2(said.startsWith("To use the sample settings: ") && said.contains(fetched<QString>("hint")),
             qPrintable(said));
    // The form is of fixed size: it keeps room to show the hint's lines whole.
    d->layout()->activate();
    QVERIFY2(hint->height() >= hint->heightForWidth(hint->width()),
             qPrintable(QString("%1 px for %2").arg(hint->height()).arg(hint->heightForWidth(hint->width()))));
    QVERIFY(hint->geometry().bottom() < d->height());
}

// Typing a new mean over the selected old one passes through its first
// digits ("1" of "1500"): the range typed beside it stays as typed.
void TestSampleSettingsDialog::retypingAMeanKeepsItsRange()
{
    SampleArgs a;
    auto d = a.make();
    d->show();
    QLineEdit* mean = edit(*d, "TimeMinlineEdit");
    QLineEdit* range = edit(*d, "TimeMaxlineEdit");
    QTest::mouseClick(mean, Qt::LeftButton);
    QTest::keyClicks(mean, "1200");
    QTest::mouseClick(range, Qt::LeftButton);
    QTest::keyClicks(range, "5");
    QTest::mouseClick(mean, Qt::LeftButton);
    mean->selectAll();
    QTest::keyClicks(mean, "1500");
    QCOMPARE(mean->text(), QString("1500"));
    QCOMPARE(range->text(), QString("5"));
    // Selecting writes nothing; leaving a field cuts a range the program
    // put there that reaches past the present.
    range->setText("2000");
    mean->selectAll();
    QCOMPARE(range->text(), QString("2000"));
    emit mean->editingFinished();
    QCOMPARE(range->text(), QString("1500"));
}

// A present day below 0 °C (the mean field takes -100 to 500) takes a range
// of 0 (fixed) or more: a range is a width, whatever the mean's sign, and
// may reach below 0 °C (a cold surface, as the run reads it) but not below
// absolute zero. A range is never proposed a text.
void TestSampleSettingsDialog::subZeroPresentDayTakesAWidth_data()
{
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("sub-zero mean, range left empty") << "-5" << "" << false << "fill in Present day temperature range";
    QTest::newRow("sub-zero mean, fixed") << "-5" << "0" << true << "";
    QTest::newRow("sub-zero mean, a range") << "-5" << "2" << true << "";
    QTest::newRow("mean of 0, fixed") << "0" << "0" << true << "";
    QTest::newRow("a range past a mean above 0") << "15" << "20" << true << "";
    QTest::newRow("a range reaching below absolute zero")
        << "-100" << "200" << false
        << "Present day temperature range \"200\" about Present day temperature mean \"-100\" reaches below absolute "
           "zero (-273.15 °C)";
}

void TestSampleSettingsDialog::subZeroPresentDayTakesAWidth()
{
    QFETCH(QString, mean);
    QFETCH(QString, range);
    QFETCH(QString, refusal);
    SampleArgs a;
    auto d = a.make();
    d->show();
    QApplication::setActiveWindow(d.get());
    QLineEdit* meanField = edit(*d, "PTempMinlineEdit");
    QLineEdit* rangeField = edit(*d, "PTempMaxlineEdit");
    QTest::mouseClick(meanField, Qt::LeftButton);
    QTest::keyClicks(meanField, mean);
    // Leaving the mean is where a range not typed is offered one.
    QTest::mouseClick(rangeField, Qt::LeftButton);
    QTest::keyClicks(rangeField, range);
    QTest::mouseClick(meanField, Qt::LeftButton);
    QCOMPARE(meanField->text(), mean);
    QCOMPARE(rangeField->text(), range);
    const QLabel* hint = d->findChild<QLabel*>("okHint");
    const QString said = hint && hint->isVisible() ? hint->text() : QString();
    if (refusal.isEmpty())
        QVERIFY2(!said.contains("Present day temperature"), qPrintable(said));
    else
        QVERIFY2(said.contains(refusal), qPrintable(said));
    QTEST(button(*d, "SavepushButton")->isEnabled(), "saveEnabled");
}

void TestSampleSettingsDialog::readSampleFile_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QStringList>("expected");  // objectName=value

    const QByteArray top = "Rock\n1 2 300\n";
    QTest::newRow("no constraint") << top + "0 0 0 0 0 0\n105\n0 2.1 0.2\n1 16.3\n1\n0\n1\n"
                                   << QStringList{"ConstraincheckBox=0", "PTempConstraincheckBox=0", "TimeMinlineEdit=", "AnnealcomboBox=0", "DparcheckBox=1", "KinParlineEdit=2.1", "KinParErrlineEdit=0.2", "ProjectedLengthscheckBox=1", "FMcheckBox=1"};
    // The engine fixes the present day by a negative range, and always
    // when a box line stands before it; the field holds the range's size.
    QTest::newRow("fixed present day") << top + "1 0 0 0 0 0\n100\n0 2.1 0.2\n1 16.3\n1\n0\n1\n15 -10\n"
                                       << QStringList{"ConstraincheckBox=0", "PTempConstraincheckBox=1", "PTempMinlineEdit=15", "PTempMaxlineEdit=10", "PresTemplabel=fixed", "TimeMinlineEdit=", "AnnealcomboBox=1"};
    QTest::newRow("present-day range") << top + "1 0 0 0 0 0\n100\n0 2.1 0.2\n1 16.3\n1\n0\n1\n15.5 10\n"
                                       << QStringList{"PTempConstraincheckBox=1", "PTempMinlineEdit=15.5", "PTempMaxlineEdit=10", "PresTemplabel=range"};
    QTest::newRow("sub-zero present day") << top + "1 0 0 0 0 0\n105\n0 2.1 0.2\n1 16.3\n1\n0\n1\n-5 -0\n"
                                          << QStringList{"PTempMinlineEdit=-5", "PTempMaxlineEdit=0", "PresTemplabel=fixed"};
    QTest::newRow("box and fixed present day") << top + "2 0 0 0 0 0\n105\n0 2.1 0.2\n1 16.3\n1\n0\n1\n-50 -50 100 -100\n15 10\n"
                                               << QStringList{"ConstraincheckBox=1", "TimeMinlineEdit=50", "PreDepcheckBox=0", "TimeMaxlineEdit=50", "TempMinlineEdit=100", "TempMaxlineEdit=100", "PTempConstraincheckBox=1", "PTempMinlineEdit=15", "PTempMaxlineEdit=10", "PresTemplabel=fixed"};
    QTest::newRow("sampled initial length") << top + "0 0 0 0 0 0\n105\n0 2.1 0.2\n1 -16.3\n1\n0\n1\n"
                                            << QStringList{"ResampleLengthcheckBox=1", "InitialLengthlineEdit=16.3", "CalcInitialLengthcheckBox=1"};
    // The fixed-length models take the length given and no kinetic value,
    // kind or etchant: those show greyed, as the model shows them when chosen.
    QTest::newRow("Tagami takes the length given") << top + "0 0 0 0 0 0\n106\n0 2.1 0.2\n1 16.3\n1\n0\n0\n"
                                                   << QStringList{"AnnealcomboBox=3", "CalcInitialLengthcheckBox=0", "CalcInitialLengthcheckBox.enabled=0", "InitialLengthlineEdit=16.3", "InitialLengthlineEdit.enabled=1", "DparcheckBox=0", "DparcheckBox.enabled=0", "KinParlineEdit.enabled=0", "FFMcheckBox=0", "FMcheckBox=0", "FFMcheckBox.enabled=0"};
    QTest::newRow("Laslett keeps the length") << top + "0 0 0 0 0 0\n102\n0 2.1 0.2\n0 16.3\n1\n0\n1\n"
                                              << QStringList{"AnnealcomboBox=2", "CalcInitialLengthcheckBox=0"};
    QTest::newRow("Cl wt %") << top + "0 0 0 0 0 0\n105\n3 0.123456 0.02\n1 16.3\n1\n0\n1\n"
                             << QStringList{"ClWtcheckBox=1", "DparcheckBox=0", "KinParlineEdit=0.123456", "KinParErrlineEdit=0.02"};
    QTest::newRow("binned kinetics stay in step") << top + "0 0 0 0 0 0\n105\n-0 0.8 -0.22\n3\n0 0.5\n0.5 1\n1 2\n1 16.3\n-1\n1\n0\n"
                                                  << QStringList{"DparcheckBox=1", "NComp_label=Multi-comp", "InitialLengthlineEdit=16.3", "ProjectedLengthscheckBox=0", "CfLengthscheckBox=1", "FFMcheckBox=1", "FMcheckBox=0"};
    QTest::newRow("no projection possible") << top + "0 0 0 0 0 0\n105\n0 2.1 0.2\n1 16.3\n0\n0\n1\n"
                                            << QStringList{"ProjectedLengthscheckBox.enabled=0"};
}

void TestSampleSettingsDialog::readSampleFile()
{
    QFETCH(QByteArray, header);
    QFETCH(QStringList, expected);
    ScratchWorkDir work;
    work.write("sample.txt", header);
    SampleArgs a;
    a.MFileName = work.path("sample.txt");
    a.INPUTDATA = false;
    auto d = a.make();
    // Read once more outside the constructor, whose input check that follows
    // the reading may change the fields.
    QVERIFY(d->ParamsFilePrevious(a.MFileName));
    for (const QString& e : expected) {
        const QString name = e.section('=', 0, 0);
        const QString want = e.section('=', 1);
        QString got;
        if (name.endsWith(".enabled"))
            got = d->findChild<QWidget*>(name.section('.', 0, 0))->isEnabled() ? "1" : "0";
        else if (auto* edit = d->findChild<QLineEdit*>(name))
            got = edit->text();
        else if (auto* b = d->findChild<QCheckBox*>(name))
            got = b->isChecked() ? "1" : "0";
        else if (auto* c = d->findChild<QComboBox*>(name))
            got = QString::number(c->currentIndex());
        else if (auto* l = d->findChild<QLabel*>(name))
            got = l->text();
        QVERIFY2(got == want, qPrintable(name + ": got '" + got + "', want '" + want + "'"));
    }
}

void TestSampleSettingsDialog::unreadableSampleFileIsNamed()
{
    ScriptedPrompts user;
    user.answerWarning();
    auto d = SampleArgs().make();
    const QString missing = "/nonexistent/dir/rock.txt";
    QVERIFY(!d->ParamsFilePrevious(missing));
    QCOMPARE(user.messages().size(), 1);
    QVERIFY(user.messages()[0].startsWith("Corvane|Cannot Open Previous Run file " + missing + ":\n"));
}

void TestSampleSettingsDialog::cancelAndEscapeEndTheWait()
{
    auto viaEscape = SampleArgs().make();
    viaEscape->show();
    QTest::keyClick(viaEscape.get(), Qt::Key_Escape);
    QVERIFY(viaEscape->CANCELLED);
    QVERIFY(!viaEscape->OKed && !viaEscape->SAVEed);
    QVERIFY(!viaEscape->isVisible());

    auto viaFrame = SampleArgs().make();
    viaFrame->show();
    viaFrame->close();
    QVERIFY(viaFrame->CANCELLED);

    auto viaButton = SampleArgs().make();
    viaButton->show();
    buttons(*viaButton, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(viaButton->CANCELLED);
    QVERIFY(!viaButton->OKed);
}

// Whenever OK is grey the hint above it says why, in the form's words: for a
// sample gathered from the data sheets and for one opened to review it.
// A constraint row typed in part is no row a sample file keeps: "Save data
// for reload" and OK wait, the hint naming the fields still empty, rather
// than the save dropping the values typed; filled, the row is saved.
void TestSampleSettingsDialog::aHalfFilledRowHoldsBothSaves_data()
{
    QTest::addColumn<bool>("fromSheets");
    QTest::addColumn<QStringList>("typed"); // field, text, field, text ...
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("rest");
    const QString point = "Constrained point ";
    QTest::newRow("time range and temperature mean from the sheets")
        << true << QStringList{"TimeMaxlineEdit", "86.7", "TempMinlineEdit", "65.1"}
        << point + "time mean, " + point + "temperature range" << QStringList{"TimeMinlineEdit", "100", "TempMaxlineEdit", "10"};
    QTest::newRow("present day mean alone from the sheets")
        << true << QStringList{"PTempMinlineEdit", "15"} << "Present day temperature range"
        << QStringList{"PTempMaxlineEdit", "5"};
    QTest::newRow("time mean alone in a reviewed sample")
        << false << QStringList{"TimeMinlineEdit", "50"}
        << point + "time range, " + point + "temperature mean, " + point + "temperature range"
        << QStringList{"TimeMaxlineEdit", "5", "TempMinlineEdit", "60", "TempMaxlineEdit", "10"};
}

void TestSampleSettingsDialog::aHalfFilledRowHoldsBothSaves()
{
    QFETCH(bool, fromSheets);
    QFETCH(QStringList, typed);
    QFETCH(QString, missing);
    QFETCH(QStringList, rest);
    ScratchWorkDir work;
    SampleArgs a;
    a.INPUTDATA = fromSheets;
    auto d = a.make();
    d->show();
    QApplication::setActiveWindow(d.get());
    const auto typeRow = [&d](const QStringList& entries) {
        for (int k = 0; k + 1 < entries.size(); k += 2) {
            QLineEdit* field = edit(*d, qPrintable(entries[k]));
            QTest::mouseClick(field, Qt::LeftButton);
            retype(field, entries[k + 1]);
        }
    };
    typeRow(typed);
    QPushButton* save = button(*d, "SavepushButton");
    QVERIFY(!save->isEnabled());
    QVERIFY(!okEnabled(*d));
    const QLabel* hint = d->findChild<QLabel*>("okHint");
    const QString said = hint ? hint->text() : QString();
    QVERIFY2(said.startsWith("To save the sample: fill in " + missing + ", or empty the row"), qPrintable(said));
    QCOMPARE(save->toolTip(), said);
    typeRow(rest);
    QVERIFY2(save->isEnabled(), qPrintable(save->toolTip()));
}

// An empty constraint row is no constraint: OK does not wait for it, whether
// the last thing done was a keystroke or a model choice. A box ticked over an
// empty row asks for a constraint the file cannot hold: both saves wait,
// naming the fields, until the row is filled or the box unticked.
void TestSampleSettingsDialog::anEmptyRowHoldsOnlyWhenItsBoxIsTicked_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("model"); // chosen before the box is ticked
    QTest::newRow("constrained point after Ketcham 2007")
        << "ConstraincheckBox"
        << "Constrained point time mean, Constrained point time range, Constrained point temperature mean, "
           "Constrained point temperature range"
        << 1;
    QTest::newRow("constrained point after Laslett")
        << "ConstraincheckBox"
        << "Constrained point time mean, Constrained point time range, Constrained point temperature mean, "
           "Constrained point temperature range"
        << 2;
    QTest::newRow("present day after Ketcham 1999") << "PTempConstraincheckBox"
                                                   << "Present day temperature mean, Present day temperature range" << 0;
}

void TestSampleSettingsDialog::anEmptyRowHoldsOnlyWhenItsBoxIsTicked()
{
    QFETCH(QString, box);
    QFETCH(QString, missing);
    QFETCH(int, model);
    ScratchWorkDir work;
    SampleArgs a;
    a.INPUTDATA = false;
    auto d = a.make();
    d->show();
    QPushButton* ok = buttons(*d, "buttonBox")->button(QDialogButtonBox::Ok);
    QPushButton* save = button(*d, "SavepushButton");
    const auto hint = [&d] {
        const auto* line = d->findChild<QLabel*>("okHint");
        return line ? line->text() : QString();
    };
    combo(*d, "AnnealcomboBox")->setCurrentIndex(model);
    QVERIFY2(ok->isEnabled(), qPrintable(hint()));
    QVERIFY2(save->isEnabled(), qPrintable(save->toolTip()));

    QCheckBox* rowBox = widget<QCheckBox>(*d, qPrintable(box));
    // On the box itself: a wide check box takes clicks on its indicator and text only.
    const QPoint onTheBox(6, rowBox->height() / 2);
    QTest::mouseClick(rowBox, Qt::LeftButton, {}, onTheBox);
    QVERIFY(rowBox->isChecked());
    QVERIFY(!ok->isEnabled());
    QVERIFY(!save->isEnabled());
    const QString said = "To save the sample: fill in " + missing + ", or untick \"" + rowBox->text() + "\".";
    QCOMPARE(hint(), said);
    QCOMPARE(save->toolTip(), said);

    QTest::mouseClick(rowBox, Qt::LeftButton, {}, onTheBox);
    QVERIFY(!rowBox->isChecked());
    QVERIFY2(ok->isEnabled(), qPrintable(hint()));
    QVERIFY(save->isEnabled());
}

void TestSampleSettingsDialog::greyOkSaysWhy_data()
{
    QTest::addColumn<bool>("fromSheets");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("hint");
    QTest::newRow("from the sheets, a value retyped")
        << true << "InitialLengthlineEdit" << "16.0"
        << "To go on: save the sample with \"Save data for reload\" first.";
    QTest::newRow("reviewed, kinetic value emptied")
        << false << "KinParlineEdit" << "" << "To use the sample settings: enter the kinetic parameter.";
    QTest::newRow("reviewed, initial length emptied")
        << false << "InitialLengthlineEdit" << "" << "To use the sample settings: enter the initial track length.";
    QTest::newRow("reviewed, a refused value")
        << false << "InitialLengthlineEdit" << "16,3"
        << "To use the sample settings: Initial track length \"16,3\" has a decimal comma: type a decimal point (16.3).";
}

void TestSampleSettingsDialog::greyOkSaysWhy()
{
    QFETCH(bool, fromSheets);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, hint);
    ScratchWorkDir work;
    SampleArgs a;
    a.INPUTDATA = fromSheets;
    auto d = a.make();
    d->show();
    QPushButton* ok = buttons(*d, "buttonBox")->button(QDialogButtonBox::Ok);
    const auto shownHint = [&d] {
        const auto* line = d->findChild<QLabel*>("okHint");
        return line && line->isVisible() ? line->text() : QString();
    };
    QVERIFY2(ok->isEnabled() || !shownHint().isEmpty(), "OK grey as the form opens, and no hint");
    retype(edit(*d, qPrintable(field)), typed);
    QVERIFY(!ok->isEnabled());
    QCOMPARE(shownHint(), hint);
}

QTEST_MAIN(TestSampleSettingsDialog)
#include "test_samplesettings_dialog.moc"
