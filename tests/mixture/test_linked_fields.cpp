// Linked fields of Tessalyn's run parameters (the normal and skew-t dialogs
// and their post-run views) keep what the user typed: a lower error-scale
// bound typed after the upper one leaves the upper one as typed and the file
// holds both; an upper bound typed below the lower one, or a sampled scale
// whose proposal scale would never move it, holds the button back naming
// the fields and their texts.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

#include "linked_pair_check.h"
#include "paramdialog_test_support.h"
#include "tessalynnormdialog.h"
#include "tessalynnormdialogs.h"
#include "tessalynskewdialog.h"
#include "tessalynskewdialogs.h"

namespace {

// One form under test: its widgets, the button that writes the file and the file.
struct OpenForm {
    std::unique_ptr<QWidget> window;
    SharedParamFields *fields = nullptr;
    QPushButton *write = nullptr;
    QString file;
};

template <class Dialog>
OpenForm openDialog(const QString &file)
{
    auto *d = new Dialog;
    d->CurrentFile = "/data/ages.txt";
    OpenForm form{std::unique_ptr<QWidget>(d), d, d->buttonBox->button(QDialogButtonBox::Ok), file};
    return form;
}

// A post-run view reads the file its dialog wrote with the defaults.
template <class Dialog, class View>
OpenForm openView(const QString &file)
{
    {
        Dialog d;
        d.CurrentFile = "/data/ages.txt";
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    auto *v = new View;
    return OpenForm{std::unique_ptr<QWidget>(v), v, v->modifyButton, file};
}

enum Form { Normal, NormalView, Skew, SkewView };

OpenForm openForm(Form form)
{
    switch (form) {
    case Normal:
        return openDialog<TessalynNormDialog>(MyPath + "normprevious.txt");
    case NormalView:
        return openView<TessalynNormDialog, TessalynNormDialogS>(MyPath + "normprevious.txt");
    case Skew:
        return openDialog<TessalynSkewDialog>(MyPath + "skewprevious.txt");
    case SkewView:
        return openView<TessalynSkewDialog, TessalynSkewDialogS>(MyPath + "skewprevious.txt");
    }
    return {};
}

// The error-scale line of the file: the skew-t file puts its prior and
// skewness lines first (the defaults: uniform prior, moderate skewness).
int errorScaleLine(Form form) { return form == Normal || form == NormalView ? 2 : 6; }

const char *const kFormNames[] = {"normal", "normal post-run view", "skew-t", "skew-t post-run view"};

const QString kMin = "Min scale factor for data errors", kMax = "Max scale factor for data errors";

}  // namespace

class LinkedFieldsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingDir> work;

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { work.reset(new WorkingDir); }
    void cleanup() { work.reset(); }

    // Every linked pair of every form: Max typed, then Min typed over its
    // text. A pair in order is written as typed; Max below Min is held back.
    void typedBoundsStayAsTyped_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("rangeLine");  // empty: held back
        for (int form = Normal; form <= SkewView; form++) {
            const QByteArray name = kFormNames[form];
            QTest::newRow(name + ", in order") << form << "3" << "2.5" << "2.5 3";
            QTest::newRow(name + ", Max below Min") << form << "2" << "2.5" << "";
        }
    }
    void typedBoundsStayAsTyped()
    {
        QFETCH(int, form);
        QFETCH(QString, max);
        QFETCH(QString, min);
        QFETCH(QString, rangeLine);
        OpenForm f = openForm(Form(form));
        QVERIFY(activate(f.window.get()));
        f.fields->AlphaPropSigma->setText("0.1");
        const QByteArray before = readText(f.file);

        typeOverAndLeave(f.fields->ErrorScaleMax, max);
        typeOverAndLeave(f.fields->ErrorScaleMin, min);
        QCOMPARE(f.fields->ErrorScaleMax->text(), max);
        QCOMPARE(f.fields->ErrorScaleMin->text(), min);

        if (rangeLine.isEmpty()) {
            QVERIFY(!f.write->isEnabled());
            const QString hint = heldBackHint(f.write);
            QVERIFY2(namesBoth(hint, kMax, max, kMin, min), qPrintable(hint));
            f.write->click();
            QCOMPARE(readText(f.file), before);
            return;
        }
        QVERIFY2(f.write->isEnabled(), qPrintable(heldBackHint(f.write)));
        f.write->click();
        const QStringList lines = fileLines(f.file);
        const int at = errorScaleLine(Form(form));
        QCOMPARE(lines.at(at), QString("-1.0"));
        QCOMPARE(lines.at(at + 1), rangeLine);
        QCOMPARE(lines.at(at + 2), QString("0.1 0"));
    }

    // A Max the user has not typed still follows a typed Min, which fixes
    // the scale: the file holds the one factor.
    void untypedMaxFollowsMin_data()
    {
        QTest::addColumn<int>("form");
        for (int form = Normal; form <= SkewView; form++)
            QTest::newRow(kFormNames[form]) << form;
    }
    void untypedMaxFollowsMin()
    {
        QFETCH(int, form);
        OpenForm f = openForm(Form(form));
        QVERIFY(activate(f.window.get()));
        typeOverAndLeave(f.fields->ErrorScaleMin, "2.5");
        QCOMPARE(f.fields->ErrorScaleMax->text(), QString("2.5"));
        QVERIFY2(f.write->isEnabled(), qPrintable(heldBackHint(f.write)));
        f.write->click();
        QCOMPARE(fileLines(f.file).at(errorScaleLine(Form(form))), QString("2.5"));
    }

    // Passing through Max with Tab (which selects its text) and leaving it
    // with Tab types nothing there: Max still follows a typed Min.
    void maxPassedByTabStillFollowsMin_data() { untypedMaxFollowsMin_data(); }
    void maxPassedByTabStillFollowsMin()
    {
        QFETCH(int, form);
        OpenForm f = openForm(Form(form));
        QVERIFY(activate(f.window.get()));
        f.fields->ErrorScaleMax->setText("3");
        f.fields->ErrorScaleMin->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.fields->ErrorScaleMin, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.fields->ErrorScaleMax);
        QCOMPARE(f.fields->ErrorScaleMax->selectedText(), QString("3"));
        QTest::keyClick(f.fields->ErrorScaleMax, Qt::Key_Tab);
        QCOMPARE(f.fields->ErrorScaleMax->text(), QString("3"));
        typeOverAndLeave(f.fields->ErrorScaleMin, "2.5");
        QCOMPARE(f.fields->ErrorScaleMax->text(), QString("2.5"));
        QVERIFY2(f.write->isEnabled(), qPrintable(heldBackHint(f.write)));
        f.write->click();
        QCOMPARE(fileLines(f.file).at(errorScaleLine(Form(form))), QString("2.5"));
    }

    // The samplers leave a move with a proposal scale of 0 alone: a scale
    // to be sampled between two bounds would never leave where it starts.
    void sampledScaleNeedsAProposal_data() { untypedMaxFollowsMin_data(); }
    void sampledScaleNeedsAProposal()
    {
        QFETCH(int, form);
        OpenForm f = openForm(Form(form));
        QVERIFY(activate(f.window.get()));
        f.fields->AlphaPropSigma->setText("0.0");
        const QByteArray before = readText(f.file);
        typeOverAndLeave(f.fields->ErrorScaleMin, "1");
        typeOverAndLeave(f.fields->ErrorScaleMax, "3");
        QVERIFY(!f.write->isEnabled());
        const QString hint = heldBackHint(f.write);
        QVERIFY2(hint.contains("Data error scale factor proposal scale \"0.0\""), qPrintable(hint));
        f.write->click();
        QCOMPARE(readText(f.file), before);
        // Tabbing onto Max selects it; leaving it for the proposal with a
        // click runs the scale's rules, and the keystrokes that follow still
        // go into the proposal, wherever the focus is.
        f.fields->ErrorScaleMax->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(f.fields->AlphaPropSigma, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "0.2");
        QCOMPARE(f.fields->AlphaPropSigma->text(), QString("0.2"));
        QCOMPARE(f.fields->Burnin->text(), QString("5000"));
        QVERIFY2(f.write->isEnabled(), qPrintable(heldBackHint(f.write)));
    }
};

QTEST_MAIN(LinkedFieldsTest)
#include "test_linked_fields.moc"
