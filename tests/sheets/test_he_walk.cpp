// A seeded random walk over the helium sheet: random sequences of what a
// user does (type a field by keys, pick a list entry by keys or the mouse
// wheel, tick a box, Tab, "Calculate Age", "Get Req from Ft", a damage model,
// a mineral, "Add another age", OK, then "Review next age" through what was
// saved). After every step each value the sheet derives (mass, Req, Ft, the
// corrected age, a calculated age, a proposed ejection distance) is checked
// against the physics from the inputs and units on show, and each analysis
// saved against what the sheet showed when it was saved.

#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "he_physics.h"
#include "list_picks.h"
#include "he_test_support.h"
#include "linked_pair_check.h"
#include "scripted_prompts.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QTimer>
#include <QStyleOptionButton>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <random>
#include <set>

using namespace he_physics;

namespace {

// A click on the box's indicator, where the user clicks.
void clickBox(QAbstractButton *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

void typeOver(QLineEdit *field, const QString &text)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

double number(const QLineEdit *field)
{
    return field->text().toDouble();
}

// The number after the last ':' or '=' of a label ("Mass for ... : 2.3 mg").
double labelNumber(const QLabel *label)
{
    QString text = label->text();
    const int mark = std::max(text.lastIndexOf(':'), text.lastIndexOf('='));
    return text.mid(mark + 1).remove("mg").trimmed().toDouble();
}

struct Grain {
    bool sized = false;   // a length of 2 or more and a section the geometry can use
    bool ftInLength = false;
    bool fragment = false;
    double grams = -1, radius = 0;
};

struct Amounts {
    bool convertible = true;
    double ppm[3] = {0, 0, 0};
    double he = 0;
    bool parents = false;
    bool acceptable = true;
};

class Walker
{
public:
    Walker(unsigned seed, ScratchWorkDir &work) : rng(seed), work(work) {}

    std::mt19937 rng;
    ScratchWorkDir &work;
    QStringList steps;
    QString failure;
    std::set<std::pair<int, int>> unitPairs, heUnitPairs, geometryPairs;

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    template <class T> const T &oneOf(const std::vector<T> &v) { return v[size_t(below(int(v.size())))]; }

    bool fail(const QString &why)
    {
        if (failure.isEmpty())
            failure = why + "\n  after: " + steps.join("\n         ");
        return false;
    }

    static Grain grainOf(const HeDialog &d)
    {
        Grain g;
        const int geometry = d.SpherecomboBox->currentIndex();
        // Every mineral's grain is the geometry shown.
        const bool section = geometry != 1 && geometry != 2;
        const double L = number(d.HeLengthlineEdit);
        const double W = section ? number(d.HeWidthlineEdit) : 0.0;
        const double T = section && number(d.HeThicknesslineEdit) > 0 ? number(d.HeThicknesslineEdit) : W;
        const auto usable = [](const QLineEdit *f) { return f->text().isEmpty() || f->hasAcceptableInput(); };
        const bool lengthOk = d.HeLengthlineEdit->hasAcceptableInput();
        g.ftInLength = lengthOk && L > 0 && L < 2;
        g.sized = lengthOk && L >= 2 && W >= 0
                  && (!section || (usable(d.HeWidthlineEdit) && usable(d.HeThicknesslineEdit)));
        g.fragment = geometry >= 3;
        const int mineral = d.apatiteRadioButton_2->isChecked() ? 2 : 1;
        if (g.sized) {
            // An infinite cylinder or slab is given by its radius alone: it has no mass.
            if (section)
                g.grams = W > 0 ? grams(L * W * T, mineral) : grams(4.0 / 3.0 * M_PI * L * L * L, mineral);
            g.radius = W > 0 ? prismRadius(L, W, T) : L;
        }
        return g;
    }

    static Amounts amountsOf(const HeDialog &d, const Grain &g)
    {
        Amounts a;
        const int parentUnit = d.UcomboBox->currentIndex(), heUnit = d.HecomboBox->currentIndex();
        const bool needsMass = parentUnit != 0 || heUnit == 1 || heUnit == 3 || heUnit == 4;
        a.convertible = !needsMass || g.grams > 0;
        const QLineEdit *parents[3] = {d.UlineEdit, d.ThlineEdit, d.SmlineEdit};
        for (int k = 0; k < 3; ++k) {
            a.ppm[k] = a.convertible ? ppmOf(number(parents[k]), parentUnit, k, g.grams) : 0;
            a.parents = a.parents || number(parents[k]) > 0;
        }
        a.he = a.convertible ? nccPerGramOf(number(d.HeNcclineEdit), heUnit, g.grams) : 0;
        // An amount its field refuses dates nothing.
        for (const QLineEdit *field : {d.UlineEdit, d.ThlineEdit, d.SmlineEdit, d.HeNcclineEdit})
            a.acceptable = a.acceptable && (field->text().isEmpty() || field->hasAcceptableInput());
        return a;
    }

    int mineralOf(const HeDialog &d) const
    {
        const QRadioButton *b[4] = {d.apatiteRadioButton, d.apatiteRadioButton_2, d.apatiteRadioButton_3,
                                    d.apatiteRadioButton_4};
        for (int k = 0; k < 4; ++k)
            if (b[k]->isChecked())
                return k + 1;
        return 0;
    }

    // Every derived value on show follows from the inputs on show.
    bool checkShown(const HeDialog &d)
    {
        const Grain g = grainOf(d);
        const Amounts a = amountsOf(d, g);
        if (g.ftInLength) {
            if (!d.label_FtCorr->text().isEmpty() || !d.label_HeCorr->text().isEmpty())
                return fail("an Ft in the length field, yet Ft " + d.label_FtCorr->text() + " shown");
            // No Ft sizes a K-Ar/Ar grain, which ejects no alphas.
            const bool potassium = d.apatiteRadioButton_3->isChecked();
            if (d.FttoReqcheckBox->isHidden() != potassium)
                return fail(potassium ? "\"Get Req from Ft\" offered for a K-Ar/Ar grain"
                                      : "an Ft in the length field without \"Get Req from Ft\"");
        } else if (g.sized) {
            if (g.grams > 0 && (d.Mass->isHidden() || !near(labelNumber(d.Mass), g.grams * 1000, 1e-4)))
                return fail(QString("mass %1 shown, %2 mg follows").arg(d.Mass->text()).arg(g.grams * 1000));
            if (!(g.grams > 0) && !d.Mass->isHidden())
                return fail("a grain given by its radius alone shows " + d.Mass->text());
            const double age = number(d.HeAgelineEdit);
            const bool dated = d.HeAgelineEdit->hasAcceptableInput() && age > 0;
            if (g.fragment) {
                if (!d.Req->text().contains("N/A") || !d.label_FtCorr->text().isEmpty())
                    return fail("a fragment shows " + d.Req->text() + " Ft " + d.label_FtCorr->text());
            } else {
                if (std::fabs(labelNumber(d.Req) - g.radius) > 0.011)
                    return fail(QString("%1 shown, radius %2 follows").arg(d.Req->text()).arg(g.radius));
                // No alpha leaves a K-Ar/Ar grain: the run takes its distance as 0.
                const double ft = d.apatiteRadioButton_3->isChecked() ? 1.0 : sphereFt(number(d.HeEjectlineEdit), g.radius);
                if (dated && std::fabs(d.label_FtCorr->text().toDouble() - ft) > 6e-5)
                    return fail(QString("Ft %1 shown, %2 follows").arg(d.label_FtCorr->text()).arg(ft));
                // To 0.01 %, or to the six decimals an age is written with.
                if (dated && ft > 0
                    && std::fabs(d.label_HeCorr->text().toDouble() - age / ft) > std::max(1.2e-4 * age / ft, 6e-7))
                    return fail(QString("corrected age %1 shown, %2 follows").arg(d.label_HeCorr->text()).arg(age / ft));
                if (!dated && (!d.label_FtCorr->text().isEmpty() || !d.label_HeCorr->text().isEmpty()))
                    return fail("no age, yet Ft " + d.label_FtCorr->text() + " shown");
            }
        } else if (!d.label_FtCorr->text().isEmpty() || !d.Mass->text().isEmpty()) {
            return fail("no grain size, yet Ft " + d.label_FtCorr->text() + " / " + d.Mass->text() + " shown");
        }
        // While a field is typed in, nothing is judged that follows from it.
        if (keyedField && keyedField->hasFocus())
            return true;
        keyedField = nullptr;
        const int mineral = mineralOf(d);
        // A typed distance stays as typed, whatever is picked after it; a
        // K-Ar/Ar grain is offered its J-factor distance.
        if (!ejectionText.isEmpty() && d.HeEjectlineEdit->text() != ejectionText)
            return fail("ejection \"" + ejectionText + "\" typed, \"" + d.HeEjectlineEdit->text() + "\" shown");
        if (mineral == 3 && !ejectionTyped && d.HeEjectlineEdit->text() != "9.54")
            return fail("a K-Ar/Ar grain is offered ejection \"" + d.HeEjectlineEdit->text() + "\"");
        if (g.sized && a.parents && a.convertible && !ejectionTyped && (mineral == 1 || mineral == 2)) {
            const double expected = ejection(a.ppm[0], a.ppm[1], a.ppm[2], mineral);
            if (std::fabs(number(d.HeEjectlineEdit) - expected) > 0.0051)
                return fail(QString("ejection %1 shown, %2 follows").arg(d.HeEjectlineEdit->text()).arg(expected));
        }
        if (d.AgeDown && g.sized && a.convertible && a.acceptable && a.parents && a.he > 0) {
            const double expected = age(a.he, a.ppm[0], a.ppm[1], a.ppm[2]);
            if (expected < 0) {
                if (!d.HeAgelineEdit->text().isEmpty() || d.buttonBox->button(QDialogButtonBox::Ok)->isEnabled())
                    return fail("He gives no age, yet age \"" + d.HeAgelineEdit->text() + "\" and OK on");
            } else if (std::fabs(number(d.HeAgelineEdit) - expected) > std::max(1e-4 * expected, 6e-7)) {
                return fail(QString("age %1 shown, %2 follows").arg(d.HeAgelineEdit->text()).arg(expected));
            }
        }
        // An age the user did not type is the age of the inputs on show.
        if (!ageTyped && !d.HeAgelineEdit->text().isEmpty()) {
            const double expected = g.sized && a.convertible && a.acceptable && a.parents && a.he > 0
                                        ? age(a.he, a.ppm[0], a.ppm[1], a.ppm[2]) : -1;
            if (expected < 0 || std::fabs(number(d.HeAgelineEdit) - expected) > std::max(1e-4 * expected, 6e-7))
                return fail(QString("worked-out age %1 shown, %2 follows from the inputs")
                                .arg(d.HeAgelineEdit->text()).arg(expected));
        }
        return checkSolvedLength(d);
    }

    // The x = S / R of a sphere that keeps the Ft: 1 - 3x/4 + x^3/16 falls
    // from 1 to 0 as x goes from 0 to 2.
    static double ratioForFt(double ft)
    {
        double lo = 0, hi = 2;
        for (int k = 0; k < 100; ++k) {
            const double mid = 0.5 * (lo + hi);
            (1 - 0.75 * mid + mid * mid * mid / 16 > ft ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    }

    // A length solved from an Ft gives the grain on show that Ft at the
    // distance on show, whatever changed since; where no length can (a
    // prism's section too thin), the Ft stays in the length field and OK
    // waits.
    bool checkSolvedLength(const HeDialog &d)
    {
        if (solvedFt.isEmpty())
            return true;
        const double ft = solvedFt.toDouble();
        const int geometry = d.SpherecomboBox->currentIndex();
        const bool section = geometry != 1 && geometry != 2;
        const double S = number(d.HeEjectlineEdit), W = section ? number(d.HeWidthlineEdit) : 0.0;
        const double T = section && number(d.HeThicknesslineEdit) > 0 ? number(d.HeThicknesslineEdit) : W;
        const double needed = S / ratioForFt(ft);
        const bool reachable = S > 0 && W >= 0 && (W == 0 || needed < 1.5 * W * T / (W + T) * (1 - 1e-9));
        const QString shown = d.HeLengthlineEdit->text();
        if (!reachable) {
            if (shown != solvedFt || d.buttonBox->button(QDialogButtonBox::Ok)->isEnabled())
                return fail(QString("no length gives the Ft %1 (radius %2 needed), yet length \"%3\" and OK %4")
                                .arg(solvedFt).arg(needed).arg(shown)
                                .arg(d.buttonBox->button(QDialogButtonBox::Ok)->isEnabled() ? "on" : "off"));
            return true;
        }
        const double L = number(d.HeLengthlineEdit);
        const double radius = W > 0 ? prismRadius(L, W, T) : L;
        if (std::fabs(sphereFt(S, radius) - ft) > 2e-4)
            return fail(QString("length %1 solved for the Ft %2 gives the grain on show Ft %3")
                            .arg(shown, solvedFt).arg(sphereFt(S, radius)));
        return true;
    }

    // The working file's analysis as the sheet showed it.
    struct Shown {
        QStringList data;
        QString letter, ejection;
        int geometryCode = 0, damageCode = 0;
        double he = 0, ppm[3] = {0, 0, 0};
        int heUnit = 0, parentUnit = 0;
        bool ageEmpty = false;
        double expectedAge = -1;
    };

    Shown shownAnalysis(const HeDialog &d)
    {
        Shown s;
        const Grain g = grainOf(d);
        const Amounts a = amountsOf(d, g);
        s.heUnit = d.HecomboBox->currentIndex();
        s.parentUnit = d.UcomboBox->currentIndex();
        s.he = a.he;
        std::copy(a.ppm, a.ppm + 3, s.ppm);
        const int geometry = d.SpherecomboBox->currentIndex();
        const auto text = [](const QLineEdit *f) { return f->text().isEmpty() ? QString("0.0") : f->text(); };
        const auto flag = [](const QString &t) { return t.startsWith('-') ? t : "-" + t; };
        QString age = d.HeAgelineEdit->text(), error = d.HeAgeErrorlineEdit->text();
        s.ageEmpty = age.isEmpty();
        if (s.ageEmpty && a.convertible && a.he > 0 && g.sized)
            s.expectedAge = he_physics::age(a.he, a.ppm[0], a.ppm[1], a.ppm[2]);
        if (d.HeResamplecheckBox_1->isChecked())
            error = flag(error);
        else if (d.HeResamplecheckBox->isChecked())
            age = flag(age);
        else if (d.HeIgnorecheckBox->isChecked()) {
            age = flag(age);
            error = flag(error);
        }
        QString length = d.HeLengthlineEdit->text(), width = text(d.HeWidthlineEdit),
                thickness = text(d.HeThicknesslineEdit);
        if (geometry == 1 || geometry == 2)
            width = thickness = "0.0";
        if (geometry >= 3)
            width = flag(width);
        if (geometry == 4)
            length = flag(length);
        s.data = QStringList{text(d.HeNcclineEdit), text(d.UlineEdit), text(d.ThlineEdit), text(d.SmlineEdit),
                             age, error, length, width, thickness};
        const int mineral = mineralOf(d);
        s.letter = QString("AZKO").mid(mineral - 1, 1);
        s.ejection = d.HeEjectlineEdit->text();
        s.geometryCode = 2 - (geometry > 2 ? 0 : geometry);
        // The damage model the list shows, by the code files give it.
        const int model = d.RadDamcomboBox->currentIndex();
        s.damageCode = model == 5 ? -2 : model;
        return s;
    }

    int savedAnalyses() const
    {
        const QStringList lines = QString::fromUtf8(work.read("MCMCHE.txt")).split('\n', Qt::SkipEmptyParts);
        return int(std::count_if(lines.begin(), lines.end(),
                                 [](const QString &line) { return QString("AZKO").contains(line.left(1)); }));
    }

    // The last analysis in the working file is the one shown.
    bool checkSaved(const Shown &s)
    {
        QFile file(work.dir.filePath("MCMCHE.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return fail("no working file");
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        // A mineral line starts with its letter; the data line is before it.
        int m = lines.size() - 1;
        while (m > 0 && !QString("AZKO").contains(lines[m].left(1)))
            --m;
        const QStringList data = lines.value(m - 1).split(' '), mineral = lines.value(m).split(' ');
        const QString saved = data.join(' ') + " / " + mineral.join(' ');
        const auto amount = [&](int k, double expected, bool asTyped) {
            const QString t = data.value(k);
            return asTyped ? t == s.data[k] : near(std::fabs(t.toDouble()), expected, 1e-4);
        };
        if (!amount(0, s.he, s.heUnit == 0))
            return fail("saved He " + data.value(0) + ", shown " + s.data[0] + " in unit " + QString::number(s.heUnit)
                        + " (" + QString::number(s.he) + " ncc/gm): " + saved);
        for (int k = 1; k <= 3; ++k)
            if (!amount(k, s.ppm[k - 1], s.parentUnit == 0))
                return fail("saved parent " + data.value(k) + ", shown " + s.data[k] + ": " + saved);
        if (s.ageEmpty) {
            // To 0.01 %, or to the six decimals an age is written with.
            if (s.expectedAge > 0
                && std::fabs(std::fabs(data.value(4).toDouble()) - s.expectedAge) > std::max(1e-4 * s.expectedAge, 6e-7))
                return fail(QString("saved age %1, %2 follows: ").arg(data.value(4)).arg(s.expectedAge) + saved);
        } else if (data.mid(4, 2) != s.data.mid(4, 2)) {
            return fail("saved age and error differ from shown " + s.data.mid(4, 2).join(' ') + ": " + saved);
        }
        if (data.mid(6, 3) != s.data.mid(6, 3))
            return fail("saved grain differs from shown " + s.data.mid(6, 3).join(' ') + ": " + saved);
        if (mineral.value(0) != s.letter || mineral.value(1) != s.ejection
            || mineral.value(5).toInt() != s.geometryCode)
            return fail("saved mineral line differs from shown " + s.letter + " " + s.ejection + ": " + saved);
        // The damage model shown is the grain's, and the first grain's the sample's.
        if (mineral.value(4).toInt() != s.damageCode
            || (savedAnalyses() == 1 && lines.value(2).trimmed() != QString::number(s.damageCode)))
            return fail(QString("damage code %1 shown, saved %2 for the grain and %3 for the sample: ")
                            .arg(s.damageCode)
                            .arg(mineral.value(4), lines.value(2))
                        + saved);
        return true;
    }

    bool ejectionTyped = false;
    QString ejectionText; // as typed for the analysis on show
    int added = 0;
    // The Ft "Get Req from Ft" took for the analysis on show (empty: none,
    // or a length typed since).
    QString solvedFt;
    // The user typed the age of the analysis on show.
    bool ageTyped = false;
    // The field typed in key by key and not yet left.
    const QLineEdit *keyedField = nullptr;

    // The analysis was saved: the next one starts afresh.
    void nextAnalysis()
    {
        ejectionTyped = false;
        ejectionText.clear();
        solvedFt.clear();
        ageTyped = false;
    }

    // One user action: its kind, which field, list, box or button, and the
    // text or entry.
    enum Kind { Type, Pick, Box, MineralButton, Damage, FtToRadius, Tab, AddAnother, Ok, Keys };
    struct Action {
        Kind kind = Tab;
        int which = 0;
        int entry = 0;
        QString text;
        bool byKeys = true;
    };

    static const std::vector<std::pair<const char *, std::vector<QString>>> &values()
    {
        static const std::vector<std::pair<const char *, std::vector<QString>>> table = {
            {"U", {"10", "20", "35.5", "1.2e-3", "4e9", ""}},
            {"Th", {"5", "20", "60", ""}},
            {"Sm", {"100", "0", ""}},
            {"He", {"77361.8", "5000", "1e12", "2.5e-4", "3e8", ""}},
            {"length", {"50", "150", "0.75", "0.578", "40.5", "12"}},
            {"width", {"", "80", "60", "0", "100", "30"}},
            {"thickness", {"", "60", "45"}},
            {"age", {"30", "5.5", ""}},
            {"error", {"2.4", "0.5"}},
            {"ejection", {"15.5", "20", "21.5"}}};
        return table;
    }

    // An action from its step as the walk writes it ("type U \"35.5\"",
    // "pick geometry \"1T Fragment\" by wheel", "click mineral Zircon").
    static Action parse(const QString &step, const HeDialog &d)
    {
        const QRegularExpressionMatch m =
            QRegularExpression("^(\\w+)(?: ([\\w ]+?))?(?: \"([^\"]*)\")?(?: by (keys|wheel))?$").match(step);
        const QString verb = m.captured(1), what = m.captured(2), text = m.captured(3);
        Action a;
        a.byKeys = m.captured(4) != "wheel";
        if (verb == "type" || verb == "keys") {
            a.kind = verb == "type" ? Type : Keys;
            for (size_t k = 0; k < values().size(); ++k)
                if (what == values()[k].first)
                    a.which = int(k);
            a.text = text;
        } else if (step.startsWith("pick damage model ")) {
            a.kind = Damage;
            a.entry = d.RadDamcomboBox->findText(step.section(' ', 3, 3));
        } else if (verb == "pick") {
            a.kind = Pick;
            a.which = what == "U unit" ? 0 : what == "He unit" ? 1 : 2;
            const QComboBox *lists[3] = {d.UcomboBox, d.HecomboBox, d.SpherecomboBox};
            a.entry = lists[a.which]->findText(text);
        } else if (step.startsWith("click mineral ")) {
            a.kind = MineralButton;
            a.which = QStringList{"Apatite", "Zircon", "K-Ar/Ar", "Other"}.indexOf(step.section(' ', 2));
        } else if (step == "click \"Get Req from Ft\"") {
            a.kind = FtToRadius;
        } else if (verb == "click") {
            a.kind = Box;
            a.which = QStringList{"Calculate Age", "Resample age", "Resample error", "Ignore"}.indexOf(text);
        } else if (step == "Add another age") {
            a.kind = AddAnother;
        } else if (step == "OK") {
            a.kind = Ok;
        }
        return a;
    }

    Action randomAction(const HeDialog &d)
    {
        const int roll = below(100);
        Action a;
        if (roll < 40) {
            // A field typed and left, or typed key by key and left by the next action.
            a.kind = below(4) == 0 ? Keys : Type;
            a.which = below(10);
            a.text = oneOf(values()[size_t(a.which)].second);
        } else if (roll < 60) {
            a.kind = Pick;
            a.which = below(3);
            const QComboBox *lists[3] = {d.UcomboBox, d.HecomboBox, d.SpherecomboBox};
            a.entry = below(lists[a.which]->count());
            a.byKeys = below(2) == 0;
        } else if (roll < 70) {
            a.kind = Box;
            a.which = below(4);
        } else if (roll < 75) {
            a.kind = MineralButton;
            a.which = below(4);
        } else if (roll < 80) {
            // Damage models but G2015, whose dialog its own tests answer.
            const int entries[5] = {0, 1, 2, 3, 5};
            a.kind = Damage;
            a.entry = entries[below(5)];
            a.byKeys = below(2) == 0;
        } else if (roll < 85) {
            a.kind = FtToRadius;
        } else if (roll < 90) {
            a.kind = Tab;
        } else if (roll < 98) {
            a.kind = AddAnother;
        } else {
            a.kind = Ok;
        }
        return a;
    }

    // What the walk knows of a field the user typed.
    void noteTyped(int which, const QString &text)
    {
        ejectionTyped = ejectionTyped || which == 9;
        if (which == 9)
            ejectionText = text;
        if (which == 4)
            solvedFt.clear(); // a length typed is the user's
        if (which == 7)
            ageTyped = !text.isEmpty();
    }

    // Does the action on the sheet as the user would; false when the sheet
    // is done (OK) or a check failed. An action the sheet does not offer
    // now (a greyed field or button) is not done.
    bool perform(HeDialog &d, ScriptedPrompts &user, const Action &a)
    {
        QLineEdit *fields[10] = {d.UlineEdit,       d.ThlineEdit,      d.SmlineEdit,          d.HeNcclineEdit,
                                 d.HeLengthlineEdit, d.HeWidthlineEdit, d.HeThicknesslineEdit, d.HeAgelineEdit,
                                 d.HeAgeErrorlineEdit, d.HeEjectlineEdit};
        QAbstractButton *boxes[4] = {d.AgecheckBox, d.HeResamplecheckBox, d.HeResamplecheckBox_1, d.HeIgnorecheckBox};
        const char *boxNames[4] = {"Calculate Age", "Resample age", "Resample error", "Ignore"};
        QRadioButton *minerals[4] = {d.apatiteRadioButton, d.apatiteRadioButton_2, d.apatiteRadioButton_3,
                                     d.apatiteRadioButton_4};
        QComboBox *lists[3] = {d.UcomboBox, d.HecomboBox, d.SpherecomboBox};
        std::set<std::pair<int, int>> *pairs[3] = {&unitPairs, &heUnitPairs, &geometryPairs};
        const QString by = a.byKeys ? "keys" : "wheel";
        switch (a.kind) {
        case Type:
            if (!fields[a.which]->isEnabled())
                return true;
            steps << QString("type %1 \"%2\"").arg(values()[size_t(a.which)].first, a.text);
            typeOver(fields[a.which], a.text);
            noteTyped(a.which, a.text);
            break;
        case Keys: {
            if (!fields[a.which]->isEnabled())
                return true;
            steps << QString("keys %1 \"%2\"").arg(values()[size_t(a.which)].first, a.text);
            // Key by key, the field not left: nothing follows from the keys on the way.
            QLineEdit *field = fields[a.which];
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            // As the field is entered (the one left before has had its say).
            const QString length = d.HeLengthlineEdit->text(), age = d.HeAgelineEdit->text();
            if (a.text.isEmpty())
                QTest::keyClick(field, Qt::Key_Delete);
            for (const QChar c : a.text) {
                QTest::keyClicks(field, QString(c));
                if (field != d.HeLengthlineEdit && d.HeLengthlineEdit->text() != length)
                    return fail("length " + d.HeLengthlineEdit->text() + " solved from the half-typed \""
                                + field->text() + "\"");
                if (field != d.HeAgelineEdit && !d.HeAgelineEdit->text().isEmpty() && d.HeAgelineEdit->text() != age)
                    return fail("age " + d.HeAgelineEdit->text() + " worked out from the half-typed \"" + field->text()
                                + "\"");
            }
            noteTyped(a.which, a.text);
            keyedField = field;
            break;
        }
        case Pick:
            steps << QString("pick %1 \"%2\" by %3")
                         .arg(a.which == 0 ? "U unit" : a.which == 1 ? "He unit" : "geometry",
                              lists[a.which]->itemText(a.entry), by);
            pairs[a.which]->insert({lists[a.which]->currentIndex(), a.entry});
            pickEntry(lists[a.which], a.entry, a.byKeys);
            break;
        case Box:
            steps << QString("click \"%1\"").arg(boxNames[a.which]);
            clickBox(boxes[a.which]);
            break;
        case MineralButton:
            steps << "click mineral " + minerals[a.which]->text();
            QTest::mouseClick(minerals[a.which], Qt::LeftButton, {}, QPoint(8, minerals[a.which]->height() / 2));
            // No Ft sizes a K-Ar/Ar grain: it keeps the length shown.
            if (a.which == 2)
                solvedFt.clear();
            break;
        case Damage: {
            if (!d.RadDamcomboBox->isEnabled())
                return true;
            steps << QString("pick damage model %1 by %2").arg(d.RadDamcomboBox->itemText(a.entry), by);
            // Keys and wheel pass through G2015 on the way: its dialog is
            // cancelled as it opens, as the user who did not mean it does.
            QTimer cancelG2015;
            QObject::connect(&cancelG2015, &QTimer::timeout, [&d] {
                if (d.MyHeG2015Dialog && d.MyHeG2015Dialog->isVisible() && !d.MyHeG2015Dialog->OKed
                    && !d.MyHeG2015Dialog->CANCELLED)
                    d.MyHeG2015Dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
            });
            cancelG2015.start(0);
            // G2015's dialog has its own tests: Willett, past it, is taken
            // with End, and the wheel turns only between entries before it.
            if (a.entry == 5) {
                d.RadDamcomboBox->setFocus(Qt::TabFocusReason);
                QTest::keyClick(d.RadDamcomboBox, Qt::Key_End);
            } else {
                pickEntry(d.RadDamcomboBox, a.entry, a.byKeys || d.RadDamcomboBox->currentIndex() > 3);
            }
            break;
        }
        case FtToRadius: {
            if (!d.FttoReqcheckBox->isVisible())
                return true;
            steps << "click \"Get Req from Ft\"";
            const QString ft = d.HeLengthlineEdit->text();
            clickBox(d.FttoReqcheckBox);
            solvedFt = ft;
            break;
        }
        case Tab: {
            steps << "Tab";
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : &d;
            QTest::keyClick(focus, Qt::Key_Tab);
            break;
        }
        case AddAnother: {
            if (!d.SavepushButton->isEnabled() || added >= 20)
                return true;
            // The mouse press takes the focus from a field typed in, then the release clicks.
            steps << "Add another age";
            d.SavepushButton->setFocus(Qt::MouseFocusReason);
            if (!checkShown(d))
                return false;
            if (!d.SavepushButton->isEnabled())
                return true;
            const Shown shown = shownAnalysis(d);
            const int warnings = user.count("warning");
            d.SavepushButton->click();
            if (user.count("warning") == warnings) {
                ++added;
                nextAnalysis();
                if (!checkSaved(shown))
                    return false;
            }
            break;
        }
        case Ok: {
            QPushButton *okButton = d.buttonBox->button(QDialogButtonBox::Ok);
            if (!okButton->isEnabled())
                return true;
            steps << "OK";
            okButton->setFocus(Qt::MouseFocusReason);
            if (!checkShown(d))
                return false;
            if (!okButton->isEnabled())
                return true;
            const int warnings = user.count("warning");
            okButton->click();
            if (user.count("warning") == warnings && d.OKed) {
                // OK after "Add another age" with nothing typed adds none.
                bool typed = false;
                for (const QLineEdit *field : fields)
                    typed = typed || (field != d.HeEjectlineEdit && !field->text().isEmpty());
                if (typed || added == 0)
                    checkSaved(shownAnalysis(d));
                else if (savedAnalyses() != added)
                    fail(QString("OK with nothing typed saved %1 analyses for %2 added").arg(savedAnalyses()).arg(added));
                return false;
            }
            break;
        }
        }
        return checkShown(d);
    }
};

// Walks one sheet from a fresh start through the actions given, then (when
// `more` is above 0) through that many random ones or until OK, then
// reviews what it saved. The failure with the steps that led to it, or
// empty; *done gets the actions done.
QString walk(unsigned seed, const std::vector<Walker::Action> &given, int more,
             std::vector<Walker::Action> *done = nullptr, Walker *result = nullptr)
{
    ScratchWorkDir work;
    Walker walker(seed, work);
    resetHeliumGlobals();
    ScriptedPrompts user;
    user.acceptUnscriptedMessages = true;
    auto d = freshSheet();
    fillHeader(*d);
    if (!activate(d.get()))
        return "sheet not activated";
    walker.steps << QString("seed %1").arg(seed);
    std::vector<Walker::Action> actions = given;
    bool going = true;
    for (size_t k = 0; going && (k < actions.size() || int(k) < int(given.size()) + more); ++k) {
        if (k >= actions.size())
            actions.push_back(walker.randomAction(*d));
        going = walker.perform(*d, user, actions[k]) && walker.failure.isEmpty();
        if (done)
            done->assign(actions.begin(), actions.begin() + long(k) + 1);
    }
    if (walker.failure.isEmpty() && d->OKed) {
        // A review shows each analysis saved as saved, its own derived
        // values with it, and writes back what it read.
        const QByteArray saved = work.read("MCMCHE.txt");
        const int analyses = walker.added + 1;
        d.reset();
        auto review = std::make_unique<HeDialog>(nullptr, 0, analyses, 0, 1, true);
        review->show();
        walker.ejectionTyped = true; // each analysis shows the distance saved with it
        walker.ejectionText.clear();
        walker.solvedFt.clear();
        walker.ageTyped = true; // each analysis shows the age saved with it
        for (int k = 0; k < analyses && walker.failure.isEmpty(); ++k) {
            walker.steps << QString("review analysis %1").arg(k + 1);
            walker.checkShown(*review);
            if (k + 1 < analyses)
                review->SavepushButton->click();
        }
        review->buttonBox->button(QDialogButtonBox::Ok)->click();
        if (walker.failure.isEmpty() && work.read("MCMCHE.txt") != saved)
            walker.fail(user.messages().join("\n") + "\n" + "the review wrote back another file:\n" + QString::fromUtf8(work.read("MCMCHE.txt"))
                        + "\nfor\n" + QString::fromUtf8(saved));
    }
    if (result) {
        result->steps = walker.steps;
        result->unitPairs = walker.unitPairs;
        result->heUnitPairs = walker.heUnitPairs;
        result->geometryPairs = walker.geometryPairs;
    }
    return walker.failure;
}

// A walk through the steps as written, then its review.
QString replay(const QStringList &steps)
{
    const auto sheet = freshSheet();
    std::vector<Walker::Action> actions;
    for (const QString &step : steps)
        actions.push_back(Walker::parse(step, *sheet));
    return walk(0, actions, 0);
}

// The fewest of the actions that still fail: each left out in turn while
// the walk fails without it.
std::vector<Walker::Action> shrink(unsigned seed, std::vector<Walker::Action> actions, const QString &failure)
{
    // The same fault: its message up to the first value.
    const QString kind = failure.left(failure.indexOf(QRegularExpression("[0-9\"]")));
    for (size_t k = actions.size(); k-- > 0;) {
        std::vector<Walker::Action> fewer = actions;
        fewer.erase(fewer.begin() + long(k));
        if (walk(seed, fewer, 0).startsWith(kind))
            actions = fewer;
    }
    return actions;
}

} // namespace

class TestHeWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }

    // Walks that failed once, shrunk to the steps that showed the fault.
    void walkThatFailedOnce_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("a number with an exponent is no zoning flag") << QStringList{
            "type length \"50\"", "pick U unit \"atoms\" by keys", "type age \"30\"", "type error \"2.4\"",
            "type He \"77361.8\"", "type U \"20\"", "OK"};
        QTest::newRow("a whole grain reviewed after a fragment") << QStringList{
            "type length \"12\"", "type age \"30\"", "type error \"0.5\"", "pick geometry \"0T Fragment\" by keys",
            "Add another age", "type error \"0.5\"", "type age \"30\"", "type length \"12\"", "OK"};
        QTest::newRow("He of the grain past the file's bound") << QStringList{
            "type age \"30\"", "type error \"0.5\"", "type length \"40.5\"", "Add another age",
            "type error \"2.4\"", "type Th \"5\"", "pick U unit \"nmol\" by keys", "type He \"3e8\"",
            "type age \"5.5\"", "pick U unit \"ppm\" by keys", "OK"};
        QTest::newRow("a tiny content converted from atoms") << QStringList{"type age \"30\"", "type error \"0.5\"", "type length \"150\"", "Add another age",
            "pick He unit \"ncc\" by wheel", "type Th \"5\"", "pick U unit \"atoms\" by wheel", "pick geometry \"Infinite Slab\" by keys",
            "type age \"30\"", "type error \"0.5\"", "type length \"150\"", "OK"};
        QTest::newRow("a K-Ar/Ar grain is saved as the grain it is shown as") << QStringList{
            "type error \"2.4\"", "click mineral K-Ar/Ar", "pick geometry \"Sphere (2T)\" by keys",
            "type length \"50\"", "type thickness \"60\"", "type age \"30\"", "Add another age", "OK"};
        QTest::newRow("a zircon under Willett") << QStringList{
            "type age \"30\"", "type error \"2.4\"", "type U \"10\"", "type length \"50\"", "click mineral Zircon",
            "pick damage model Willett by keys", "click mineral Zircon", "OK"};
        QTest::newRow("a K-Ar/Ar grain picked after Calculate Age") << QStringList{
            "type Th \"20\"", "type He \"2.5e-4\"", "type length \"40.5\"", "click \"Calculate Age\"",
            "click mineral K-Ar/Ar"};
        QTest::newRow("the K-Ar/Ar grain after one of a typed distance") << QStringList{
            "type Th \"60\"", "type ejection \"15.5\"", "type error \"2.4\"", "type length \"50\"",
            "click mineral K-Ar/Ar", "type age \"30\"", "type He \"77361.8\"", "Add another age"};
        QTest::newRow("a prism's length solved from its Ft follows its width") << QStringList{
            "type U \"10\"", "type Th \"20\"", "type width \"80\"", "type thickness \"60\"",
            "type length \"0.578\"", "click \"Get Req from Ft\"", "type width \"100\"", "type age \"30\"",
            "type error \"2.4\"", "OK"};
        QTest::newRow("a sphere's solved length follows a width and thickness") << QStringList{
            "type U \"10\"", "type length \"0.578\"", "click \"Get Req from Ft\"", "type width \"80\"",
            "type thickness \"60\"", "type age \"30\"", "type error \"2.4\"", "OK"};
        QTest::newRow("a distance typed key by key moves the solved length once") << QStringList{
            "type width \"60\"", "type thickness \"45\"", "type length \"0.578\"", "click \"Get Req from Ft\"",
            "keys ejection \"21.5\"", "type age \"30\"", "type error \"2.4\"", "OK"};
        QTest::newRow("a width too thin for the solved Ft") << QStringList{
            "type width \"80\"", "type thickness \"60\"", "type length \"0.578\"", "click \"Get Req from Ft\"",
            "type width \"30\"", "type age \"30\"", "type error \"2.4\"", "OK", "type width \"80\"", "OK"};
        QTest::newRow("a worked-out age goes with its He") << QStringList{
            "type U \"20\"", "type Th \"5\"", "type He \"77361.8\"", "type length \"50\"",
            "click \"Calculate Age\"", "type He \"\"", "OK"};
        QTest::newRow("He typed key by key, then OK") << QStringList{
            "type U \"20\"", "type Th \"5\"", "type He \"5000\"", "type length \"50\"", "click \"Calculate Age\"",
            "keys He \"77361.8\"", "OK"};
        QTest::newRow("an error typed key by key into the next analysis, then OK") << QStringList{
            "type U \"20\"", "type Th \"5\"", "type He \"77361.8\"", "type length \"50\"", "type age \"30\"",
            "type error \"2.4\"", "Add another age", "keys error \"0.5\"", "OK"};
        QTest::newRow("an Ft left in the length field") << QStringList{
            "type error \"2.4\"", "type U \"1.2e-3\"", "pick U unit \"atoms\" by keys", "type length \"0.75\"",
            "type age \"5.5\"", "type width \"80\"", "OK"};
    }
    void walkThatFailedOnce()
    {
        QFETCH(QStringList, steps);
        const QString failure = replay(steps);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Seeded walks of up to 200 steps or to OK, in rows of ten seeds. A
    // failing walk is shrunk to the fewest actions that still fail, printed
    // as a case.
    void shownValuesFollowTheInputsOnShow_data()
    {
        QTest::addColumn<unsigned>("first");
        const unsigned seeds = 150, perRow = 10;
        for (unsigned first = 1; first <= seeds; first += perRow)
            QTest::addRow("seeds %u-%u", first, first + perRow - 1) << first;
    }
    void shownValuesFollowTheInputsOnShow()
    {
        QFETCH(unsigned, first);
        const int steps = 200;
        std::set<std::pair<int, int>> unitPairs, heUnitPairs, geometryPairs;
        int checked = 0;
        for (unsigned seed = first; seed < first + 10; ++seed) {
            ScratchWorkDir unused;
            Walker pairs(seed, unused);
            std::vector<Walker::Action> done;
            const QString failure = walk(seed, {}, steps, &done, &pairs);
            if (!failure.isEmpty()) {
                const QString shrunk = walk(seed, shrink(seed, done, failure), 0);
                fprintf(stderr, "%s\n", qPrintable(shrunk));
                QFAIL(qPrintable(failure.left(300)));
            }
            checked += int(pairs.steps.size());
            unitPairs.insert(pairs.unitPairs.begin(), pairs.unitPairs.end());
            heUnitPairs.insert(pairs.heUnitPairs.begin(), pairs.heUnitPairs.end());
            geometryPairs.insert(pairs.geometryPairs.begin(), pairs.geometryPairs.end());
        }
        QVERIFY2(checked > 800, qPrintable(QString("%1 steps checked").arg(checked)));
        // Most picks from one entry to another are walked in each row; every
        // one of them is walked by everyPickFromEveryEntry.
        QVERIFY2(unitPairs.size() + heUnitPairs.size() + geometryPairs.size() >= 50,
                 qPrintable(QString("%1 U, %2 He unit and %3 geometry pairs walked").arg(unitPairs.size())
                                .arg(heUnitPairs.size()).arg(geometryPairs.size())));
    }

    // Each entry of each unit and geometry list picked after each entry
    // (itself included) on a sheet holding a sized, dated grain, then OK and
    // the review: the walk's oracle after every step.
    void everyPickFromEveryEntry_data()
    {
        QTest::addColumn<QStringList>("steps");
        const auto sheet = freshSheet();
        const QComboBox *lists[3] = {sheet->UcomboBox, sheet->HecomboBox, sheet->SpherecomboBox};
        const char *names[3] = {"U unit", "He unit", "geometry"};
        const QStringList grain{"type length \"50\"", "type width \"80\"", "type U \"20\"", "type Th \"5\"",
                                "type He \"77361.8\"", "type age \"30\"", "type error \"2.4\""};
        for (int list = 0; list < 3; ++list)
            for (int from = 0; from < lists[list]->count(); ++from)
                for (int to = 0; to < lists[list]->count(); ++to) {
                    const QString a = lists[list]->itemText(from), b = lists[list]->itemText(to);
                    QTest::addRow("%s %s to %s", names[list], qPrintable(a), qPrintable(b))
                        << grain + QStringList{QString("pick %1 \"%2\" by keys").arg(names[list], a),
                                               QString("pick %1 \"%2\" by wheel").arg(names[list], b), "OK"};
                }
    }
    void everyPickFromEveryEntry()
    {
        QFETCH(QStringList, steps);
        const QString failure = replay(steps);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_MAIN(TestHeWalk)
#include "test_he_walk.moc"
