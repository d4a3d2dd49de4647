// Every pair of Corvane's form fields where one proposes a value to the
// other (a mean and its range, a rate and its tolerance, a percentage and an
// absolute error, a minimum and a maximum) keeps what the user typed: the
// field the rule writes into is typed first, then the field whose rule
// proposes, over its selected text. A pair that fits is kept (and written as
// typed); one that does not holds OK back, naming both fields and texts.
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../../src/shell/ui_syntheticdialog.h"
#include <QtTest>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "../sheets/he_test_support.h"
#include "he_grain.h"
#include "linked_pair_check.h"
#include "prior_file.h"
#include "run_state.h"
#include "samplesettings_test_support.h"
#include "syntheticdialog.h"
#include "thermalhistorypdialog.h"
#include "hediff.h"
#include "track_mcmc_fix.h"

namespace {

QString textOf(const QWidget *field)
{
    if (auto *box = qobject_cast<const QSpinBox *>(field))
        return box->findChild<QLineEdit *>()->text();
    return qobject_cast<const QLineEdit *>(field)->text();
}

QWidget *fieldNamed(QWidget *form, const QString &name)
{
    auto *field = form->findChild<QWidget *>(name);
    if (!field)
        qFatal("no field %s", qPrintable(name));
    return field;
}

QPushButton *okOf(QWidget *form)
{
    return form->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
}

// One linked pair: the form it is on, the field typed first (the one a
// rule writes into) and the one typed after it, as the hint names them.
struct PairCase {
    const char *row;
    std::function<std::unique_ptr<QWidget>(const QString &dir)> open;
    const char *first, *firstName, *firstText;
    const char *second, *secondName, *secondText;
    bool held;            // the pair does not fit: OK is held back
    const char *written;  // when OK writes the prior: the line of the pair
    bool okJudged = true; // false where OK waits for more than the pair
};

std::unique_ptr<QWidget> sampleSettings(const QString &)
{
    SampleArgs a;
    a.INPUTDATA = false;
    return a.make();
}

// The sample settings with the other half of the constraint row typed: a
// sample file keeps a row only whole.
std::unique_ptr<QWidget> sampleSettingsWithRowTemperatures(const QString &dir)
{
    std::unique_ptr<QWidget> d = sampleSettings(dir);
    typeOverAndLeave(d->findChild<QLineEdit *>("TempMinlineEdit"), "70");
    typeOverAndLeave(d->findChild<QLineEdit *>("TempMaxlineEdit"), "10");
    return d;
}

std::unique_ptr<QWidget> sampleSettingsWithRowTimes(const QString &dir)
{
    std::unique_ptr<QWidget> d = sampleSettings(dir);
    typeOverAndLeave(d->findChild<QLineEdit *>("TimeMinlineEdit"), "50");
    typeOverAndLeave(d->findChild<QLineEdit *>("TimeMaxlineEdit"), "10");
    return d;
}

std::unique_ptr<QWidget> prior(int dataFiles, const QString &dir)
{
    auto d = std::make_unique<ThermalHistoryPDialog>(nullptr, 0.0f, 100.0, dataFiles, false, dir);
    // The tolerance shows once the rate is edited.
    typeOverAndLeave(d->findChild<QLineEdit *>("MaxRateEdit"), "5");
    return d;
}

// The prior dialog on screen, with the tolerance its rate shows.
std::unique_ptr<QWidget> priorWithTolerance(const QString &dir)
{
    std::unique_ptr<QWidget> d = prior(1, dir);
    activate(d.get());
    typeOverAndLeave(d->findChild<QLineEdit *>("MaxRateEdit"), "5");
    if (!d->findChild<QLineEdit *>("lineEditdT")->isVisible())
        qFatal("the prior dialog shows no tolerance");
    return d;
}

std::unique_ptr<QWidget> synthetic(const QString &)
{
    auto d = std::make_unique<SynDataOptionsDialog>(nullptr);
    for (const char *box : {"HeErrorcheckBox", "VRErrorcheckBox"})
        QTest::mouseClick(d->findChild<QCheckBox *>(box), Qt::LeftButton);
    return d;
}

// A helium grain whose age the sheet calculated, offering an 8 % error.
std::unique_ptr<QWidget> calculatedHeliumAge(const QString &)
{
    resetHeliumGlobals();
    auto d = freshSheet();
    fillHeader(*d);
    type(*d, {"20", "10", "20", "30", "", "", "60", "", ""});
    d->AgecheckBox->click();
    if (d->HeAgeErrorlineEdit->text().isEmpty())
        qFatal("the sheet calculated no age");
    return d;
}

const QList<PairCase> &pairCases()
{
    static const QList<PairCase> cases = {
        {"sample settings, time range within its mean", sampleSettingsWithRowTemperatures, "TimeMaxlineEdit",
         "Constrained point time range", "30", "TimeMinlineEdit", "Constrained point time mean", "40", false, nullptr},
        {"sample settings, time range past its mean", sampleSettings, "TimeMaxlineEdit",
         "Constrained point time range", "60", "TimeMinlineEdit", "Constrained point time mean", "40", true, nullptr},
        // A temperature range may reach below 0 C (a cold surface), as the
        // run reads it, but not below absolute zero.
        {"sample settings, temperature range past its mean", sampleSettingsWithRowTimes, "TempMaxlineEdit",
         "Constrained point temperature range", "60", "TempMinlineEdit", "Constrained point temperature mean", "40",
         false, nullptr},
        {"sample settings, temperature range below absolute zero", sampleSettings, "TempMaxlineEdit",
         "Constrained point temperature range", "300", "TempMinlineEdit", "Constrained point temperature mean", "-40",
         true, nullptr},
        {"sample settings, present-day range past its mean", sampleSettings, "PTempMaxlineEdit",
         "Present day temperature range", "20", "PTempMinlineEdit", "Present day temperature mean", "15", false,
         nullptr},
        {"prior, general time range within its mean", [](const QString &dir) { return prior(1, dir); },
         "TimeMaxlineEdit", "General prior time range", "50", "TimeMinlineEdit", "General prior time mean", "100",
         false, "100 50 "},
        {"prior, general time range past its mean", [](const QString &dir) { return prior(1, dir); },
         "TimeMaxlineEdit", "General prior time range", "120", "TimeMinlineEdit", "General prior time mean", "100",
         true, nullptr},
        {"prior, tolerance kept when the rate changes", [](const QString &dir) { return prior(1, dir); },
         "lineEditdT", "Max dT allowed", "2.5", "MaxRateEdit", "Maximum rate", "8", false, " 8 0 2.5\n"},
        {"prior, offset range past its mean", [](const QString &dir) { return prior(2, dir); },
         "OffsetRangelineEdit", "Offset range", "8", "OffsetMeanlineEdit", "Offset mean", "5", true, nullptr},
        {"prior, present-day offset range past its mean", [](const QString &dir) { return prior(2, dir); },
         "POffsetRangelineEdit", "Present day offset range", "8", "POffsetMeanlineEdit", "Present day offset mean",
         "5", true, nullptr},
        {"synthetic errors, He/Ar percentage and absolute error", synthetic, "HeAbsErrorlineEdit",
         "He/Ar absolute error", "0.5", "HePercentlineEdit", "He/Ar % error", "5", true, nullptr},
        {"synthetic errors, VR absolute error and percentage", synthetic, "VRPercentlineEdit", "VR % error", "2",
         "VRAbsErrorlineEdit", "VR absolute error", "0.1", true, nullptr},
        {"helium sheet, age error kept when the age is calculated again", calculatedHeliumAge,
         "HeAgeErrorlineEdit", "He age error", "1.5", "UlineEdit", "U", "12", false, nullptr, false},
    };
    return cases;
}

// The follower is given a text by the program, as a file or a default gives it.
void setByProgram(QWidget *field, const QString &text)
{
    if (auto *box = qobject_cast<QSpinBox *>(field))
        box->setValue(text.toInt());
    else
        qobject_cast<QLineEdit *>(field)->setText(text);
}

bool isTextField(const QWidget *w)
{
    return (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)) && w->isEnabled()
           && w->isVisible() && !w->focusProxy();
}

// The text field before `field` in the tab order.
QWidget *textFieldBefore(QWidget *field)
{
    for (QWidget *w = field->previousInFocusChain(); w && w != field; w = w->previousInFocusChain())
        if (isTextField(w))
            return w;
    return nullptr;
}

// Presses Tab from the text field before `field` until the focus is on it;
// false when it never gets there.
bool tabOnto(QWidget *field)
{
    QWidget *from = textFieldBefore(field);
    if (!from)
        return false;
    from->setFocus(Qt::TabFocusReason);
    for (int presses = 0; presses < 12 && QApplication::focusWidget() != field; ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == field;
}

// A helium grain typed key by key, field after field: U, Th and Sm, He
// and its length.
std::unique_ptr<QWidget> heliumGrainByKeys(const QString &)
{
    resetHeliumGlobals();
    auto d = freshSheet();
    fillHeader(*d);
    activate(d.get());
    for (const auto &field : QList<QPair<QLineEdit *, QString>>{
             {d->UlineEdit, "3"}, {d->ThlineEdit, "6"}, {d->SmlineEdit, "60"}, {d->HeNcclineEdit, "5"},
             {d->HeLengthlineEdit, "60"}})
        typeOverAndLeave(field.first, field.second);
    if (d->HeEjectlineEdit->text() != "19.77")
        qFatal("the sheet proposed no distance for 3/6/60: %s", qPrintable(d->HeEjectlineEdit->text()));
    return d;
}

// A linked pair walked by Tab alone: the follower is reached with Tab and
// left with Tab, nothing typed, and then its source is typed. The follower
// still takes the program's proposal.
struct TabWalkCase {
    const char *row;
    std::function<std::unique_ptr<QWidget>(const QString &dir)> open;
    const char *follower;
    const char *programText;  // given to the follower before the walk (nullptr: as the form has it)
    const char *source;
    const char *sourceProgramText;  // given to the source before the walk (nullptr: as the form has it)
    const char *sourceText;
    std::function<QString()> proposal;  // what the follower then shows
};

std::function<QString()> shows(const char *text)
{
    return [text] { return QString(text); };
}

const QList<TabWalkCase> &tabWalkCases()
{
    static const QList<TabWalkCase> cases = {
        {"sample settings, time range follows its mean", sampleSettings, "TimeMaxlineEdit", "60", "TimeMinlineEdit",
         "80", "40", shows("40")},
        // A temperature range is a width that may reach below 0 C: it stays.
        {"sample settings, temperature range stays past its mean", sampleSettings, "TempMaxlineEdit", "60",
         "TempMinlineEdit", "80", "40", shows("60")},
        {"sample settings, present-day range stays past its mean", sampleSettings, "PTempMaxlineEdit", "20",
         "PTempMinlineEdit", "25", "15", shows("20")},
        {"prior, general time range follows its mean", [](const QString &dir) { return prior(1, dir); },
         "TimeMaxlineEdit", "120", "TimeMinlineEdit", "200", "100", shows("100")},
        {"prior, offset range follows its mean", [](const QString &dir) { return prior(2, dir); },
         "OffsetRangelineEdit", "8", "OffsetMeanlineEdit", "10", "5", shows("5")},
        {"prior, present-day offset range follows its mean", [](const QString &dir) { return prior(2, dir); },
         "POffsetRangelineEdit", "8", "POffsetMeanlineEdit", "10", "5", shows("5")},
        {"prior, tolerance follows the rate", priorWithTolerance, "lineEditdT", "2.5", "MaxRateEdit", nullptr, "8",
         shows("0.0")},
        {"synthetic errors, He/Ar absolute error gives way to the percentage", synthetic, "HeAbsErrorlineEdit", "0.5",
         "HePercentlineEdit", nullptr, "5", shows("")},
        {"synthetic errors, VR percentage gives way to the absolute error", synthetic, "VRPercentlineEdit", "2",
         "VRAbsErrorlineEdit", nullptr, "0.1", shows("")},
        {"helium sheet, age error follows the recalculated age", calculatedHeliumAge, "HeAgeErrorlineEdit", nullptr,
         "UlineEdit", nullptr, "12",
         [] { return he_grain::offeredErrorText(0.08 * Calc_Age(12.0f, 20.0f, 20.0f, 30.0f)); }},
        // 3/6/600 gives 18.01 um; the 19.77 of 3/6/60 stayed.
        {"helium sheet, ejection distance follows the contents", heliumGrainByKeys, "HeEjectlineEdit", nullptr,
         "SmlineEdit", nullptr, "600", shows("18.01")},
    };
    return cases;
}

}  // namespace

class CorvaneLinkedFieldsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScratchWorkDir> work;

private slots:
    void initTestCase() { useProgramLocale(); }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        work = std::make_unique<ScratchWorkDir>();
        // The prior dialog's defaults for a run of samples at one height.
        Gradient = RateTolerance = 0;
        NTIME_MIN = FixPresTemp = ElevationDiff = ElevationDiffModel = 1;
        DeltaT = -1;
    }
    void cleanup()
    {
        work.reset();
        dir.reset();
    }

    void typedPairStaysAsTyped_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < pairCases().size(); i++)
            QTest::newRow(pairCases().at(i).row) << i;
    }
    void typedPairStaysAsTyped()
    {
        QFETCH(int, index);
        const PairCase &c = pairCases().at(index);
        std::unique_ptr<QWidget> form = c.open(dir->path());
        QVERIFY(activate(form.get()));
        QWidget *first = fieldNamed(form.get(), c.first), *second = fieldNamed(form.get(), c.second);

        typeOverAndLeave(first, c.firstText);
        typeOverAndLeave(second, c.secondText);
        QCOMPARE(textOf(first), QString(c.firstText));
        QCOMPARE(textOf(second), QString(c.secondText));

        if (!c.okJudged)
            return;
        QPushButton *ok = okOf(form.get());
        const QString hint = heldBackHint(ok);
        if (c.held) {
            QVERIFY(!ok->isEnabled());
            QVERIFY2(namesBoth(hint, c.firstName, c.firstText, c.secondName, c.secondText), qPrintable(hint));
            return;
        }
        QVERIFY2(ok->isEnabled(), qPrintable(hint));
        if (!c.written)
            return;
        QTest::mouseClick(ok, Qt::LeftButton);
        QFile file(dir->path() + "/MTdata.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(c.written), qPrintable(text));
        QCOMPARE(textOf(first), QString(c.firstText));
    }

    // Tab onto a field selects its text and Tab leaves it: that is no
    // typing, so the field still takes what its source proposes.
    void pairPassedByTabStillFollows_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < tabWalkCases().size(); i++)
            QTest::newRow(tabWalkCases().at(i).row) << i;
    }
    void pairPassedByTabStillFollows()
    {
        QFETCH(int, index);
        const TabWalkCase &c = tabWalkCases().at(index);
        std::unique_ptr<QWidget> form = c.open(dir->path());
        QVERIFY(activate(form.get()));
        QWidget *follower = fieldNamed(form.get(), c.follower), *source = fieldNamed(form.get(), c.source);
        if (c.sourceProgramText)
            setByProgram(source, c.sourceProgramText);
        if (c.programText)
            setByProgram(follower, c.programText);
        const QString before = textOf(follower);

        QVERIFY(tabOnto(follower));
        // Tab selects the text: selecting is no typing.
        const auto *edit = qobject_cast<QLineEdit *>(follower) ? qobject_cast<QLineEdit *>(follower)
                                                               : follower->findChild<QLineEdit *>();
        QCOMPARE(edit->selectedText(), before);
        QTest::keyClick(follower, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != follower);
        QCOMPARE(textOf(follower), before);

        typeOverAndLeave(source, c.sourceText);
        QCOMPARE(textOf(source), QString(c.sourceText));
        QCOMPARE(textOf(follower), c.proposal());
    }
};

QTEST_MAIN(CorvaneLinkedFieldsTest)
#include "test_corvane_linked_fields.moc"
