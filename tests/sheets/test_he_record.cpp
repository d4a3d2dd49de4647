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
#include "set_up_fix.h"

#include <QtTest>
#include <cmath>
#include <random>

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

// A grain typed key by key on the shown sheet: 10 ppm U, 20 ppm Th, He
// 77000 ncc/gm, a sphere of 60 um, with the sample's header.
void typeGrain(HeDialog &d)
{
    fillHeader(d);
    for (const auto &field : QList<QPair<QLineEdit *, QString>>{
             {d.UlineEdit, "10"}, {d.ThlineEdit, "20"}, {d.HeNcclineEdit, "77000"}, {d.HeLengthlineEdit, "60"}})
        typeOverAndLeave(field.first, field.second);
}

// U 10, Th 20 and Sm 50 ppm, the He given, a sphere of 100 um, typed key
// by key, then "Calculate Age".
void typeGrainAndDate(HeDialog &d, const QString &he)
{
    for (const auto &field : QList<QPair<QLineEdit *, QString>>{{d.UlineEdit, "10"}, {d.ThlineEdit, "20"},
                                                                 {d.SmlineEdit, "50"}, {d.HeNcclineEdit, he},
                                                                 {d.HeLengthlineEdit, "100"}})
        typeOverAndLeave(field.first, field.second);
    d.AgecheckBox->click();
}

// The analyses of the working file as the sample file carries them, one
// text each (data line, zoning block, mineral line, G2015 line).
QStringList analysisBlocks(const ScratchWorkDir &work)
{
    QStringList lines = savedLines(work), blocks;
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int k = 3; k < lines.size();) {
        QString block = lines[k++] + '\n';
        if (lines.value(k).trimmed().split(' ').size() == 1) { // a zone count
            const int zones = std::abs(lines[k].trimmed().toInt());
            for (int z = 0; z < zones + 2; ++z)
                block += lines.value(k++) + '\n';
        }
        const QString mineral = lines.value(k++);
        block += mineral + '\n';
        const int code = std::abs(mineral.split(' ').value(4).toInt());
        if (code >= 4 && code <= 6)
            block += lines.value(k++) + '\n';
        blocks << block;
    }
    return blocks;
}

// A seeded walk over the sheet and the forms it opens for the analysis on
// show, the user's moves drawn from a table. The oracle, after every move:
// a press of OK, "Add another age" or "Return to Lengths" writes one
// analysis when no form of it is open and none (with a message naming the
// form) while one is; every analysis written is one the sample reader
// takes; a sheet cancelled takes its form with it and stays closed.
struct FormWalk
{
    HeDialog &d;
    const ScratchWorkDir &work;
    ScriptedPrompts &user;
    std::mt19937 rng;
    int written = 0;
    bool ended = false;
    bool grainOnShow = false; // typed since the last analysis was written
    QStringList moves;

    int draw(int n) { return int(rng() % unsigned(n)); }
    QString trail() const { return moves.join(", "); }

    HeG2015Dialog *g2015Open() const
    {
        HeG2015Dialog *g = d.MyHeG2015Dialog;
        return g && g->isVisible() && !g->OKed && !g->CANCELLED ? g : nullptr;
    }
    HeZonedDialog *zoningOpen() const
    {
        HeZonedDialog *z = d.MyHeZonedDialog;
        return z && z->isVisible() && !z->OKed && !z->CANCELLED ? z : nullptr;
    }
    QDialog *formOpen() const
    {
        if (QDialog *g = g2015Open())
            return g;
        return zoningOpen();
    }

    bool check()
    {
        const QStringList blocks = analysisBlocks(work);
        if (blocks.size() != written) {
            QTest::qFail(qPrintable(QString("%1 analyses written for %2 after: %3").arg(blocks.size()).arg(written).arg(trail())),
                         __FILE__, __LINE__);
            return false;
        }
        for (int k = 0; k < blocks.size(); ++k) {
            const HeAnalysisRefusal refused = HeAnalysisTextRefusal(blocks[k].toStdString(), k, 0);
            if (!refused.what.empty()) {
                QTest::qFail(qPrintable(QString::fromStdString(refused.what) + " after: " + trail()), __FILE__, __LINE__);
                return false;
            }
        }
        return true;
    }

    // A press of one of the sheet's three writing buttons.
    bool press(QPushButton *button, bool formWasOpen)
    {
        const int messages = user.messages().size();
        const bool enabled = button->isEnabled();
        clickMouse(button);
        QCoreApplication::processEvents();
        const bool held = user.messages().size() > messages;
        if (formWasOpen) {
            if (enabled != held || (held && !user.messages().last().contains("form is still open"))) {
                QTest::qFail(qPrintable("no hold while a form was open, after: " + trail()), __FILE__, __LINE__);
                return false;
            }
        } else if (enabled && grainOnShow) {
            if (held) {
                QTest::qFail(qPrintable(user.messages().last() + " after: " + trail()), __FILE__, __LINE__);
                return false;
            }
            ++written;
            grainOnShow = false;
            ended = button != d.SavepushButton;
        } else if (enabled) {
            ended = button == d.ReturnpushButton || (button == ok(d) && d.NHe > 0);
        }
        return check();
    }

    bool cancelSheet()
    {
        QPointer<QDialog> form = formOpen();
        clickMouse(d.buttonBox->button(QDialogButtonBox::Cancel));
        QCoreApplication::processEvents();
        ended = true;
        if (!d.isHidden() || (form && form->isVisible())) {
            QTest::qFail(qPrintable("a window stayed open after: " + trail()), __FILE__, __LINE__);
            return false;
        }
        return check();
    }

    // Moves while the form of the analysis waits for its answer, until it
    // is answered or the sheet is left.
    void inForm()
    {
        walkInForm();
        // A move that failed leaves the form unanswered: the sheet's wait ends all the same.
        if (QDialog *form = formOpen())
            form->reject();
    }
    void walkInForm()
    {
        while (!ended && formOpen() && !QTest::currentTestFailed()) {
            HeG2015Dialog *g = g2015Open();
            QPushButton *formOk = formOpen()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            switch (draw(7)) {
            case 0:
                moves << "form: OK";
                clickMouse(formOk);
                break;
            case 1:
                moves << "form: Cancel";
                clickMouse(formOpen()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel));
                break;
            case 2:
                if (g) {
                    const QString eb = draw(2) ? "45" : "1e30";
                    moves << "form: Eb " + eb;
                    typeOverAndLeave(g->EblineEdit, eb);
                }
                break;
            case 3:
                moves << "sheet OK";
                if (!press(ok(d), true))
                    return;
                break;
            case 4:
                moves << "Add another age";
                if (!press(d.SavepushButton, true))
                    return;
                break;
            case 5:
                moves << "Return to Lengths";
                if (!press(d.ReturnpushButton, true))
                    return;
                break;
            default:
                moves << "sheet Cancel";
                cancelSheet();
                return;
            }
            QCoreApplication::processEvents();
        }
    }

    // The moves outside a form, by weight: the ones that end the sheet
    // (OK, Return, Cancel) rarer, so that a walk passes several analyses.
    int drawMove()
    {
        static const int weights[9] = {6, 4, 4, 2, 2, 2, 4, 1, 1};
        int pick = draw(26);
        for (int move = 0; move < 9; ++move)
            if ((pick -= weights[move]) < 0)
                return move;
        return 0;
    }

    void step()
    {
        const int nextMoves = moves.size();
        switch (drawMove()) {
        case 0:
            moves << "type the grain";
            for (const auto &field : QList<QPair<QLineEdit *, QString>>{
                     {d.UlineEdit, "10"}, {d.ThlineEdit, "20"}, {d.HeNcclineEdit, "77000"}, {d.HeLengthlineEdit, "60"}})
                typeOverAndLeave(field.first, field.second);
            grainOnShow = true;
            break;
        case 1:
            moves << "pick G2015";
            whenWaiting(d, [this](HeDialog &) { inForm(); });
            chooseDamageModel(d, 4);
            break;
        case 2:
            if (d.ZonedcheckBox->isEnabled() && !d.ZonedcheckBox->isChecked()) {
                moves << "tick zonation";
                whenWaiting(d, [this](HeDialog &) { inForm(); });
                clickMouse(d.ZonedcheckBox);
            }
            break;
        case 3:
            moves << "Zircon";
            clickMouse(d.apatiteRadioButton_2);
            break;
        case 4:
            moves << "Apatite";
            clickMouse(d.apatiteRadioButton);
            break;
        case 5:
            moves << "sheet OK";
            press(ok(d), false);
            break;
        case 6:
            moves << "Add another age";
            press(d.SavepushButton, false);
            break;
        case 7:
            moves << "Return to Lengths";
            press(d.ReturnpushButton, false);
            break;
        default:
            moves << "sheet Cancel";
            cancelSheet();
            break;
        }
        QCoreApplication::processEvents();
        if (moves.size() > nextMoves && !ended && formOpen())
            QTest::qFail(qPrintable("a form left open after: " + trail()), __FILE__, __LINE__);
        check();
    }
};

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
        QCOMPARE(d->RadDamcomboBox->currentText(), QString("None")); // the model it is saved with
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

    // A form opened for part of the analysis on show (its G2015 parameters,
    // its zoning) belongs to it: while the form waits for its answer, the
    // sheet's OK, "Add another age" and "Return to Lengths" write nothing and
    // say so, naming the form (and what the form refuses); the form stays
    // open with what was typed. Answered, the analysis is written once, with
    // the form's values.
    void sheetWaitsForTheFormOfItsAnalysis_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed"); // G2015: the Eb typed in the form; zoning: the core's radius
        QTest::addColumn<QString>("named");
        for (const char *button : {"OK", "Add another age", "Return to Lengths"}) {
            QTest::addRow("G2015 form, %s", button) << "G2015" << button << "45" << "\"G2015 parameters\" form";
            QTest::addRow("G2015 form refusing its Eb, %s", button)
                << "G2015" << button << "1e30" << "Eb \"1e30\" is above 1000";
            QTest::addRow("zoning form, %s", button) << "zoning" << button << "30" << "\"He Zoning Data\" form";
        }
    }
    void sheetWaitsForTheFormOfItsAnalysis()
    {
        QFETCH(QString, form);
        QFETCH(QString, button);
        QFETCH(QString, typed);
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.answerWarning();
        auto d = freshSheet();
        QVERIFY(activate(d.get()));
        typeGrain(*d);
        d->AgecheckBox->click();
        const bool g2015 = form == "G2015";
        QPushButton *pressed = button == "OK" ? ok(*d) : button == "Add another age" ? d->SavepushButton
                                                                                     : d->ReturnpushButton;
        bool checkedWhileOpen = false;
        whenWaiting(*d, [&](HeDialog &s) {
            QDialog *open = g2015 ? static_cast<QDialog *>(s.MyHeG2015Dialog) : s.MyHeZonedDialog;
            // A check that fails here leaves the form unanswered: the sheet's wait ends all the same.
            const std::unique_ptr<QDialog, void (*)(QDialog *)> giveUp(open, [](QDialog *f) {
                if (f->isVisible())
                    f->reject();
            });
            QLineEdit *eb = g2015 ? s.MyHeG2015Dialog->EblineEdit : nullptr;
            if (g2015) {
                typeOverAndLeave(eb, typed);
            } else {
                const QStringList rows[3] = {{"0", "5", "10", "0"}, {typed, "10", "20", "0"}, {"60", "10", "20", "0"}};
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c)
                        s.MyHeZonedDialog->setFormula(r, c, rows[r][c]);
            }
            clickMouse(pressed);
            QCoreApplication::processEvents();
            QVERIFY2(user.messages().value(0).contains(fetched<QString>("named")), qPrintable(user.messages().join('\n')));
            QVERIFY(!s.OKed && !s.ReturnToPrevious && s.NHe == 0);
            QVERIFY(!QFile::exists(work.path("MCMCHE.txt")));
            QVERIFY(open->isVisible());
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(open)); // back in front of the sheet
            if (g2015) {
                QCOMPARE(eb->text(), typed);
                typeOverAndLeave(eb, "45");
                acceptG2015(s);
            } else {
                QCOMPARE(s.MyHeZonedDialog->formula(1, 0), typed);
                s.MyHeZonedDialog->buttonBox->button(QDialogButtonBox::Ok)->click();
            }
            checkedWhileOpen = true;
        });
        if (g2015)
            chooseDamageModel(*d, 4);
        else
            clickMouse(d->ZonedcheckBox);
        QVERIFY(checkedWhileOpen);
        QVERIFY(d->isVisible());
        clickMouse(ok(*d));
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        const QStringList lines = savedLines(work);
        QCOMPARE(d->NHe, 1);
        QVERIFY2(user.messages().size() == 1, qPrintable(user.messages().join('\n')));
        if (g2015) {
            QCOMPARE(lines.value(4).split(' ').value(4), QString("4"));
            QCOMPARE(lines.value(5), QString("2.4e-07 45 13 0.225 -5451 "));
            QVERIFY2(lines.value(6).isEmpty(), qPrintable(lines.join('\n')));
        } else {
            QVERIFY(lines.value(3).split(' ').value(1).startsWith('-')); // zoned
            QCOMPARE(lines.value(4).trimmed(), QString("3"));
            QCOMPARE(lines.value(6).split(' ').value(0), QString("30"));
            QVERIFY2(lines.value(9).startsWith("A ") && lines.value(10).isEmpty(), // zone rows, flags, mineral line
                     qPrintable(lines.join('\n')));
        }
    }

    // The zoning form waits while a G2015 form is opened over it and OK'd:
    // the zoning form is still awaited, and the sheet's OK names it rather
    // than writing the analysis with the zoning's placeholder rows.
    void aFormAnsweredInsideAnotherLeavesTheOuterAwaited()
    {
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.answerWarning();
        auto d = freshSheet();
        QVERIFY(activate(d.get()));
        typeGrain(*d);
        d->AgecheckBox->click();
        bool pressed = false;
        whenWaiting(*d, [&](HeDialog &s) {
            QPointer<QDialog> zoning = s.MyHeZonedDialog;
            HeDialog *sheet = &s;
            bool *done = &pressed;
            whenWaiting(s, [sheet, done, zoning](HeDialog &inner) {
                typeOverAndLeave(inner.MyHeG2015Dialog->EblineEdit, "45");
                acceptG2015(inner);
                // Once the G2015 form's wait is over, with the zoning form's still on.
                QTimer::singleShot(0, sheet, [sheet, done, zoning] {
                    clickMouse(ok(*sheet));
                    QCoreApplication::processEvents();
                    *done = true;
                    if (zoning && zoning->isVisible())
                        zoning->reject();
                });
            });
            chooseDamageModel(s, 4);
        });
        clickMouse(d->ZonedcheckBox);
        QTRY_VERIFY(pressed);
        QVERIFY2(user.messages().value(0).contains("\"He Zoning Data\" form"), qPrintable(user.messages().join('\n')));
        QVERIFY(!d->OKed);
        QVERIFY(!QFile::exists(work.path("MCMCHE.txt")));
    }

    // A sheet cancelled while the form of its analysis is open gives the
    // form up with it: the form closes, and the sheet does not come back.
    // The G2015 form opened while the zoning form waits: both close.
    void sheetCancelledWithItsFormOpen_data()
    {
        QTest::addColumn<bool>("g2015");
        QTest::addColumn<bool>("noData"); // "No He Data" in place of Cancel
        QTest::addColumn<bool>("inside"); // the G2015 form over the zoning form
        QTest::newRow("G2015 form") << true << false << false;
        QTest::newRow("zoning form") << false << false << false;
        QTest::newRow("G2015 form, No He Data") << true << true << false;
        QTest::newRow("zoning form, No He Data") << false << true << false;
        QTest::newRow("G2015 form over the zoning form") << true << false << true;
        QTest::newRow("G2015 form over the zoning form, No He Data") << true << true << true;
    }
    void sheetCancelledWithItsFormOpen()
    {
        QFETCH(bool, g2015);
        QFETCH(bool, noData);
        QFETCH(bool, inside);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = freshSheet();
        QVERIFY(activate(d.get()));
        typeGrain(*d);
        QList<QPointer<QDialog>> open;
        bool openAfterCancel = true;
        const auto leave = [&](HeDialog &s) {
            open << (g2015 ? static_cast<QDialog *>(s.MyHeG2015Dialog) : s.MyHeZonedDialog);
            clickMouse(noData ? static_cast<QAbstractButton *>(s.NoDataradioButton)
                              : s.buttonBox->button(QDialogButtonBox::Cancel));
            openAfterCancel = false;
            for (const QPointer<QDialog> &form : open)
                if (form && form->isVisible()) { // the user answers the form left open
                    openAfterCancel = true;
                    form->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
                }
        };
        if (inside) // the zoning form waits, the G2015 form opened over it
            whenWaiting(*d, [&](HeDialog &s) {
                open << s.MyHeZonedDialog;
                whenWaiting(s, leave);
                chooseDamageModel(s, 4);
            });
        else
            whenWaiting(*d, leave);
        if (g2015 && !inside)
            chooseDamageModel(*d, 4);
        else
            clickMouse(d->ZonedcheckBox);
        QCoreApplication::processEvents();
        QVERIFY(!openAfterCancel);
        for (const QPointer<QDialog> &form : open)
            QVERIFY(form && form->isHidden());
        QVERIFY(d->isHidden());
        if (noData) { // the sample is saved without He data
            QVERIFY(d->NODATA && d->OKed);
            QCOMPARE(savedLines(work).mid(0, 3), (QStringList{"Rock He", "100 200 1500", ""}));
        } else {
            QVERIFY(d->CANCELLED && !d->OKed);
            QVERIFY(!QFile::exists(work.path("MCMCHE.txt")));
        }
    }

    // A sheet opened on "No He Data" (the sample had none) and given an
    // analysis shows the mineral it saves ticked, as a new sheet does.
    void aSheetOpenedOnNoDataShowsTheMineralItSaves()
    {
        ScratchWorkDir work;
        HeDialog d(nullptr, 0, -1, 0, 0, false);
        QVERIFY(d.NoDataradioButton->isChecked());
        QVERIFY(activate(&d));
        typeGrain(d);
        QVERIFY(!d.NoDataradioButton->isChecked());
        QCOMPARE(d.MyMineral, 1);
        QVERIFY(d.apatiteRadioButton->isChecked());
    }

    // The sheet deleted (the program closing) while the G2015 form waits
    // over the zoning form: both waits end without touching the sheet gone.
    void sheetDeletedWhileItsFormsWait()
    {
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.checkAllUsed = false;
        auto d = freshSheet();
        QVERIFY(activate(d.get()));
        typeGrain(*d);
        const QPointer<HeDialog> sheet = d.get();
        QTimer::singleShot(0, [&d] {
            QTimer::singleShot(0, [&d] { d.reset(); });
            chooseDamageModel(*d, 4);
        });
        d->ZonedcheckBox->click();
        QVERIFY(!sheet);
    }

    // He beyond what the grain's parents make within the age equation's
    // range gives no age: OK and "Add another age" stay grey, OK's hint
    // naming the He and its unit, and nothing is written; corrected, the
    // analysis is written once.
    void heOfNoAgeIsHeldAtOK_data()
    {
        QTest::addColumn<QString>("he");
        QTest::newRow("He of no age") << "1.04227e10";
        QTest::newRow("He past the Earth's age by far") << "7e12";
    }
    void heOfNoAgeIsHeldAtOK()
    {
        QFETCH(QString, he);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        typeGrainAndDate(*d, he);
        QVERIFY(!ok(*d)->isEnabled() && !d->SavepushButton->isEnabled());
        const QString hint = heldBackHint(ok(*d));
        QVERIFY2(hint.contains(QString("He \"%1\" ncc/gm").arg(he)) && hint.contains("gives no age"), qPrintable(hint));
        clickMouse(ok(*d));
        clickMouse(d->SavepushButton);
        QCoreApplication::processEvents();
        QVERIFY(!d->OKed && d->NHe == 0 && d->isVisible());
        QVERIFY(!QFile::exists(work.path("MCMCHE.txt")));
        QCOMPARE(d->HeNcclineEdit->text(), he);
        typeOverAndLeave(d->HeNcclineEdit, "77000");
        clickMouse(ok(*d));
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        QCOMPARE(savedLines(work).value(3).split(' ').value(0), QString("77000"));
        QVERIFY(savedLines(work).value(5).isEmpty());
    }

    // An age worked out below the error the file can hold (8 % of it below
    // the 0.000001 Ma of the six decimals written: an age shown as 0.000000
    // or 0.000002) is offered with an error of 0.000000, which the sample
    // reader refuses: OK and "Add another age" hold it, in the reader's
    // words, naming the He it was worked out from, and write nothing: the
    // analysis stays on the sheet as typed; given an error, it is written
    // once, with the age shown.
    void analysisTheReaderRefusesIsHeld_data()
    {
        QTest::addColumn<QString>("he");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("button");
        for (const char *button : {"OK", "Add another age"}) {
            QTest::addRow("an age below 1e-6 Ma, %s", button) << "0.0001" << "0.000000" << button;
            QTest::addRow("an age of 2e-6 Ma, %s", button) << "0.004" << "0.000002" << button;
        }
    }
    void analysisTheReaderRefusesIsHeld()
    {
        QFETCH(QString, he);
        QFETCH(QString, age);
        QFETCH(QString, button);
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.answerWarning();
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        typeGrainAndDate(*d, he);
        QCOMPARE(d->HeAgelineEdit->text(), age);
        QCOMPARE(d->HeAgeErrorlineEdit->text(), QString("0.000000"));
        QPushButton *pressed = button == "OK" ? ok(*d) : d->SavepushButton;
        QVERIFY2(pressed->isEnabled(), qPrintable(heldBackHint(ok(*d))));
        clickMouse(pressed);
        QCoreApplication::processEvents();
        QVERIFY2(user.messages().value(0).contains("check its He: He analysis 1: the age error is 0"),
                 qPrintable(user.messages().join('\n')));
        QVERIFY(!d->OKed && d->NHe == 0);
        QVERIFY(d->isVisible());
        QVERIFY(!QFile::exists(work.path("MCMCHE.txt")));
        QCOMPARE(d->HeNcclineEdit->text(), he);
        QCOMPARE(d->HeWidthlineEdit->text(), QString()); // not filled in
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->HeNcclineEdit));
        // Given an error the file holds, the analysis is written once.
        typeOverAndLeave(d->HeAgeErrorlineEdit, "0.000001");
        clickMouse(ok(*d));
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        QCOMPARE(savedLines(work).value(3), QString("%1 10 20 50 %2 0.000001 100 0.0 0.0").arg(he, age));
        QVERIFY(savedLines(work).value(5).isEmpty());
    }

    // A reviewed G2015 analysis whose stored parameters the reader refuses
    // (an Eb of 1e30 kJ/mol from an older working file) is held at OK,
    // naming its G2015 parameters.
    void reviewedParametersTheReaderRefusesAreHeld()
    {
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.answerWarning();
        work.write("MCMCHE.txt", "Rock He\n100 200 1500\n4\n77000 10 20 0 30 2.4 60 0.0 0.0\n"
                                 "A 20.00 3e-07 100000 4 2 0\n2.4e-07 1e30 13 0.225 -5451 \n");
        HeDialog d(nullptr, 0, 1, 0, 1, true);
        QVERIFY(activate(&d));
        clickMouse(ok(d));
        QCoreApplication::processEvents();
        QVERIFY2(user.messages().value(0).contains("check its G2015 parameters")
                     && user.messages().value(0).contains("Eb 1e+30 kJ/mol of its G2015 model lies outside 0 to 1000"),
                 qPrintable(user.messages().join('\n')));
        QVERIFY(!d.OKed);
    }

    void formsOfTheAnalysisInAnySequence_data()
    {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed = 1; seed <= 60; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }
    void formsOfTheAnalysisInAnySequence()
    {
        QFETCH(unsigned, seed);
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        auto d = freshSheet();
        fillHeader(*d);
        QVERIFY(activate(d.get()));
        FormWalk walk{*d, work, user, std::mt19937(seed)};
        for (int k = 0; k < 40 && !walk.ended && !QTest::currentTestFailed(); ++k)
            walk.step();
    }
};

QTEST_MAIN(TestHeRecord)
#include "test_he_record.moc"
