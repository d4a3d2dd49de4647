// The helium sheet's derived quantities and model choices: the grain's
// ejection distance, mass, equivalent radius, uncorrected age (through the
// engine's age equation) and Ft-corrected age; the radius for a typed Ft;
// the diffusion defaults of each mineral and damage model; and the links to
// the G2015 parameter dialog and the zoned-grain sheet.

#include "hedialog.h"
#include "linked_fields.h"

#include "he_grain.h"
#include "he_parents.h"
#include "hediff.h" // Calc_Age
#include "heg2015dialog.h"
#include "hezoneddialog.h"
#include "sheet_table.h"
#include "shell_globals.h"

#include <QApplication>
#include "sheet_table.h"

#include <QPushButton>

namespace {

const double MolarVolume = 22413.6; // cc per mole
const double Avogadro = 6.022e23;
// Molar masses (g/mol) of the elements whose amounts the U, Th and Sm fields hold.
const double MolarMass[3] = {he_parents::kMolarU, he_parents::kMolarTh, he_parents::kMolarSm};
const float PotassiumJFactor = 9.54f;

using sheet::general;

void setColouredText(QLabel *label, const QString &text, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setText(text);
}

} // namespace

void HeDialog::GetHeAge()
{
    // A field rewritten here (its selection goes) must not start a second
    // calculation from its rounded text.
    if (computingAge)
        return;
    computingAge = true;
    computeAge();
    computingAge = false;
}

void HeDialog::computeAge()
{
    double L = HeLengthlineEdit->text().toDouble();
    double H = HeThicknesslineEdit->text().toDouble();
    double W = HeWidthlineEdit->text().toDouble();
    if (L == 0.0 && H == 0.0 && W == 0.0)
        return;
    float content[3] = {UlineEdit->text().toFloat(), ThlineEdit->text().toFloat(), SmlineEdit->text().toFloat()};
    float &U = content[0], &Th = content[1], &Sm = content[2];
    float He = HeNcclineEdit->text().toFloat();
    if ((He == 0 && U == 0 && Th == 0 && Sm == 0) || (U == 0 && Th == 0)) {
        if (AgeDown) {
            AgeDown = false;
            AgecheckBox->setChecked(false);
        }
        return;
    }

    if (!ejectionKept()) {
        alpha_eject = he_grain::ejectionDistance(U, Th, Sm, MyMineral);
        if (MyMineral == he_grain::PotassiumBearing)
            alpha_eject = PotassiumJFactor;
        showEjection();
    }
    if (L > 0.0 && L < 2.0)
        return; // the length field holds an Ft value

    StoreHecomboBoxIndex = HecomboBox->currentIndex();
    if (He > 0 && (StoreHecomboBoxIndex == 2 || StoreHecomboBoxIndex == 3)) {
        He = float(He * MolarVolume);
        HecomboBox->setCurrentIndex(StoreHecomboBoxIndex == 2 ? 0 : 1);
        HeNcclineEdit->setText(QString::number(He, 'f', 3));
    }

    const double density = he_grain::density(MyMineral);
    const auto showMass = [this](const QString &shape, double grams) {
        Mass->setText(tr("Mass for %1 grain : ").arg(shape) + general(grams * 1000.0) + tr(" mg"));
        Mass->show();
    };
    double mass = -1.0;
    double radius = L;
    if (L > 0 && H > 0 && W > 0) {
        mass = density * H * W * L * 1000 * 1e-18;
        Mass->setText(tr("Mass for parallelapiped grain : ") + general(mass * 1000.0) + tr(" mg"));
    }
    if (H <= 0)
        H = W;
    if (W == 0) {
        if (mass < 0) {
            mass = density * 4.188666666666666 * L * L * L * 1000 * 1e-18;
            showMass(tr("spherical"), mass);
        }
    } else if (W > 0) {
        if (mass < 0) {
            mass = density * L * W * H * 1000 * 1e-18;
            showMass(tr("parallelapiped"), mass);
        }
        radius = L = he_grain::blockRadius(L, W, H);
    } else {
        W = -W;
        if (mass < 0) {
            mass = density * W * 3.1415 * W * H * 1000 * 1e-18;
            showMass(tr("cylindrical"), mass);
        }
        radius = L = he_grain::cylinderRadius(L, W);
    }
    EqRadius = he_grain::roundedRadius(radius);
    showRadius(EqRadius);
    if (mass > 0) {
        const bool sphere = SpherecomboBox->currentIndex() == 0;
        ZonedcheckBox->setEnabled(sphere);
        ZonedcheckBox->setCheckable(sphere);
    }
    if (He == 0) {
        if (AgeDown) {
            AgeDown = false;
            AgecheckBox->setChecked(false);
        }
        return;
    }
    if (!AgeDown || mass <= 0)
        return;

    // Amounts in moles or atoms become contents in ppm of the grain's mass.
    const int parentUnit = UcomboBox->currentIndex();
    if (parentUnit == 1 || parentUnit == 2) {
        for (int i = 0; i < 3; ++i)
            content[i] = parentUnit == 2 ? float(content[i] * 1e6 / Avogadro * MolarMass[i] / mass)
                                         : float(content[i] * 1e-9 * MolarMass[i] / mass * 1e6);
        UcomboBox->setCurrentIndex(0);
        label_10->setText(tr("Th (ppm)"));
        label_21->setText(tr("Sm (ppm)"));
        UlineEdit->setText(general(U));
        ThlineEdit->setText(general(Th));
        SmlineEdit->setText(general(Sm));
    }
    const int heUnit = HecomboBox->currentIndex();
    if (heUnit == 4 || heUnit == 1) {
        He = heUnit == 4 ? float(He / (Avogadro * 1e-9 / MolarVolume) / mass) : float(He / mass);
        HecomboBox->setCurrentIndex(0);
        HeNcclineEdit->setText(general(He));
    } else {
        mass = 1.0;
    }

    if (U > 0 && Th > 0 && !ejectionKept()) {
        alpha_eject = he_grain::ejectionDistance(U, Th, Sm, MyMineral);
        showEjection();
        if ((L > 0 && L < 2) || (Ft_store > 0 && Ft_store < 2 && W > 0))
            FttosReq();
    }
    if (He > 0 && U > 0 && Th > 0 && mass > 0) {
        Mass->show();
        const double age = Calc_Age(U, Th, He, Sm);
        HeAgelineEdit->setText(QString::number(age, 'f', 2));
        HeAgelineEdit->setModified(true);
        const double ft = he_grain::sphereFt(HeEjectlineEdit->text().toDouble(), EqRadius);
        setColouredText(label_HeCorr, QString::number(age / ft, 'f', 2), Qt::blue);
        setColouredText(label_FtCorr, QString::number(ft, 'f', 4), Qt::red);
        // An 8 % error is offered; one the user typed stays.
        proposeText(HeAgeErrorlineEdit, QString::number(0.08 * age, 'f', 3));
        textChanged();
    }
}

// A distance the user typed, or one a saved analysis holds, stays: the
// contents weigh a new one only for a grain whose distance nobody gave.
bool &HeDialog::ejectionKept()
{
    return HeEjectionEntered[std::max(0, std::min<int>(NHe, MaxAnalyses))];
}

// The length field holds the sphere's Ft: the radius that gives it replaces it.
void HeDialog::FttosReq()
{
    if (Ft_store < 0)
        Ft_store = HeLengthlineEdit->text().toFloat();
    const double x = he_grain::ejectionRatioForFt(Ft_store);
    EqRadius = he_grain::roundedRadius(alpha_eject / x);
    FttoReqcheckBox->hide();
    HeLengthlineEdit->setText(general(EqRadius));
    showRadius(EqRadius);
}

// ---- Mineral and damage model --------------------------------------------------------------------

void HeDialog::Mineral()
{
    int model = RadDamcomboBox->currentIndex();
    if (model == 0) {
        DolineEdit->setEnabled(true);
        ActEnlineEdit->setEnabled(true);
    }
    const auto defaults = [this](const char *energy, const char *frequency) {
        ActEnlineEdit->setText(QLatin1String(energy));
        DolineEdit->setText(QLatin1String(frequency));
    };
    // The checked button names the mineral, whatever the geometry.
    if (apatiteRadioButton->isChecked()) {
        MyMineral = he_grain::Apatite;
        if (model == 3) {
            RadDamcomboBox->setCurrentIndex(0);
            model = 0;
        }
        switch (model) {
        case 0: defaults("138000", "0.005"); break;
        case 1: defaults("109200", "2.0e-7"); break;
        case 2:
        case 5: defaults("122300", "6.0714e-5"); break;
        default: break; // G2015: the values of its dialog
        }
        label_18->setText(tr("He ejection (microns)"));
        showEjection();
    } else if (apatiteRadioButton_2->isChecked()) {
        MyMineral = he_grain::Zircon;
        if (model == 1 || model == 2) {
            RadDamcomboBox->setCurrentIndex(3);
            model = 3;
        }
        if (model == 3)
            defaults("165000", "19.3188");
        else
            defaults("169000", "4.6e-5");
        SpherecomboBox->setCurrentIndex(0);
        label_18->setText(tr("He ejection (microns)"));
        showEjection();
    } else if (apatiteRadioButton_3->isChecked()) {
        RadDamcomboBox->setCurrentIndex(0);
        SpherecomboBox->setCurrentIndex(1);
        MyMineral = he_grain::PotassiumBearing;
        DolineEdit->setEnabled(true);
        ActEnlineEdit->setEnabled(true);
        defaults("217568", "4.0e-6");
        HeEjectlineEdit->setText(QStringLiteral("9.54"));
        label_18->setText(tr("J-Factor 9.54 for K_Ar"));
    } else if (apatiteRadioButton_4->isChecked()) {
        RadDamcomboBox->setCurrentIndex(0);
        MyMineral = he_grain::OtherMineral;
        SpherecomboBox->setCurrentIndex(0);
        for (QLineEdit *field : {DolineEdit, ActEnlineEdit, HeEjectlineEdit})
            field->setEnabled(true);
        HeEjectlineEdit->setText(QStringLiteral("0.0"));
        label_18->setText(tr("He ejection (microns)"));
    }
    Alpha = RadDamcomboBox->currentIndex();
    GetHeAge();
}

void HeDialog::setMineralButton(int mineral)
{
    QRadioButton *buttons[4] = {apatiteRadioButton, apatiteRadioButton_2, apatiteRadioButton_3, apatiteRadioButton_4};
    if (mineral >= 1 && mineral <= 4)
        buttons[mineral - 1]->setChecked(true);
}

// Waits for the user's answer in the G2015 dialog; false when the program
// is closing.
bool HeDialog::waitForG2015()
{
    HeG2015Dialog *d = MyHeG2015Dialog;
    d->show();
    d->raise();
    d->activateWindow();
    while (!d->OKed && !d->CANCELLED && !QUITALL)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !QUITALL;
}

void HeDialog::MyRadDam(int index)
{
    const QString radius = general(EqRadius);
    if (index == 0) {
        DolineEdit->setEnabled(true);
        ActEnlineEdit->setEnabled(true);
    }
    Alpha = index;
    if (Alpha != 0 && (MyMineral == he_grain::Apatite || MyMineral == he_grain::Zircon)) {
        eUcheckBox->setCheckable(true);
        ActEnlineEdit->setEnabled(false);
        DolineEdit->setEnabled(false);
        MyMineral = Alpha == 3 ? he_grain::Zircon : he_grain::Apatite;
        setMineralButton(MyMineral);
        if (Alpha == 4) {
            SpherecomboBox->setCurrentIndex(0);
            delete MyHeG2015Dialog;
            MyHeG2015Dialog = new HeG2015Dialog(this, radius);
            if (!waitForG2015())
                return;
            const bool cancelled = MyHeG2015Dialog->CANCELLED;
            if (!cancelled) {
                eUcheckBox->setCheckable(false);
                eUlineEdit->setEnabled(false);
            }
            MyHeG2015Dialog->hide();
            show();
            raise();
            activateWindow();
            if (cancelled) {
                RadDamcomboBox->setCurrentIndex(0);
                MyMineral = he_grain::Apatite;
                Alpha = 0;
                apatiteRadioButton->setChecked(true);
            } else {
                ActEnlineEdit->setEnabled(true);
                DolineEdit->setEnabled(true);
                DolineEdit->setText(MyHeG2015Dialog->DxlineEdit->text());
                ActEnlineEdit->setText(MyHeG2015Dialog->ExlineEdit->text());
            }
            MyHeG2015Dialog->CANCELLED = false;
        }
    } else {
        for (QLineEdit *field : {DolineEdit, ActEnlineEdit, HeEjectlineEdit})
            field->setEnabled(true);
        eUcheckBox->setCheckable(false);
        eUlineEdit->setEnabled(false);
    }
    Mineral();
}

// ---- Zoned grain ---------------------------------------------------------------------------------

bool HeDialog::waitForZoning()
{
    HeZonedDialog *d = MyHeZonedDialog;
    d->show();
    d->raise();
    d->activateWindow();
    while (!d->OKed && !d->CANCELLED && !d->NODATA && !d->ReturnToPrevious && !QUITALL)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !QUITALL;
}

void HeDialog::Zonation()
{
    if (!(ZonedcheckBox->isChecked() || (RELOAD && ZonedcheckBox->isCheckable()))) {
        ZonedcheckBox->setChecked(false);
        Zoned = false;
        return;
    }
    ZonedcheckBox->setChecked(true);
    Zoned = true;
    delete MyHeZonedDialog;
    MyHeZonedDialog = new HeZonedDialog(this, EqRadius, SampleID->text(), Xlocation->text(), Ylocation->text(),
                                        Zlocation->text(), UlineEdit->text(), ThlineEdit->text(),
                                        SmlineEdit->text(), 1, RELOAD);
    if (!waitForZoning())
        return;
    if (MyHeZonedDialog->CANCELLED) {
        Zoned = false;
        ZonedcheckBox->setChecked(false);
    } else {
        // The profile now given replaces any stored with the analysis.
        storedZoning.clear();
    }
    MyHeZonedDialog->hide();
    show();
    raise();
    activateWindow();
    UlineEdit->setText(QString::number(MyHeZonedDialog->USum, 'f', 2));
    ThlineEdit->setText(QString::number(MyHeZonedDialog->ThSum, 'f', 2));
    SmlineEdit->setText(QString::number(MyHeZonedDialog->SmSum, 'f', 2));
    // The zoning says where the parents sit, not how much helium the grain
    // holds: the measured He stays, and the run dates a grain typed without
    // an age from it and the mean contents.
}
