// Every Tessalyn dialog shows each label, button, check box and radio button
// text whole with the fonts of this platform, keeps apart the widgets its
// designer form kept apart, and has no button covering another (as "Modify
// for Rerun" covered OK in the post-run views). The parameter dialogs' rate
// fields, which the user cannot scroll, show the widest rate whole. Every
// number field keeps to the one number rule (number_field_check.h), and every
// push button answers a click where it is drawn and is reached by Tab.
#include <QtTest>

#include <functional>
#include <memory>

#include "../common/gui/button_answer_check.h"
#include "../common/gui/form_text_check.h"
#include "../common/gui/number_field_check.h"
#include "../common/gui/steady_buttons_check.h"
#include "axisdialog.h"
#include "componentdialogs.h"
#include "paramdialog_test_support.h"
#include "tessalynnormdialog.h"
#include "tessalynnormdialogs.h"
#include "tessalynskewdialog.h"
#include "tessalynskewdialogs.h"

using FormFactory = std::function<QDialog *(const WorkingDir &)>;
Q_DECLARE_METATYPE(FormFactory)

namespace {

QDialog *normalViewAfterRun(const WorkingDir &work)
{
    QFile::copy(QString(TEST_DATA_DIR) + "/mixture/normprevious_sampled.txt", work.path("normprevious.txt"));
    return new TessalynNormDialogS;
}

QDialog *skewViewAfterRun(const WorkingDir &work)
{
    writeSkewSamplerRewrite(work.path("skewprevious.txt"), {true, true, true, 100});
    return new TessalynSkewDialogS;
}

// The axis scales of a plot of ages against their numbers, from the axis
// file the plot window wrote.
QDialog *axisScales(const WorkingDir &work)
{
    QFile file(work.path("Axis.txt"));
    if (file.open(QIODevice::WriteOnly))
        file.write("0|0|120|20|\n2|0|100|20|\n");
    file.close();
    return new AxisDialog(nullptr, work.path("Axis.txt"));
}

const QStringList kNormalRates{"MuAccept", "LambdaAccept", "PiAccept", "DataPropSigma_3", "DataPropSigma_4",
                               "AlphaAccept"};
const QStringList kSkewRates = kNormalRates + QStringList{"NuAccept", "TrAccept"};

} // namespace

class TessalynFormTextTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }

    void everyTextShowsWhole_data()
    {
        QTest::addColumn<FormFactory>("make");
        QTest::addColumn<QString>("uiFile");
        QTest::newRow("normal mixture") << FormFactory([](const WorkingDir &) { return new TessalynNormDialog; })
                                        << "tessalynnormdialog.ui";
        QTest::newRow("normal post-run view") << FormFactory(normalViewAfterRun) << "tessalynnormdialogs.ui";
        QTest::newRow("skew mixture") << FormFactory([](const WorkingDir &) { return new TessalynSkewDialog; })
                                      << "tessalynskewdialog.ui";
        QTest::newRow("skew post-run view") << FormFactory(skewViewAfterRun) << "tessalynskewdialogs.ui";
        QTest::newRow("components to monitor")
            << FormFactory([](const WorkingDir &) { return new ComponentMonitorDialog(nullptr, 8, 1); })
            << "componentmonitordialog.ui";
        QTest::newRow("number of components")
            << FormFactory([](const WorkingDir &) { return new ComponentSelectDialog(nullptr, 8, 1); })
            << "componentselectdialog.ui";
    }

    void everyTextShowsWhole()
    {
        QFETCH(FormFactory, make);
        QFETCH(QString, uiFile);
        WorkingDir work;
        std::unique_ptr<QDialog> form(make(work));
        const QStringList faults =
            formcheck::formFaults(form.get(), QString(TEST_DATA_DIR) + "/../../src/mixture/" + uiFile);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Every number field shows what was typed, takes it within its bounds
    // or refuses it naming the field, the text and the bound.
    void everyNumberFieldKeepsToTheRule_data() { everyTextShowsWhole_data(); }

    void everyNumberFieldKeepsToTheRule()
    {
        QFETCH(FormFactory, make);
        WorkingDir work;
        std::unique_ptr<QDialog> form(make(work));
        const QStringList faults = numberfieldcheck::fieldFaults(form.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Each push button, as the dialog opens and on a 1280x800 screen, is the
    // widget under its centre, takes a mouse click there and is reached by Tab.
    void everyButtonAnswersWhereDrawn_data() { everyTextShowsWhole_data(); }

    void everyButtonAnswersWhereDrawn()
    {
        QFETCH(FormFactory, make);
        for (const QSize &size : {QSize(), QSize(1280, 800)}) {
            WorkingDir work;
            const QStringList faults = buttoncheck::buttonFaults([&] { return make(work); }, size);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        }
    }

    // Each dialog's buttons, and those of the axis scales its plot windows
    // open, stay where the dialog drew them as it opened while the user types
    // what it refuses and what it takes: the hint that says why OK is held
    // back comes, grows to many lines and goes without moving a button or
    // resizing the dialog. A click where OK or Cancel was drawn, after
    // typing, presses it.
    void buttonsStayWhereDrawnWhileTyping_data()
    {
        everyTextShowsWhole_data();
        QTest::newRow("axis scales") << FormFactory(axisScales) << QString();
    }

    void buttonsStayWhereDrawnWhileTyping()
    {
        QFETCH(FormFactory, make);
        WorkingDir work;
        const QString faults = steadycheck::faultsWhileTyping([&] { return make(work); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    // The samplers write rates with "%g": 6 significant digits, in fixed or
    // exponent notation; rates typed or loaded with more digits show too.
    void rateFieldsShowTheWidestRate_data()
    {
        QTest::addColumn<FormFactory>("make");
        QTest::addColumn<QStringList>("rates");
        QTest::newRow("normal mixture") << FormFactory([](const WorkingDir &) { return new TessalynNormDialog; })
                                        << kNormalRates;
        QTest::newRow("normal post-run view") << FormFactory(normalViewAfterRun) << kNormalRates;
        QTest::newRow("skew mixture") << FormFactory([](const WorkingDir &) { return new TessalynSkewDialog; })
                                      << kSkewRates;
        QTest::newRow("skew post-run view") << FormFactory(skewViewAfterRun) << kSkewRates;
    }

    void rateFieldsShowTheWidestRate()
    {
        QFETCH(FormFactory, make);
        QFETCH(QStringList, rates);
        WorkingDir work;
        std::unique_ptr<QDialog> form(make(work));
        form->show();
        QCoreApplication::processEvents();
        const QStringList widest{"0.1234567", QString::asprintf("%g", 0.000888888), QString::asprintf("%g", 8.88888e-5),
                                 QString::asprintf("%g", 0.444444)};
        const QStringList faults = formcheck::narrowFields(form.get(), rates, widest);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(TessalynFormTextTest)
#include "test_tessalyn_form_text.moc"
