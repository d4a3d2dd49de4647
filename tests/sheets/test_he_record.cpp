// What the helium sheet saves for the analysis on show: a mineral or
// damage-model pick keeps a typed ejection distance and saves the mineral
// shown, with its contents converted by that mineral's mass.

#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "fetched.h"
#include "he_test_support.h"
#include "he_age_oracle.h"
#include "linked_pair_check.h"
#include "scripted_prompts.h"

#include <QtTest>
#include <cmath>

namespace {

// A sphere's mass (g): 4650 kg/m3 for zircon, 3200 for the others.
double sphereMass(bool zircon, double radius)
{
    return (zircon ? 4650.0 : 3200.0) * 4.0 / 3.0 * M_PI * std::pow(radius * 1e-6, 3) * 1000.0;
}

// The working file's lines.
QStringList savedLines(const ScratchWorkDir &work)
{
    return QString::fromUtf8(work.read("MCMCHE.txt")).split('\n');
}

void clickMouse(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

} // namespace

class TestHeRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { resetHeliumGlobals(); }

    // A distance typed for a K-Ar/Ar or other grain stays through every pick
    // of the damage list and of the mineral, and is the one saved.
    void typedEjectionSurvivesEveryPick_data()
    {
        QTest::addColumn<int>("mineral"); // radio button: 3 K-Ar/Ar, 4 other
        QTest::addColumn<int>("pick");    // damage entry picked from the list; -1 clicks the mineral again
        QTest::addColumn<QString>("letter");
        const char *models[6] = {"None", "Gautheron", "Flowers", "Guenthner", "G2015", "Willett"};
        for (int mineral : {3, 4}) {
            const QString letter = mineral == 3 ? "K" : "O";
            const char *name = mineral == 3 ? "K-Ar/Ar" : "other";
            for (int entry = 0; entry < 6; ++entry)
                QTest::addRow("%s, %s picked", name, models[entry]) << mineral << entry << letter;
            QTest::addRow("%s clicked again", name) << mineral << -1 << letter;
        }
    }
    void typedEjectionSurvivesEveryPick()
    {
        QFETCH(int, mineral);
        QFETCH(int, pick);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        QRadioButton *minerals[4] = {d->apatiteRadioButton, d->apatiteRadioButton_2, d->apatiteRadioButton_3,
                                     d->apatiteRadioButton_4};
        clickMouse(minerals[mineral - 1]);
        typeOverAndLeave(d->HeEjectlineEdit, "21.5");
        for (const auto &field : QList<QPair<QLineEdit *, QString>>{{d->UlineEdit, "10"}, {d->ThlineEdit, "20"},
                                                                     {d->HeNcclineEdit, "77000"},
                                                                     {d->HeLengthlineEdit, "60"}})
            typeOverAndLeave(field.first, field.second);
        if (pick < 0)
            clickMouse(minerals[mineral - 1]);
        else
            chooseDamageModel(*d, pick);
        QCOMPARE(d->HeEjectlineEdit->text(), QString("21.5"));
        d->AgecheckBox->click();
        QCOMPARE(d->HeEjectlineEdit->text(), QString("21.5"));
        QVERIFY2(ok(*d)->isEnabled(), qPrintable(ok(*d)->toolTip()));
        ok(*d)->click();
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        const QStringList mineralLine = savedLines(work).value(4).split(' ');
        QTEST(mineralLine.value(0), "letter");
        QCOMPARE(mineralLine.value(1), QString("21.5"));
    }

    // G2015 chosen, then Zircon clicked: the sheet dates a zircon, and the
    // file holds that zircon, its He per gram of the zircon's mass, giving
    // the age shown; no G2015 parameters follow a zircon's line.
    void mineralShownIsTheMineralSaved_data()
    {
        QTest::addColumn<int>("heUnit");
        QTest::newRow("He in ncc/gm") << int(he_grain::NccPerGram);
        QTest::newRow("He in ncc") << int(he_grain::Ncc);
        QTest::newRow("He in nmol") << int(he_grain::HeNmol);
    }
    void mineralShownIsTheMineralSaved()
    {
        QFETCH(int, heUnit);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        const double U = 100, Th = 50, Sm = 20, radius = 60, age = 400;
        const double perGram = heliumAfter(age, U, Th, Sm), mass = sphereMass(true, radius);
        const double amounts[5] = {perGram, perGram * mass, perGram / 22413.6, perGram * mass / 22413.6, 0};
        pickByKeys(d->HecomboBox, heUnit);
        for (const auto &field : QList<QPair<QLineEdit *, QString>>{
                 {d->UlineEdit, "100"}, {d->ThlineEdit, "50"}, {d->SmlineEdit, "20"},
                 {d->HeNcclineEdit, QString::number(amounts[heUnit], 'g', 12)}, {d->HeLengthlineEdit, "60"}})
            typeOverAndLeave(field.first, field.second);
        whenWaiting(*d, acceptG2015);
        pickByKeys(d->RadDamcomboBox, 4);
        QCOMPARE(d->RadDamcomboBox->currentIndex(), 4);
        QVERIFY(d->apatiteRadioButton->isChecked());
        clickMouse(d->apatiteRadioButton_2);
        d->AgecheckBox->click();
        QVERIFY(d->apatiteRadioButton_2->isChecked());
        QVERIFY2(std::fabs(d->HeAgelineEdit->text().toDouble() - age) < 1e-3 * age, qPrintable(d->HeAgelineEdit->text()));
        ok(*d)->click();
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        const QStringList lines = savedLines(work);
        const QStringList data = lines.value(3).split(' '), mineral = lines.value(4).split(' ');
        QCOMPARE(mineral.value(0), QString("Z"));
        QCOMPARE(mineral.value(4), QString("0")); // the zircon carries no G2015 model
        QCOMPARE(lines.value(2), QString("0"));
        QVERIFY2(lines.value(5).isEmpty(), qPrintable(lines.join('\n'))); // no parameter line
        // The zircon's He per gram (an apatite's mass gives 45 % more).
        QVERIFY2(std::fabs(data.value(0).toDouble() - perGram) < 1e-4 * perGram, qPrintable(data.join(' ')));
        const double savedAge = ageOf(data.value(0).toDouble(), data.value(1).toDouble(), data.value(2).toDouble(),
                                      data.value(3).toDouble());
        QVERIFY2(std::fabs(savedAge - data.value(4).toDouble()) < 1e-3 * age, qPrintable(data.join(' ')));
    }

    // The G2015 form holds OK on a value the sheet or the run would refuse,
    // naming the field, the text and the bound of the limits table.
    void g2015FormHoldsEnergiesBeyondTheirBounds_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("held"); // empty: OK offered
        QTest::newRow("Eb 1e30 kJ/mol") << "Eb" << "1e30" << "Eb \"1e30\" is above 1000";
        QTest::newRow("Eb -5 kJ/mol") << "Eb" << "-5" << "Eb \"-5\" is below 0";
        QTest::newRow("Eb 1000 kJ/mol") << "Eb" << "1000" << "";
        QTest::newRow("Ex abc") << "Ex" << "abc" << "Ex \"abc\"";
        QTest::newRow("Ex 1e30") << "Ex" << "1e30" << "Ex \"1e30\" is above 1000000";
        QTest::newRow("Ex -5") << "Ex" << "-5" << "Ex \"-5\" is below 0.1";
        QTest::newRow("Ex 120000") << "Ex" << "120000" << "";
        QTest::newRow("Dx 1e30") << "Dx" << "1e30" << "Dx \"1e30\" is above 1000000";
        QTest::newRow("Dx 0") << "Dx" << "0" << "Dx \"0\" is below 1e-08";
    }
    void g2015FormHoldsEnergiesBeyondTheirBounds()
    {
        QFETCH(QString, field);
        QFETCH(QString, held);
        HeG2015Dialog g(nullptr, "45.5");
        QVERIFY(activate(&g));
        QLineEdit *edit = field == "Eb" ? g.EblineEdit : field == "Ex" ? g.ExlineEdit : g.DxlineEdit;
        typeOverAndLeave(edit, fetched<QString>("text"));
        QPushButton *okButton = g.buttonBox->button(QDialogButtonBox::Ok);
        QCOMPARE(okButton->isEnabled(), held.isEmpty());
        QVERIFY2(heldBackHint(okButton).contains(held), qPrintable(heldBackHint(okButton)));
        clickMouse(okButton);
        QCOMPARE(g.OKed, held.isEmpty());
        QCOMPARE(edit->text(), fetched<QString>("text")); // what was typed stays
    }
};

QTEST_MAIN(TestHeRecord)
#include "test_he_record.moc"
