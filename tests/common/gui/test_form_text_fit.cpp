// Fitting hand-placed forms to their texts: a widget too small for its text
// grows (away from the edge its text keeps to, where there is room), what it
// would cover moves along with its row or column, the form grows to hold it
// all, a text changed while the form is shown is fitted again from the
// designed geometry, and overlaps the form was designed with stay. A least
// size the window's code gives a widget holds too. The axis
// dialog, shared by both programs, is checked as every form is.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

#include "axisdialog.h"
#include "form_text_check.h"
#include "form_text_fit.h"

namespace {

const QString kLongText = "A label whose text is far longer than the room it was given";

// A dialog of fixed geometry, as uic builds one from a designer form.
struct HandForm
{
    std::unique_ptr<QDialog> form{new QDialog};

    HandForm() { form->resize(400, 300); }

    template <class W>
    W *add(const char *name, const QRect &rect, QWidget *parent = nullptr)
    {
        auto *w = new W(parent ? parent : form.get());
        w->setObjectName(name);
        w->setGeometry(rect);
        return w;
    }
    QLabel *label(const char *name, const QString &text, const QRect &rect, QWidget *parent = nullptr)
    {
        QLabel *l = add<QLabel>(name, rect, parent);
        l->setText(text);
        return l;
    }
    QLineEdit *edit(const char *name, const QRect &rect) { return add<QLineEdit>(name, rect); }
    int textWidth(const QWidget *w, const QString &text) const
    {
        return QFontMetrics(w->font()).horizontalAdvance(text);
    }
};

} // namespace

class FormTextFitTest : public QObject
{
    Q_OBJECT

private slots:
    void widenedLabelMovesItsRowAndColumnAlong()
    {
        HandForm f;
        QLabel *name = f.label("name", kLongText, QRect(10, 10, 80, 20));
        QLineEdit *field = f.edit("field", QRect(100, 10, 100, 22));
        QLineEdit *fieldBelow = f.edit("fieldBelow", QRect(100, 50, 100, 22));
        QLineEdit *rightOfField = f.edit("rightOfField", QRect(210, 10, 60, 22));
        QLabel *elsewhere = f.label("elsewhere", "Short", QRect(10, 100, 80, 30));
        fitFormToText(f.form.get());

        QVERIFY(name->width() >= f.textWidth(name, kLongText));
        QCOMPARE(name->pos(), QPoint(10, 10));
        // The field clears the label by the designed gap (kept within 6 to 12 pixels).
        QCOMPARE(field->x(), name->geometry().right() + 1 + 10);
        const int moved = field->x() - 100;
        QCOMPARE(fieldBelow->x(), 100 + moved);
        QCOMPARE(rightOfField->x(), 210 + moved);
        QCOMPARE(field->y(), 10);
        QCOMPARE(elsewhere->geometry(), QRect(10, 100, 80, 30));
        QCOMPARE(f.form->width(), 400 + moved);
        QVERIFY(formcheck::cutTexts(f.form.get()).isEmpty());
    }

    // A right-aligned label grows to the left while there is room there; at
    // the form's edge it grows to the right instead.
    void rightAlignedLabelGrowsLeftOnlyIntoRoom_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("growsLeft");
        QTest::newRow("room on the left") << 300 << true;
        QTest::newRow("at the form's edge") << 0 << false;
    }
    void rightAlignedLabelGrowsLeftOnlyIntoRoom()
    {
        QFETCH(int, x);
        QFETCH(bool, growsLeft);
        HandForm f;
        QLabel *l = f.label("caption", "Acceptance Rate", QRect(x, 10, 30, 20));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fitFormToText(f.form.get());
        QVERIFY(l->width() >= f.textWidth(l, "Acceptance Rate"));
        if (growsLeft)
            QCOMPARE(l->geometry().right(), x + 29);
        else
            QCOMPARE(l->x(), x);
    }

    // A big bold caption at the top grows downwards; the row below it moves
    // down as one.
    void tallerCaptionMovesTheRowBelow()
    {
        HandForm f;
        QLabel *caption = bigCaption(f, QRect(10, 0, 200, 12));
        QLabel *under = f.label("under", "Burn-in", QRect(10, 14, 100, 30));
        QLineEdit *beside = f.edit("beside", QRect(120, 14, 100, 30));
        fitFormToText(f.form.get());

        QVERIFY(caption->height() >= QFontMetrics(caption->font()).height());
        QVERIFY(under->y() > caption->geometry().bottom());
        QCOMPARE(beside->y(), under->y());
        QVERIFY(formcheck::cutTexts(f.form.get()).isEmpty());
    }

    // A horizontal line draws only along its middle: a caption growing into
    // the empty part of the line's widget leaves the line where it was.
    void lineIsInTheWayOnlyWhereItIsDrawn()
    {
        HandForm f;
        QLabel *caption = bigCaption(f, QRect(10, 30, 200, 12));
        auto *rule = f.add<QFrame>("rule", QRect(10, 40, 380, 30));
        rule->setFrameShape(QFrame::HLine);
        fitFormToText(f.form.get());
        QVERIFY(caption->geometry().bottom() >= 40);
        QCOMPARE(rule->geometry(), QRect(10, 40, 380, 30));
    }

    // Two labels drawn over each other by design (a two-line caption made
    // of two labels) stay so; nothing is pulled apart that was not apart.
    void designedOverlapsStay()
    {
        HandForm f;
        QLabel *first = f.label("first", "Enter the number of components to", QRect(50, 20, 100, 60));
        QLabel *second = f.label("second", "monitor during the model run", QRect(70, 40, 100, 60));
        fitFormToText(f.form.get());
        QCOMPARE(first->pos(), QPoint(50, 20));
        QCOMPARE(second->pos(), QPoint(70, 40));
        QVERIFY(f.form->width() > second->geometry().right());
    }

    // A button box touching a button by design, whose buttons need more room
    // than it was given, moves clear of the button instead of covering it.
    void buttonBoxClearsTheButtonBesideIt()
    {
        HandForm f;
        auto *modify = f.add<QPushButton>("modify", QRect(80, 250, 131, 32));
        modify->setText("Modify for Rerun");
        auto *box = f.add<QDialogButtonBox>("box", QRect(208, 250, 100, 32));
        box->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        const QString ui = writeUi(f);
        fitFormToText(f.form.get());
        f.form->show();

        QVERIFY(box->x() > modify->geometry().right());
        QVERIFY(box->width() >= box->minimumSizeHint().width());
        QVERIFY2(formcheck::coveredButtons(f.form.get(), ui).isEmpty(),
                 qPrintable(formcheck::coveredButtons(f.form.get(), ui).join('\n')));
    }

    // A group box grows to its title and to its widened children; what lies
    // beside it moves along.
    void groupBoxHoldsItsTitleAndChildren()
    {
        HandForm f;
        auto *group = f.add<QGroupBox>("group", QRect(10, 10, 60, 80));
        group->setTitle("Relative weighting on skewness");
        QLabel *inside = f.label("inside", kLongText, QRect(10, 30, 40, 20), group);
        QLineEdit *beside = f.edit("beside", QRect(80, 10, 60, 22));
        fitFormToText(f.form.get());

        QVERIFY(group->geometry().contains(inside->geometry().translated(group->pos())));
        QVERIFY(group->width() >= inside->geometry().right() + 1 + 10);
        QVERIFY(beside->x() > group->geometry().right());
        QVERIFY2(formcheck::cutTexts(f.form.get()).isEmpty(), qPrintable(formcheck::cutTexts(f.form.get()).join('\n')));
    }

    // A hand-placed widget holding a layout is given at least that layout's
    // minimum, so the widgets laid out in it are not squeezed.
    void layoutHolderGetsItsLayoutsMinimum()
    {
        HandForm f;
        auto *holder = f.add<QWidget>("holder", QRect(10, 10, 40, 10));
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel("Post-Burn-in", holder));
        row->addWidget(new QLabel("Thinning factor", holder));
        fitFormToText(f.form.get());
        QVERIFY(holder->width() >= holder->minimumSizeHint().width());
        QVERIFY(holder->height() >= holder->minimumSizeHint().height());
        f.form->show();
        QVERIFY(formcheck::cutTexts(f.form.get()).isEmpty());
    }

    // A text set while the form is shown is fitted too, each time from the
    // designed geometry: a shorter text puts the widgets back.
    void textChangedWhileShownIsFittedAgain()
    {
        HandForm f;
        QLabel *count = f.label("count", "No. of crystals = ", QRect(10, 10, 250, 30));
        QLineEdit *field = f.edit("field", QRect(270, 10, 60, 30));
        fitFormToText(f.form.get());
        f.form->show();
        const QRect designedField = field->geometry();
        QCOMPARE(designedField, QRect(270, 10, 60, 30));

        count->setText("No. of crystals = 1234567890 (of which 12 are rejected)");
        QCoreApplication::processEvents();
        QVERIFY(count->width() >= f.textWidth(count, count->text()));
        QVERIFY(field->x() > count->geometry().right());

        count->setText("No. of crystals = 3");
        QCoreApplication::processEvents();
        QCOMPARE(count->geometry(), QRect(10, 10, 250, 30));
        QCOMPARE(field->geometry(), designedField);
    }

    // A field the window's code gives a least width (the widest value it can
    // show) keeps it when the form is fitted on showing: the field beside it
    // moves along and the form grows to hold both. The check of such fields
    // tells one too narrow for its value.
    void leastWidthGivenByTheWindowIsKept()
    {
        HandForm f;
        QLineEdit *rate = f.edit("rate", QRect(300, 10, 60, 22));
        QLineEdit *beside = f.edit("beside", QRect(370, 10, 25, 22));
        fitFormToText(f.form.get());
        rate->setMinimumWidth(150);
        f.form->show();
        QCoreApplication::processEvents();

        QCOMPARE(rate->geometry(), QRect(300, 10, 150, 22));
        QVERIFY(beside->x() > rate->geometry().right());
        QVERIFY(f.form->rect().contains(beside->geometry()));
        const QString wide = "0.000888888";
        QVERIFY(formcheck::narrowFields(f.form.get(), {"rate"}, {wide}).isEmpty());
        QCOMPARE(formcheck::narrowFields(f.form.get(), {"beside"}, {wide}).size(), 1);
    }

    // A sheet's columns show their titles whole, also after the sheet
    // renames them; a column renamed to a short title gives its room back.
    void tableColumnsFollowTheirTitles()
    {
        HandForm f;
        auto *table = f.add<QTableWidget>("table", QRect(10, 10, 380, 200));
        table->setColumnCount(3);
        table->setHorizontalHeaderLabels({"Ns", "Ni/La-ICPMS age of the grain", "S1"});
        const int usual = table->horizontalHeader()->defaultSectionSize();
        fitFormToText(f.form.get());
        f.form->show();
        QCoreApplication::processEvents();
        QVERIFY2(formcheck::cutColumnTitles(f.form.get()).isEmpty(),
                 qPrintable(formcheck::cutColumnTitles(f.form.get()).join('\n')));
        QCOMPARE(table->columnWidth(0), usual);

        table->setHorizontalHeaderItem(1, new QTableWidgetItem("Ni"));
        table->setHorizontalHeaderItem(2, new QTableWidgetItem("Age error of the grain (Ma)"));
        QCoreApplication::processEvents();
        QCOMPARE(table->columnWidth(1), usual);
        QVERIFY2(formcheck::cutColumnTitles(f.form.get()).isEmpty(),
                 qPrintable(formcheck::cutColumnTitles(f.form.get()).join('\n')));
    }

    void axisDialogShowsEveryTextWhole()
    {
        bool enabled[4] = {true, true, false, true};
        AxisDialog d(nullptr, 1, enabled, 0, 100, 10, 0, 100, 10, 0, 200, 20, 0, 200, 20);
        d.show();
        QCoreApplication::processEvents();
        const QString ui = QString(TEST_DATA_DIR) + "/../../src/common/gui/axisdialog.ui";
        const QStringList faults =
            formcheck::cutTexts(&d) + formcheck::newOverlaps(&d, ui) + formcheck::coveredButtons(&d, ui);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

private:
    QLabel *bigCaption(HandForm &f, const QRect &rect)
    {
        QLabel *caption = f.label("caption", "RJ-MCMC chain", rect);
        QFont big = caption->font();
        big.setPointSize(16);
        big.setBold(true);
        caption->setFont(big);
        return caption;
    }

    // The hand form's geometry written as a designer form, for the checks
    // that compare against the designed geometry.
    QString writeUi(const HandForm &f)
    {
        QString xml = "<ui><widget class=\"QDialog\" name=\"form\">";
        for (const QWidget *w : f.form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            const QRect r = w->geometry();
            xml += QString("<widget class=\"%1\" name=\"%2\"><property name=\"geometry\"><rect><x>%3</x><y>%4</y>"
                           "<width>%5</width><height>%6</height></rect></property></widget>")
                       .arg(w->metaObject()->className(), w->objectName())
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height());
        }
        xml += "</widget></ui>";
        const QString path = dir.filePath("form.ui");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(xml.toUtf8());
        return path;
    }

    QTemporaryDir dir;
};

QTEST_MAIN(FormTextFitTest)
#include "test_form_text_fit.moc"
