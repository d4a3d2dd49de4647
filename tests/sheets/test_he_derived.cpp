// The helium sheet's derived values follow what it shows: a pick in one list
// never changes what a number typed beside another means, "Get Req from Ft"
// gives a grain with the Ft typed at the distance shown, whatever its
// geometry, a geometry pick keeps the typed dimensions, and Req, mass, Ft
// and the corrected age follow every input they come from. Each value is
// checked against the physics (he_physics.h), not against the sheet's code.

#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "fetched.h"
#include "he_physics.h"
#include "list_picks.h"
#include "he_test_support.h"
#include "linked_pair_check.h"
#include "ok_hint.h"
#include "scripted_prompts.h"

#include <QComboBox>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

using namespace he_physics;

namespace {

void typeByKeys(const QList<QPair<QLineEdit *, QString>> &fields)
{
    for (const auto &field : fields)
        typeOverAndLeave(field.first, field.second);
}

// A new sheet with the sample's name and place, shown and active; null
// when it cannot be activated.
std::unique_ptr<HeDialog> shownSheet()
{
    auto d = freshSheet();
    fillHeader(*d);
    return activate(d.get()) ? std::move(d) : nullptr;
}

QStringList savedLine(const ScratchWorkDir &work, int line)
{
    QFile file(work.dir.filePath("MCMCHE.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n').value(line).split(' ');
}

// The mass (mg) the sheet shows: "Mass for ... grain : <mg> mg".
double shownMassMg(const HeDialog &d)
{
    const QString text = d.Mass->text();
    const int colon = text.lastIndexOf(':');
    return d.Mass->isHidden() || colon < 0 ? -1.0 : text.mid(colon + 1).remove("mg").trimmed().toDouble();
}

double shownFt(const HeDialog &d)
{
    return d.label_FtCorr->text().toDouble();
}

// The Ft of a sphere or prism as the sheet shows its length, width and thickness.
double ftOfShownGrain(const HeDialog &d)
{
    const double L = d.HeLengthlineEdit->text().toDouble(), W = d.HeWidthlineEdit->text().toDouble();
    const double T = d.HeThicknesslineEdit->text().isEmpty() ? W : d.HeThicknesslineEdit->text().toDouble();
    const double radius = W > 0 ? prismRadius(L, W, T) : L;
    return sphereFt(d.HeEjectlineEdit->text().toDouble(), radius);
}

// The Ft of the grain shown, by its geometry: an infinite cylinder or slab
// is given by its radius alone.
double ftOfGrainByGeometry(const HeDialog &d)
{
    const int geometry = d.SpherecomboBox->currentIndex();
    if (geometry == 1 || geometry == 2)
        return sphereFt(d.HeEjectlineEdit->text().toDouble(), d.HeLengthlineEdit->text().toDouble());
    return ftOfShownGrain(d);
}

// Types the text key by key over the field's own and calls `eachKey` after
// every key, before the field is left; then leaves it with Tab.
void typeKeyByKey(QLineEdit *field, const QString &text, const std::function<void()> &eachKey)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        QTest::keyClicks(field, QString(c));
        eachKey();
    }
    QTest::keyClick(field, Qt::Key_Tab);
}

} // namespace

class TestHeDerived : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { resetHeliumGlobals(); }

    // The He unit follows a U unit of nmol or atoms only while He is empty:
    // a He amount typed keeps the unit it was typed in, whatever the U list
    // goes through, so the grain's age comes back with the U unit.
    void parentUnitPickLeavesTypedHeliumItsUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("atoms and back by keys") << 2 << true;
        QTest::newRow("atoms and back by wheel") << 2 << false;
        QTest::newRow("nmol and back by keys") << 1 << true;
        QTest::newRow("nmol and back by wheel") << 1 << false;
    }
    void parentUnitPickLeavesTypedHeliumItsUnit()
    {
        const int unit = fetched<int>("unit");
        const bool byKeys = fetched<bool>("byKeys");
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = shownSheet();
        QVERIFY(d);
        typeByKeys({{d->UlineEdit, "20"}, {d->ThlineEdit, "5"}, {d->SmlineEdit, "100"}, {d->HeLengthlineEdit, "50"},
                    {d->HeNcclineEdit, "77361.8"}});
        d->AgecheckBox->click();
        const double expected = age(77361.8, 20, 5, 100);
        QVERIFY2(near(d->HeAgelineEdit->text().toDouble(), expected), qPrintable(d->HeAgelineEdit->text()));
        pickEntry(d->UcomboBox, unit, byKeys);
        QCOMPARE(d->UcomboBox->currentIndex(), unit);
        QCOMPARE(d->HecomboBox->currentText(), QString("ncc/gm"));
        QCOMPARE(d->HeNcclineEdit->text(), QString("77361.8"));
        pickEntry(d->UcomboBox, 0, byKeys);
        QCOMPARE(d->HecomboBox->currentText(), QString("ncc/gm"));
        QVERIFY2(near(d->HeAgelineEdit->text().toDouble(), expected), qPrintable(d->HeAgelineEdit->text()));
        QVERIFY2(ok(*d)->isEnabled(), qPrintable(okHintOf(ok(*d))->text()));
        ok(*d)->click();
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        const QStringList data = savedLine(work, 3);
        QCOMPARE(data.value(0), QString("77361.8"));
        QVERIFY2(near(data.value(4).toDouble(), expected), qPrintable(data.join(' ')));
    }

    // "Get Req from Ft" works the radius out at the ejection distance in its
    // field, typed or proposed: the grain saved has the Ft typed.
    void radiusFromFtUsesTheDistanceShown_data()
    {
        QTest::addColumn<QString>("ejection"); // empty: the one proposed
        QTest::addColumn<QString>("ft");
        QTest::newRow("typed 15.5, Ft 0.75") << "15.5" << "0.75";
        QTest::newRow("proposed, Ft 0.75") << "" << "0.75";
        QTest::newRow("typed 25, Ft 0.6") << "25" << "0.6";
    }
    void radiusFromFtUsesTheDistanceShown()
    {
        const QString ejection = fetched<QString>("ejection");
        const double ft = fetched<QString>("ft").toDouble();
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = shownSheet();
        QVERIFY(d);
        typeByKeys({{d->UlineEdit, "10"}, {d->ThlineEdit, "20"}, {d->HeNcclineEdit, "5000"}});
        if (!ejection.isEmpty())
            typeByKeys({{d->HeEjectlineEdit, ejection}});
        typeByKeys({{d->HeLengthlineEdit, fetched<QString>("ft")}});
        QVERIFY(d->FttoReqcheckBox->isVisible());
        d->FttoReqcheckBox->click();
        const double distance = ejection.isEmpty() ? he_physics::ejection(10, 20, 0, 1) : ejection.toDouble();
        QVERIFY2(near(d->HeEjectlineEdit->text().toDouble(), distance, 1e-3), qPrintable(d->HeEjectlineEdit->text()));
        QVERIFY2(near(sphereFt(distance, d->HeLengthlineEdit->text().toDouble()), ft),
                 qPrintable(d->HeLengthlineEdit->text()));
        d->AgecheckBox->click();
        QVERIFY2(near(shownFt(*d), ft, 2e-4), qPrintable(d->label_FtCorr->text()));
        ok(*d)->click();
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        const QStringList data = savedLine(work, 3), mineral = savedLine(work, 4);
        QVERIFY2(near(sphereFt(mineral.value(1).toDouble(), data.value(6).toDouble()), ft),
                 qPrintable(data.join(' ') + " / " + mineral.join(' ')));
    }

    // A prism given by its Ft keeps the width and thickness typed and gets
    // the length that makes its equivalent radius give that Ft; a section too
    // thin for it is said, and the Ft stays in the length field.
    void radiusFromFtOfAPrism_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("thickness");
        QTest::addColumn<QString>("ft");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("80 x 60, Ft 0.578") << "80" << "60" << "0.578" << true;
        QTest::newRow("square 70, Ft 0.6") << "70" << "" << "0.6" << true;
        QTest::newRow("80 x 60, Ft 0.75: too thin") << "80" << "60" << "0.75" << false;
    }
    void radiusFromFtOfAPrism()
    {
        const QString width = fetched<QString>("width"), thickness = fetched<QString>("thickness");
        const QString ft = fetched<QString>("ft");
        ScratchWorkDir work;
        ScriptedPrompts user;
        const bool reachable = fetched<bool>("reachable");
        if (!reachable)
            user.answerWarning();
        auto d = shownSheet();
        QVERIFY(d);
        typeByKeys({{d->UlineEdit, "10"}, {d->ThlineEdit, "20"}, {d->HeNcclineEdit, "5000"},
                    {d->HeEjectlineEdit, "20"}, {d->HeLengthlineEdit, "150"}, {d->HeWidthlineEdit, width}});
        if (!thickness.isEmpty())
            typeByKeys({{d->HeThicknesslineEdit, thickness}});
        typeByKeys({{d->HeLengthlineEdit, ft}});
        d->FttoReqcheckBox->click();
        QCOMPARE(d->HeWidthlineEdit->text(), width);
        QCOMPARE(d->HeThicknesslineEdit->text(), thickness);
        if (!reachable) {
            QCOMPARE(d->HeLengthlineEdit->text(), ft);
            QVERIFY2(user.messages().value(0).contains("Ft of 0.75"), qPrintable(user.messages().join('\n')));
            // The radius it needs as the length field would show it, to its
            // three decimals, within the sheet's cube-root solve of the exact
            // 59.434. Before, two decimals named 41.49 for a 41.484.
            const QRegularExpression radius("equivalent radius ([0-9]+\\.[0-9]{3}) microns");
            const QRegularExpressionMatch m = radius.match(user.messages().value(0));
            QVERIFY2(m.hasMatch() && std::fabs(m.captured(1).toDouble() - 59.434) < 0.01,
                     qPrintable(user.messages().value(0)));
            QVERIFY(!ok(*d)->isEnabled() || (ok(*d)->click(), !d->OKed));
            return;
        }
        QVERIFY2(near(ftOfShownGrain(*d), ft.toDouble()), qPrintable(d->HeLengthlineEdit->text()));
        d->AgecheckBox->click();
        QVERIFY2(near(shownFt(*d), ft.toDouble(), 2e-4), qPrintable(d->label_FtCorr->text()));
        ok(*d)->click();
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        const QStringList data = savedLine(work, 3);
        const double W = data.value(7).toDouble(), T = data.value(8).toDouble() > 0 ? data.value(8).toDouble() : W;
        QVERIFY2(near(sphereFt(20, prismRadius(data.value(6).toDouble(), W, T)), ft.toDouble()),
                 qPrintable(data.join(' ')));
    }

    // Each Ft typed in the length field works out its own radius; a length
    // worked out from an Ft follows a new distance so that it keeps the Ft,
    // and a length typed over it is the user's.
    void laterFtWorksOutItsOwnRadius()
    {
        ScratchWorkDir work;
        auto d = shownSheet();
        QVERIFY(d);
        typeByKeys({{d->UlineEdit, "10"}, {d->ThlineEdit, "20"}, {d->HeEjectlineEdit, "20"},
                    {d->HeLengthlineEdit, "0.578"}});
        d->FttoReqcheckBox->click();
        QVERIFY2(near(ftOfShownGrain(*d), 0.578), qPrintable(d->HeLengthlineEdit->text()));
        typeByKeys({{d->HeLengthlineEdit, "0.75"}});
        QVERIFY(d->FttoReqcheckBox->isVisible());
        d->FttoReqcheckBox->click();
        QVERIFY2(near(ftOfShownGrain(*d), 0.75), qPrintable(d->HeLengthlineEdit->text()));
        typeByKeys({{d->HeEjectlineEdit, "15.5"}});
        QVERIFY2(near(ftOfShownGrain(*d), 0.75), qPrintable(d->HeLengthlineEdit->text()));
        typeByKeys({{d->HeLengthlineEdit, "80"}, {d->HeEjectlineEdit, "18"}});
        QCOMPARE(d->HeLengthlineEdit->text(), QString("80"));
    }

    // A geometry pick keeps every dimension typed (those it does not use
    // greyed, with their text), and Req, mass, Ft and the corrected age at
    // once follow the geometry shown; the saved line is the grain shown.
    void geometryPickKeepsTheDimensions_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("by wheel") << false;
        QTest::newRow("by keys") << true;
    }
    void geometryPickKeepsTheDimensions()
    {
        const bool byKeys = fetched<bool>("byKeys");
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = shownSheet();
        QVERIFY(d);
        typeByKeys({{d->UlineEdit, "10"}, {d->ThlineEdit, "20"}, {d->HeNcclineEdit, "5000"},
                    {d->HeEjectlineEdit, "20"}, {d->HeLengthlineEdit, "150"}, {d->HeWidthlineEdit, "80"},
                    {d->HeThicknesslineEdit, "60"}});
        d->AgecheckBox->click();
        const double uncorrected = d->HeAgelineEdit->text().toDouble();
        const auto check = [&](double radius, const char *step) {
            const double ft = sphereFt(20, radius);
            QVERIFY2(near(shownFt(*d), ft, 2e-4), qPrintable(QString(step) + ": Ft " + d->label_FtCorr->text()));
            QVERIFY2(near(d->label_HeCorr->text().toDouble(), uncorrected / ft, 2e-4),
                     qPrintable(QString(step) + ": " + d->label_HeCorr->text()));
        };
        check(prismRadius(150, 80, 60), "prism");
        QVERIFY2(near(shownMassMg(*d), grams(150 * 80 * 60, 1) * 1000), qPrintable(d->Mass->text()));
        pickEntry(d->SpherecomboBox, 1, byKeys); // by keys, the arrow passes through every entry before
        QCOMPARE(d->HeWidthlineEdit->text(), QString("80"));
        QCOMPARE(d->HeThicknesslineEdit->text(), QString("60"));
        QVERIFY(!d->HeWidthlineEdit->isEnabled() && !d->HeThicknesslineEdit->isEnabled());
        check(150, "infinite cylinder");
        pickEntry(d->SpherecomboBox, 3, byKeys);
        QCOMPARE(d->HeWidthlineEdit->text(), QString("80"));
        QVERIFY(d->HeWidthlineEdit->isEnabled());
        QVERIFY(d->label_FtCorr->text().isEmpty() && d->label_HeCorr->text().isEmpty()); // no sphere for a fragment
        QCOMPARE(d->Req->text(), QString("Req = N/A : 1T Fragment"));
        pickEntry(d->SpherecomboBox, 0, byKeys);
        QCOMPARE(d->HeWidthlineEdit->text(), QString("80"));
        QCOMPARE(d->HeThicknesslineEdit->text(), QString("60"));
        check(prismRadius(150, 80, 60), "prism again");
        pickEntry(d->SpherecomboBox, 2, byKeys);
        check(150, "infinite slab");
        ok(*d)->click();
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        const QStringList data = savedLine(work, 3);
        QCOMPARE(data.mid(6, 3), (QStringList{"150", "0.0", "0.0"}));
    }

    // Ft, the corrected age and the mass follow a typed age, a typed
    // distance and a new mineral at once.
    void shownValuesFollowTypedAgeAndDistance()
    {
        ScratchWorkDir work;
        auto d = shownSheet();
        QVERIFY(d);
        typeByKeys({{d->UlineEdit, "10"}, {d->ThlineEdit, "20"}, {d->HeNcclineEdit, "5000"},
                    {d->HeLengthlineEdit, "40"}});
        d->AgecheckBox->click();
        typeByKeys({{d->HeAgelineEdit, "30"}});
        const double proposed = d->HeEjectlineEdit->text().toDouble();
        QVERIFY2(near(d->label_HeCorr->text().toDouble(), 30 / sphereFt(proposed, 40), 2e-4),
                 qPrintable(d->label_HeCorr->text()));
        typeByKeys({{d->HeEjectlineEdit, "12.5"}});
        QVERIFY2(near(shownFt(*d), sphereFt(12.5, 40), 2e-4), qPrintable(d->label_FtCorr->text()));
        QVERIFY2(near(d->label_HeCorr->text().toDouble(), 30 / sphereFt(12.5, 40), 2e-4),
                 qPrintable(d->label_HeCorr->text()));
        d->apatiteRadioButton_2->click(); // zircon is denser
        QVERIFY2(near(shownMassMg(*d), grams(4.0 / 3.0 * M_PI * 40 * 40 * 40, 2) * 1000),
                 qPrintable(d->Mass->text()));
    }

    // He beyond what the parents make in the age equation's range gives no
    // age: none is shown, and OK waits, naming the He and its unit.
    void heliumWithoutAnAgeIsHeldAtOk()
    {
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = shownSheet();
        QVERIFY(d);
        typeByKeys({{d->UlineEdit, "20"}, {d->ThlineEdit, "5"}, {d->HeLengthlineEdit, "50"},
                    {d->HeNcclineEdit, "1e12"}});
        d->AgecheckBox->click();
        QVERIFY2(!d->HeAgelineEdit->text().startsWith('-'), qPrintable(d->HeAgelineEdit->text()));
        QVERIFY(!d->HeAgeErrorlineEdit->text().startsWith('-'));
        QVERIFY(!ok(*d)->isEnabled());
        QVERIFY2(okHintOf(ok(*d))->text().contains("He \"1e12\" ncc/gm"), qPrintable(okHintOf(ok(*d))->text()));
        // A He that gives an age lets it go.
        typeByKeys({{d->HeNcclineEdit, "77361.8"}});
        QVERIFY2(near(d->HeAgelineEdit->text().toDouble(), age(77361.8, 20, 5, 0)), qPrintable(d->HeAgelineEdit->text()));
        QVERIFY(ok(*d)->isEnabled());
    }

    // A review shows each analysis's own mass, Ft and "Resample eU" tick.
    void reviewShowsEachAnalysisOwnGrain()
    {
        ScratchWorkDir work;
        work.write("MCMCHE.txt", "Rock He\n100 200 1500\n1\n"
                                 "5000 10 20 0 -45.6 2.3 60 0.0 0.0\nA 20 2.0e-7 109200 1 2 10\n"
                                 "5000 10 20 0 40 3.2 100 0.0 0.0\nA 15 2.0e-7 109200 1 2 0\n");
        auto d = std::make_unique<HeDialog>(nullptr, 0, 2, 0, 1, true);
        QVERIFY(d->eUcheckBox->isChecked());
        QVERIFY2(near(shownMassMg(*d), grams(4.0 / 3.0 * M_PI * 60 * 60 * 60, 1) * 1000),
                 qPrintable(d->Mass->text()));
        QVERIFY2(near(shownFt(*d), sphereFt(20, 60), 2e-4), qPrintable(d->label_FtCorr->text()));
        d->SavepushButton->click();
        QCOMPARE(d->HeLengthlineEdit->text(), QString("100"));
        QVERIFY(!d->eUcheckBox->isChecked());
        QVERIFY(!d->eUlineEdit->isVisible() || d->eUlineEdit->text().isEmpty());
        QVERIFY2(near(shownMassMg(*d), grams(4.0 / 3.0 * M_PI * 100 * 100 * 100, 1) * 1000),
                 qPrintable(d->Mass->text()));
        QVERIFY2(near(shownFt(*d), sphereFt(15, 100), 2e-4), qPrintable(d->label_FtCorr->text()));
        QVERIFY2(near(d->label_HeCorr->text().toDouble(), 40 / sphereFt(15, 100), 2e-4),
                 qPrintable(d->label_HeCorr->text()));
    }

    // A length solved from an Ft ("Get Req from Ft") follows every input of
    // its solve, from the value the user leaves in it: no key on the way
    // moves it. Where no length gives the Ft, the Ft stays in the length
    // field and OK names it. The saved grain has the Ft typed.
    void solvedLengthFollowsEveryInputOfItsSolve_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("thickness");
        QTest::addColumn<QString>("ft");
        QTest::addColumn<QString>("changed"); // "width", "thickness", "ejection", "geometry" or "mineral"
        QTest::addColumn<QString>("value");   // typed, or the geometry's entry
        QTest::addColumn<bool>("reachable");
        QTest::newRow("prism 80 x 60, width then 100") << "80" << "60" << "0.578" << "width" << "100" << true;
        QTest::newRow("sphere, width then 80") << "" << "" << "0.578" << "width" << "80" << true;
        QTest::newRow("prism 80 x 60, thickness then 45") << "80" << "60" << "0.578" << "thickness" << "45" << true;
        QTest::newRow("prism 60 x 50, distance then 20.5") << "60" << "50" << "0.62" << "ejection" << "20.5" << true;
        QTest::newRow("prism 60 x 50, distance then 21.5: no length gives it")
            << "60" << "50" << "0.62" << "ejection" << "21.5" << false;
        QTest::newRow("prism 80 x 60, then an infinite cylinder") << "80" << "60" << "0.578" << "geometry" << "1" << true;
        QTest::newRow("prism 80 x 60, then an infinite slab") << "80" << "60" << "0.578" << "geometry" << "2" << true;
        QTest::newRow("prism 80 x 60, distance offered, then zircon") << "80" << "60" << "0.578" << "mineral" << "Zircon"
                                                                     << true;
        QTest::newRow("prism 80 x 60, width then 30: no length gives it") << "80" << "60" << "0.578" << "width" << "30"
                                                                          << false;
    }
    void solvedLengthFollowsEveryInputOfItsSolve()
    {
        const QString width = fetched<QString>("width"), thickness = fetched<QString>("thickness");
        const QString ft = fetched<QString>("ft"), changed = fetched<QString>("changed");
        const QString value = fetched<QString>("value");
        const bool reachable = fetched<bool>("reachable");
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = shownSheet();
        QVERIFY(d);
        typeByKeys({{d->UlineEdit, "10"}, {d->ThlineEdit, "20"}, {d->HeNcclineEdit, "5000"}});
        // A distance typed, or the one the contents offer for the mineral changed.
        if (changed != "mineral")
            typeByKeys({{d->HeEjectlineEdit, "20"}});
        if (!width.isEmpty())
            typeByKeys({{d->HeWidthlineEdit, width}});
        if (!thickness.isEmpty())
            typeByKeys({{d->HeThicknesslineEdit, thickness}});
        typeByKeys({{d->HeLengthlineEdit, ft}});
        d->FttoReqcheckBox->click();
        QVERIFY2(near(ftOfShownGrain(*d), ft.toDouble()), qPrintable(d->HeLengthlineEdit->text()));
        d->AgecheckBox->click();
        const QString solved = d->HeLengthlineEdit->text();
        QLineEdit *fields[3] = {d->HeWidthlineEdit, d->HeThicknesslineEdit, d->HeEjectlineEdit};
        const int which = QStringList{"width", "thickness", "ejection"}.indexOf(changed);
        if (which >= 0)
            typeKeyByKey(fields[which], value, [&] {
                QCOMPARE(d->HeLengthlineEdit->text(), solved);
            });
        else if (changed == "geometry")
            pickEntry(d->SpherecomboBox, value.toInt(), true);
        else
            d->apatiteRadioButton_2->click();
        if (changed == "mineral")
            QVERIFY2(near(d->HeEjectlineEdit->text().toDouble(), ejection(10, 20, 0, 2), 1e-3),
                     qPrintable(d->HeEjectlineEdit->text()));
        if (!reachable) {
            QCOMPARE(d->HeLengthlineEdit->text(), ft);
            QVERIFY(!ok(*d)->isEnabled());
            QVERIFY2(okHintOf(ok(*d))->text().contains("Ft of " + ft), qPrintable(okHintOf(ok(*d))->text()));
            return;
        }
        QVERIFY2(near(ftOfGrainByGeometry(*d), ft.toDouble()), qPrintable(d->HeLengthlineEdit->text()));
        QVERIFY2(near(shownFt(*d), ft.toDouble(), 2e-4), qPrintable(d->label_FtCorr->text()));
        ok(*d)->click();
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        const QStringList data = savedLine(work, 3), mineral = savedLine(work, 4);
        const double L = data.value(6).toDouble(), W = data.value(7).toDouble();
        const double T = data.value(8).toDouble() > 0 ? data.value(8).toDouble() : W;
        QVERIFY2(near(sphereFt(mineral.value(1).toDouble(), W > 0 ? prismRadius(L, W, T) : L), ft.toDouble()),
                 qPrintable(data.join(' ') + " / " + mineral.join(' ')));
    }

    // A length typed over a solved one is the user's: the Ft follows it, and
    // a later width moves it no more.
    void lengthTypedOverASolvedOneStays()
    {
        ScratchWorkDir work;
        auto d = shownSheet();
        QVERIFY(d);
        typeByKeys({{d->UlineEdit, "10"}, {d->ThlineEdit, "20"}, {d->HeEjectlineEdit, "20"},
                    {d->HeWidthlineEdit, "80"}, {d->HeThicknesslineEdit, "60"}, {d->HeLengthlineEdit, "0.578"}});
        d->FttoReqcheckBox->click();
        typeByKeys({{d->HeLengthlineEdit, "120"}, {d->HeWidthlineEdit, "100"}});
        QCOMPARE(d->HeLengthlineEdit->text(), QString("120"));
    }

    // He of the whole grain becomes He per gram by the grain's own mass, in
    // every geometry; a grain given by its radius alone (an infinite
    // cylinder or slab) has no mass, and OK says so rather than weigh a
    // sphere of that radius.
    void heliumOfTheGrainIsPerGramOfItsOwnMass_data()
    {
        QTest::addColumn<int>("geometry");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("thickness");
        QTest::addColumn<double>("cubicMicrons"); // 0: no mass
        QTest::addColumn<QString>("age");          // empty: worked out by the sheet
        QTest::newRow("sphere 40") << 0 << "40" << "" << "" << 4.0 / 3.0 * M_PI * 40 * 40 * 40 << "30";
        QTest::newRow("prism 100 x 60 x 50") << 0 << "100" << "60" << "50" << 100.0 * 60 * 50 << "30";
        QTest::newRow("prism, age worked out") << 0 << "100" << "60" << "50" << 100.0 * 60 * 50 << "";
        QTest::newRow("1T fragment 100 x 60 x 50") << 3 << "100" << "60" << "50" << 100.0 * 60 * 50 << "30";
        QTest::newRow("infinite cylinder of radius 40") << 1 << "40" << "" << "" << 0.0 << "30";
        QTest::newRow("infinite cylinder, age to work out") << 1 << "40" << "" << "" << 0.0 << "";
        QTest::newRow("infinite cylinder, width and thickness greyed") << 1 << "40" << "60" << "50" << 0.0 << "30";
        QTest::newRow("infinite slab of thickness 40") << 2 << "40" << "" << "" << 0.0 << "30";
    }
    void heliumOfTheGrainIsPerGramOfItsOwnMass()
    {
        const int geometry = fetched<int>("geometry");
        const double volume = fetched<double>("cubicMicrons");
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        auto d = shownSheet();
        QVERIFY(d);
        pickEntry(d->HecomboBox, 1, true); // ncc
        const QString typedAge = fetched<QString>("age");
        typeByKeys({{d->UlineEdit, "10"}, {d->ThlineEdit, "20"}, {d->HeNcclineEdit, "0.5"},
                    {d->HeLengthlineEdit, fetched<QString>("length")}});
        if (!typedAge.isEmpty())
            typeByKeys({{d->HeAgelineEdit, typedAge}, {d->HeAgeErrorlineEdit, "2"}});
        for (QLineEdit *field : {d->HeWidthlineEdit, d->HeThicknesslineEdit}) {
            const QString text = fetched<QString>(field == d->HeWidthlineEdit ? "width" : "thickness");
            if (!text.isEmpty())
                typeByKeys({{field, text}});
        }
        pickEntry(d->SpherecomboBox, geometry, true);
        ok(*d)->click();
        if (volume == 0) {
            QVERIFY(!d->OKed);
            const QString said = user.messages().join('\n') + okHintOf(ok(*d))->text();
            QVERIFY2(said.contains("ncc") && (said.contains("has none") || said.contains("has no mass")),
                     qPrintable(said));
            QVERIFY(!QFile::exists(work.path("MCMCHE.txt")));
            return;
        }
        QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
        const double expected = 0.5 / grams(volume, 1);
        const QStringList data = savedLine(work, 3);
        QVERIFY2(near(data.value(0).toDouble(), expected), qPrintable(data.join(' ')));
        if (typedAge.isEmpty())
            QVERIFY2(near(data.value(4).toDouble(), age(expected, 10, 20, 0)), qPrintable(data.join(' ')));
    }

    // An age worked out from the contents goes at the first key into an
    // input it came from, is never worked out from a half-typed value, and
    // comes back from the value left (or stays away when that value gives
    // none): OK never saves an age its inputs no longer give.
    void computedAgeFollowsTheValueLeft_data()
    {
        QTest::addColumn<QString>("field"); // He, U, length
        QTest::addColumn<QString>("text");  // typed over, key by key; empty: cleared
        QTest::addColumn<double>("he");
        QTest::addColumn<double>("U");
        QTest::newRow("He cleared") << "He" << "" << 0.0 << 10.0;
        QTest::newRow("He retyped") << "He" << "12345.6" << 12345.6 << 10.0;
        QTest::newRow("U retyped") << "U" << "35.5" << 77361.8 << 35.5;
        QTest::newRow("U cleared: Th dates it") << "U" << "" << 77361.8 << 0.0;
        QTest::newRow("length cleared") << "length" << "" << 0.0 << 10.0;
    }
    void computedAgeFollowsTheValueLeft()
    {
        const QString which = fetched<QString>("field"), text = fetched<QString>("text");
        const double he = fetched<double>("he"), U = fetched<double>("U");
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        auto d = shownSheet();
        QVERIFY(d);
        typeByKeys({{d->UlineEdit, "10"}, {d->ThlineEdit, "20"}, {d->HeNcclineEdit, "77361.8"},
                    {d->HeLengthlineEdit, "50"}});
        d->AgecheckBox->click();
        const QString before = d->HeAgelineEdit->text();
        QVERIFY2(near(before.toDouble(), age(77361.8, 10, 20, 0)), qPrintable(before));
        QLineEdit *field = which == "He" ? d->HeNcclineEdit : which == "U" ? d->UlineEdit : d->HeLengthlineEdit;
        const auto halfTyped = [&] {
            QVERIFY2(d->HeAgelineEdit->text().isEmpty(), qPrintable("age " + d->HeAgelineEdit->text() + " beside "
                                                                    + field->text()));
        };
        if (text.isEmpty()) {
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            halfTyped();
            QTest::keyClick(field, Qt::Key_Tab);
        } else {
            typeKeyByKey(field, text, halfTyped);
        }
        if (he > 0) {
            QVERIFY2(near(d->HeAgelineEdit->text().toDouble(), age(he, U, 20, 0)), qPrintable(d->HeAgelineEdit->text()));
        } else {
            QVERIFY2(d->HeAgelineEdit->text().isEmpty(), qPrintable(d->HeAgelineEdit->text()));
            QVERIFY(d->label_HeCorr->text().isEmpty() && d->label_FtCorr->text().isEmpty());
        }
        ok(*d)->click();
        const QString saved = QString::fromUtf8(work.read("MCMCHE.txt"));
        if (he > 0) {
            QVERIFY2(d->OKed, qPrintable(user.messages().join('\n')));
            QVERIFY2(near(savedLine(work, 3).value(4).toDouble(), age(he, U, 20, 0)), qPrintable(saved));
        } else {
            QVERIFY(!d->OKed);
            QVERIFY2(!saved.contains(before), qPrintable(saved));
        }
    }
};

QTEST_MAIN(TestHeDerived)
#include "test_he_derived.moc"
