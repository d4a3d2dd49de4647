// The vitrinite sheet: its built-in kinetic models and the fields that
// choose them, the kinetic table's paste and copy, and its working file
// "MCMCVR.txt" written, refused when malformed, and read back.

#include "cell_keys.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "fetched.h"
#include "shown_fields.h"
#include "vitrinitedialog.h"
#include "user_typing.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QtTest>
#include <cmath>

namespace {

QPushButton *ok(const VitriniteDialog &d)
{
    return d.buttonBox->button(QDialogButtonBox::Ok);
}

void fillHeader(VitriniteDialog &d)
{
    d.SampleID->setText("WELL-A 12");
    d.Xlocation->setText("512");
    d.Ylocation->setText("4123456");
    d.Zlocation->setText("-120");
}

// What a user's leaving a field does: the selection in it changes.
void touch(QLineEdit *field)
{
    field->selectAll();
    field->deselect();
}

void observe(VitriniteDialog &d, const QString &vr, const QString &err)
{
    d.VR_lineEdit->setText(vr);
    d.ERR_lineEdit->setText(err);
    touch(d.VR_lineEdit);
}

QStringList row(const VitriniteDialog &d, int r)
{
    return {d.formula(r, 0), d.formula(r, 1), d.formula(r, 2)};
}

void selectBlock(VitriniteDialog &d, int top, int left, int bottom, int right)
{
    d.VRTableWidget->clearSelection();
    d.VRTableWidget->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

QStringList fileLines(const ScratchWorkDir &work, const QString &name = "MCMCVR.txt")
{
    QStringList lines = QString::fromUtf8(work.read(name)).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// What a user's typing does through the keyboard: the cell made current,
// its editor opened by the first key (replacing what the cell showed), the
// rest typed into it, and Return to leave it.
void typeKeys(VitriniteDialog &d, int row, int column, const QString &text)
{
    typeIntoCell(d.VRTableWidget, row, column, text);
}

} // namespace

class TestVitrinite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }

    // ---- Window and kinetic models ------------------------------------------------------

    void newSheetHoldsEasyRo()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        QCOMPARE(d.windowTitle(), QString("VR Data"));
        QVERIFY(d.SampleID->text().isEmpty() && d.VR_lineEdit->text().isEmpty());
        QVERIFY(!ok(d)->isEnabled());
        QCOMPARE(row(d, 0), (QStringList{"142.2560", "0.030", "3.156e+26"}));
        QCOMPARE(row(d, 19), (QStringList{"301.2480", "0.010", "3.156e+26"}));
        QCOMPARE(d.N_Ea, 20);
        QCOMPARE((QStringList{d.a_lineEdit->text(), d.b_lineEdit->text(), d.c_lineEdit->text(),
                              d.d_lineEdit->text()}),
                 (QStringList{"-1.60", "3.70", "0.00", "0.00"}));
        for (QCheckBox *b : {d.VR_F_checkBox, d.FreqFactcheckBox, d.VRResamplecheckBox, d.VRResamplecheckBox_1,
                             d.CalibratecheckBox})
            QVERIFY(!b->isChecked());
        QVERIFY(!d.OKed && !d.CANCELLED && !d.NODATA && !d.ReturnToPrevious);
    }

    void typedASelectsModel_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("aShown");
        QTest::addColumn<QString>("f1");
        QTest::addColumn<QString>("f12");
        QTest::addColumn<QString>("frequency");
        QTest::newRow("basin%Ro") << "-1.3863" << "-1.3863" << "0.005" << "0.150" << "3.265e+26";
        // A typed comma is refused as in every field: no model is chosen.
        QTest::newRow("decimal comma") << "-1,38" << "-1,38" << "0.030" << "0.060" << "3.156e+26";
        QTest::newRow("EasyRo") << "-1.6" << "-1.60" << "0.030" << "0.060" << "3.156e+26";
        QTest::newRow("neither") << "-1.2" << "-1.2" << "0.030" << "0.060" << "3.156e+26";
    }
    void typedASelectsModel()
    {
        QFETCH(QString, a);
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.a_lineEdit->setText(a);
        emit d.a_lineEdit->editingFinished();
        QTEST(d.a_lineEdit->text(), "aShown");
        QTEST(d.formula(0, 1), "f1");
        QTEST(d.formula(11, 1), "f12");
        QTEST(d.formula(0, 2), "frequency");
        QCOMPARE(d.b_lineEdit->text(), QString("3.70"));
    }

    void modelsSwitchBackAndForth()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.a_lineEdit->setText("-1.3863");
        emit d.a_lineEdit->editingFinished();
        d.a_lineEdit->setText("-1.6");
        emit d.a_lineEdit->editingFinished();
        QCOMPARE(d.a_lineEdit->text(), QString("-1.60"));
        QCOMPARE(row(d, 0), (QStringList{"142.2560", "0.030", "3.156e+26"}));
    }

    void frequencyFactorsFollowCAndD_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("frequency");
        QTest::newRow("own model") << "-2" << "3.319e+10";
        // The model a names gives its weights; the frequency factors stay
        // those c and d work out, the model's kept for when the box is unticked.
        QTest::newRow("EasyRo in the same run") << "-1.6" << "3.319e+10";
    }
    void frequencyFactorsFollowCAndD()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.FreqFactcheckBox->click();
        QVERIFY(d.FreqFactMod);
        d.c_lineEdit->setText("10");
        d.d_lineEdit->setText("0.1");
        QFETCH(QString, a);
        d.a_lineEdit->setText(a);
        emit d.a_lineEdit->editingFinished();
        QTEST(d.formula(0, 2), "frequency");
        d.FreqFactcheckBox->click();
        QVERIFY(!d.FreqFactMod);
        QCOMPARE(d.c_lineEdit->text(), QString("0.0"));
        QCOMPARE(d.d_lineEdit->text(), QString("0.0"));
        QCOMPARE(d.formula(0, 2), QString("3.156e+26"));
    }

    void typedActivationEnergyFeedsFrequencyFactors()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.VRTableWidget->item(0, 0)->setData(Qt::EditRole, "100");
        d.FreqFactcheckBox->click();
        d.c_lineEdit->setText("0");
        d.d_lineEdit->setText("0.2");
        d.a_lineEdit->setText("-2");
        emit d.a_lineEdit->editingFinished();
        QCOMPARE(d.formula(0, 2), QString::number(std::exp(0.2 * 100), 'e', 3));
    }

    // A typed decimal comma stays as typed and keeps OK grey, as in every
    // number field of both programs; it is never read as another number.
    void typedDecimalCommasStayAndAreRefused()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        fillHeader(d);
        d.a_lineEdit->setText("-1,2");
        emit d.a_lineEdit->editingFinished();
        d.b_lineEdit->setText("3,5");
        observe(d, "0,85", "0,05");
        QCOMPARE((QStringList{d.VR_lineEdit->text(), d.ERR_lineEdit->text(), d.a_lineEdit->text(),
                              d.b_lineEdit->text()}),
                 (QStringList{"0,85", "0,05", "-1,2", "3,5"}));
        QVERIFY(!ok(d)->isEnabled());
        observe(d, "0.85", "0.05");
        d.a_lineEdit->setText("-1.2");
        d.b_lineEdit->setText("3.5");
        emit d.b_lineEdit->editingFinished();
        QVERIFY(ok(d)->isEnabled());
    }

    void okWaitsForNameLocationAndAcceptableFields_data()
    {
        QTest::addColumn<QString>("vr");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("complete") << "0.85" << true << true;
        QTest::newRow("no name") << "0.85" << false << false;
        QTest::newRow("no VR value") << "" << true << false;
    }
    void okWaitsForNameLocationAndAcceptableFields()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        if (QTest::currentDataTag() != QByteArray("no name"))
            fillHeader(d);
        QFETCH(QString, vr);
        observe(d, vr, "0.05");
        QTEST(ok(d)->isEnabled(), "enabled");
    }

    // Typing alone, without leaving or double-clicking a field, enables OK
    // once the sheet holds a complete observation, and emptying a needed
    // field disables it again.
    void okFollowsTypedFields()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.show();
        const QList<QPair<QLineEdit *, QString>> typed{{d.SampleID, "WELL-A 12"}, {d.Xlocation, "512"},
                                                       {d.Ylocation, "4123456"},  {d.Zlocation, "-120"},
                                                       {d.VR_lineEdit, "0.85"},   {d.ERR_lineEdit, "0.05"}};
        for (const auto &field : typed) {
            QVERIFY(!ok(d)->isEnabled());
            QTest::keyClicks(field.first, field.second);
        }
        QVERIFY(ok(d)->isEnabled());
        d.SampleID->selectAll();
        QTest::keyClick(d.SampleID, Qt::Key_Backspace);
        QVERIFY(!ok(d)->isEnabled());
    }

    // A value past the bound stays as typed, and the field does not take it.
    void valueAboveHundredStaysAsTypedAndIsRefused()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        QTest::keyClicks(d.VR_lineEdit, "1000");
        QCOMPARE(d.VR_lineEdit->text(), QString("1000"));
        QVERIFY(!d.VR_lineEdit->hasAcceptableInput());
    }

    // A reaction cell that the run's set-up would refuse holds OK back,
    // naming row, column, text and bound, and is never saved; a sound one
    // is saved as typed.
    void typedReactionCellsAreJudgedAtOk_data()
    {
        QTest::addColumn<int>("column");  // from 1
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");  // empty: saved
        QTest::newRow("weight as text") << 2 << "abc" << "row 2, F(0-1): \"abc\" is not a number";
        QTest::newRow("weight with a decimal comma") << 2 << "0,25" << "";
        QTest::newRow("weight past a fraction") << 2 << "1e30" << "row 2, F(0-1): 1e30 lies outside 0 to 1";
        QTest::newRow("negative activation energy") << 1 << "-5" << "row 2, Eact (kJ/mol): -5 lies outside 0 to";
        QTest::newRow("frequency factor nan") << 3 << "nan" << "row 2, A (/m.y.): \"nan\" is not a number";
        QTest::newRow("a sound weight") << 2 << "0.25" << "";
        // A pasted empty field stays an empty cell: the next field keeps its column.
        QTest::newRow("pasted reaction without its weight")
            << 1 << "paste 150\t\t1e26" << "row 2, F(0-1): empty";
        // A weight and frequency factor are no reaction without their
        // energy: refused, and kept as typed.
        QTest::newRow("activation energy deleted") << 1 << "delete" << "row 2, Eact (kJ/mol): empty";
    }
    void typedReactionCellsAreJudgedAtOk()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        ScratchWorkDir work;
        ScriptedPrompts user;
        VitriniteDialog d(nullptr, 0, false);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        fillHeader(d);
        observe(d, "0.85", "0.05");
        if (typed.startsWith("paste ")) {
            QApplication::clipboard()->setText(typed.mid(6));
            d.VRTableWidget->setFocus();
            d.VRTableWidget->setCurrentCell(1, 0);
            QTest::keyClick(d.VRTableWidget, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(row(d, 1), (QStringList{"150", "", "1e26"}));
        } else if (typed == "delete") {
            d.VRTableWidget->setFocus();
            d.VRTableWidget->setCurrentCell(1, column - 1);
            d.del();
            QCOMPARE(d.formula(1, column - 1), QString());
        } else {
            typeKeys(d, 1, column - 1, typed);
            // A decimal comma is kept as the point it stands for.
            QCOMPARE(d.formula(1, column - 1), QString(typed).replace(',', '.'));
        }
        const QString hint = d.findChild<QLabel *>("okHint")->text();
        if (!refusal.isEmpty()) {
            QVERIFY(!ok(d)->isEnabled());
            QVERIFY2(hint.contains(refusal), qPrintable(hint));
            const QStringList typedRow = row(d, 1);
            user.answerWarning();
            QVERIFY(!d.writeFile());
            QVERIFY2(user.lastMessage().contains(refusal), qPrintable(user.lastMessage()));
            QVERIFY(!QFile::exists(work.path("MCMCVR.txt")));
            QCOMPARE(row(d, 1), typedRow);
            return;
        }
        QVERIFY2(ok(d)->isEnabled(), qPrintable(hint));
        ok(d)->click();
        QVERIFY(d.OKed);
        QCOMPARE(fileLines(work).value(8), QString("150.6240 0.25 3.156e+26"));
    }

    // Kinetics typed without a VR value are written with none: the way back
    // names them before leaving them out, and Cancel keeps the sheet.
    void kineticsWithoutAnObservationAreAskedAbout_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::newRow("b") << "b" << "b 10.55";
        QTest::newRow("d") << "d" << "d 1.18";
        QTest::newRow("a reaction's A") << "cell" << "the reactions typed in the kinetic table";
        // A box ticked is written with the observation too.
        QTest::newRow("VR = exp(a + bF) ticked") << "VR_F_checkBox" << "\"VR = exp(a + bF)\" ticked";
        QTest::newRow("Calculate Ln(A) ticked") << "FreqFactcheckBox" << "\"Calculate Ln(A)  = c + d*Eact\" ticked";
        QTest::newRow("calibration ticked") << "CalibratecheckBox"
                                            << "\"Use for thermal history calibration\" ticked";
    }
    void kineticsWithoutAnObservationAreAskedAbout()
    {
        QFETCH(QString, typed);
        QFETCH(QString, named);
        ScratchWorkDir work;
        ScriptedPrompts user;
        VitriniteDialog d(nullptr, 0, false);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        fillHeader(d);
        if (typed == "b")
            retype(d.b_lineEdit, "10.55");
        else if (typed == "d") {
            d.FreqFactcheckBox->click();
            retype(d.d_lineEdit, "1.18");
        }
        else if (typed.endsWith("checkBox"))
            d.findChild<QCheckBox *>(typed)->click();
        else
            typeKeys(d, 0, 2, "1000000.34");
        user.answerQuestion(QMessageBox::Cancel);
        d.ReturnpushButton->click();
        QVERIFY2(user.lastMessage("question").contains("\"VR Data\"")
                     && user.lastMessage("question").contains(named),
                 qPrintable(user.lastMessage("question")));
        QVERIFY(!d.ReturnToPrevious);
    }

    // Typing one field leaves the coefficients typed before as typed; an a
    // or b typed ticks the relation that uses them, so the file holds what
    // the sheet shows.
    void typedCoefficientsStayAndAreUsed()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY(!d.VR_F_checkBox->isChecked());
        d.FreqFactcheckBox->click();
        retype(d.d_lineEdit, "1.18");
        retype(d.ERR_lineEdit, "0.05");
        QCOMPARE(d.d_lineEdit->text(), QString("1.18"));
        retype(d.b_lineEdit, "10.55");
        QVERIFY(d.VR_F_checkBox->isChecked());
    }

    // "VR = exp(a + bF)" unticked saves the model's own a and b: the fields
    // show them, not the a and b typed, which come back when it is ticked
    // again; the kinetic table is not switched to another model by either.
    void theRelationShownIsTheOneSaved_data()
    {
        QTest::addColumn<bool>("tickedAgain");
        QTest::addColumn<QString>("line6");
        QTest::addColumn<QStringList>("shownBack");
        QTest::newRow("left unticked") << false << "-1.6 3.7 0.00 0.00" << QStringList{"-1.60", "3.70"};
        QTest::newRow("ticked again") << true << "-1.3863 3.92 0.00 0.00" << QStringList{"-1.3863", "3.92"};
    }
    void theRelationShownIsTheOneSaved()
    {
        QFETCH(bool, tickedAgain);
        QFETCH(QString, line6);
        QFETCH(QStringList, shownBack);
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        fillHeader(d);
        observe(d, "0.85", "0.05");
        retype(d.a_lineEdit, "-1.3863"); // basin%Ro's a, its model installed
        emit d.a_lineEdit->editingFinished();
        retype(d.b_lineEdit, "3.92");
        QVERIFY(d.VR_F_checkBox->isChecked());
        const QStringList basin = row(d, 0);
        d.VR_F_checkBox->click();
        QCOMPARE((QStringList{d.a_lineEdit->text(), d.b_lineEdit->text()}), (QStringList{"-1.60", "3.70"}));
        if (tickedAgain)
            d.VR_F_checkBox->click();
        QCOMPARE((QStringList{d.a_lineEdit->text(), d.b_lineEdit->text()}), shownBack);
        QCOMPARE(row(d, 0), basin); // no model chosen by the a shown
        QVERIFY2(ok(d)->isEnabled(), qPrintable(ok(d)->toolTip()));
        ok(d)->click();
        QCOMPARE(fileLines(work).value(5), line6);
        VitriniteDialog back(nullptr, 0, true);
        QCOMPARE((QStringList{back.a_lineEdit->text(), back.b_lineEdit->text()}), shownBack);
        QCOMPARE(back.VR_F_checkBox->isChecked(), tickedAgain);
    }

    void resampleBoxesExcludeEachOther()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.VRResamplecheckBox_1->click();
        QVERIFY(d.Hierachical);
        d.VRResamplecheckBox->click();
        QVERIFY(d.VRResamplecheckBox->isChecked() && !d.VRResamplecheckBox_1->isChecked());
        QVERIFY(!d.Hierachical);
        d.VRResamplecheckBox_1->click();
        QVERIFY(!d.VRResamplecheckBox->isChecked() && d.VRResamplecheckBox_1->isChecked());
    }

    // A row without an activation energy is no reaction, and its other
    // cells stay as they were (OK refuses the row); asking again does not
    // drop further rows.
    void rowWithoutActivationEnergyIsNoReaction()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        const QStringList before = row(d, 4);
        d.setFormula(4, 0, QString());
        d.VRIN();
        QCOMPARE(d.N_Ea, 19);
        QCOMPARE(row(d, 4), (QStringList{"", before.value(1), before.value(2)}));
        d.VRIN();
        d.VRIN();
        QCOMPARE(d.N_Ea, 19);
        QCOMPARE(row(d, 19), (QStringList{"301.2480", "0.010", "3.156e+26"}));
    }

    // ---- Table operations ----------------------------------------------------------------

    void pasteIntoKineticTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bottom"); // selection, from row 2 column 0
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("3 x 3 at one cell") << "150\t0.1\t1e26\n160\t0.2\t2e26\n170\t0.3\t3e26" << 2 << 0 << true;
        QTest::newRow("final line end") << "150\t0.1\t1e26\n160\t0.2\t2e26\n170\t0.3\t3e26\n" << 2 << 0 << true;
        QTest::newRow("carriage returns") << "150\t0.1\t1e26\r\n160\t0.2\t2e26\r\n170\t0.3\t3e26\r\n" << 4 << 2
                                          << true;
        QTest::newRow("matching selection") << "150 0.1 1e26\n160 0.2 2e26\n170 0.3 3e26" << 4 << 2 << true;
        QTest::newRow("selection of other size") << "150\t0.1\t1e26\n160\t0.2\t2e26\n170\t0.3\t3e26" << 3 << 2
                                                 << false;
    }
    void pasteIntoKineticTable()
    {
        QFETCH(QString, text);
        QFETCH(bool, pasted);
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        selectBlock(d, 2, 0, fetched<int>("bottom"), fetched<int>("right"));
        QApplication::clipboard()->setText(text);
        MessageBoxCatcher boxes;
        d.Mypaste();
        if (!pasted) {
            QCOMPARE(boxes.titles(), QStringList{"Spreadsheet"});
            QCOMPARE(boxes.texts().value(0), QString("The information cannot be pasted because the copy and paste "
                                                     "areas aren't the same size."));
            QCOMPARE(row(d, 2), (QStringList{"158.9920", "0.040", "3.156e+26"}));
            return;
        }
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(row(d, 2), (QStringList{"150", "0.1", "1e26"}));
        QCOMPARE(row(d, 4), (QStringList{"170", "0.3", "3e26"}));
        QCOMPARE(row(d, 5), (QStringList{"184.0960", "0.050", "3.156e+26"}));
        QCOMPARE(d.E[3], 160.0);
        QCOMPARE(d.F[4], 0.3);
        QCOMPARE(d.N_Ea, 20); // the reactions below the block stay reactions
        QCOMPARE(d.No_A, 3);
    }

    void pastedDecimalCommaIsStoredWithPoint()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        selectBlock(d, 0, 0, 0, 0);
        QApplication::clipboard()->setText("93,5");
        d.Mypaste();
        QCOMPARE(d.formula(0, 0), QString("93.5"));
        QCOMPARE(d.E[0], 93.5);
    }

    void pasteStopsAtTheTablesEnd()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        selectBlock(d, 18, 0, 18, 0);
        QApplication::clipboard()->setText("1 0.1 1\n2 0.2 2\n3 0.3 3\n4 0.4 4");
        MessageBoxCatcher boxes;
        d.Mypaste();
        QCOMPARE(boxes.texts(), QStringList{"The kinetic table holds 20 reactions: the last 2 pasted line(s) are left out."});
        QCOMPARE(d.formula(19, 0), QString("2"));
        QCOMPARE(d.N_Ea, 20);
    }

    void copyPutsFormulasOnClipboard()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.setFormula(3, 1, QString());
        selectBlock(d, 3, 0, 3, 1);
        d.copy();
        QCOMPARE(QApplication::clipboard()->text(), QString("167.3600\t"));
    }

    void copyKeyActsOnceTheTableHadFocus()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        selectBlock(d, 0, 0, 0, 0);
        QApplication::clipboard()->setText("untouched");
        QTest::keyClick(&d, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("untouched"));
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(d.VRTableWidget, &focus);
        QTest::keyClick(&d, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("142.2560"));
    }

    void escapeLeavesSheetOpen()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(d.isVisible());
        QVERIFY(!d.CANCELLED);
    }

    // ---- Working file -------------------------------------------------------------------------

    void workingFileCarriesTheChoices_data()
    {
        QTest::addColumn<bool>("calibrate");
        QTest::addColumn<int>("resample"); // 0 none, 1 VR, 2 error
        QTest::addColumn<bool>("useFields");
        QTest::addColumn<QString>("observation");
        QTest::addColumn<QString>("coefficients");
        QTest::newRow("plain") << false << 0 << false << "0.85 0.05" << "-1.6 3.7 0.00 0.00";
        QTest::newRow("calibration, error resampled") << true << 2 << false << "0.85 -0.05" << "-1.6 3.7 0.00 0.00";
        QTest::newRow("calibration, VR resampled") << true << 1 << false << "-0.85 0.05" << "-1.6 3.7 0.00 0.00";
        QTest::newRow("resampling needs calibration") << false << 1 << false << "0.85 0.05" << "-1.6 3.7 0.00 0.00";
        QTest::newRow("a b from the fields") << false << 0 << true << "0.85 0.05" << "-1.3863 3.70 0.00 0.00";
    }
    void workingFileCarriesTheChoices()
    {
        QFETCH(int, resample);
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        fillHeader(d);
        observe(d, "0.85", "0.05");
        if (fetched<bool>("calibrate"))
            d.CalibratecheckBox->click();
        if (resample == 1)
            d.VRResamplecheckBox->click();
        if (resample == 2)
            d.VRResamplecheckBox_1->click();
        d.a_lineEdit->setText("-1.3863");
        emit d.a_lineEdit->editingFinished();
        if (fetched<bool>("useFields"))
            d.VR_F_checkBox->click();
        ok(d)->click();
        QVERIFY(d.OKed);
        const QStringList lines = fileLines(work);
        QCOMPARE(lines.size(), 27);
        QCOMPARE(lines.mid(0, 3), (QStringList{"WELL-A 12", "512 4123456 -120", "-1"}));
        QTEST(lines[3], "observation");
        QCOMPARE(lines[4], fetched<bool>("calibrate") ? QString("1") : QString("0"));
        QTEST(lines[5], "coefficients");
        QCOMPARE(lines[6], QString("20"));
        QCOMPARE(lines[7], QString("142.2560 0.005 3.265e+26"));
        QVERIFY(work.read("MCMCVR.txt").endsWith("301.2480 0.007 3.265e+26\n"));
    }

    // Return that wrote the working file takes the sheet off the screen at
    // once, as OK does: nothing can be typed into it after its values were
    // taken and before the He sheet comes back in its place.
    void returnTakesTheSheetAwayAtOnce()
    {
        ScratchWorkDir work;
        VitriniteDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        observe(d, "0.85", "0.05");
        d.ReturnpushButton->click();
        QVERIFY(d.ReturnToPrevious);
        QVERIFY(!d.isVisible());
        QVERIFY(work.read("MCMCVR.txt").contains("0.85"));
    }

    // OK or Return when the working file cannot be written: the sheet is
    // not done, comes back with its observation, and the earlier file stays.
    void aSheetThatCannotBeSavedIsNotLeft_data()
    {
        addSheetLeavingRows();
    }
    void aSheetThatCannotBeSavedIsNotLeft()
    {
        QFETCH(bool, byReturn);
        ScratchWorkDir work;
        work.write("MCMCVR.txt", "the earlier sheet\n");
        ScriptedPrompts user;
        user.answerWarning();
        VitriniteDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        observe(d, "0.85", "0.05");
        {
            FullDiskFor full(work.path("MCMCVR.txt"));
            (byReturn ? static_cast<QAbstractButton *>(d.ReturnpushButton) : ok(d))->click();
        }
        QCoreApplication::sendPostedEvents(&d, QEvent::MetaCall);
        QVERIFY(d.isVisible());
        QVERIFY(!d.OKed && !d.ReturnToPrevious && !d.NODATA && !d.CANCELLED);
        QCOMPARE(d.VR_lineEdit->text(), QString("0.85"));
        QVERIFY(user.lastMessage().contains("Cannot write file " + work.path("MCMCVR.txt")));
        QCOMPARE(work.read("MCMCVR.txt"), QByteArray("the earlier sheet\n"));
    }

    void workingFileKeepsTheOtherSheetsLines()
    {
        ScratchWorkDir work;
        work.write("MCMCLENGTHS.txt", "old\n1 2 3\n2 0 0 1\n-100.0 -100.0\n14.1\n13.2\n");
        VitriniteDialog d(nullptr, 0, false);
        fillHeader(d);
        observe(d, "0.85", "0.05");
        QVERIFY(d.writeFile());
        QCOMPARE(work.read("MCMCLENGTHS.txt"),
                 QByteArray("WELL-A 12\n512 4123456 -120\n2 0 0 1\n-100.0 -100.0\n14.1\n13.2\n"));
        QCOMPARE(work.read("MCMCCOUNTS.txt"), QByteArray("WELL-A 12\n512 4123456 -120\n"));
        QCOMPARE(work.read("MCMCHE.txt"), QByteArray("WELL-A 12\n512 4123456 -120\n"));
    }

    // The place as it was left, each field left empty written empty and
    // shown empty when the sheet comes back (not as a 0 nobody typed).
    void noDataWritesNameAndLocationOnly_data()
    {
        QTest::addColumn<QStringList>("place");
        QTest::addColumn<QByteArray>("placeLine");
        QTest::newRow("place typed") << QStringList{"512", "4123456", "-120"} << QByteArray("512 4123456 -120");
        QTest::newRow("Y left empty") << QStringList{"512", "", "-120"} << QByteArray("512  -120");
        QTest::newRow("place left empty") << QStringList{"", "", ""} << QByteArray("  ");
    }
    void noDataWritesNameAndLocationOnly()
    {
        QFETCH(QStringList, place);
        QFETCH(QByteArray, placeLine);
        ScratchWorkDir work;
        {
            VitriniteDialog d(nullptr, 0, false);
            fillHeader(d);
            d.Xlocation->setText(place[0]);
            d.Ylocation->setText(place[1]);
            d.Zlocation->setText(place[2]);
            d.NoDataradioButton->click();
            QVERIFY(d.NODATA && d.OKed);
            QCOMPARE(d.N_VR, 0);
        }
        QCOMPARE(work.read("MCMCVR.txt"), "WELL-A 12\n" + placeLine + "\n\n");
        VitriniteDialog back(nullptr, 1, true);
        QCOMPARE((QStringList{back.Xlocation->text(), back.Ylocation->text(), back.Zlocation->text()}), place);
    }

    void reloadShowsTheFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("nvr");
        QTest::addColumn<QString>("vr");
        QTest::addColumn<int>("resample");
        QTest::addColumn<bool>("calibrate");
        const QByteArray head = "S2\n1 2 300\n";
        const QByteArray rows = "2\n150 0.1 1e26\n\n";
        QTest::newRow("VR resampled") << head + "-1\n-0.853 0.05\n1\n-1.2 3.7 0 0\n" + rows << 1 << "0.853" << 1
                                      << true;
        QTest::newRow("error resampled") << head + "-1\n0.85 -0.05\n1\n-1.2 3.7 0 0\n" + rows << 1 << "0.85" << 2
                                         << true;
        QTest::newRow("count written as 1") << head + "1\n0.5 0.05\n0\n-1.2 3.7 0 0\n" + rows << 1 << "0.5" << 0
                                            << false;
        QTest::newRow("no VR data") << head + "\n" << 0 << "" << 0 << false;
    }
    void reloadShowsTheFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, nvr);
        ScratchWorkDir work;
        work.write("MCMCVR.txt", text);
        VitriniteDialog d(nullptr, 0, true);
        QCOMPARE(d.N_VR, nvr);
        QCOMPARE(d.SampleID->text(), QString("S2"));
        QCOMPARE(d.Zlocation->text(), QString("300"));
        QTEST(d.VR_lineEdit->text(), "vr");
        QCOMPARE(d.NoDataradioButton->isChecked(), nvr == 0);
        QVERIFY(ok(d)->isEnabled());
        // OK free, no hint of what it would wait for.
        QCOMPARE(d.findChild<QLabel *>("okHint")->text(), QString());
        if (nvr == 0)
            return;
        QFETCH(int, resample);
        QCOMPARE(d.VRResamplecheckBox->isChecked(), resample == 1);
        QCOMPARE(d.VRResamplecheckBox_1->isChecked(), resample == 2);
        QTEST(d.Calibrate, "calibrate");
        QCOMPARE(d.CalibratecheckBox->isChecked(), d.Calibrate);
        QVERIFY(d.VR_F_checkBox->isChecked());
        QCOMPARE(d.a_lineEdit->text(), QString("-1.2"));
        QCOMPARE(row(d, 0), (QStringList{"150", "0.1", "1e26"}));
        QCOMPARE(row(d, 1), (QStringList{"", "", ""})); // the empty row stays empty
        QCOMPARE(d.N_Ea, 2);
    }

    void reloadedSheetWritesItsFileBack()
    {
        ScratchWorkDir work;
        const QByteArray text = "S2\n1 2 300\n-1\n0.85 -0.05\n1\n-1.2 3.7 0 0\n2\n150 0.1 1e26\n160 0.2 2e26\n";
        work.write("MCMCVR.txt", text);
        VitriniteDialog d(nullptr, 0, true);
        QVERIFY(d.writeFile());
        QCOMPARE(work.read("MCMCVR.txt"), text);
    }

    void malformedFileIsRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fault");
        const QByteArray head = "S3\n1 2 300\n-1\n0.85 0.05\n";
        QTest::newRow("count no number") << QByteArray("S3\n1 2 300\nmany\n") << "line 3: \"many\" is not a number of VR values";
        QTest::newRow("two VR values") << QByteArray("S3\n1 2 300\n-2\n") << "line 3: 2 VR values, a sample holds one";
        QTest::newRow("VR no number") << QByteArray("S3\n1 2 300\n-1\n0.85 x\n1\n") << "line 4: a VR value and its error expected";
        QTest::newRow("ends before calibration") << head << "line 5: the calibration flag (0 or 1) expected";
        QTest::newRow("three coefficients") << head + "0\n-1.6 3.7 0\n" << "line 6: the coefficients a b c d expected";
        QTest::newRow("too many reactions") << head + "0\n-1.6 3.7 0 0\n21\n" << "line 7: a number of reactions from 0 to 20 expected";
        QTest::newRow("reactions missing") << head + "0\n-1.6 3.7 0 0\n3\n150 0.1 1e26\n" << "line 9: the file ends after 1 of its 3 reactions";
        QTest::newRow("VR inf") << QByteArray("S3\n1 2 300\n-1\ninf 0.05\n1\n") << "line 4: a VR value and its error expected";
        QTest::newRow("error nan") << QByteArray("S3\n1 2 300\n-1\n0.85 nan\n1\n") << "line 4: a VR value and its error expected";
        QTest::newRow("count -2147483648") << QByteArray("S3\n1 2 300\n-2147483648\n")
                                           << "line 3: \"-2147483648\" is not a number of VR values";
        QTest::newRow("reaction nan") << head + "0\n-1.6 3.7 0 0\n2\n150 0.1 1e26\n152 nan 1e26\n"
                                      << "line 9: reaction 2 needs its E, F and A as numbers";
        QTest::newRow("lone carriage returns") << QByteArray("S3\r1 2 300\r-1\r0.85 0.05\r")
                                               << "line 1: ends its lines with a lone carriage return (CR), as old "
                                                  "Mac OS files do: save the file with LF or CR LF line ends";
        QByteArray rows;
        for (int i = 0; i < 21; ++i)
            rows += "150 0.1 1e26\n";
        QTest::newRow("rows past the table") << head + "0\n-1.6 3.7 0 0\n20\n" + rows << "line 28: more than 20 reaction rows";
    }
    void malformedFileIsRefusedWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fault);
        ScratchWorkDir work;
        work.write("MCMCVR.txt", text);
        MessageBoxCatcher boxes;
        VitriniteDialog d(nullptr, 0, true);
        QCOMPARE(boxes.texts(), QStringList{QString("Cannot read file %1:\n%2.").arg(work.path("MCMCVR.txt"), fault)});
        // Nothing of the file reached the sheet.
        QVERIFY(d.SampleID->text().isEmpty());
        QVERIFY(d.VR_lineEdit->text().isEmpty());
        QCOMPARE(d.N_VR, 0);
        QCOMPARE(row(d, 0), (QStringList{"142.2560", "0.030", "3.156e+26"}));
        QCOMPARE(work.read("MCMCVR.txt"), text);
    }

    // A sheet typed into and left (its working file written), then shown
    // again from that file, as every way back to it does: each field, box
    // and cell shows what it showed when left, at the precision typed,
    // whichever model the a typed names (the a of EasyRo or basin%Ro read
    // back is the sample's, not a choice of the model's defaults).
    void aSheetComesBackAsItWasLeft_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("a");
        QTest::addColumn<bool>("bTyped");
        QTest::newRow("issue's values, EasyRo a") << 0u << "-1.60" << true;
        const QStringList as = {"-1.60", "-1.3863", "-1.2345", ""};
        for (quint32 seed = 1; seed <= 8; ++seed)
            QTest::addRow("seed %u", seed) << seed << as[seed % as.size()] << true;
        // The model's a and b shown and left as they are (the box unticked):
        // they came back ticked, written in their general form (-1.6, 3.7).
        for (quint32 seed = 9; seed <= 10; ++seed)
            QTest::addRow("seed %u, the model's a and b left", seed) << seed << QString() << false;
    }
    void aSheetComesBackAsItWasLeft()
    {
        QFETCH(quint32, seed);
        QFETCH(QString, a);
        QFETCH(bool, bTyped);
        ScratchWorkDir work;
        std::mt19937 random(seed);
        ShownFields left;
        {
            VitriniteDialog d(nullptr, 0, false);
            d.show();
            QApplication::setActiveWindow(&d);
            QVERIFY(QTest::qWaitForWindowActive(&d));
            const auto typeOver = [](QLineEdit *field, const QString &text) {
                retype(field, text);
                touch(field);
            };
            typeOver(d.SampleID, QString("Well %1").arg(seed));
            const QStringList place = typedPlace(random);
            typeOver(d.Xlocation, place[0]);
            typeOver(d.Ylocation, place[1]);
            typeOver(d.Zlocation, place[2]);
            if (!a.isEmpty()) {
                typeOver(d.a_lineEdit, a);
                emit d.a_lineEdit->editingFinished();
            }
            if (seed == 0) {
                typeOver(d.VR_lineEdit, "0.912");
                typeOver(d.ERR_lineEdit, "0.025");
                typeOver(d.b_lineEdit, "3.845");
                typeKeys(d, 2, 1, "0.820");
            } else {
                typeOver(d.VR_lineEdit, typedNumber(random, 0.2, 5, 1 + seed % 3));
                typeOver(d.ERR_lineEdit, typedNumber(random, 0.01, 0.5, 1 + (seed + 1) % 3));
                const QString b = typedNumber(random, 1, 9, 1 + seed % 6);
                if (bTyped)
                    typeOver(d.b_lineEdit, b);
                for (int r : {0, 7, 19})
                    typeKeys(d, r, 1, typedNumber(random, 0, 1, 1 + (seed + r) % 4));
                typeKeys(d, 3, 0, typedNumber(random, 100, 300, 1 + seed % 5));
                if (seed % 2)
                    d.CalibratecheckBox->click();
                if (seed % 4 == 1)
                    d.VRResamplecheckBox->click();
                if (seed % 4 == 3)
                    d.VRResamplecheckBox_1->click();
            }
            QVERIFY2(ok(d)->isEnabled(), qPrintable(ok(d)->toolTip()));
            left = shownFields(&d);
            ok(d)->click();
            QVERIFY(d.OKed);
        }
        VitriniteDialog back(nullptr, 1, true);
        QCOMPARE(shownDifferences(left, shownFields(&back)), QString());
        // Its OK writes the same file again.
        const QByteArray written = work.read("MCMCVR.txt");
        ok(back)->click();
        QCOMPARE(work.read("MCMCVR.txt"), written);
    }

    // "Calculate Ln(A)  = c + d*Eact": what c, d and column A show is what
    // the file holds and the run uses (the run reads the frequency factors
    // of the reaction lines, never c and d). Unticked, c and d show the 0
    // the file holds and take no typing; ticked with c or d not 0, column A
    // shows exp(c + d Eact), greyed, and the A the column held come back
    // when the relation is given up. Each case is left by OK and read back.
    void theRelationForAIsWhatIsShownAndSaved_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("c");            // as shown at the end
        QTest::addColumn<bool>("cEditable");
        QTest::addColumn<int>("row");              // the reaction whose A is looked at
        QTest::addColumn<QString>("a");            // its A as shown
        QTest::addColumn<bool>("aEditable");
        QTest::addColumn<QString>("coefficients"); // line 6 of the file
        const double e2 = 36 * 4.184;               // the second reaction's energy, kJ/mol
        const auto derived = [](double lnA) { return QString::number(std::exp(lnA), 'e', 3); };
        QTest::newRow("c typed unticked") << QStringList{"c=10"} << "0.00" << false << 1 << "3.156e+26" << true
                                          << "-1.6 3.7 0.00 0.00";
        QTest::newRow("ticked, c and d") << QStringList{"tick", "c=10", "d=0.1"} << "10" << true << 1
                                         << derived(10 + 0.1 * e2) << false << "-1.6 3.7 10 0.1";
        QTest::newRow("ticked, d alone, energy typed after")
            << QStringList{"tick", "d=0.2", "E2=100"} << "0.00" << true << 1 << derived(0.2 * 100) << false
            << "-1.6 3.7 0.00 0.2";
        QTest::newRow("typed A come back unticked") << QStringList{"A2=2.5e+26", "tick", "c=10", "tick"} << "0.0"
                                                    << false << 1 << "2.5e+26" << true << "-1.6 3.7 0.0 0.00";
        QTest::newRow("c and d come back ticked again")
            << QStringList{"tick", "c=10", "tick", "tick"} << "10" << true << 1 << derived(10) << false
            << "-1.6 3.7 10 0.00";
        // The model a names gives the reactions its weights; its A go aside
        // with the typed ones while c and d work them out.
        QTest::newRow("model chosen while ticked") << QStringList{"tick", "c=10", "a=-1.3863"} << "10" << true << 1
                                                   << derived(10) << false << "-1.3863 3.70 10 0.00";
        QTest::newRow("model's A come back unticked")
            << QStringList{"tick", "c=10", "a=-1.3863", "tick"} << "0.0" << false << 1 << "3.265e+26" << true
            << "-1.3863 3.70 0.0 0.00";
        QTest::newRow("A pasted while worked out") << QStringList{"tick", "c=10", "paste A2=7e+25", "tick"} << "0.0"
                                                   << false << 1 << "7e+25" << true << "-1.6 3.7 0.0 0.00";
        // Sorted by energy, highest first, the second reaction is the 19th;
        // the A typed for it goes along.
        QTest::newRow("A kept aside sorted with its row")
            << QStringList{"A2=2.5e+26", "tick", "c=10", "sort E", "sort E", "tick"} << "0.0" << false << 18
            << "2.5e+26" << true << "-1.6 3.7 0.0 0.00";
        QTest::newRow("A worked out sorted with its row")
            << QStringList{"tick", "d=0.1", "sort E", "sort E"} << "0.00" << true << 18 << derived(0.1 * e2) << false
            << "-1.6 3.7 0.00 0.1";
    }
    void theRelationForAIsWhatIsShownAndSaved()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, row);
        ScratchWorkDir work;
        ShownFields left;
        {
            VitriniteDialog d(nullptr, 0, false);
            d.show();
            QApplication::setActiveWindow(&d);
            QVERIFY(QTest::qWaitForWindowActive(&d));
            fillHeader(d);
            observe(d, "0.85", "0.05");
            for (const QString &step : steps) {
                const QString value = step.section('=', 1);
                if (step == "tick") {
                    d.FreqFactcheckBox->click();
                } else if (step == "sort E") {
                    d.VRTableWidget->horizontalHeader()->sectionClicked(0);
                } else if (step.startsWith("paste A2=")) {
                    QApplication::clipboard()->setText(value);
                    d.VRTableWidget->setFocus();
                    d.VRTableWidget->setCurrentCell(1, 2);
                    QTest::keyClick(d.VRTableWidget, Qt::Key_V, Qt::ControlModifier);
                } else if (step.startsWith('E') || step.startsWith('A')) {
                    typeKeys(d, 1, step.startsWith('E') ? 0 : 2, value);
                } else {
                    QLineEdit *field = d.findChild<QLineEdit *>(step.left(1) + "_lineEdit");
                    retype(field, value);
                    touch(field);
                    emit field->editingFinished();
                }
            }
            QTEST(d.c_lineEdit->text(), "c");
            QTEST(d.c_lineEdit->isEnabled(), "cEditable");
            QCOMPARE(d.d_lineEdit->isEnabled(), d.c_lineEdit->isEnabled());
            QTEST(d.formula(row, 2), "a");
            QTEST(bool(d.VRTableWidget->item(row, 2)->flags() & Qt::ItemIsEditable), "aEditable");
            QVERIFY2(ok(d)->isEnabled(), qPrintable(d.findChild<QLabel *>("okHint")->text()));
            left = shownFields(&d);
            ok(d)->click();
            QVERIFY(d.OKed);
        }
        const QStringList lines = fileLines(work);
        QTEST(lines.value(5), "coefficients");
        QCOMPARE(lines.value(7 + row).section(' ', 2), left.value(QString("VRTableWidget[%1,2]").arg(row)));
        VitriniteDialog back(nullptr, 1, true);
        QCOMPARE(shownDifferences(left, shownFields(&back)), QString());
        QTEST(back.c_lineEdit->isEnabled(), "cEditable");
        QTEST(bool(back.VRTableWidget->item(row, 2)->flags() & Qt::ItemIsEditable), "aEditable");
    }

    // The box ticked with c and d 0 asks for a relation the file cannot
    // hold: OK waits, its hint naming what to do, and "Return to He" asks
    // before leaving it; going on saves the sheet unticked.
    void aRelationWithoutCoefficientsIsHeldAndAskedAbout_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("kept") << int(QMessageBox::Cancel);
        QTest::newRow("left out") << int(QMessageBox::Discard);
    }
    void aRelationWithoutCoefficientsIsHeldAndAskedAbout()
    {
        QFETCH(int, answer);
        ScratchWorkDir work;
        ScriptedPrompts user;
        VitriniteDialog d(nullptr, 0, false);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        fillHeader(d);
        observe(d, "0.85", "0.05");
        typeKeys(d, 1, 2, "2.5e+26");
        d.FreqFactcheckBox->click();
        retype(d.c_lineEdit, "0");
        QVERIFY(!ok(d)->isEnabled());
        const QString hint = d.findChild<QLabel *>("okHint")->text();
        QVERIFY2(hint.contains("enter c or d, or untick \"Calculate Ln(A)  = c + d*Eact\""), qPrintable(hint));
        QCOMPARE(d.formula(1, 2), QString("2.5e+26"));
        user.answerQuestion(QMessageBox::StandardButton(answer));
        d.ReturnpushButton->click();
        const QString asked = user.lastMessage("question");
        QVERIFY2(asked.contains("\"Return to He\"") && asked.contains("\"Calculate Ln(A)  = c + d*Eact\" ticked"),
                 qPrintable(asked));
        QCOMPARE(d.ReturnToPrevious, answer == QMessageBox::Discard);
        QCOMPARE(QFile::exists(work.path("MCMCVR.txt")), answer == QMessageBox::Discard);
        if (answer == QMessageBox::Cancel) {
            QVERIFY(d.FreqFactcheckBox->isChecked());
            return;
        }
        QCOMPARE(fileLines(work).value(5), QString("-1.6 3.7 0 0.00"));
        VitriniteDialog back(nullptr, 1, true);
        QVERIFY(!back.FreqFactcheckBox->isChecked());
        QCOMPARE(back.formula(1, 2), QString("2.5e+26"));
    }

    // c and d that make a frequency factor past what the file keeps hold
    // OK back, naming them; the way back refuses to save them too.
    void derivedFactorsPastTheBoundAreRefused()
    {
        ScratchWorkDir work;
        ScriptedPrompts user;
        VitriniteDialog d(nullptr, 0, false);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        fillHeader(d);
        observe(d, "0.85", "0.05");
        d.FreqFactcheckBox->click();
        retype(d.c_lineEdit, "100");
        QVERIFY(!ok(d)->isEnabled());
        const QString refusal = "c 100 and d 0.00 give reaction 1 a frequency factor past 3.4e+38 /m.y.";
        const QString hint = d.findChild<QLabel *>("okHint")->text();
        QVERIFY2(hint.contains(refusal), qPrintable(hint));
        user.answerWarning();
        d.ReturnpushButton->click();
        QVERIFY2(user.lastMessage().contains(refusal), qPrintable(user.lastMessage()));
        QVERIFY(!QFile::exists(work.path("MCMCVR.txt")));
    }

    // A file written with c or d not 0 and frequency factors of its own
    // (c typed with the box unticked, as earlier versions let it be) opens
    // ticked, showing the factors c and d work out; its own come back when
    // the box is unticked.
    void anEarlierFileWithFactorsOfItsOwnOpensTicked()
    {
        ScratchWorkDir work;
        work.write("MCMCVR.txt", "S2\n1 2 300\n-1\n0.85 0.05\n0\n-1.2 3.7 10 0\n2\n150 0.1 1e26\n160 0.2 2e26\n");
        VitriniteDialog d(nullptr, 0, true);
        QVERIFY(d.FreqFactcheckBox->isChecked());
        QCOMPARE(d.c_lineEdit->text(), QString("10"));
        QCOMPARE(d.formula(0, 2), QString::number(std::exp(10.0), 'e', 3));
        QVERIFY(!(d.VRTableWidget->item(1, 2)->flags() & Qt::ItemIsEditable));
        d.FreqFactcheckBox->click();
        QCOMPARE(row(d, 0), (QStringList{"150", "0.1", "1e26"}));
        QCOMPARE(row(d, 1), (QStringList{"160", "0.2", "2e26"}));
        QVERIFY(d.VRTableWidget->item(1, 2)->flags() & Qt::ItemIsEditable);
    }

    void titleComesFromAnotherSheet()
    {
        ScratchWorkDir work;
        work.write("MCMCHE.txt", "\n");
        work.write("MCMCLENGTHS.txt", "Rock L\n10\t20  30\n");
        VitriniteDialog d(nullptr, 1, false);
        QCOMPARE(d.SampleID->text(), QString("Rock L"));
        QCOMPARE((QStringList{d.Xlocation->text(), d.Ylocation->text(), d.Zlocation->text()}),
                 (QStringList{"10", "20", "30"}));
    }

};

QTEST_MAIN(TestVitrinite)
#include "test_vitrinite.moc"
