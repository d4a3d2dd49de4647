// A form deleted while one of its fields has the keyboard: the field's
// focus-out comes as QWidget's destructor hides the form, after the form's
// own members are gone. A form that detaches its children first takes none.

#include <QtTest>

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

#include "window_teardown.h"

namespace {

int checksAfterTeardown = 0;

// A form whose field's focus-out runs a check of its own.
class CheckedForm : public QDialog
{
public:
    explicit CheckedForm(bool detach) : detachFirst(detach)
    {
        auto *layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
        layout->addWidget(new QLineEdit(this));
        connect(field, &QLineEdit::editingFinished, this, [this] { check(); });
    }
    ~CheckedForm() override
    {
        tornDown = true;
        if (detachFirst) detachChildrenFrom(this);
    }
    QLineEdit *field;

private:
    // The storage of the form outlives its destructor's body until QObject's
    // destructor ends, so reading the flag here is safe; a real form's check
    // reads its Ui or its lists, which are freed by then.
    void check()
    {
        if (tornDown) ++checksAfterTeardown;
    }
    bool detachFirst;
    bool tornDown = false;
};

} // namespace

class WindowTeardownTest : public QObject
{
    Q_OBJECT

private slots:
    void aFormDeletedWithAFieldInFocusRunsNoCheck_data()
    {
        QTest::addColumn<bool>("detach");
        QTest::addColumn<int>("checks");
        // Without the detachment the focus-out does reach the form being
        // deleted: the case the forms guard against.
        QTest::newRow("detached") << true << 0;
        QTest::newRow("left attached") << false << 1;
    }
    void aFormDeletedWithAFieldInFocusRunsNoCheck()
    {
        QFETCH(bool, detach);
        QFETCH(int, checks);
        checksAfterTeardown = 0;
        auto *form = new CheckedForm(detach);
        form->show();
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->field->setFocus();
        QTest::keyClicks(form->field, "12");
        QVERIFY(form->field->hasFocus());
        delete form;
        QCOMPARE(checksAfterTeardown, checks);
    }
};

QTEST_MAIN(WindowTeardownTest)
#include "test_window_teardown.moc"
