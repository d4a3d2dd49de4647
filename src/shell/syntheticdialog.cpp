#include "syntheticdialog.h"
#include "window_teardown.h"
#include "linked_fields.h"
#include "ok_hint.h"
#include "form_text_fit.h"

#include "detrital.h" // HeError, HePercentV, HeErrorV
#include "personal_validators.h"
#include "unsaved_input.h"

#include <QPushButton>

namespace {

// A field's value, or -1 when it holds none.
double givenValue(const QLineEdit *field)
{
    const QString text = field->text();
    if (text.isEmpty() || text == QLatin1String(" ")) return -1.0;
    return text.toFloat();
}

void resetRow(QLineEdit *percent, QLineEdit *absolute)
{
    percent->clear();
    absolute->clear();
    percent->setEnabled(true);
    absolute->setEnabled(true);
}

// A row's error is given one way: the row's other field empties when
// `edited` holds a value, unless the user typed that field too (then OK
// names both).
void keepOne(const QLineEdit *edited, QLineEdit *other)
{
    if (!edited->text().isEmpty()) proposeText(other, QString());
}

} // namespace

SynDataOptionsDialog::SynDataOptionsDialog(QWidget *parent) : AnsweredDialog(parent)
{
    setupUi(this);
    fitFormToText(this);
    colourLabel(label_8, QColor(104, 158, 255));
    colourLabel(label_10, QColor(104, 158, 255));
    colourLabel(label, QColor(9, 115, 255));
    HeErrorcheckBox->setChecked(false);
    VRErrorcheckBox->setChecked(false);
    connectAnswers(buttonBox);
    reserveOkHint(buttonBox->button(QDialogButtonBox::Ok));
    for (QLineEdit *field : {HePercentlineEdit, HeAbsErrorlineEdit, VRPercentlineEdit, VRAbsErrorlineEdit}) {
        field->clear();
        field->setEnabled(false);
    }
    VRPercentlineEdit->setValidator(new QPersonalDoubleValidator(0, 100, 2, VRPercentlineEdit));
    HePercentlineEdit->setValidator(new QPersonalDoubleValidator(0, 100, 2, HePercentlineEdit));
    VRAbsErrorlineEdit->setValidator(new QPersonalDoubleValidator(0, 1000, 2, VRAbsErrorlineEdit));
    HeAbsErrorlineEdit->setValidator(new QPersonalDoubleValidator(0, 1000, 2, HeAbsErrorlineEdit));
    connect(VRErrorcheckBox, &QCheckBox::pressed, this, &SynDataOptionsDialog::SetVR);
    connect(HeErrorcheckBox, &QCheckBox::pressed, this, &SynDataOptionsDialog::SetHe);
    connect(VRPercentlineEdit, &QLineEdit::editingFinished, this, &SynDataOptionsDialog::MytextChanged);
    connect(HePercentlineEdit, &QLineEdit::editingFinished, this, &SynDataOptionsDialog::MytextChanged);
    connect(VRAbsErrorlineEdit, &QLineEdit::editingFinished, this, &SynDataOptionsDialog::MytextChanged1);
    connect(HeAbsErrorlineEdit, &QLineEdit::editingFinished, this, &SynDataOptionsDialog::MytextChanged1);
    for (QLineEdit *field : {HePercentlineEdit, HeAbsErrorlineEdit, VRPercentlineEdit, VRAbsErrorlineEdit})
        connect(field, &QLineEdit::textChanged, this, &SynDataOptionsDialog::updateOkButton);
    unsaved_input::watch(this);
}

SynDataOptionsDialog::~SynDataOptionsDialog() { detachChildrenFrom(this); }

// OK stays grey while a field holds what it cannot take, and says which.
void SynDataOptionsDialog::updateOkButton()
{
    const std::pair<const QLineEdit *, QString> fields[] = {{HePercentlineEdit, tr("He/Ar % error")},
                                                            {HeAbsErrorlineEdit, tr("He/Ar absolute error")},
                                                            {VRPercentlineEdit, tr("VR % error")},
                                                            {VRAbsErrorlineEdit, tr("VR absolute error")}};
    QString refused;
    for (const auto &field : fields)
        if (refused.isEmpty() && !field.first->text().isEmpty())
            refused = numberFieldRefusal(field.first, field.second);
    for (int row = 0; row < 4 && refused.isEmpty(); row += 2)
        if (!fields[row].first->text().isEmpty() && !fields[row + 1].first->text().isEmpty())
            refused = pairRefusal(fields[row], tr("and"), fields[row + 1]) + tr(" are both given: keep one");
    holdBack(buttonBox->button(QDialogButtonBox::Ok), refused);
}

void SynDataOptionsDialog::SetVR()
{
    resetRow(VRPercentlineEdit, VRAbsErrorlineEdit);
}

void SynDataOptionsDialog::SetHe()
{
    resetRow(HePercentlineEdit, HeAbsErrorlineEdit);
}

void SynDataOptionsDialog::MytextChanged()
{
    keepOne(VRPercentlineEdit, VRAbsErrorlineEdit);
    keepOne(HePercentlineEdit, HeAbsErrorlineEdit);
}

void SynDataOptionsDialog::MytextChanged1()
{
    keepOne(VRAbsErrorlineEdit, VRPercentlineEdit);
    keepOne(HeAbsErrorlineEdit, HePercentlineEdit);
}

void takeSyntheticErrorSettings(const SynDataOptionsDialog &d)
{
    VRPercentV = givenValue(d.VRPercentlineEdit);
    VRErrorV = givenValue(d.VRAbsErrorlineEdit);
    HePercentV = givenValue(d.HePercentlineEdit);
    HeErrorV = givenValue(d.HeAbsErrorlineEdit);
    VRError = d.VRErrorcheckBox->isChecked() && (VRPercentV > 0 || VRErrorV > 0) ? 1 : 0;
    HeError = d.HeErrorcheckBox->isChecked() && (HePercentV > 0 || HeErrorV > 0) ? 1 : 0;
}
