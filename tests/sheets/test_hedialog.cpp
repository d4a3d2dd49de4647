// The helium sheet window: how it starts, its units, geometries and option
// boxes, the age of a typed grain through the engine's age equation, the
// grain's radius and Ft, the diffusion defaults of each mineral and damage
// model, the G2015 dialog and the zoned-grain sheet it waits for, and the
// bookkeeping that decides when an analysis is complete.

#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "fetched.h"
#include "he_test_support.h"
#include "he_age_oracle.h"
#include "linked_pair_check.h"
#include "scripted_prompts.h"
#include "hediff.h"
#include "he_grain.h"
#include "unsaved_input.h"
#include "user_typing.h"
#include "shown_fields.h"
#include "cell_keys.h"
#include <QComboBox>
#include "track.h" // SphereEjectionFactor: the Ft the run writes

#include <QRegularExpression>
#include <QtTest>
#include <cmath>

namespace {

// Alpha ejection distance (microns) of a grain: the stopping distances of the
// 238U, 235U, 232Th and 147Sm chains weighted by each chain's share of the
// alpha production (Ketcham et al. 2011), which goes by atoms.
double ejectionDistance(double U, double Th, double Sm, const double stopping[4])
{
    const double uranium = U / UraniumMass;
    const double made[4] = {8 * 1.55125e-10 * uranium * 137.88 / 138.88, 7 * 9.8485e-10 * uranium / 138.88,
                            6 * 4.9475e-11 * Th / ThoriumMass, 0.1499 * 6.54e-12 * Sm / SamariumMass};
    double d = 0, sum = 0;
    for (int k = 0; k < 4; ++k) {
        d += stopping[k] * made[k];
        sum += made[k];
    }
    return d / sum;
}

// The grain's mass (g) as the sheet works it out for a sphere of the radius.
double sphereMass(int mineral, double radius)
{
    const double density = mineral == 2 ? 4650.0 : 3200.0;
    return density * 4.188666666666666 * radius * radius * radius * 1000 * 1e-18;
}

// The fields typed key by key, each left with Tab, on a shown sheet.
void typeByKeys(const QList<QPair<QLineEdit *, QString>> &fields)
{
    for (const auto &field : fields)
        if (!field.second.isEmpty())
            typeOverAndLeave(field.first, field.second);
}

// The data line of the first analysis in the working file, as its values.
QStringList savedDataLine(const ScratchWorkDir &work)
{
    QFile file(work.dir.filePath("MCMCHE.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n').value(3).split(' ');
}

// A content in ppm as the grain's whole amount in nmol (1) or atoms (2).
double parentAmount(double ppm, double molarMass, double mass, int unit)
{
    const double grams = ppm * 1e-6 * mass;
    return unit == 1 ? grams / molarMass * 1e9 : grams / molarMass * 6.022e23;
}

// He in ncc/g of a grain as each He unit gives it.
double heliumAmount(double perGram, double mass, int unit)
{
    const double molarVolume = 22413.6;
    const double amounts[5] = {perGram, perGram * mass, perGram / molarVolume, perGram * mass / molarVolume,
                               perGram * mass * 1e-9 * 6.022e23 / molarVolume};
    return amounts[unit];
}

// The line of the working file's first analysis at `line` (3 the data line,
// 4 the mineral line), as its values.
QStringList savedLine(const ScratchWorkDir &work, int line)
{
    QFile file(work.dir.filePath("MCMCHE.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n').value(line).split(' ');
}

bool within(const QString &text, double expected, double relative)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::fabs(value - expected) <= relative * std::fabs(expected);
}

} // namespace

namespace {

// A new sheet, active, holding one complete analysis typed by keys.
std::unique_ptr<HeDialog> sheetWithAnAnalysis()
{
    auto d = freshSheet();
    if (!activate(d.get()))
        qWarning("the He sheet did not become active");
    fillHeader(*d);
    typeByKeys({{d->HeNcclineEdit, "3.5"}, {d->UlineEdit, "27.5"}, {d->ThlineEdit, "50"},
                {d->HeAgelineEdit, "45.6"}, {d->HeAgeErrorlineEdit, "2.3"}, {d->HeLengthlineEdit, "60"}});
    return d;
}

// The sheet left by OK and opened again on its working file, as the program
// reopens it; the test has failed when it could not be left.
void leaveAndReopen(std::unique_ptr<HeDialog> &d, const MessageBoxCatcher &said)
{
    QVERIFY2(ok(*d)->isEnabled(), qPrintable(ok(*d)->toolTip()));
    ok(*d)->click();
    QVERIFY2(d->OKed, qPrintable(said.messages().join('\n')));
    d = std::make_unique<HeDialog>(nullptr, 0, 1, 0, 1, true);
}

} // namespace

class TestHeDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { resetHeliumGlobals(); }

    // ---- Construction ----------------------------------------------------------------------

    // A mineral chosen after D0 and Ea were typed leaves them as typed; the
    // untyped one takes the mineral's.
    void mineralKeepsTypedKinetics()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        d->show();
        retype(d->DolineEdit, "20.45");
        d->apatiteRadioButton_2->click();
        QCOMPARE(d->DolineEdit->text(), QString("20.45"));
        QCOMPARE(d->ActEnlineEdit->text(), QString("169000"));
    }

    void newSheetStartsWithApatiteDefaults()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        QCOMPARE(d->windowTitle(), QString("Helium Data"));
        QCOMPARE(d->HeEjectlineEdit->text(), QString("20.00"));
        QCOMPARE(d->ActEnlineEdit->text(), QString("138000"));
        QCOMPARE(d->DolineEdit->text(), QString("0.005"));
        QVERIFY(d->apatiteRadioButton->isChecked());
        QCOMPARE(d->RadDamcomboBox->currentText(), QString("None"));
        QCOMPARE(d->SpherecomboBox->currentText(), QString("Sphere (2T)"));
        QCOMPARE(d->UcomboBox->currentText(), QString("ppm"));
        QCOMPARE(d->HecomboBox->currentText(), QString("ncc/gm"));
        QCOMPARE(d->NoHeAges->text(), QString("No. of He Ages entered = 0"));
        QVERIFY(!ok(*d)->isEnabled());
        QVERIFY(!d->SavepushButton->isEnabled());
        QVERIFY(!d->ZonedcheckBox->isEnabled());
        QVERIFY(!d->RadDamcomboBox->isEnabled());
        QVERIFY(d->Mass->isHidden() && d->Req->isHidden() && d->FttoReqcheckBox->isHidden());
        QVERIFY(!d->OKed && !d->CANCELLED && !d->NODATA && !d->ReturnToPrevious);
    }

    void constructionFollowsItsArguments_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("review");
        QTest::addColumn<bool>("noData");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("sample without He data") << -1 << false << true << false;
        QTest::newRow("reviewing a sample without analyses") << 0 << true << false << true;
        QTest::newRow("reviewing without He data") << -1 << true << true << true;
    }
    void constructionFollowsItsArguments()
    {
        ScratchWorkDir work;
        HeDialog d(nullptr, 0, fetched<int>("stored"), 0, 0, fetched<bool>("review"));
        QTEST(d.NoDataradioButton->isChecked(), "noData");
        QTEST(ok(d)->isEnabled(), "okEnabled");
        QCOMPARE(d.NHe, 0);
    }

    // ---- Units, geometry and options ------------------------------------------------------------

    void parentUnitSetsHeliumUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("he");
        QTest::addColumn<QString>("thLabel");
        QTest::newRow("nmol") << 1 << "nmol" << "Th (nmol)";
        QTest::newRow("atoms") << 2 << "atoms" << "Th (atoms)";
        QTest::newRow("ppm leaves He alone") << 0 << "ncc" << "Th (ppm)";
    }
    void parentUnitSetsHeliumUnit()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        d->HecomboBox->setCurrentIndex(1);
        emit d->HecomboBox->activated(1);
        QFETCH(int, unit);
        d->UcomboBox->setCurrentIndex(unit);
        emit d->UcomboBox->activated(unit);
        QTEST(d->HecomboBox->currentText(), "he");
        QTEST(d->label_10->text(), "thLabel");
    }

    void geometryRelabelsDimensions_data()
    {
        QTest::addColumn<int>("geometry");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("lengthLabel");
        QTest::addColumn<QString>("widthLabel");
        QTest::addColumn<bool>("negativeThickness");
        // The thickness field then holds 0.0, which gives the width its own label back.
        QTest::newRow("cylinder") << 1 << "40" << "Cylinder radius (microns)" << "width (microns)" << false;
        QTest::newRow("slab") << 2 << "40" << "Slab thickness (microns)" << "width (microns)" << false;
        QTest::newRow("0T fragment with width only") << 4 << "40" << "length (microns)" << "diameter (microns)" << true;
        QTest::newRow("1T fragment without width") << 3 << "" << "length (microns)" << "width (microns)" << false;
    }
    void geometryRelabelsDimensions()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        d->HeWidthlineEdit->setText(fetched<QString>("width"));
        const int geometry = fetched<int>("geometry");
        d->SpherecomboBox->setCurrentIndex(geometry);
        emit d->SpherecomboBox->activated(geometry);
        QTEST(d->label_14->text(), "lengthLabel");
        QTEST(d->label_15->text(), "widthLabel");
        QCOMPARE(d->HeWidthlineEdit->isEnabled(), geometry != 1 && geometry != 2);
        QTest::keyClicks(d->HeThicknesslineEdit, "-5");
        QCOMPARE(d->HeThicknesslineEdit->text().startsWith('-') && d->HeThicknesslineEdit->hasAcceptableInput(),
                 fetched<bool>("negativeThickness"));
    }

    void resampleBoxesExcludeEachOther()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        d->HeResamplecheckBox->click();
        d->HeResamplecheckBox_1->click();
        QVERIFY(!d->HeResamplecheckBox->isChecked() && d->HeResamplecheckBox_1->isChecked());
        QVERIFY(d->Hierachical);
        d->HeResamplecheckBox_1->click();
        QVERIFY(!d->Hierachical);
        d->HeResamplecheckBox->click();
        d->HeIgnorecheckBox->click();
        QVERIFY(d->MyIgnore);
        QVERIFY(!d->HeResamplecheckBox->isChecked() && !d->HeResamplecheckBox_1->isChecked());
        d->HeResamplecheckBox->click();
        d->HeIgnorecheckBox->click(); // unticks both resample boxes either way
        QVERIFY(!d->MyIgnore && !d->HeResamplecheckBox->isChecked());
    }

    // ---- Age and grain --------------------------------------------------------------------------

    // "Calculate Age" gives the age the engine's age equation gives the typed
    // grain, and that is the age in which the grain made its helium.
    void calculatedAgeIsTheEnginesAge_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("th");
        QTest::addColumn<double>("sm");
        QTest::newRow("100 Ma apatite") << 100.0 << 10.0 << 20.0 << 30.0;
        QTest::newRow("12 Ma, no Sm") << 12.0 << 35.0 << 80.0 << 0.0;
        QTest::newRow("450 Ma, Th-rich") << 450.0 << 4.0 << 60.0 << 150.0;
    }
    void calculatedAgeIsTheEnginesAge()
    {
        QFETCH(double, age);
        QFETCH(double, u);
        QFETCH(double, th);
        QFETCH(double, sm);
        ScratchWorkDir work;
        auto d = freshSheet();
        const QString he = QString::number(heliumAfter(age, u, th, sm), 'g', 8);
        type(*d, {he, QString::number(u), QString::number(th), QString::number(sm), "", "", "60", "", ""});
        d->AgecheckBox->click();
        QVERIFY(d->AgeDown);
        const double engine = Calc_Age(float(u), float(th), he.toFloat(), float(sm));
        QVERIFY2(showsAgeWithin(d->HeAgelineEdit->text(), engine), qPrintable(d->HeAgelineEdit->text()));
        QVERIFY2(std::fabs(engine - age) < 0.3, qPrintable(QString::number(engine)));
        QCOMPARE(d->HeAgeErrorlineEdit->text(), QString::number(0.08 * engine, 'f', 3));
        QVERIFY(d->Mass->text().startsWith("Mass for spherical grain : "));
        QCOMPARE(d->EqRadius, 60.0);
        const double eject = d->HeEjectlineEdit->text().toDouble();
        const double x = eject / 60.0;
        const double ft = 1 - 0.75 * x + 0.0625 * x * x * x;
        QCOMPARE(d->label_FtCorr->text(), QString::number(ft, 'f', 4));
        QVERIFY2(showsAgeWithin(d->label_HeCorr->text(), engine / ft), qPrintable(d->label_HeCorr->text()));
    }

    void ageOlderThanTheEarthIsRefused_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("addAnother");
        QTest::addColumn<bool>("refused");
        QTest::newRow("4700 Ma at OK") << 4700.0 << false << true;
        QTest::newRow("4700 Ma at another age") << 4700.0 << true << true;
        QTest::newRow("4650 Ma at OK") << 4650.0 << false << true;
        QTest::newRow("4500 Ma at OK") << 4500.0 << false << false;
        QTest::newRow("4500 Ma at another age") << 4500.0 << true << false;
    }

    // An age past the age of the Earth, computed from He, U, Th and Sm or
    // typed, is a slip in one of them: the press would refuse it, so the
    // sheet refuses it as soon as it shows it. OK and "Add another age"
    // hold, the hint naming the age and the Earth's age, and nothing of it
    // reaches the working file.
    void ageOlderThanTheEarthIsRefused()
    {
        QFETCH(double, age);
        QFETCH(bool, addAnother);
        QFETCH(bool, refused);
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        auto d = freshSheet();
        d->show();
        fillHeader(*d);
        type(*d, {QString::number(heliumAfter(age, 10, 20, 30), 'g', 8), "10", "20", "30", "", "", "60", "", ""});
        d->AgecheckBox->click();
        QVERIFY(std::fabs(d->HeAgelineEdit->text().toDouble() - age) < 1.0);
        QCOMPARE(ok(*d)->isEnabled(), !refused);
        QCOMPARE(d->SavepushButton->isEnabled(), !refused);
        (addAnother ? d->SavepushButton : ok(*d))->click();
        QFile file(work.dir.filePath("MCMCHE.txt"));
        const QString saved = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        if (!refused) {
            QCOMPARE(user.count("warning"), 0);
            QVERIFY2(saved.contains(" 60 "), qPrintable(saved));
            return;
        }
        const QString said = heldBackHint(ok(*d));
        QVERIFY2(said.contains("He analysis 1: He age") && said.contains("older than the Earth (4600 Ma)")
                     && said.contains("\"" + d->HeAgelineEdit->text() + "\""),
                 qPrintable(said));
        QVERIFY(!d->OKed);
        QCOMPARE(d->NHe, 0);
        QVERIFY2(!saved.contains(" 60 "), qPrintable(saved));
    }

    // One age limit, the age of the Earth, for a typed age as for a computed
    // one: the field takes no age past it, and every message names that age.
    void typedAgePastTheEarthIsHeldNamingIt_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<bool>("held");
        QTest::newRow("4599.5") << "4599.5" << false;
        QTest::newRow("4600") << "4600" << false;
        QTest::newRow("4700") << "4700" << true;
        QTest::newRow("4999") << "4999" << true;
    }
    void typedAgePastTheEarthIsHeldNamingIt()
    {
        QFETCH(QString, age);
        QFETCH(bool, held);
        ScratchWorkDir work;
        auto d = freshSheet();
        d->show();
        fillHeader(*d);
        type(*d, {"", "", "", "", age, "20", "60", "", ""});
        QCOMPARE(ok(*d)->isEnabled(), !held);
        if (held)
            QVERIFY2(heldBackHint(ok(*d)).contains("4600") && heldBackHint(ok(*d)).contains(age),
                     qPrintable(heldBackHint(ok(*d))));
    }

    // While He is empty its unit goes with the U unit: nmol with nmol, atoms
    // with atoms, and back to the unit it had when U is back in ppm. A unit
    // the user picked for He, or He typed, stays.
    void heliumUnitFollowsTheParentUnitBack_data()
    {
        QTest::addColumn<QString>("heUnit"); // picked first; empty: none
        QTest::addColumn<QStringList>("uUnits");
        QTest::addColumn<QString>("he");     // typed after the first U pick; empty: none
        QTest::addColumn<QString>("expected");
        QTest::newRow("atoms then ppm") << "" << QStringList{"atoms", "ppm"} << "" << "ncc/gm";
        QTest::newRow("nmol, atoms, ppm") << "" << QStringList{"nmol", "atoms", "ppm"} << "" << "ncc/gm";
        QTest::newRow("nmol/gm picked, atoms, ppm") << "nmol/gm" << QStringList{"atoms", "ppm"} << "" << "nmol/gm";
        QTest::newRow("ncc picked, nmol, ppm") << "ncc" << QStringList{"nmol", "ppm"} << "" << "ncc";
        QTest::newRow("atoms, He typed, ppm") << "" << QStringList{"atoms", "ppm"} << "5e12" << "atoms";
    }
    void heliumUnitFollowsTheParentUnitBack()
    {
        QFETCH(QString, heUnit);
        QFETCH(QStringList, uUnits);
        QFETCH(QString, he);
        ScratchWorkDir work;
        auto d = freshSheet();
        const auto pick = [](QComboBox *list, const QString &text) {
            const int entry = list->findText(text);
            list->setCurrentIndex(entry);
            emit list->activated(entry);
        };
        if (!heUnit.isEmpty())
            pick(d->HecomboBox, heUnit);
        for (int k = 0; k < uUnits.size(); ++k) {
            pick(d->UcomboBox, uUnits[k]);
            if (k == 0 && !he.isEmpty()) {
                d->HeNcclineEdit->setText(he);
                touch(d->HeNcclineEdit);
            }
        }
        QTEST(d->HecomboBox->currentText(), "expected");
    }

    // The distance field of a K-Ar/Ar grain holds its J-factor, and its
    // title says the value the field holds: 9.54 offered, or the one typed.
    void potassiumTitleSaysTheValueInItsField_data()
    {
        QTest::addColumn<QString>("typed"); // before K-Ar/Ar; empty: none
        QTest::addColumn<QString>("after"); // typed after K-Ar/Ar; empty: none
        QTest::addColumn<QString>("title");
        QTest::newRow("offered") << "" << "" << "J-Factor 9.54 for K_Ar";
        QTest::newRow("21.5 typed before") << "21.5" << "" << "J-Factor 21.5 for K_Ar";
        QTest::newRow("12 typed after") << "" << "12" << "J-Factor 12 for K_Ar";
    }
    void potassiumTitleSaysTheValueInItsField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        ScratchWorkDir work;
        auto d = freshSheet();
        d->show();
        QVERIFY(activate(d.get()));
        if (!typed.isEmpty())
            typeOverAndLeave(d->HeEjectlineEdit, typed);
        d->apatiteRadioButton_3->click();
        if (!after.isEmpty())
            typeOverAndLeave(d->HeEjectlineEdit, after);
        QTEST(d->label_18->text(), "title");
        QVERIFY(d->label_18->text().contains(d->HeEjectlineEdit->text()));
        d->apatiteRadioButton->click();
        QCOMPARE(d->label_18->text(), QString("He ejection (microns)"));
    }

    // A stored K-Ar/Ar analysis shows its own J-factor under a title that
    // says it, and the apatite before it its ejection distance.
    void storedPotassiumGrainShowsItsJFactorInTheTitle()
    {
        ScratchWorkDir work;
        work.write("MCMCHE.txt", "Rock He\n100 200 1500\n0\n"
                                 "5000 10 20 0 40 3.2 60 0.0 0.0\nA 20 0.005 138000 0 2 0\n"
                                 "5000 10 20 0 40 3.2 60 0.0 0.0\nK 12 4.0e-6 217568 0 1 0\n");
        auto d = std::make_unique<HeDialog>(nullptr, 0, 2, 0, 1, true);
        QCOMPARE(d->label_18->text(), QString("He ejection (microns)"));
        d->SavepushButton->click();
        QCOMPARE(d->HeEjectlineEdit->text(), QString("12"));
        QCOMPARE(d->label_18->text(), QString("J-Factor 12 for K_Ar"));
    }

    // "Add another age" leaves "Calculate Age" on. The next grain is typed as
    // a user types it, field by field into empty fields (which changes no
    // selection) in the tab order, after choosing zircon: its age, Ft, radius
    // and mass follow at once, with zircon's ejection distance.
    void nextAnalysisIsCalculatedAsTyped()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, {QString::number(heliumAfter(80, 10, 20, 30), 'g', 8), "10", "20", "30", "", "", "60", "", ""});
        d->AgecheckBox->click();
        QVERIFY(!d->HeAgelineEdit->text().isEmpty());
        QVERIFY(d->SavepushButton->isEnabled());
        d->SavepushButton->click();
        QVERIFY(d->AgecheckBox->isChecked());
        QVERIFY(d->HeAgelineEdit->text().isEmpty());

        d->apatiteRadioButton_2->click();
        const QString he = QString::number(heliumAfter(30, 25, 50, 40), 'g', 8);
        const QList<QPair<QLineEdit*, QString>> typed{{d->UlineEdit, "25"}, {d->ThlineEdit, "50"},
                                                      {d->SmlineEdit, "40"}, {d->HeNcclineEdit, he},
                                                      {d->HeLengthlineEdit, "45"}};
        for (const auto& field : typed) {
            QTest::keyClicks(field.first, field.second);
            emit field.first->editingFinished(); // Tab to the next field
        }
        const double age = Calc_Age(25.0f, 50.0f, he.toFloat(), 40.0f);
        QVERIFY2(showsAgeWithin(d->HeAgelineEdit->text(), age), qPrintable(d->HeAgelineEdit->text()));
        QCOMPARE(d->EqRadius, 45.0);
        QVERIFY(d->Req->isVisibleTo(d.get()));
        const double mass = 4650 * 4.188666666666666 * 45 * 45 * 45 * 1000 * 1e-18;
        QCOMPARE(d->Mass->text(), "Mass for spherical grain : " + QString::number(mass * 1000, 'g', 6) + " mg");
        const double zircon[4] = {15.55, 18.05, 18.43, 4.76};
        QCOMPARE(d->HeEjectlineEdit->text(), QString::number(ejectionDistance(25, 50, 40, zircon), 'f', 2));
        const double x = d->HeEjectlineEdit->text().toDouble() / 45.0;
        QCOMPARE(d->label_FtCorr->text(), QString::number(1 - 0.75 * x + 0.0625 * x * x * x, 'f', 4));
        // The error is offered with the age, as for the first grain.
        QCOMPARE(d->HeAgeErrorlineEdit->text(), he_grain::offeredErrorText(0.08 * d->HeAgelineEdit->text().toDouble()));
    }

    // The ejection distance weights each chain by the alphas its parent's
    // atoms make (ppm over the element's molar mass): samarium's share came
    // out 238/150 too small, and U against Th 2.6 % off. The sheet's field,
    // the saved line and the Ft the run writes for that line all hold it.
    void ejectionWeightsEachChainByItsAtoms_data()
    {
        QTest::addColumn<QString>("u");
        QTest::addColumn<QString>("th");
        QTest::addColumn<QString>("sm");
        QTest::addColumn<double>("distance"); // production-weighted, microns
        QTest::addColumn<double>("ft");       // a 60-micron sphere's at that distance
        QTest::newRow("uranium only") << "10" << "" << "" << 18.9258 << 0.765389;
        QTest::newRow("thorium only") << "" << "20" << "" << 22.25 << 0.725062;
        QTest::newRow("10/20/0") << "10" << "20" << "" << 19.997 << 0.752354;
        QTest::newRow("10/20/300") << "10" << "20" << "300" << 19.659 << 0.756465;
        QTest::newRow("5/10/300") << "5" << "10" << "300" << 19.336 << 0.760386;
        QTest::newRow("3/6/600") << "3" << "6" << "600" << 18.013 << 0.776528;
    }
    void ejectionWeightsEachChainByItsAtoms()
    {
        QFETCH(double, distance);
        QFETCH(double, ft);
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, {"", fetched<QString>("u"), fetched<QString>("th"), fetched<QString>("sm"), "45.6", "2.3", "60"});
        QVERIFY2(std::fabs(d->alpha_eject - distance) < 1e-3 * distance, qPrintable(QString::number(d->alpha_eject)));
        const QString shown = d->HeEjectlineEdit->text();
        QCOMPARE(shown, QString::number(distance, 'f', 2));
        QVERIFY(ok(*d)->isEnabled());
        ok(*d)->click();
        QFile file(work.dir.filePath("MCMCHE.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(file.readAll());
        QVERIFY2(saved.contains("\nA " + shown + " "), qPrintable(saved));
        const double runFt = SphereEjectionFactor(60.0, shown.toDouble());
        QVERIFY2(std::fabs(runFt - ft) < 1e-3 * ft, qPrintable(QString::number(runFt)));
    }

    // A distance the user typed stays when the contents are typed after it:
    // the saved line, and so the run's Ft, hold what was typed.
    void typedEjectionDistanceStays()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        d->HeEjectlineEdit->setFocus();
        d->HeEjectlineEdit->selectAll();
        QTest::keyClicks(d->HeEjectlineEdit, "25");
        type(*d, {"", "3", "6", "600", "45.6", "2.3", "60"});
        QCOMPARE(d->HeEjectlineEdit->text(), QString("25"));
        ok(*d)->click();
        QFile file(work.dir.filePath("MCMCHE.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(file.readAll());
        QVERIFY2(saved.contains("\nA 25 "), qPrintable(saved));
    }

    void nothingChangesWithoutDimensions()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        type(*d, {"5", "10", "20", "", "", "", "", "", ""});
        QCOMPARE(d->HeEjectlineEdit->text(), QString("20.00"));
        QVERIFY(d->HeAgelineEdit->text().isEmpty());
    }

    void ageSwitchesOffWithoutParents()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        type(*d, {"5", "10", "20", "", "", "", "60", "", ""});
        d->AgecheckBox->click();
        QVERIFY(d->AgeDown);
        QVERIFY(d->AgecheckBox->isChecked()); // the user sees the mark
        type(*d, {"5", "", "", "", "", "", "60", "", ""});
        QVERIFY(!d->AgeDown);
        QVERIFY(!d->AgecheckBox->isChecked());
    }

    void radiusOfTheGrain_data()
    {
        QTest::addColumn<QStringList>("size");
        QTest::addColumn<int>("geometry");
        QTest::addColumn<QString>("req");
        QTest::addColumn<double>("radius");
        QTest::newRow("block without thickness") << QStringList{"100", "60", ""} << 0 << "Req = 34.62" << 34.62;
        QTest::newRow("finite cylinder") << QStringList{"100", "-40", "100"} << 0 << "Req = 42.86" << 42.86;
        QTest::newRow("sphere") << QStringList{"55.556", "", ""} << 0 << "Req = 55.56" << 55.56;
        QTest::newRow("1T fragment") << QStringList{"100", "60", ""} << 3 << "Req = N/A : 1T Fragment" << 32.93;
    }
    void radiusOfTheGrain()
    {
        QFETCH(QStringList, size);
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        const int geometry = fetched<int>("geometry");
        d->SpherecomboBox->setCurrentIndex(geometry);
        type(*d, QStringList{"", "10", "20", "", "40", "3"} + size);
        QTEST(d->Req->text(), "req");
        QVERIFY(std::fabs(d->EqRadius - fetched<double>("radius")) < 1e-9);
        QCOMPARE(d->ZonedcheckBox->isEnabled(), geometry == 0);
    }

    void ftTypedAsLengthGivesTheRadius()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, {"", "10", "20", "", "", "", "0.7", "", ""});
        QVERIFY(!d->FttoReqcheckBox->isHidden());
        d->HeEjectlineEdit->setText("20.00"); // the radius is worked out at the distance shown
        d->FttoReqcheckBox->click();
        QCOMPARE(d->EqRadius, 49.32);
        QCOMPARE(d->HeLengthlineEdit->text(), QString("49.318")); // to the field's decimals
        QCOMPARE(d->Req->text(), QString("Req = 49.32"));
        QVERIFY(d->FttoReqcheckBox->isHidden());
    }

    // He typed in nmol stays as typed, in its unit; the working file gets it
    // in ncc per gram of the grain: nmol to ncc, then per gram, in full.
    void nanomolesOfHeliumAreSavedAsNccPerGram()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        d->HecomboBox->setCurrentIndex(3);
        emit d->HecomboBox->activated(3);
        type(*d, {"", "10", "20", "", "", "", "60", "", ""});
        d->AgeDown = true; // "Calculate Age" already on when the amount is typed
        d->HeNcclineEdit->setText("1e-6");
        touch(d->HeNcclineEdit);
        QCOMPARE(d->HecomboBox->currentText(), QString("nmol"));
        QCOMPARE(d->HeNcclineEdit->text(), QString("1e-6"));
        ok(*d)->click();
        const double mass = 3200 * 4.188666666666666 * 60 * 60 * 60 * 1000 * 1e-18;
        QVERIFY2(within(savedDataLine(work).value(0), 1e-6 * 22413.6 / mass, 1e-10),
                 qPrintable(savedDataLine(work).join(' ')));
    }

    // He typed in any of its units dates the grain alike: the amount is
    // converted in full once the age is worked out (nmol was cut to three
    // decimals of ncc first: 0.007671 ncc became 0.008, a 5 Ma grain 5.22 Ma).
    void heliumInEveryUnitGivesTheSameAge_data()
    {
        QTest::addColumn<int>("mineral");
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("th");
        QTest::addColumn<double>("sm");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("ncc"); // He of the whole grain
        QTest::addColumn<int>("unit");
        struct Grain {
            const char *name;
            int mineral;
            double u, th, sm, radius, ncc;
        };
        const Grain grains[] = {
            {"0.005 ncc apatite", 1, 10, 20, 50, 40, 0.005},
            {"5 Ma apatite of 40 um", 1, 10, 20, 50, 40, heliumAfter(5, 10, 20, 50) * sphereMass(1, 40)},
            {"1 Ma apatite of 30 um", 1, 4, 8, 20, 30, heliumAfter(1, 4, 8, 20) * sphereMass(1, 30)},
            {"0.005 ncc zircon of high eU", 2, 1500, 600, 20, 40, 0.005},
            {"2 Ma zircon of 30 um", 2, 300, 150, 10, 30, heliumAfter(2, 300, 150, 10) * sphereMass(2, 30)},
            {"400 Ma apatite of 120 um", 1, 5, 10, 30, 120, heliumAfter(400, 5, 10, 30) * sphereMass(1, 120)},
        };
        const char *units[5] = {"ncc/gm", "ncc", "nmol/gm", "nmol", "atoms"};
        for (const Grain &g : grains)
            for (int unit = 0; unit < 5; ++unit)
                QTest::addRow("%s, in %s", g.name, units[unit])
                    << g.mineral << g.u << g.th << g.sm << g.radius << g.ncc << unit;
    }
    void heliumInEveryUnitGivesTheSameAge()
    {
        QFETCH(int, mineral);
        QFETCH(double, u);
        QFETCH(double, th);
        QFETCH(double, sm);
        QFETCH(double, radius);
        QFETCH(double, ncc);
        QFETCH(int, unit);
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        if (mineral == 2)
            d->apatiteRadioButton_2->click();
        d->HecomboBox->setCurrentIndex(unit);
        emit d->HecomboBox->activated(unit);
        const double mass = sphereMass(mineral, radius), molarVolume = 22413.6;
        const double amounts[5] = {ncc / mass, ncc, ncc / molarVolume / mass, ncc / molarVolume,
                                   ncc * 1e-9 * 6.022e23 / molarVolume};
        const auto number = [](double v) { return QString::number(v, 'g', 9); };
        typeByKeys({{d->UlineEdit, number(u)}, {d->ThlineEdit, number(th)}, {d->SmlineEdit, number(sm)},
                    {d->HeNcclineEdit, number(amounts[unit])}, {d->HeLengthlineEdit, number(radius)}});
        d->AgecheckBox->click();
        // The amount stays as typed, in the unit typed.
        QCOMPARE(d->HecomboBox->currentIndex(), unit);
        QCOMPARE(d->HeNcclineEdit->text(), number(amounts[unit]));
        const double age = Calc_Age(float(u), float(th), float(ncc / mass), float(sm));
        QVERIFY2(showsAgeWithin(d->HeAgelineEdit->text(), age), qPrintable(d->HeAgelineEdit->text()));
    }

    // The working file holds ncc per gram: He typed in nmol beside a typed
    // age is saved converted, never as if it were ncc per gram.
    void heliumBesideATypedAgeIsSavedPerGram()
    {
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        d->HecomboBox->setCurrentIndex(3);
        emit d->HecomboBox->activated(3);
        typeByKeys({{d->HeAgelineEdit, "10"}, {d->HeAgeErrorlineEdit, "1"}, {d->UlineEdit, "10"},
                    {d->ThlineEdit, "20"}, {d->HeNcclineEdit, "1e-6"}, {d->HeLengthlineEdit, "60"}});
        QVERIFY2(ok(*d)->isEnabled(), qPrintable(ok(*d)->toolTip()));
        ok(*d)->click();
        const double perGram = 1e-6 * 22413.6 / sphereMass(1, 60);
        QVERIFY2(within(savedDataLine(work).value(0), perGram, 1e-10), qPrintable(savedDataLine(work).join(' ')));
    }

    // The age equation dates a grain whose parents make He, whichever they
    // are: U alone, Th alone, Sm alone. The age shown is the engine's and
    // the analysis is saved with it.
    void grainWithOneParentIsDated_data()
    {
        QTest::addColumn<QString>("u");
        QTest::addColumn<QString>("th");
        QTest::addColumn<QString>("sm");
        QTest::newRow("uranium only") << "10" << "0" << "0";
        QTest::newRow("uranium, thorium left empty") << "10" << "" << "";
        QTest::newRow("thorium only") << "0" << "40" << "0";
        QTest::newRow("samarium only") << "0" << "0" << "300";
    }
    void grainWithOneParentIsDated()
    {
        QFETCH(QString, u);
        QFETCH(QString, th);
        QFETCH(QString, sm);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        const QString he = QString::number(heliumAfter(50, u.toDouble(), th.toDouble(), sm.toDouble()), 'g', 8);
        typeByKeys({{d->UlineEdit, u}, {d->ThlineEdit, th}, {d->SmlineEdit, sm}, {d->HeNcclineEdit, he},
                    {d->HeLengthlineEdit, "60"}});
        d->AgecheckBox->click();
        const double age = Calc_Age(u.toFloat(), th.toFloat(), he.toFloat(), sm.toFloat());
        QVERIFY2(std::fabs(age - 50) < 0.3, qPrintable(QString::number(age)));
        QVERIFY2(showsAgeWithin(d->HeAgelineEdit->text(), age), qPrintable(d->HeAgelineEdit->text()));
        QVERIFY(!d->label_FtCorr->text().isEmpty() && !d->label_HeCorr->text().isEmpty());
        QVERIFY2(ok(*d)->isEnabled(), qPrintable(ok(*d)->toolTip()));
        ok(*d)->click();
        QVERIFY2(showsAgeWithin(savedDataLine(work).value(4), age), qPrintable(savedDataLine(work).value(4)));
    }

    // An analysis is saved with its age and error: a typed error is kept,
    // an age not typed is worked out of the contents (with the 8 % error
    // the sheet offers, unless one was typed), and where the sheet cannot
    // work it out, OK waits, naming what is missing. No 0.0 stands in for
    // either (the run refuses an age error of 0).
    void analysisIsSavedWithItsAgeAndError_data()
    {
        QTest::addColumn<QStringList>("values"); // He, U, Th, Sm, age, error, length
        QTest::addColumn<QString>("error");      // the error saved; empty: OK waits
        QTest::addColumn<QString>("hint");       // what the waiting OK says
        const QString he = QString::number(heliumAfter(30, 10, 20, 30), 'g', 8);
        QTest::newRow("contents and a typed error") << QStringList{he, "10", "20", "30", "", "1.5", "60"} << "1.5"
                                                    << "";
        QTest::newRow("contents alone") << QStringList{he, "10", "20", "30", "", "", "60"} << "8%" << "";
        const QString young = QString::number(heliumAfter(0.005, 10, 20, 30), 'g', 8);
        QTest::newRow("a young grain's contents alone") << QStringList{young, "10", "20", "30", "", "", "60"} << "8%"
                                                        << "";
        QTest::newRow("typed error without He")
            << QStringList{"", "10", "20", "30", "", "1.5", "60"} << ""
            << "To save the analysis: enter the He age and its error, or He above 0 for the sheet to calculate the age.";
        QTest::newRow("no parents") << QStringList{he, "0", "0", "0", "", "1.5", "60"} << ""
                                    << "To save the analysis: enter the He age and its error, or U, Th or Sm above 0 "
                                       "for the sheet to calculate the age.";
        QTest::newRow("typed age without its error")
            << QStringList{"", "", "", "", "45.6", "", "60"} << ""
            << "To save the analysis: enter the error of the He age \"45.6\".";
    }
    void analysisIsSavedWithItsAgeAndError()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, error);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        typeByKeys({{d->HeNcclineEdit, values[0]}, {d->UlineEdit, values[1]}, {d->ThlineEdit, values[2]},
                    {d->SmlineEdit, values[3]}, {d->HeAgelineEdit, values[4]}, {d->HeAgeErrorlineEdit, values[5]},
                    {d->HeLengthlineEdit, values[6]}});
        if (error.isEmpty()) {
            QVERIFY(!ok(*d)->isEnabled());
            QTEST(ok(*d)->toolTip(), "hint");
            QVERIFY(!QFile::exists(work.dir.filePath("MCMCHE.txt")));
            return;
        }
        QVERIFY2(ok(*d)->isEnabled(), qPrintable(ok(*d)->toolTip()));
        ok(*d)->click();
        QVERIFY(d->OKed);
        const double age = Calc_Age(values[1].toFloat(), values[2].toFloat(), values[0].toFloat(), values[3].toFloat());
        const QStringList line = savedDataLine(work);
        QVERIFY2(showsAgeWithin(line.value(4), age), qPrintable(line.value(4)));
        if (error == "8%") {
            // The error offered keeps the digits that tell it from 0, which the run refuses.
            const double saved = line.value(5).toDouble();
            QVERIFY2(saved > 0 && std::fabs(saved - 0.08 * age) <= 0.05 * 0.08 * age, qPrintable(line.value(5)));
        } else {
            QCOMPARE(line.value(5), error);
        }
    }

    // A K-Ar/Ar grain is offered its J-factor, which Calculate Age keeps;
    // the run ejects no alphas from it: its Ft is 1.
    void potassiumGrainKeepsItsJFactorAndEjectsNoAlphas()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        d->apatiteRadioButton_3->click();
        QCOMPARE(d->SpherecomboBox->currentIndex(), 1);
        QCOMPARE(d->label_18->text(), QString("J-Factor 9.54 for K_Ar"));
        QCOMPARE((QStringList{d->ActEnlineEdit->text(), d->DolineEdit->text()}), (QStringList{"217568", "4.0e-6"}));
        type(*d, {"5", "10", "20", "", "", "", "60", "", ""});
        QCOMPARE(d->HeEjectlineEdit->text(), QString("9.54"));
        d->AgecheckBox->click();
        QCOMPARE(d->HeEjectlineEdit->text(), QString("9.54"));
        QCOMPARE(d->label_FtCorr->text(), QString("1.0000"));
        QCOMPARE(d->label_HeCorr->text(), d->HeAgelineEdit->text());
    }

    // ---- Mineral and damage model ------------------------------------------------------------------

    // A mineral or damage model picked keeps the grain the sheet shows: its
    // geometry, width and thickness stay and are saved as shown, for every
    // mineral. Before, K-Ar/Ar switched a sphere of typed width and thickness
    // to an infinite cylinder saved without them while its fields still
    // showed them, and zircon, other and G2015 switched any geometry to a
    // sphere.
    void pickKeepsTheGrainShown_data()
    {
        QTest::addColumn<int>("geometry");     // picked by the user first
        QTest::addColumn<QStringList>("size"); // length, width, thickness typed
        QTest::addColumn<int>("pick");         // 1 to 4 a mineral button, 10 + entry a damage model
        QTest::addColumn<QStringList>("saved"); // length, width, thickness of the data line
        const QStringList block{"60", "50", "40"}, radius{"45", "", ""};
        const QStringList blockSaved{"60", "50", "40"}, radiusSaved{"45", "0.0", "0.0"};
        QTest::newRow("K-Ar/Ar on a sphere of width and thickness") << 0 << block << 3 << blockSaved;
        QTest::newRow("K-Ar/Ar on an infinite slab") << 2 << radius << 3 << radiusSaved;
        QTest::newRow("K-Ar/Ar on a 1T fragment") << 3 << block << 3 << QStringList{"60", "-50", "40"};
        QTest::newRow("zircon on an infinite cylinder") << 1 << radius << 2 << radiusSaved;
        QTest::newRow("other on an infinite slab") << 2 << radius << 4 << radiusSaved;
        QTest::newRow("Guenthner on an infinite cylinder") << 1 << radius << 13 << radiusSaved;
        QTest::newRow("G2015 on an infinite slab") << 2 << radius << 14 << radiusSaved;
    }
    void pickKeepsTheGrainShown()
    {
        const int geometry = fetched<int>("geometry"), pick = fetched<int>("pick");
        const QStringList size = fetched<QStringList>("size");
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        d->SpherecomboBox->setCurrentIndex(geometry);
        emit d->SpherecomboBox->activated(geometry);
        type(*d, QStringList{"", "10", "", "", "30", "2.4"} + size); // a damage model needs U or Th
        if (pick < 10) {
            QRadioButton *minerals[4] = {d->apatiteRadioButton, d->apatiteRadioButton_2, d->apatiteRadioButton_3,
                                         d->apatiteRadioButton_4};
            minerals[pick - 1]->click();
        } else {
            if (pick == 14)
                whenWaiting(*d, acceptG2015);
            chooseDamageModel(*d, pick - 10);
        }
        QCOMPARE(d->SpherecomboBox->currentIndex(), geometry);
        QCOMPARE((QStringList{d->HeLengthlineEdit->text(), d->HeWidthlineEdit->text(), d->HeThicknesslineEdit->text()}),
                 size);
        QCOMPARE(d->HeWidthlineEdit->isEnabled(), geometry != 1 && geometry != 2);
        ok(*d)->click();
        QVERIFY(d->OKed);
        QCOMPARE(savedLine(work, 3).mid(6, 3), fetched<QStringList>("saved"));
        QCOMPARE(savedLine(work, 4).value(5), QString::number(2 - (geometry > 2 ? 0 : geometry)));
    }

    // A length solved from an Ft stays what the sheet shows when K-Ar/Ar is
    // picked: its J-factor is no ejection distance, and no Ft sizes a grain
    // that ejects no alphas; the grain is given by that length from then on,
    // and "Get Req from Ft" is not offered for it. Before, the pick solved
    // the length again from the J-factor as if it were a distance.
    void potassiumPickKeepsALengthSolvedFromAnFt()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, {"", "10", "20", "", "30", "2.4", "0.578", "", ""});
        d->HeEjectlineEdit->setText("20.00");
        d->FttoReqcheckBox->click();
        const QString solved = d->HeLengthlineEdit->text();
        QVERIFY2(solved.toDouble() > 30, qPrintable(solved));
        d->apatiteRadioButton_3->click();
        QCOMPARE(d->HeLengthlineEdit->text(), solved);
        d->apatiteRadioButton->click();
        QCOMPARE(d->HeLengthlineEdit->text(), solved);
        d->apatiteRadioButton_3->click();
        type(*d, {"", "10", "20", "", "30", "2.4", "0.7", "", ""});
        QVERIFY(d->FttoReqcheckBox->isHidden());
    }

    void damageModelSetsMineralAndDefaults_data()
    {
        QTest::addColumn<QList<int>>("steps"); // damage entries chosen; -1..-4 click a mineral
        QTest::addColumn<int>("mineral");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("energy");
        QTest::addColumn<QString>("frequency");
        QTest::newRow("Guenthner makes zircon") << QList<int>{3} << 2 << 3 << "165000" << "19.3188";
        QTest::newRow("Flowers makes apatite again") << QList<int>{3, 2} << 1 << 2 << "122300" << "6.0714e-5";
        QTest::newRow("Gautheron") << QList<int>{1} << 1 << 1 << "109200" << "2.0e-7";
        QTest::newRow("Willett") << QList<int>{5} << 1 << 5 << "122300" << "6.0714e-5";
        QTest::newRow("apatite under Guenthner") << QList<int>{3, -1} << 1 << 0 << "138000" << "0.005";
        QTest::newRow("zircon under Flowers") << QList<int>{2, -2} << 2 << 3 << "165000" << "19.3188";
        QTest::newRow("zircon under Willett") << QList<int>{5, -2} << 2 << 3 << "165000" << "19.3188";
        QTest::newRow("zircon without model") << QList<int>{-2} << 2 << 0 << "169000" << "4.6e-5";
    }
    void damageModelSetsMineralAndDefaults()
    {
        QFETCH(QList<int>, steps);
        ScratchWorkDir work;
        auto d = freshSheet();
        QRadioButton *minerals[4] = {d->apatiteRadioButton, d->apatiteRadioButton_2, d->apatiteRadioButton_3,
                                     d->apatiteRadioButton_4};
        for (int step : steps) {
            if (step < 0)
                minerals[-step - 1]->click();
            else
                chooseDamageModel(*d, step);
        }
        QTEST(d->MyMineral, "mineral");
        QTEST(d->RadDamcomboBox->currentIndex(), "model");
        QTEST(d->ActEnlineEdit->text(), "energy");
        QTEST(d->DolineEdit->text(), "frequency");
        QCOMPARE(minerals[d->MyMineral - 1]->isChecked(), true);
    }

    // D0 and Ea typed, then a model with kinetics of its own picked: the
    // fields show the model's kinetics (the run's), greyed, OK saves them,
    // and "None" brings back the typed ones.
    void modelWithOwnKineticsShowsThemAndKeepsTheTyped_data()
    {
        QTest::addColumn<int>("mineral"); // button clicked first: 1 apatite, 2 zircon
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("energy");
        QTest::addColumn<QString>("frequency");
        QTest::newRow("Flowers") << 1 << 2 << "122300" << "6.0714e-5";
        QTest::newRow("Willett") << 1 << 5 << "122300" << "6.0714e-5";
        QTest::newRow("Gautheron") << 1 << 1 << "109200" << "2.0e-7";
        QTest::newRow("Guenthner on a zircon") << 2 << 3 << "165000" << "19.3188";
    }
    void modelWithOwnKineticsShowsThemAndKeepsTheTyped()
    {
        QFETCH(int, mineral);
        QFETCH(int, model);
        QFETCH(QString, energy);
        QFETCH(QString, frequency);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        (mineral == 1 ? d->apatiteRadioButton : d->apatiteRadioButton_2)->click();
        typeByKeys({{d->HeNcclineEdit, "5e-5"}, {d->UlineEdit, "10"}, {d->ThlineEdit, "20"},
                    {d->HeAgelineEdit, "45.6"}, {d->HeAgeErrorlineEdit, "2.1"}, {d->HeLengthlineEdit, "60"},
                    {d->DolineEdit, "0.0123"}, {d->ActEnlineEdit, "150500"}});
        chooseDamageModel(*d, model);
        QCOMPARE(d->DolineEdit->text(), frequency);
        QCOMPARE(d->ActEnlineEdit->text(), energy);
        QVERIFY(!d->DolineEdit->isEnabled() && !d->ActEnlineEdit->isEnabled());

        chooseDamageModel(*d, 0);
        QCOMPARE(d->DolineEdit->text(), QString("0.0123"));
        QCOMPARE(d->ActEnlineEdit->text(), QString("150500"));
        QVERIFY(d->DolineEdit->isEnabled() && d->ActEnlineEdit->isEnabled());

        chooseDamageModel(*d, model);
        QVERIFY2(ok(*d)->isEnabled(), qPrintable(ok(*d)->toolTip()));
        ok(*d)->click();
        QVERIFY(d->OKed);
        const QStringList line = savedLine(work, 4);
        QCOMPARE(line.value(2), frequency);
        QCOMPARE(line.value(3), energy);
    }

    void zirconOfAFragmentIsRecordedAsZircon()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        d->SpherecomboBox->setCurrentIndex(3); // "1T Fragment"
        d->apatiteRadioButton_2->click();
        QCOMPARE(d->MyMineral, 2);
        QCOMPARE(d->ActEnlineEdit->text(), QString("169000"));
        QCOMPARE(d->DolineEdit->text(), QString("4.6e-5"));
        QVERIFY(d->apatiteRadioButton_2->isChecked());
    }

    void g2015DialogAnswers_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("energy");
        QTest::newRow("accepted") << true << 4 << "3e-07" << "100000";
        QTest::newRow("cancelled") << false << 0 << "0.005" << "138000";
    }
    void g2015DialogAnswers()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        const bool accept = fetched<bool>("accept");
        // The zones typed are given up at the zoning's Cancel: it asks first.
        ScriptedPrompts user;
        user.checkAllUsed = false;
        user.answerQuestion(QMessageBox::Discard);
        // The G2015 model varies no eU: while its form waits, the sheet
        // takes no eU variation the form's answer would drop.
        bool eUTicked = true;
        whenWaiting(*d, [accept, &eUTicked](HeDialog &s) {
            QCOMPARE(s.MyHeG2015Dialog->RactlineEdit->text(), QString("0"));
            s.eUcheckBox->click();
            eUTicked = s.eUcheckBox->isChecked();
            accept ? acceptG2015(s) : cancelG2015(s);
        });
        chooseDamageModel(*d, 4);
        QVERIFY(!eUTicked);
        QTEST(d->RadDamcomboBox->currentIndex(), "model");
        QTEST(d->DolineEdit->text(), "frequency");
        QTEST(d->ActEnlineEdit->text(), "energy");
        QVERIFY(d->apatiteRadioButton->isChecked());
        if (accept)
            QVERIFY(!d->eUcheckBox->isCheckable());
        QVERIFY(d->MyHeG2015Dialog->isHidden());
    }

    void closingTheProgramEndsTheWait()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        whenWaiting(*d, [](HeDialog &) { QUITALL = 1; });
        chooseDamageModel(*d, 4);
        QCOMPARE(d->ActEnlineEdit->text(), QString("138000")); // nothing copied
        QVERIFY(d->MyHeG2015Dialog && !d->MyHeG2015Dialog->OKed);
    }

    void g2015DialogModels_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("coefficients");
        QTest::addColumn<QString>("firstCaption");
        QTest::addColumn<bool>("threeFields");
        QTest::newRow("Gautheron") << 0 << QStringList{"13", "0.225", "-5451"} << "c1" << true;
        QTest::newRow("Ketcham") << 1 << QStringList{"0.83", "0.0", "0.0"} << "rmr0" << false;
        QTest::newRow("Laslett") << 2 << QStringList{"-4.87", "0.000168", "-28.12"} << "c1" << true;
    }
    void g2015DialogModels()
    {
        HeG2015Dialog g(nullptr, "45.5");
        QCOMPARE(g.windowTitle(), QString("G2015 parameters"));
        QCOMPARE((QStringList{g.DxlineEdit->text(), g.ExlineEdit->text(), g.clineEdit->text(), g.EblineEdit->text(),
                              g.RactlineEdit->text()}),
                 (QStringList{"3e-07", "100000", "2.4e-07", "30", "45.5"}));
        QVERIFY(!g.DylineEdit->isEnabled() && g.ReSampleEbMinlineEdit->isHidden());
        const int model = fetched<int>("model");
        g.C1lineEdit->setText("typed");
        g.AnnealcomboBox->setCurrentIndex(model);
        emit g.AnnealcomboBox->activated(model);
        QCOMPARE(g.annealG2015, model + 1);
        QTEST((QStringList{g.C1lineEdit->text(), g.C2lineEdit->text(), g.C3lineEdit->text()}), "coefficients");
        QTEST(g.label_15->text(), "firstCaption");
        QTEST(g.C2lineEdit->isEnabled(), "threeFields");
        g.ReSampleEbcheckBox->click();
        QVERIFY(!g.ReSampleEbMinlineEdit->isHidden());
        // A sampled Eb needs its range.
        QVERIFY(!g.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        g.ReSampleEbMinlineEdit->setText("20");
        g.ReSampleEbMaxlineEdit->setText("40");
        g.buttonBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(g.OKed && !g.CANCELLED);
        QCOMPARE(g.ResampleEb, 1);
    }

    // OK is held while a value the sheet would write is one the sample
    // reader refuses: the hint names field, text and bound.
    void g2015DialogHoldsOkOnAValueTheRunRefuses_data()
    {
        QTest::addColumn<QString>("eb");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("held"); // empty: OK taken
        QTest::newRow("within its range") << "30" << "20" << "40" << "";
        QTest::newRow("at its bounds") << "20" << "20" << "20" << "";
        QTest::newRow("below its range") << "15" << "20" << "40" << "Eb \"15\" is below Minimum \"20\"";
        QTest::newRow("above its range") << "40.5" << "20" << "40" << "Eb \"40.5\" is above Maximum \"40\"";
        QTest::newRow("range reversed") << "30" << "40" << "20" << "Maximum \"20\" is below Minimum \"40\"";
        QTest::newRow("no minimum") << "30" << "" << "40" << "Minimum is empty";
        QTest::newRow("decimal comma") << "30,5" << "20" << "40" << "Eb \"30,5\"";
    }
    void g2015DialogHoldsOkOnAValueTheRunRefuses()
    {
        const QString held = fetched<QString>("held");
        HeG2015Dialog g(nullptr, "45.5");
        g.ReSampleEbcheckBox->click();
        g.EblineEdit->setText(fetched<QString>("eb"));
        g.ReSampleEbMinlineEdit->setText(fetched<QString>("minimum"));
        g.ReSampleEbMaxlineEdit->setText(fetched<QString>("maximum"));
        QPushButton *ok = g.buttonBox->button(QDialogButtonBox::Ok);
        QCOMPARE(ok->isEnabled(), held.isEmpty());
        QVERIFY2(ok->toolTip().contains(held), qPrintable(ok->toolTip()));
        if (!held.isEmpty())
            QVERIFY(ok->toolTip().startsWith("To use these parameters: "));
        // Without Eb sampled its range is not written, and not asked for.
        g.ReSampleEbcheckBox->click();
        QCOMPARE(ok->isEnabled(), !held.startsWith("Eb \"30,5\""));
    }

    void g2015DialogCancelNeverResamples()
    {
        HeG2015Dialog g(nullptr, "45.5");
        g.ReSampleEbcheckBox->click();
        g.buttonBox->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(g.CANCELLED && !g.OKed);
        QCOMPARE(g.ResampleEb, 0);
    }

    // ---- Zoned grain ----------------------------------------------------------------------------------

    // An ejection distance typed alone is the beginning of an analysis: OK
    // and "Return to Lengths" name what it still needs and keep the sheet
    // with it, rather than leave without it and without a word.
    void aLoneEjectionDistanceIsNotDropped_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("OK") << false;
        QTest::newRow("Return to Lengths") << true;
    }
    void aLoneEjectionDistanceIsNotDropped()
    {
        QFETCH(bool, byReturn);
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.checkAllUsed = false;
        user.answerWarning();
        auto d = freshSheet();
        d->show();
        QApplication::setActiveWindow(d.get());
        fillHeader(*d);
        retype(d->HeEjectlineEdit, "25.5");
        touch(d->HeEjectlineEdit);
        if (byReturn)
            d->ReturnpushButton->click();
        else
            ok(*d)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(!d->OKed && !d->ReturnToPrevious && !d->NODATA);
        QCOMPARE(d->HeEjectlineEdit->text(), QString("25.5"));
        // OK is held back, its hint saying why; the way back says it.
        QVERIFY(byReturn || !ok(*d)->isEnabled());
        const QString said = byReturn ? user.lastMessage() : ok(*d)->toolTip();
        QVERIFY2(said.contains(QRegularExpression("To save the (analysis|sheet): enter")), qPrintable(said));
        QVERIFY(!work.read("MCMCHE.txt").contains("25.5"));
    }

    // A Do or Ea typed with no analysis to go with it (OK waits for one):
    // "Return to Lengths" asks naming it before leaving without it; Cancel
    // keeps the sheet on it.
    void kineticsTypedWithoutAnAnalysisAreAskedAbout_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("leave");
        for (const QString field : {"Do", "Ea"})
            for (bool leave : {false, true})
                QTest::addRow("%s, %s", qPrintable(field), leave ? "left out" : "kept") << field << leave;
    }
    void kineticsTypedWithoutAnAnalysisAreAskedAbout()
    {
        QFETCH(QString, field);
        QFETCH(bool, leave);
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.answerQuestion(leave ? QMessageBox::Discard : QMessageBox::Cancel);
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        QLineEdit *typed = field == "Do" ? d->DolineEdit : d->ActEnlineEdit;
        typeByKeys({{typed, "1.98"}});
        QVERIFY(!ok(*d)->isEnabled());
        d->ReturnpushButton->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY2(user.lastMessage("question").contains(field + " 1.98"), qPrintable(user.lastMessage("question")));
        QCOMPARE(d->ReturnToPrevious, leave);
        QCOMPARE(typed->text(), QString("1.98"));
    }

    // "Return to Lengths", or OK, with a name and place typed and no
    // analysis: every sheet's working file takes them, this sheet's own too
    // when an earlier leaving left one, so that the sheet opens again on
    // them and the earlier sheets show them.
    void leavingWithoutAnAnalysisGivesEveryFileThePlace_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("Return") << true;
        QTest::newRow("OK") << false;
    }
    void leavingWithoutAnAnalysisGivesEveryFileThePlace()
    {
        QFETCH(bool, byReturn);
        ScratchWorkDir work;
        work.write("MCMCHE.txt", "Old\n1 2 3\n");
        work.write("MCMCLENGTHS.txt", "Old\n1 2 3\n0 0 0 0\n-100.0 -100.0\n");
        // OK is for a sheet opened again on its working file (a fresh one
        // waits for an analysis).
        auto d = byReturn ? freshSheet() : std::make_unique<HeDialog>(nullptr, 0, 0, 0, 1, true);
        fillHeader(*d, "New");
        if (byReturn) {
            d->ReturnpushButton->click();
            QVERIFY(d->ReturnToPrevious);
        } else {
            QVERIFY(ok(*d)->isEnabled());
            ok(*d)->click();
            QVERIFY(d->OKed);
        }
        for (const char *file : {"MCMCHE.txt", "MCMCLENGTHS.txt"})
            QVERIFY2(work.read(file).startsWith("New\n100 200 1500\n"), qPrintable(file + QString(": ") + work.read(file)));
        HeDialog back(nullptr, 0, 0, 0, 1, false);
        QCOMPARE(back.SampleID->text() + " " + back.Xlocation->text() + " " + back.Zlocation->text(),
                 QString("New 100 1500"));
    }

    // The name and place are the sample's: changed while the second
    // analysis is on show, they head the He file (its first analysis kept)
    // and every other sheet's file, by OK and by the way back alike.
    void aPlaceChangedAtALaterAnalysisReachesEveryFile_data() { leavingWithoutAnAnalysisGivesEveryFileThePlace_data(); }
    void aPlaceChangedAtALaterAnalysisReachesEveryFile()
    {
        QFETCH(bool, byReturn);
        ScratchWorkDir work;
        work.write("MCMCLENGTHS.txt", "Old\n1 2 3\n0 0 0 0\n-100.0 -100.0\n");
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, {"8", "100", "50", "10", "20", "2", "45.5", "", ""});
        QVERIFY(d->SavepushButton->isEnabled());
        d->SavepushButton->click();
        QCOMPARE(d->NHe, 1);
        d->Ylocation->setText("250");
        touch(d->Ylocation);
        if (byReturn) {
            d->ReturnpushButton->click();
        } else {
            type(*d, {"9", "110", "55", "11", "21", "2", "46.5", "", ""});
            QVERIFY2(ok(*d)->isEnabled(), qPrintable(ok(*d)->toolTip()));
            ok(*d)->click();
            QVERIFY(d->OKed);
        }
        for (const char *file : {"MCMCHE.txt", "MCMCLENGTHS.txt"})
            QVERIFY2(work.read(file).startsWith("Rock He\n100 250 1500\n"), qPrintable(file + QString(": ") + work.read(file)));
        const QList<QByteArray> he = work.read("MCMCHE.txt").split('\n');
        QVERIFY2(he.value(3).startsWith("8 100 50 10"), qPrintable(he.value(3)));
    }

    void zonedGrainTakesTheMeanContents_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("u");
        // A core of 100 ppm out to half the radius: an eighth of the volume.
        QTest::newRow("accepted") << true << "12.5";
        QTest::newRow("cancelled") << false << "100";
    }
    void zonedGrainTakesTheMeanContents()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        type(*d, {"8", "100", "50", "10", "", "", "45.5", "", ""});
        QVERIFY(d->ZonedcheckBox->isEnabled());
        const bool accept = fetched<bool>("accept");
        // The zones typed are given up at the zoning's Cancel: it asks first.
        ScriptedPrompts user;
        user.checkAllUsed = false;
        user.answerQuestion(QMessageBox::Discard);
        whenWaiting(*d, [accept](HeDialog &s) {
            HeZonedDialog *z = s.MyHeZonedDialog;
            QCOMPARE(z->formula(1, 0), QString("45.5"));
            QCOMPARE(z->formula(1, 1), QString("100"));
            z->setFormula(1, 0, "22.75");
            z->setFormula(2, 0, "45.5");
            for (int c = 1; c < 4; ++c) {
                z->setFormula(1, c, "0");
                z->setFormula(2, c, "0");
            }
            z->buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        d->ZonedcheckBox->click();
        QCOMPARE(d->Zoned, accept);
        QCOMPARE(d->ZonedcheckBox->isChecked(), accept);
        QTEST(d->UlineEdit->text(), "u");
        QCOMPARE(d->HeNcclineEdit->text(), QString("8")); // the measured He is kept either way
        QVERIFY(d->MyHeZonedDialog->isHidden());
        QCOMPARE(user.messages("question").size(), accept ? 0 : 1);
    }

    void aSheetComesBackAsItWasLeft_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QStringList>("leftEmpty"); // the fields not typed in
        for (quint32 seed = 1; seed <= 5; ++seed)
            QTest::addRow("seed %u", seed) << seed << QStringList();
        // Empty is no number the sheet shows in their place: not the 0.0
        // the file holds, not the age worked out nor the error offered.
        QTest::newRow("Sm left empty") << 6u << QStringList{"SmlineEdit"};
        QTest::newRow("thickness left empty") << 7u << QStringList{"HeThicknesslineEdit"};
        QTest::newRow("width and thickness left empty") << 8u << QStringList{"HeWidthlineEdit", "HeThicknesslineEdit"};
        QTest::newRow("age and error left empty") << 9u << QStringList{"HeAgelineEdit", "HeAgeErrorlineEdit"};
        QTest::newRow("age left empty, error typed") << 10u << QStringList{"HeAgelineEdit"};
        QTest::newRow("Sm, width, thickness, age and error left empty")
            << 11u << QStringList{"SmlineEdit", "HeWidthlineEdit", "HeThicknesslineEdit", "HeAgelineEdit",
                                  "HeAgeErrorlineEdit"};
        // A place nobody typed is no 0 either.
        QTest::newRow("X left empty") << 12u << QStringList{"Xlocation"};
        QTest::newRow("X and Y left empty") << 13u << QStringList{"Xlocation", "Ylocation"};
    }

    // One analysis of seeded values typed, OK, and the sheet reopened from
    // its working file as the program reopens it: every field shows what
    // was left, a field left empty empty; its OK writes the file again as
    // it was (an age worked out again beside the error typed for it).
    void aSheetComesBackAsItWasLeft()
    {
        QFETCH(quint32, seed);
        QFETCH(QStringList, leftEmpty);
        ScratchWorkDir work;
        std::mt19937 random(seed);
        ShownFields left;
        {
            auto d = freshSheet();
            QVERIFY(activate(d.get()));
            auto typed = seededAnalysis(*d, random, seed);
            for (auto &field : typed)
                if (leftEmpty.contains(field.first->objectName()))
                    field.second.clear();
            typeByKeys(typed);
            QVERIFY2(ok(*d)->isEnabled(), qPrintable(ok(*d)->toolTip()));
            left = shownFields(d.get());
            ok(*d)->click();
            QVERIFY(d->OKed);
        }
        const QByteArray written = work.read("MCMCHE.txt");
        HeDialog back(nullptr, 0, 1, 0, 1, true);
        QCOMPARE(shownDifferences(left, shownFields(&back)), QString());
        ok(back)->click();
        QCOMPARE(work.read("MCMCHE.txt"), written);
    }

    // Seeded G2015 parameters typed into its form (an annealing model, its
    // coefficients, c, Eb, D0 and Ea; for some seeds Eb resampled over a
    // range), OK, and the form opened again by choosing G2015 once more: on
    // the same sheet, or on the sheet reopened from its working file. Every
    // field of the form shows what was left.
    void theG2015FormComesBackAsItWasLeft_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("reopened");
        for (quint32 seed = 1; seed <= 4; ++seed)
            for (const bool reopened : {false, true})
                QTest::addRow("seed %u, %s", seed, reopened ? "sheet reopened" : "same sheet") << seed << reopened;
    }
    void theG2015FormComesBackAsItWasLeft()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, reopened);
        ScratchWorkDir work;
        MessageBoxCatcher said;
        std::mt19937 random(seed);
        const bool sampled = seed % 2 == 0;
        ShownFields left, back;
        auto d = sheetWithAnAnalysis();
        whenWaiting(*d, [&](HeDialog &s) {
            HeG2015Dialog *g = s.MyHeG2015Dialog;
            const int model = int(seed % 3);
            g->AnnealcomboBox->setCurrentIndex(model);
            emit g->AnnealcomboBox->activated(model);
            const QString eb = typedNumber(random, 20, 40, 1 + seed % 3);
            typeByKeys({{g->DxlineEdit, typedNumber(random, 1e-7, 1e-5, 8 + seed % 3)},
                        {g->ExlineEdit, typedNumber(random, 90000, 150000, seed % 3)},
                        {g->clineEdit, typedNumber(random, 1e-7, 1e-6, 9 + seed % 2)},
                        {g->EblineEdit, eb},
                        {g->C1lineEdit, typedNumber(random, 0.5, 15, 2 + seed % 2)}});
            if (g->C2lineEdit->isEnabled())
                typeByKeys({{g->C2lineEdit, typedNumber(random, 0.0001, 0.3, 4)},
                            {g->C3lineEdit, typedNumber(random, -6000, -20, seed % 2)}});
            if (sampled) {
                g->ReSampleEbcheckBox->click();
                typeByKeys({{g->ReSampleEbMinlineEdit, typedNumber(random, 5, eb.toDouble() - 1, 1)},
                            {g->ReSampleEbMaxlineEdit, typedNumber(random, eb.toDouble() + 1, 60, 2)}});
            }
            left = shownFields(g);
            QVERIFY2(g->refusal().isEmpty(), qPrintable(g->refusal()));
            acceptG2015(s);
        });
        chooseDamageModel(*d, 4);
        QCOMPARE(d->RadDamcomboBox->currentIndex(), 4);
        if (reopened)
            leaveAndReopen(d, said);
        if (QTest::currentTestFailed())
            return;
        QString heldBack;
        whenWaiting(*d, [&](HeDialog &s) {
            HeG2015Dialog *g = s.MyHeG2015Dialog;
            back = shownFields(g);
            heldBack = g->refusal();
            if (heldBack.isEmpty())
                acceptG2015(s);
            else
                g->SetCancel(); // the wait ends; the test fails below naming why
        });
        chooseDamageModel(*d, 4);
        QVERIFY(!left.isEmpty());
        QCOMPARE(shownDifferences(left, back), QString());
        QCOMPARE(heldBack, QString());
    }

    // Seeded zones typed key by key into the zoning form of an analysis
    // (radii rising to the grain's edge, contents with the figures typed,
    // constant or interpolated), OK, and the form opened again by "Crystal
    // zonation": unticked and ticked again on the same sheet, or on the
    // sheet reopened from its working file. Every field, box and cell of the
    // form shows what was left.
    // The form shows the sheet's place: one left empty there (`placeLeftEmpty`)
    // shows empty on the form when it comes back.
    void theZoningFormComesBackAsItWasLeft_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<QStringList>("placeLeftEmpty");
        for (quint32 seed = 1; seed <= 4; ++seed)
            for (const bool reopened : {false, true})
                QTest::addRow("seed %u, %s", seed, reopened ? "sheet reopened" : "same sheet")
                    << seed << reopened << QStringList();
        QTest::newRow("seed 5, sheet reopened, X left empty") << 5u << true << QStringList{"Xlocation"};
        QTest::newRow("seed 6, sheet reopened, X and Y left empty")
            << 6u << true << QStringList{"Xlocation", "Ylocation"};
    }
    void theZoningFormComesBackAsItWasLeft()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, reopened);
        QFETCH(QStringList, placeLeftEmpty);
        ScratchWorkDir work;
        MessageBoxCatcher said;
        std::mt19937 random(seed);
        ShownFields left, back;
        auto d = sheetWithAnAnalysis();
        for (const QString &name : placeLeftEmpty)
            retype(d->findChild<QLineEdit *>(name), QString());
        whenWaiting(*d, [&](HeDialog &s) {
            HeZonedDialog *z = s.MyHeZonedDialog;
            QApplication::setActiveWindow(z);
            const QList<QStringList> rows = typedZoneRows(random, seed, z->formula(1, 0), 2 + int(seed % 3));
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < 4; ++c)
                    typeIntoCell(z->HeZoneTableWidget, r, c, rows[r][c]);
            if (seed % 2)
                z->ConstantcheckBox->click();
            left = shownFields(z);
            z->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        d->ZonedcheckBox->click();
        QVERIFY2(d->Zoned, qPrintable(said.messages().join('\n')));
        if (reopened)
            leaveAndReopen(d, said);
        else
            d->ZonedcheckBox->click(); // unticked
        if (QTest::currentTestFailed())
            return;
        whenWaiting(*d, [&](HeDialog &s) {
            back = shownFields(s.MyHeZonedDialog);
            s.MyHeZonedDialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        d->ZonedcheckBox->click();
        QVERIFY(!left.isEmpty());
        QCOMPARE(shownDifferences(left, back), QString());
    }

    // The Ft beside a zoned grain is the share of its zoning's alphas it
    // keeps, as the run works it out for that grain (each parent's alphas
    // at their own distance), not a uniform sphere's; its bulk contents are
    // the zoning's exact volume means. A 35 um grain whose core out to
    // 25 um holds 40 % of the rim's U and Th keeps 0.526527 of its alphas
    // (a uniform sphere at 20 um: 0.5831), and holds 23.4402 ppm U and
    // 39.0671 ppm Th. Both when the zoning is given and when the analysis
    // is shown again from the working file.
    void zonedGrainFtIsTheRunsFt_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("zoning given in the sheet") << false;
        QTest::newRow("zoned analysis shown again") << true;
    }
    void zonedGrainFtIsTheRunsFt()
    {
        const double ft = 0.526527, meanU = 30 * (1 - 0.6 * std::pow(25.0 / 35, 3)), meanTh = meanU * 50 / 30;
        const QString he = "3.5";
        ScratchWorkDir work;
        std::unique_ptr<HeDialog> d;
        if (fetched<bool>("stored")) {
            work.write("MCMCHE.txt", "Rock He\n100 200 1500\n0\n3.5 -23.4402 -39.0671 -0 4.81 0.38 35 0.0 0.0\n"
                                     "3\n0 12 20 0\n25 30 50 0\n35 30 50 0\n5 3 3\n"
                                     "A 20.00 0.005 138000 0 2 0\n");
            d = std::make_unique<HeDialog>(nullptr, 0, 1, 0, 1, true);
            QVERIFY(d->Zoned);
        } else {
            d = freshSheet();
            fillHeader(*d);
            QVERIFY(activate(d.get()));
            typeByKeys({{d->UlineEdit, "27.54"}, {d->ThlineEdit, "50"}, {d->HeNcclineEdit, he},
                        {d->HeLengthlineEdit, "35"}});
            d->AgecheckBox->click();
            whenWaiting(*d, [](HeDialog &s) {
                HeZonedDialog *z = s.MyHeZonedDialog;
                const QStringList rows[3] = {{"0", "12", "20", "0"}, {"25", "30", "50", "0"}, {"35", "30", "50", "0"}};
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c)
                        z->setFormula(r, c, rows[r][c]);
                z->buttonBox->button(QDialogButtonBox::Ok)->click();
            });
            d->ZonedcheckBox->click();
            QVERIFY(d->Zoned);
            QVERIFY2(std::fabs(d->UlineEdit->text().toDouble() - meanU) < 1e-5 * meanU, qPrintable(d->UlineEdit->text()));
            QVERIFY2(std::fabs(d->ThlineEdit->text().toDouble() - meanTh) < 1e-5 * meanTh,
                     qPrintable(d->ThlineEdit->text()));
            const double expected =
                Calc_Age(d->UlineEdit->text().toFloat(), d->ThlineEdit->text().toFloat(), he.toFloat(), 0.0f);
            QVERIFY2(showsAgeWithin(d->HeAgelineEdit->text(), expected),
                     qPrintable(d->HeAgelineEdit->text() + " for " + QString::number(expected, 'g', 9)));
        }
        QCOMPARE(d->label_FtCorr->text(), QString::number(ft, 'f', 4));
        const double age = d->HeAgelineEdit->text().toDouble();
        QVERIFY2(std::fabs(d->label_HeCorr->text().toDouble() - age / ft) < 0.006, qPrintable(d->label_HeCorr->text()));
    }

    // ---- Bookkeeping ----------------------------------------------------------------------------------

    // A decimal comma stays as typed, refused as in every number field.
    void decimalCommaStaysRefusedOnceTheSelectionMoves()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        d->HeAgelineEdit->setText("12,5");
        touch(d->HeAgeErrorlineEdit);
        QCOMPARE(d->HeAgelineEdit->text(), QString("12,5"));
        QVERIFY(!d->HeAgelineEdit->hasAcceptableInput());
    }

    // What is typed is what is saved, or OK names the field, the text and
    // the bound and saves nothing: no keystroke is dropped.
    void typedAnalysisSavedAsTypedOrNamed_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("greyed");  // OK grey with the hint, or a warning at OK
        QTest::newRow("the smallest age error") << "HeAgeErrorlineEdit" << "0.000001" << "" << false;
        QTest::newRow("age error in exponent form") << "HeAgeErrorlineEdit" << "1e-6" << "" << false;
        QTest::newRow("Z a unit past") << "Zlocation" << "50001" << "Z \"50001\" is above 50000" << true;
        QTest::newRow("U a unit past") << "UlineEdit" << "1000001" << "U \"1000001\" is above 1000000" << false;
        QTest::newRow("age with a decimal comma")
            << "HeAgelineEdit" << "45,6" << "He age \"45,6\" has a decimal comma: type a decimal point (45.6)" << true;
    }

    void typedAnalysisSavedAsTypedOrNamed()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(bool, greyed);
        ScratchWorkDir work;
        ScriptedPrompts user;
        if (!said.isEmpty() && !greyed)
            user.answerWarning();
        auto d = freshSheet();
        d->show();
        fillHeader(*d);
        type(*d, {"", "10", "20", "", "45.6", "2.3", "60"});
        QVERIFY(ok(*d)->isEnabled());
        auto *edit = d->findChild<QLineEdit *>(field);
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        touch(edit);
        QCOMPARE(edit->text(), typed);
        QCOMPARE(!ok(*d)->isEnabled(), greyed);
        if (ok(*d)->isEnabled())
            ok(*d)->click();
        QFile file(work.dir.filePath("MCMCHE.txt"));
        const QString saved = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        if (said.isEmpty()) {
            QCOMPARE(user.count("warning"), 0);
            QVERIFY2(saved.contains(" 45.6 " + typed + " 60"), qPrintable(saved));
            return;
        }
        const QString hint = "To save the analysis: " + said + ".";
        QCOMPARE(ok(*d)->toolTip(), hint);
        if (!greyed)
            QCOMPARE(user.lastMessage(), "Corvane|" + hint);
        QVERIFY2(!saved.contains(" 60"), qPrintable(saved));
    }

    void completeAnalysisEnablesSaving_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("armed");
        QTest::newRow("age and size, no width or thickness") << QStringList{"", "", "", "", "45.6", "2.3", "60"} << 0 << true << true;
        QTest::newRow("contents instead of the age") << QStringList{"5", "10", "20", "", "", "", "60"} << 0 << true << true;
        // Complete before the width was typed: the analysis stays armed.
        QTest::newRow("width not acceptable") << QStringList{"", "", "", "", "45.6", "2.3", "60", "-"} << 0 << false << true;
        QTest::newRow("no length") << QStringList{"", "", "", "", "45.6", "2.3", ""} << 0 << false << false;
        // Neither an age nor He to work one out of: OK waits, naming them.
        QTest::newRow("damage model with U alone") << QStringList{"", "10", "", "", "", "", "60"} << 2 << false << false;
        QTest::newRow("damage model without U or Th")
            << QStringList{"", "", "", "", "45.6", "2.3", "60"} << 2 << false << false;
    }
    void completeAnalysisEnablesSaving()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        QFETCH(int, model);
        d->Alpha = model;
        type(*d, fetched<QStringList>("values"));
        QTEST(ok(*d)->isEnabled(), "enabled");
        QTEST(d->SavepushButton->isEnabled(), "enabled");
        QTEST(d->OKtoWrite, "armed");
        QVERIFY(!d->NoDataradioButton->isChecked() && !d->NoDataradioButton->isCheckable());
    }

    void escapeLeavesTheSheetOpen()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        d->show();
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QVERIFY(d->isVisible() && !d->CANCELLED);
    }

    void closingByFrameCountsAsCancel()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        d->show();
        d->close();
        QVERIFY(d->CANCELLED);
    }

    void titleFromTheLengthSheetWhenHeliumFileHasNone()
    {
        ScratchWorkDir work;
        work.write("MCMCHE.txt", "\n");
        work.write("MCMCLENGTHS.txt", "Rock L\n1 2 3\n");
        HeDialog d(nullptr, 0, 0, 0, 1, false);
        QCOMPARE(d.SampleID->text(), QString("Rock L"));
        QCOMPARE(d.Zlocation->text(), QString("3"));
    }

    // ---- One analysis whatever the order of units and entries ----------------------------------

    // Units picked before or after the amounts, before or after "Calculate
    // Age", before the grain's size, or beside an age the lab gave: the saved
    // contents, He, age, error and ejection distance are the grain's (an
    // 8.2 Ma-old unit or a distance weighted by nmol as ppm is none of them).
    void everyUnitInEveryOrderSavesTheGrain_data()
    {
        QTest::addColumn<int>("parentUnit");
        QTest::addColumn<int>("heUnit");
        QTest::addColumn<QString>("order");
        const char *parentUnits[3] = {"ppm", "nmol", "atoms"};
        const char *heUnits[5] = {"ncc/gm", "ncc", "nmol/gm", "nmol", "atoms"};
        const char *orders[5] = {"units, amounts, calculate", "amounts, units, calculate",
                                 "amounts, calculate, units", "units, calculate, amounts, size last",
                                 "units, amounts, lab age"};
        for (int p = 0; p < 3; ++p)
            for (int h = 0; h < 5; ++h)
                for (const char *order : orders)
                    QTest::addRow("U in %s, He in %s: %s", parentUnits[p], heUnits[h], order)
                        << p << h << QString(order);
    }
    void everyUnitInEveryOrderSavesTheGrain()
    {
        QFETCH(int, parentUnit);
        QFETCH(int, heUnit);
        QFETCH(QString, order);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        const double U = 12, Th = 45, Sm = 80, radius = 48, age = 33.3;
        const double perGram = heliumAfter(age, U, Th, Sm), mass = sphereMass(1, radius);
        const auto number = [](double v) { return QString::number(v, 'g', 10); };
        const auto parent = [&](double ppm, double molar) {
            return number(parentUnit == 0 ? ppm : parentAmount(ppm, molar, mass, parentUnit));
        };
        const auto pickUnits = [&] {
            pickByKeys(d->UcomboBox, parentUnit);
            pickByKeys(d->HecomboBox, heUnit);
        };
        const auto typeAmounts = [&] {
            typeByKeys({{d->UlineEdit, parent(U, UraniumMass)}, {d->ThlineEdit, parent(Th, ThoriumMass)},
                        {d->SmlineEdit, parent(Sm, SamariumMass)},
                        {d->HeNcclineEdit, number(heliumAmount(perGram, mass, heUnit))}});
        };
        const auto typeSize = [&] { typeByKeys({{d->HeLengthlineEdit, number(radius)}}); };
        const bool labAge = order.endsWith("lab age");
        if (order.startsWith("units, calculate")) {
            pickUnits();
            d->AgecheckBox->click();
            typeAmounts();
            typeSize();
        } else if (order.startsWith("units")) {
            pickUnits();
            typeAmounts();
            typeSize();
            if (labAge)
                typeByKeys({{d->HeAgelineEdit, "33.3"}, {d->HeAgeErrorlineEdit, "2.1"}});
            else
                d->AgecheckBox->click();
        } else if (order == "amounts, units, calculate") {
            typeAmounts();
            typeSize();
            pickUnits();
            d->AgecheckBox->click();
        } else {
            typeAmounts();
            typeSize();
            d->AgecheckBox->click();
            pickUnits();
        }
        QVERIFY2(ok(*d)->isEnabled(), qPrintable(ok(*d)->toolTip()));
        ok(*d)->click();
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        const QStringList data = savedLine(work, 3), mineral = savedLine(work, 4);
        QVERIFY2(within(data.value(0), perGram, 1e-4), qPrintable(data.join(' ')));
        QVERIFY2(within(data.value(1), U, 1e-4) && within(data.value(2), Th, 1e-4) && within(data.value(3), Sm, 1e-4),
                 qPrintable(data.join(' ')));
        if (labAge) {
            QCOMPARE(data.value(4), QString("33.3"));
            QCOMPARE(data.value(5), QString("2.1"));
        } else {
            QVERIFY2(within(data.value(4), ageOf(perGram, U, Th, Sm), 1e-4), qPrintable(data.join(' ')));
            QVERIFY2(within(data.value(5), 0.08 * data.value(4).toDouble(), 1e-3), qPrintable(data.join(' ')));
        }
        const double apatite[4] = {18.81, 21.8, 22.25, 5.93};
        QVERIFY2(std::fabs(mineral.value(1).toDouble() - ejectionDistance(U, Th, Sm, apatite)) <= 0.005,
                 qPrintable(mineral.join(' ')));
    }

    // The sheet's Ft of a sphere is the run's: 0 for a grain smaller than half
    // the ejection distance (the polynomial alone rises again to 2 at 5 um).
    void sphereFtIsTheRunsFt_data()
    {
        QTest::addColumn<double>("radius");
        for (double r : {5.0, 9.99, 10.0, 10.01, 40.0})
            QTest::addRow("R %g um", r) << r;
    }
    void sphereFtIsTheRunsFt()
    {
        QFETCH(double, radius);
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        typeByKeys({{d->HeAgelineEdit, "20"}, {d->HeAgeErrorlineEdit, "1.6"}, {d->UlineEdit, "10"},
                    {d->ThlineEdit, "20"}, {d->HeNcclineEdit, "5000"}, {d->HeEjectlineEdit, "20"},
                    {d->HeLengthlineEdit, QString::number(radius)}});
        QCOMPARE(d->label_FtCorr->text(), QString::number(SphereEjectionFactor(radius, 20.0), 'f', 4));
        QCOMPARE(he_grain::sphereFt(20.0, radius), SphereEjectionFactor(radius, 20.0));
    }

    // An analysis the sheet cannot write keeps the sheet open on it, as typed,
    // says where it is, and counts as unsaved at a quit.
    void analysisThatCannotBeWrittenStaysOnTheOpenSheet()
    {
        ScratchWorkDir work;
        QVERIFY(QDir(work.dir.path()).mkdir("MCMCHE.txt")); // no file can be written there
        ScriptedPrompts user;
        user.answerWarning();
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        typeByKeys({{d->HeAgelineEdit, "45.6"}, {d->HeAgeErrorlineEdit, "2.3"}, {d->HeLengthlineEdit, "60"}});
        ok(*d)->click();
        QCoreApplication::processEvents();
        QVERIFY(!d->OKed);
        QVERIFY(d->isVisible());
        QCOMPARE(d->HeAgelineEdit->text(), QString("45.6"));
        QVERIFY2(user.messages().value(0).contains("stays in this sheet"), qPrintable(user.messages().join('\n')));
        QVERIFY(unsaved_input::windowsHoldingUnsavedInput().contains(d.get()));
    }

    // Analyses stored by "Add another age" are no sample until OK: the sheet
    // holding them counts as unsaved at a quit, though its fields are empty.
    void analysesAddedCountAsUnsavedUntilOK()
    {
        ScratchWorkDir work;
        auto d = freshSheet();
        fillHeader(*d);
        d->show();
        type(*d, {"", "", "", "", "45.6", "2.3", "60", "", ""});
        d->SavepushButton->click();
        QCOMPARE(d->NHe, 1);
        QVERIFY(unsaved_input::holdsUnsavedInput(d.get()));
        type(*d, {"", "", "", "", "12", "1", "60", "", ""});
        ok(*d)->click();
        QVERIFY(d->OKed);
        QVERIFY(!unsaved_input::holdsUnsavedInput(d.get()));
    }

    // Units belong to the sheet on show: a new sheet starts from ppm and
    // ncc/gm whatever an earlier sheet picked.
    void newSheetStartsFromTheFileUnits()
    {
        ScratchWorkDir work;
        ScriptedPrompts user;
        {
            auto earlier = freshSheet();
            QVERIFY(activate(earlier.get()));
            pickByKeys(earlier->UcomboBox, 2);
            fillHeader(*earlier);
            type(*earlier, {"1e9", "1e9", "1e9", "", "45.6", "2.3", "60", "", ""});
            earlier->SavepushButton->click();
            QCOMPARE(earlier->UcomboBox->currentText(), QString("atoms")); // the next grain of that sheet keeps them
        }
        auto d = freshSheet();
        QCOMPARE(d->UcomboBox->currentText(), QString("ppm"));
        QCOMPARE(d->HecomboBox->currentText(), QString("ncc/gm"));
        QCOMPARE(d->label_10->text(), QString("Th (ppm)"));
    }
};

QTEST_MAIN(TestHeDialog)
#include "test_hedialog.moc"
