// Input checks of the sample settings dialog: the two constraint boxes follow
// what the user typed, and OK and "Save data for reload" are enabled only
// when the fields a sample file needs hold acceptable numbers.

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "input_limits.h"
#include "linked_fields.h"
#include "ok_hint.h"
#include "samplesettingsdialog.h"
#include "user_prompts.h"
#include "ui_samplesettingsdialog.h"

namespace {

bool acceptable(const QLineEdit* edit)
{
    QString text = edit->text();
    int pos = 0;
    const QValidator* v = edit->validator();
    if (!v) {
        bool ok = false;
        text.toDouble(&ok);
        return ok;
    }
    return v->validate(text, pos) == QValidator::Acceptable;
}

bool filledAndAcceptable(const QLineEdit* edit) { return !edit->text().isEmpty() && acceptable(edit); }

// A temperature mean and its range (a width, whatever the mean's sign) span
// mean - range to mean + range, which lies within what a rock can have.
QString temperaturePairRefusal(const NamedField& mean, const NamedField& range)
{
    if (mean.first->text().trimmed().isEmpty() || range.first->text().trimmed().isEmpty()) return QString();
    const double T = linkedValue(mean.first), dT = linkedValue(range.first);
    if (TemperatureBoxReachesBelowZeroKelvin(T, dT))
        return pairRefusal(range, QObject::tr("about"), mean) +
               QObject::tr(" reaches below absolute zero (%1 °C)").arg(LOWEST_TEMPERATURE_C);
    if (TemperatureBoxReachesTooHot(T, dT))
        return pairRefusal(range, QObject::tr("about"), mean) +
               QObject::tr(" reaches above %1 °C").arg(HIGHEST_TEMPERATURE_C);
    return QString();
}

}  // namespace

// Unticking a constraint row would clear the values typed into it: the user
// is asked first, naming them; kept, the row stays ticked with its values.
bool ThermalHistorySDialog::mayClearConstraintRow(QCheckBox* row, const QList<NamedField>& fields)
{
    QStringList typed;
    for (const NamedField& f : fields)
        if (!f.first->text().trimmed().isEmpty()) typed << QStringLiteral("%1: %2").arg(f.second, f.first->text());
    if (typed.isEmpty()) return true;
    const QString question = tr("Unticking \"%1\" clears what is typed in its row:\n%2\n\nClear these values?")
                                 .arg(row->text(), typed.join('\n'));
    if (prompts().question(this, "Corvane", question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
        QMessageBox::Yes)
        return true;
    row->setChecked(true);
    return false;
}

void ThermalHistorySDialog::constrain()
{
    if (ui->ConstraincheckBox->isChecked()) {
        isConstrained = true;
        Ntime = PisConstrained ? 2 : 1;
    } else {
        if (!mayClearConstraintRow(ui->ConstraincheckBox, constraintRows().at(0))) return;
        if (isConstrained) --Ntime;
        if (Ntime < 0) Ntime = 0;
        if (PisConstrained) Ntime = 1;
        isConstrained = false;
        for (QLineEdit* e : {ui->TimeMinlineEdit, ui->TimeMaxlineEdit, ui->TempMinlineEdit, ui->TempMaxlineEdit})
            e->clear();
    }
    CHANGED = true;
}

void ThermalHistorySDialog::Pconstrain()
{
    if (ui->PTempConstraincheckBox->isChecked()) {
        PisConstrained = true;
        Ntime = isConstrained ? 2 : 1;
    } else {
        if (!mayClearConstraintRow(ui->PTempConstraincheckBox, constraintRows().at(1))) return;
        if (PisConstrained) Ntime = 0;
        if (isConstrained) Ntime = 1;
        PisConstrained = false;
        ui->PTempMinlineEdit->clear();
        ui->PTempMaxlineEdit->clear();
    }
    CHANGED = true;
}

// A constraint row left empty is no constraint, whichever handler looks: OK
// must not depend on whether a keystroke or a model choice ran last. A row
// typed in part is held by halfFilledRow.
void ThermalHistorySDialog::MytextChanged() { runInputCheck(false); }

void ThermalHistorySDialog::textChanged() { runInputCheck(true); }

void ThermalHistorySDialog::runInputCheck(bool capRanges)
{
    // An empty uncertainty is written as none (0.0); one typed is taken as shown.
    const bool kineticOk = ui->AnnealcomboBox->currentIndex() > 1
                           || (acceptable(ui->KinParlineEdit)
                               && (ui->KinParErrlineEdit->text().isEmpty() || acceptable(ui->KinParErrlineEdit)));

    // A time range past its mean would date the deposition after the
    // present. When the user types a mean below a range the program put
    // there, the range is offered the mean; a range typed, or a pair read
    // from the sample's file, is named at OK instead. A temperature range may
    // reach below 0 C: it stays as given.
    if (capRanges && typedByUser(ui->TimeMinlineEdit))
        proposeRangeWithinMean(ui->TimeMinlineEdit, ui->TimeMaxlineEdit);
    const QLineEdit* boxFields[] = {ui->TimeMinlineEdit, ui->TimeMaxlineEdit, ui->TempMinlineEdit, ui->TempMaxlineEdit};
    bool boxFilled = true;
    for (const QLineEdit* e : boxFields) boxFilled = boxFilled && filledAndAcceptable(e);
    if (boxFilled) {
        ui->ConstraincheckBox->setChecked(true);
        constrain();
    }
    bool boxOk = true;
    for (const QLineEdit* e : boxFields)
        boxOk = boxOk && (filledAndAcceptable(e) || e->text().isEmpty());

    const bool presentFilled = filledAndAcceptable(ui->PTempMinlineEdit) && filledAndAcceptable(ui->PTempMaxlineEdit);
    if (presentFilled) {
        ui->PTempConstraincheckBox->setChecked(true);
        Pconstrain();
    }
    const bool presentEmpty = ui->PTempMinlineEdit->text().isEmpty() && ui->PTempMaxlineEdit->text().isEmpty();
    const bool presentOk = presentFilled || presentEmpty;

    const bool lengthOk = acceptable(ui->InitialLengthlineEdit);
    const QString refused = refusedField();
    // A row typed in part holds both saves: the file would drop its values.
    const QString halfRow = halfFilledRow();
    // A refusal of a pair of fields (a range past its mean) holds OK too.
    const bool allOk = kineticOk && boxOk && presentOk && lengthOk && refused.isEmpty() && halfRow.isEmpty();

    // OK saves as "Save data for reload" does: neither writes a sample with
    // vitrinite data without the constraints its notice asked for.
    const bool vitriniteOk = vitriniteConstraintsMissing().isEmpty();
    okButton()->setEnabled(allOk && !LOCALINPUTDATA && vitriniteOk);
    showHeldBackHint(okButton(), okButton()->isEnabled() ? QString()
                                                         : okHeldBackBy(refused.isEmpty() ? halfRow : refused,
                                                                        kineticOk, boxOk, presentOk));
    ui->SavepushButton->setEnabled(allOk && vitriniteOk);
    if (NN_VR == 0) {
        // A box left empty is saved without its line; a value typed, into a
        // row left half filled or refused by its field, is never dropped by
        // a save.
        ui->SavepushButton->setEnabled(lengthOk && kineticOk && refused.isEmpty() && halfRow.isEmpty());
    }
    ui->SavepushButton->setToolTip(refused.isEmpty() ? halfRow : refused);
    CHANGED = true;
}

// Why OK is grey, in the form's words: a field it cannot take first, then
// what is still to fill in; a sample gathered from the data sheets is saved
// before it is used.
QString ThermalHistorySDialog::okHeldBackBy(const QString& refused, bool kineticOk, bool boxOk, bool presentOk) const
{
    if (!refused.isEmpty()) return refused;
    const QString toUse = tr("To use the sample settings");
    if (!kineticOk) return refusalFor(toUse, tr("enter the kinetic parameter"));
    if (!boxOk)
        return refusalFor(toUse, tr("fill in the %1's time and temperature, mean and range")
                                     .arg(ui->ConstraincheckBox->text()));
    if (!presentOk)
        return refusalFor(toUse, tr("fill in the %1 temperature, mean and range").arg(ui->PTempConstraincheckBox->text()));
    if (ui->InitialLengthlineEdit->text().isEmpty()) return refusalFor(toUse, tr("enter the initial track length"));
    const QString vitrinite = vitriniteConstraintsMissing();
    if (!vitrinite.isEmpty()) return vitrinite;
    return refusalFor(tr("To go on"), tr("save the sample with \"%1\" first").arg(ui->SavepushButton->text()));
}

// Vitrinite reflectance records the heating since the organic matter was
// deposited: its sample is saved with the stratigraphic age box (time and
// temperature) and the present-day temperature, as the notice shown before
// this dialog says, whether OK or "Save data for reload" saves it.
QString ThermalHistorySDialog::vitriniteConstraintsMissing() const
{
    if (NN_VR == 0) return QString();
    for (const QLineEdit* e : {ui->TimeMinlineEdit, ui->TimeMaxlineEdit, ui->TempMinlineEdit, ui->TempMaxlineEdit,
                               ui->PTempMinlineEdit, ui->PTempMaxlineEdit})
        if (e->text().trimmed().isEmpty())
            return refusalFor(tr("To save a sample with vitrinite data"),
                              tr("fill in the %1's time and temperature and the %2 temperature, each with its "
                                 "mean and range")
                                  .arg(ui->ConstraincheckBox->text(), ui->PTempConstraincheckBox->text()));
    return QString();
}

QList<QList<NamedField>> ThermalHistorySDialog::constraintRows() const
{
    const QString point = tr("Constrained point "), present = tr("Present day ");
    return {{{ui->TimeMinlineEdit, point + tr("time mean")},
             {ui->TimeMaxlineEdit, point + tr("time range")},
             {ui->TempMinlineEdit, point + tr("temperature mean")},
             {ui->TempMaxlineEdit, point + tr("temperature range")}},
            {{ui->PTempMinlineEdit, present + tr("temperature mean")},
             {ui->PTempMaxlineEdit, present + tr("temperature range")}}};
}

// A row typed in part, or ticked and left empty, asks for a constraint the
// sample file cannot hold: both saves wait for it, naming what is missing.
QString ThermalHistorySDialog::halfFilledRow() const
{
    const QList<QList<NamedField>> rows = constraintRows();
    const QCheckBox* boxes[] = {ui->ConstraincheckBox, ui->PTempConstraincheckBox};
    for (int r = 0; r < rows.size(); ++r) {
        QStringList missing;
        for (const NamedField& f : rows.at(r))
            if (f.first->text().trimmed().isEmpty()) missing << f.second;
        if (missing.isEmpty()) continue;
        if (missing.size() < rows.at(r).size())
            return refusalFor(tr("To save the sample"),
                              tr("fill in %1, or empty the row (a sample file keeps a whole row only)")
                                  .arg(missing.join(tr(", "))));
        if (boxes[r]->isChecked())
            return refusalFor(tr("To save the sample"),
                              tr("fill in %1, or untick \"%2\"").arg(missing.join(tr(", ")), boxes[r]->text()));
    }
    return QString();
}

QString ThermalHistorySDialog::refusedField() const
{
    const QList<QList<NamedField>> rows = constraintRows();
    QList<NamedField> fields = rows.at(0) + rows.at(1);
    fields << NamedField(ui->InitialLengthlineEdit, tr("Initial track length"));
    // The value is the model's only for the compositional models.
    if (ui->AnnealcomboBox->currentIndex() <= 1) {
        const QString kind = kineticCode >= 0 ? kineticBox(kineticCode)->text() : tr("Compositional Model");
        fields << NamedField(ui->KinParlineEdit, kineticCode >= 0 ? kind : kind + tr(" value"))
               << NamedField(ui->KinParErrlineEdit, kind + tr(" uncertainty"));
    }
    QString refused = firstFieldRefusal(fields, true);
    // The pairs as the run's reader takes them, whether typed or read from
    // the sample's file: a box dated after the present is the user's to
    // mend, never cut; a temperature and its range stay above absolute zero.
    if (refused.isEmpty()) refused = pastMeanRefusal(fields.at(1), fields.at(0));
    for (int mean = 2; refused.isEmpty() && mean < 6; mean += 2)
        refused = temperaturePairRefusal(fields.at(mean), fields.at(mean + 1));
    return refusalFor(tr("To use the sample settings"), refused);
}
