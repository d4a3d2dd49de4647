// The helium sheet's derived quantities and model choices: the grain's
// ejection distance, mass, equivalent radius, uncorrected age (through the
// engine's age equation) and Ft-corrected age; the radius for a typed Ft;
// the diffusion defaults of each mineral and damage model; and the links to
// the G2015 parameter dialog and the zoned-grain sheet.

#include "hedialog.h"
#include "linked_fields.h"
#include "personal_validators.h"

#include "he_grain.h"
#include "he_parents.h"
#include "hediff.h" // Calc_Age
#include "input_limits.h"
#include "heg2015dialog.h"
#include "hezoneddialog.h"
#include "sheet_table.h"
#include "unsaved_input.h"
#include "shell_globals.h"
#include "user_prompts.h"
#include "zoned_grain.h"

#include <QPointer>
#include <QApplication>
#include <cmath>

#include <QPushButton>

namespace {

using sheet::general;

// A length or radius solved from an Ft, to the length field's three
// decimals (so that the Ft shown is the one given), as the field and every
// message show it.
QString solvedLengthText(double microns)
{
    return QString::number(std::round(microns * 1000.0) / 1000.0, 'g', 12);
}

void setColouredText(QLabel *label, const QString &text, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setText(text);
}

// The error the sheet offers beside an age it works out: 8 % of it.
QString offeredErrorFor(double ageMa)
{
    return he_grain::offeredErrorText(0.08 * ageMa);
}

} // namespace

// An age worked out from the contents follows them (and their units) until
// the user types one.
void HeDialog::GetHeAge()
{
    calculate(AgeDown || ageFromContents);
}

void HeDialog::calculate(bool ageWanted)
{
    // A field rewritten here (its selection goes) must not start a second
    // calculation from its rounded text.
    if (computingAge)
        return;
    computingAge = true;
    // Whatever asks for the calculation has left the field typed in.
    halfTyped.clear();
    const QString length = HeLengthlineEdit->text();
    followSolve();
    computeAge(ageWanted);
    computingAge = false;
    // Whatever the calculation stopped at, what is shown follows the fields,
    // and so does what OK waits for once a solve moved the length.
    if (HeLengthlineEdit->text() != length)
        textChanged();
    else
        showGrainQuantities();
}

// Calculate Age goes off when the grain has nothing to date.
void HeDialog::switchAgeOff()
{
    if (!AgeDown)
        return;
    AgeDown = false;
    AgecheckBox->setChecked(false);
}

// Offered, never written over a distance the user typed. A grain given by
// its Ft keeps that Ft: its length follows the distance.
void HeDialog::proposeEjection(float distance)
{
    alpha_eject = distance;
    const QString before = HeEjectlineEdit->text();
    showEjection();
    if (HeEjectlineEdit->text() != before)
        followSolve();
}

// The radius of the grain as shown, unrounded: the equivalent sphere of a
// whole grain (its length for an infinite cylinder or slab), a fragment's
// as its broken ends leave it.
double HeDialog::grainRadius() const
{
    const int geometry = SpherecomboBox->currentIndex();
    const double length = HeLengthlineEdit->text().toDouble();
    if (geometry == 3 || geometry == 4)
        return he_grain::equivalentRadius(length, widthShown(), thicknessShown(),
                                          geometry == 3 ? he_grain::OneTermination : he_grain::NoTermination);
    return he_grain::grainMass(length, widthShown(), thicknessShown(), MyMineral).radius;
}

// Req, the mass, Ft and the corrected age of the grain on show, worked out
// from the fields as they are shown, so that none is left from an earlier
// size, geometry, mineral, distance or age. A length below 2 is an Ft that
// "Get Req from Ft" turns into the grain's radius.
void HeDialog::showGrainQuantities()
{
    showDerivedAge();
    const auto usable = [](const QLineEdit *field) { return field->text().isEmpty() || field->hasAcceptableInput(); };
    const double length = HeLengthlineEdit->text().toDouble();
    const bool lengthOk = HeLengthlineEdit->hasAcceptableInput();
    const bool sectionOk = !sectionUsed() || (usable(HeWidthlineEdit) && usable(HeThicknesslineEdit));
    const he_grain::GrainMass m = he_grain::grainMass(length, widthShown(), thicknessShown(), MyMineral);
    const bool ftGiven = lengthOk && length > 0.0 && length < 2.0;
    // A grain given by its radius alone (an infinite cylinder or slab) has
    // its radius and Ft, and no mass.
    const bool volume = sectionUsed();
    if (!lengthOk || ftGiven || !sectionOk || !(volume ? m.grams > 0 : length > 0)) {
        for (QLabel *label : {Mass, label_FtCorr, label_HeCorr})
            label->clear();
        Mass->hide();
        Req->hide();
        // Offered unticked: its tick is what asks for the radius.
        if (ftGiven && FttoReqcheckBox->isHidden())
            FttoReqcheckBox->setChecked(false);
        FttoReqcheckBox->setVisible(ftGiven && ftGivesLength());
        return;
    }
    if (volume) {
        Mass->setText(tr("Mass for %1 grain : ").arg(tr(m.shape)) + general(m.grams * 1000.0) + tr(" mg"));
        Mass->show();
    } else {
        Mass->clear();
        Mass->hide();
    }
    EqRadius = he_grain::roundedRadius(grainRadius());
    showRadius(EqRadius);
    const int geometry = SpherecomboBox->currentIndex();
    const bool fragment = geometry == 3 || geometry == 4;
    if (fragment)
        Req->setText(geometry == 3 ? tr("Req = N/A : 1T Fragment") : tr("Req = N/A : 0T Fragment"));
    // A fragment has no equivalent sphere, so no sphere's Ft either.
    const double age = HeAgelineEdit->text().toDouble();
    if (!fragment && HeAgelineEdit->hasAcceptableInput() && age > 0) {
        showRetention(age);
    } else {
        label_FtCorr->clear();
        label_HeCorr->clear();
    }
}

// The age the sheet works out of the contents as the fields hold them (as
// OK saves it for an analysis whose age is left empty); -1 when they give
// none.
double HeDialog::derivedAge() const
{
    if (!ageCalculable())
        return -1.0;
    const he_grain::Amounts a = amounts();
    const double He = a.nccPerGram();
    const double age = He > 0 ? Calc_Age(float(a.ppm(0)), float(a.ppm(1)), float(He), float(a.ppm(2))) : -1.0;
    return age > 0 ? age : -1.0;
}

// An age and error left empty show, greyed in their fields, what OK saves
// for them: the age worked out of the contents and the error offered
// beside it. The fields themselves stay empty: neither value is typed.
void HeDialog::showDerivedAge()
{
    const double derived = HeAgelineEdit->text().isEmpty() ? derivedAge() : -1.0;
    HeAgelineEdit->setPlaceholderText(derived > 0 ? he_grain::ageText(derived) : QString());
    HeAgeErrorlineEdit->setPlaceholderText(derived > 0 ? offeredErrorFor(derived) : QString());
}

// A stored analysis whose age is the one its contents give, as the sheet
// writes the age it works out, had its age left empty: the field comes back
// empty, and so does the error beside it when it is the one the sheet
// offered. OK works both out again, to the same values.
void HeDialog::leaveDerivedAgeEmpty()
{
    const double derived = derivedAge();
    if (!(derived > 0) || HeAgelineEdit->text() != he_grain::ageText(derived))
        return;
    // Emptied as read, not as typed: the next age worked out offers its error.
    HeAgelineEdit->setText(QString());
    if (HeAgeErrorlineEdit->text() == offeredErrorFor(derived))
        HeAgeErrorlineEdit->setText(QString());
}

// The error offered beside an age worked out goes into an error field that
// is empty, holds an error of 0 (none the run scores an age with) or the
// sheet's own earlier offer: any other error typed, or read with the
// analysis, is the analysis's own and stays.
void HeDialog::offerError(const QString &text)
{
    const QString shown = HeAgeErrorlineEdit->text();
    if (!shown.isEmpty() && shown != offeredError && shown.toDouble() != 0.0)
        return;
    if (proposeText(HeAgeErrorlineEdit, text))
        offeredError = text;
}

// The sheet can work the age out of what the fields hold: He above 0, U, Th
// or Sm above 0 (an empty one counts 0) and a grain with a mass.
bool HeDialog::ageCalculable() const
{
    return ageCalculationLacks().isEmpty();
}

// What the age calculation lacks, as the user would enter it; empty when
// nothing.
QStringList HeDialog::ageCalculationLacks() const
{
    QStringList lacking;
    const auto given = [](const QLineEdit *field) {
        return field->hasAcceptableInput() && field->text().toDouble() > 0;
    };
    const auto usable = [](const QLineEdit *field) {
        return field->text().isEmpty() || field->hasAcceptableInput();
    };
    if (!given(HeNcclineEdit))
        lacking << tr("He above 0");
    const bool parentsUsable = usable(UlineEdit) && usable(ThlineEdit) && usable(SmlineEdit);
    if (!parentsUsable || !(given(UlineEdit) || given(ThlineEdit) || given(SmlineEdit)))
        lacking << tr("U, Th or Sm above 0");
    const double L = HeLengthlineEdit->text().toDouble();
    const bool sized = HeLengthlineEdit->hasAcceptableInput() && L >= 2.0
                       && (!sectionUsed() || (usable(HeWidthlineEdit) && usable(HeThicknesslineEdit)));
    // The grain's mass counts only for amounts of the whole grain.
    const he_grain::Amounts a = amounts();
    if (!sized || (a.hasVolume && !a.convertible()))
        lacking << tr("the grain's size");
    else if (!a.convertible())
        lacking << massOfNoVolume(true);
    return lacking;
}

// Why OK waits for the age: a typed age without its error, or no age where
// the sheet cannot work one out (naming what it lacks); empty otherwise.
QString HeDialog::ageHeldBack() const
{
    const QString age = HeAgelineEdit->text();
    if (!age.isEmpty()) {
        if (!HeAgelineEdit->hasAcceptableInput())
            return tr("To save the analysis: %1.").arg(numberFieldRefusal(HeAgelineEdit, tr("He age")));
        if (HeAgeErrorlineEdit->text().isEmpty())
            return tr("To save the analysis: enter the error of the He age \"%1\".").arg(age);
        return QString();
    }
    const QStringList lacking = ageCalculationLacks();
    if (lacking.isEmpty())
        return contentsGiveNoAge();
    return tr("To save the analysis: enter the He age and its error, or %1 for the sheet to calculate the age.")
        .arg(lacking.join(tr(", ")));
}

// He beyond what the grain's U, Th and Sm make within the age equation's
// range has no age: the He is named with its unit; empty when the contents
// give an age (or cannot be converted, which is said apart).
QString HeDialog::contentsGiveNoAge() const
{
    const he_grain::Amounts a = amounts();
    if (!a.convertible())
        return QString();
    const double He = a.nccPerGram();
    if (!(He > 0) || Calc_Age(float(a.ppm(0)), float(a.ppm(1)), float(He), float(a.ppm(2))) > 0)
        return QString();
    return tr("To save the analysis: He \"%1\" %2 is more than the grain's U, Th and Sm make within the age of the "
              "Earth (%3 Ma), so it gives no age. Check the He, its unit and the contents, or enter the age and its error.")
        .arg(HeNcclineEdit->text(), HecomboBox->currentText())
        .arg(OLDEST_TIME_MA);
}

// The analysis on show as given: the amounts with the units picked beside
// them, the grain's dimensions and mineral.
he_grain::Amounts HeDialog::amounts() const
{
    he_grain::Amounts a;
    a.text[0] = UlineEdit->text();
    a.text[1] = ThlineEdit->text();
    a.text[2] = SmlineEdit->text();
    a.parentUnit = UcomboBox->currentIndex();
    a.he = HeNcclineEdit->text();
    a.heUnit = HecomboBox->currentIndex();
    a.length = HeLengthlineEdit->text().toDouble();
    a.width = widthShown();
    a.thickness = thicknessShown();
    a.mineral = MyMineral;
    a.hasVolume = sectionUsed();
    return a;
}

// Amounts of the whole grain need its mass to become contents; empty when
// they have it or need none.
QString HeDialog::unconvertibleAmounts() const
{
    const he_grain::Amounts a = amounts();
    if (a.convertible())
        return QString();
    if (!a.hasVolume)
        return tr("To save the analysis: %1.").arg(massOfNoVolume(false));
    const QString unit = he_grain::parentUnitNeedsMass(a.parentUnit) ? UcomboBox->currentText()
                                                                      : HecomboBox->currentText();
    return tr("To save the analysis: amounts in %1 need the grain's size (length, width, thickness) to be saved "
              "as ppm and ncc/gm.")
        .arg(unit);
}

// Every value derived from the analysis, worked out from what it holds as
// given (each amount in the unit picked beside it): the ejection distance,
// mass and radius, and, when wanted, the age, its offered error and Ft.
void HeDialog::computeAge(bool ageWanted)
{
    // An age worked out before goes with the input it came from.
    if (ageFromContents && !HeAgelineEdit->text().isEmpty() && !ageCalculable())
        clearComputedAge();
    he_grain::Amounts a = amounts();
    if (a.length == 0.0 && a.thickness == 0.0 && a.width == 0.0)
        return;
    // The age equation dates any grain whose parents make He: U, Th or Sm alone will do.
    const auto given = [&a](int k) { return a.text[k].toDouble() > 0; };
    if (!(given(0) || given(1) || given(2))) {
        switchAgeOff();
        return;
    }

    if (!ejectionKept())
        proposeEjection(a.ejection());
    a = amounts(); // a grain given by its Ft may have a new length
    if (a.length > 0.0 && a.length < 2.0)
        return; // the length field holds an Ft value

    const double mass = a.massGrams();
    if (mass > 0) {
        const bool sphere = SpherecomboBox->currentIndex() == 0;
        ZonedcheckBox->setEnabled(sphere);
        ZonedcheckBox->setCheckable(sphere);
    }
    if (a.he.toDouble() == 0) {
        switchAgeOff();
        showGrainQuantities();
        return;
    }
    if (!ageWanted || !ageCalculable()) {
        showGrainQuantities();
        return;
    }

    if (!ejectionKept()) {
        proposeEjection(a.ejection());
        a = amounts();
    }
    const double He = a.nccPerGram();
    if (He > 0) {
        const double age = Calc_Age(float(a.ppm(0)), float(a.ppm(1)), float(He), float(a.ppm(2)));
        ageFromContents = true;
        if (age > 0) {
            HeAgelineEdit->setText(he_grain::ageText(age));
            // An 8 % error is offered; one the user typed stays.
            offerError(offeredErrorFor(age));
        } else {
            // More He than the parents make within the equation's range: no
            // age is shown, and OK says why (ageHeldBack).
            HeAgelineEdit->clear();
            offerError(QString());
        }
        textChanged();
    }
    showGrainQuantities();
}

// The Ft beside the grain and its age corrected by it. A zoned grain's Ft is
// the share of its zoning's alphas it keeps, worked out as the run does for
// it; a K-Ar/Ar grain's is 1, the run ejecting nothing from it (its field
// holds the J-factor); any other grain's is the sphere's at the ejection
// distance.
double HeDialog::alphaRetention() const
{
    if (MyMineral == he_grain::PotassiumBearing)
        return 1.0;
    const double ejection = HeEjectlineEdit->text().toDouble();
    if (ejection > 0 && Zoned && ZonedcheckBox->isChecked()) {
        const GrainZoningRows rows = zoningOnShow();
        const double ft = ZoningRetainedFraction(rows.zoning(), UlineEdit->text().toDouble() > 0,
                                                 ThlineEdit->text().toDouble() > 0,
                                                 SmlineEdit->text().toDouble() > 0);
        if (ft >= 0)
            return ft;
    }
    return he_grain::sphereFt(ejection, grainRadius());
}

// The zoning of the grain on show: the one just given in the zoned-grain
// sheet, else the one stored with the analysis.
GrainZoningRows HeDialog::zoningOnShow() const
{
    if (MyHeZonedDialog && MyHeZonedDialog->OKed)
        return MyHeZonedDialog->zoningRows();
    return HeZonedDialog::rowsOfBlock(storedZoning);
}

void HeDialog::showRetention(double age)
{
    const double ft = alphaRetention();
    setColouredText(label_HeCorr, he_grain::ageText(age / ft), Qt::blue);
    setColouredText(label_FtCorr, QString::number(ft, 'f', 4), Qt::red);
}

// A distance the user typed, or one a saved analysis holds, stays: the
// contents weigh a new one only for a grain whose distance nobody gave.
// Passing through the field (Tab, a click, a selection) gives none.
bool HeDialog::ejectionKept() const
{
    return storedEjection || typedByUser(HeEjectlineEdit);
}

// "Get Req from Ft": the length field holds the grain's Ft, which becomes
// the radius that keeps it at the ejection distance on show (typed or
// proposed).
void HeDialog::FttosReq()
{
    if (!ftGivesLength()) {
        FttoReqcheckBox->hide();
        return;
    }
    const double length = HeLengthlineEdit->text().toDouble();
    // Each Ft typed works its own radius out.
    if (length > 0.0 && length < 2.0) {
        Ft_store = float(length);
        ftText = HeLengthlineEdit->text();
    }
    if (Ft_store > 0)
        lengthForFt(true);
    FttoReqcheckBox->hide();
    // The grain's new size gives a new mass: an age from contents given by
    // the grain follows it.
    GetHeAge();
    textChanged();
}

// A length solved from an Ft follows every input of the solve (the
// distance, width, thickness, geometry and mineral on show) until the user
// types a length over it.
void HeDialog::followSolve()
{
    if (!(Ft_store > 0))
        return;
    // A grain no Ft sizes keeps the length it shows, which gives it from now on.
    if (!ftGivesLength()) {
        Ft_store = -1.0f;
        return;
    }
    lengthForFt(false);
}

// A K-Ar/Ar grain ejects no alphas, so its Ft is 1 whatever its size, and
// its distance field holds the J-factor, no ejection distance: no Ft gives
// its length. Every other grain's Ft gives the radius that keeps it at the
// distance on show.
bool HeDialog::ftGivesLength() const
{
    return MyMineral != he_grain::PotassiumBearing;
}

// The equivalent radius the Ft taken needs at the distance on show.
double HeDialog::radiusForFt() const
{
    return HeEjectlineEdit->text().toDouble() / he_grain::ejectionRatioForFt(Ft_store);
}

// Why no length gives the grain the Ft taken; empty when
// the length field holds a solved length (or no Ft was taken).
QString HeDialog::unsolvedFt() const
{
    // The solve puts the Ft back in the length field where no length gives it.
    if (!(Ft_store > 0) || HeLengthlineEdit->text() != ftText)
        return QString();
    const double radius = radiusForFt();
    if (sectionUsed() && widthShown() != 0.0)
        return tr("An Ft of %1 at an ejection distance of %2 microns needs a grain of "
                  "equivalent radius %3 microns; a prism %4 x %5 microns in section stays below that however long "
                  "it is. Check the Ft, or clear the width and thickness for a sphere of that radius.")
            .arg(ftText, HeEjectlineEdit->text(), solvedLengthText(radius), HeWidthlineEdit->text(),
                 HeThicknesslineEdit->text().isEmpty() ? HeWidthlineEdit->text() : HeThicknesslineEdit->text());
    return tr("An Ft of %1 at an ejection distance of %2 microns gives no grain radius. "
              "Check the Ft and the distance, or enter the length.")
        .arg(ftText, HeEjectlineEdit->text());
}

// The length that gives the grain the Ft taken (Ft_store) at the ejection
// distance on show: a sphere's radius; a prism keeps its typed width and
// thickness, which the user measured, and gets the length that makes its
// equivalent radius that of the Ft. Where no length gives it (a section too
// thin however long the prism is), the Ft stays the grain's: the length
// field shows it again, OK names it (and so does a warning when asked).
void HeDialog::lengthForFt(bool asked)
{
    const double radius = radiusForFt();
    const bool section = sectionUsed() && widthShown() != 0.0;
    const double length = section ? he_grain::lengthForRadius(radius, widthShown(), thicknessShown()) : radius;
    if (!(length > 0) || !std::isfinite(length)) {
        if (HeLengthlineEdit->text() != ftText)
            HeLengthlineEdit->setText(ftText);
        if (asked)
            prompts().warning(this, QStringLiteral("Corvane"), unsolvedFt());
        return;
    }
    const QString text = solvedLengthText(length);
    if (HeLengthlineEdit->text() != text)
        HeLengthlineEdit->setText(text);
}

// An age worked out from the contents leaves with an input it came from
// (its offered error with it); it comes back once they give one again.
void HeDialog::clearComputedAge()
{
    HeAgelineEdit->clear();
    offerError(QString());
    textChanged();
}

// A grain given by its radius alone has no volume: its amounts of the
// whole grain cannot become contents. As OK says it, or (brief) as what
// the age calculation lacks.
QString HeDialog::massOfNoVolume(bool brief) const
{
    const QString grain = tr("an %1 given by its %2")
                              .arg(SpherecomboBox->currentText().toLower(),
                                   SpherecomboBox->currentIndex() == 1 ? tr("radius") : tr("thickness"));
    const QString unit = he_grain::heUnitNeedsMass(HecomboBox->currentIndex()) ? HecomboBox->currentText()
                                                                               : UcomboBox->currentText();
    if (brief)
        return tr("amounts per gram (ppm, ncc/gm or nmol/gm: %1 has no mass for amounts in %2)").arg(grain, unit);
    return tr("amounts of the whole grain (%1) need the grain's mass, and %2 has none; enter them per gram "
              "(U, Th, Sm in ppm, He in ncc/gm or nmol/gm), or pick the grain's geometry with its dimensions")
        .arg(unit, grain);
}

// ---- Mineral and damage model --------------------------------------------------------------------

namespace {

// The D0 (m2/s) and Ea (J/mol) a damage model brings with it: the run puts
// them in place of the analysis's own (Gautheron's and Flowers' for an
// apatite, Willett's being Flowers' form, Guenthner's for a zircon).
struct ModelKinetics {
    const char *frequency;
    const char *energy;
};

// Null where the analysis's own D0 and Ea are used: no model, G2015 (its
// form gives them), or a mineral the model is not saved with.
const ModelKinetics *ownKinetics(int entry, int mineral)
{
    static const ModelKinetics gautheron{"2.0e-7", "109200"}, flowers{"6.0714e-5", "122300"},
        guenthner{"19.3188", "165000"};
    if (mineral == he_grain::Apatite && entry == 1)
        return &gautheron;
    if (mineral == he_grain::Apatite && (entry == 2 || entry == 5))
        return &flowers;
    if (mineral == he_grain::Zircon && entry == 3)
        return &guenthner;
    return nullptr;
}

} // namespace

// What D0 and Ea show is what is saved and what the run uses: under a model
// with kinetics of its own they show the model's, greyed, and the ones the
// fields held are kept for when the model is unpicked.
void HeDialog::showKineticsInUse()
{
    const ModelKinetics *own = ownKinetics(RadDamcomboBox->currentIndex(), MyMineral);
    if (!own)
        return;
    if (!modelKineticsShown) {
        keptDo = DolineEdit->text();
        keptEa = ActEnlineEdit->text();
        keptDoTyped = typedByUser(DolineEdit);
        keptEaTyped = typedByUser(ActEnlineEdit);
        modelKineticsShown = true;
    }
    // A field already holding the model's value keeps its text (a file read
    // back is written as it was).
    for (const auto &shown : {qMakePair(DolineEdit, own->frequency), qMakePair(ActEnlineEdit, own->energy)})
        if (linkedValue(shown.first) != QString::fromLatin1(shown.second).toDouble())
            shown.first->setText(QLatin1String(shown.second));
    DolineEdit->setEnabled(false);
    ActEnlineEdit->setEnabled(false);
}

// The model is unpicked (or about to be picked again): the fields get back
// what they held before it, typed or not as it was.
void HeDialog::giveBackKeptKinetics()
{
    if (!modelKineticsShown)
        return;
    modelKineticsShown = false;
    DolineEdit->setText(keptDo);
    ActEnlineEdit->setText(keptEa);
    DolineEdit->setModified(keptDoTyped);
    ActEnlineEdit->setModified(keptEaTyped);
    DolineEdit->setEnabled(true);
    ActEnlineEdit->setEnabled(true);
}

void HeDialog::Mineral()
{
    giveBackKeptKinetics();
    int model = RadDamcomboBox->currentIndex();
    if (model == 0) {
        DolineEdit->setEnabled(true);
        ActEnlineEdit->setEnabled(true);
    }
    // The mineral's kinetics go only where the user typed none: typed ones
    // stay as typed.
    const auto defaults = [this](const char *energy, const char *frequency) {
        proposeText(ActEnlineEdit, QLatin1String(energy));
        proposeText(DolineEdit, QLatin1String(frequency));
    };
    // The checked button names the mineral, whatever the geometry.
    if (apatiteRadioButton->isChecked()) {
        MyMineral = he_grain::Apatite;
        if (model == 3) {
            RadDamcomboBox->setCurrentIndex(0);
            model = 0;
        }
        // G2015 shows the values of its form; the other models their own.
        if (model == 0)
            defaults("138000", "0.005");
        label_18->setText(ejectionLabel(MyMineral));
        showEjection();
    } else if (apatiteRadioButton_2->isChecked()) {
        MyMineral = he_grain::Zircon;
        // A zircon takes Guenthner's model where an apatite model (Willett
        // being Flowers' form) was picked; G2015 models no zircon's damage,
        // so the list shows the none it is saved with.
        if (model == 1 || model == 2 || model == 5) {
            RadDamcomboBox->setCurrentIndex(3);
            model = 3;
        } else if (model == 4) {
            RadDamcomboBox->setCurrentIndex(0);
            model = 0;
            DolineEdit->setEnabled(true);
            ActEnlineEdit->setEnabled(true);
        }
        if (model != 3)
            defaults("169000", "4.6e-5");
        offerGeometry(0);
        label_18->setText(ejectionLabel(MyMineral));
        showEjection();
    } else if (apatiteRadioButton_3->isChecked()) {
        RadDamcomboBox->setCurrentIndex(0);
        MyMineral = he_grain::PotassiumBearing;
        offerGeometry(1);
        DolineEdit->setEnabled(true);
        ActEnlineEdit->setEnabled(true);
        defaults("217568", "4.0e-6");
        proposeText(HeEjectlineEdit, QString::number(he_grain::PotassiumJFactor, 'f', 2));
        label_18->setText(ejectionLabel(MyMineral));
    } else if (apatiteRadioButton_4->isChecked()) {
        RadDamcomboBox->setCurrentIndex(0);
        MyMineral = he_grain::OtherMineral;
        offerGeometry(0);
        for (QLineEdit *field : {DolineEdit, ActEnlineEdit, HeEjectlineEdit})
            field->setEnabled(true);
        proposeText(HeEjectlineEdit, QStringLiteral("0.0"));
        label_18->setText(ejectionLabel(MyMineral));
    }
    Alpha = RadDamcomboBox->currentIndex();
    showKineticsInUse();
    GetHeAge();
    // The mineral decides which dimensions the grain has, and so what OK waits for.
    textChanged();
}

// A mineral or model picked offers the geometry its grains mostly have (a
// K-Ar/Ar grain an infinite cylinder, others a sphere) only to a grain the
// user has given no geometry or dimension yet: a pick never changes the
// grain the sheet shows, and what OK saves is what the sheet shows.
void HeDialog::offerGeometry(int geometry)
{
    if (geometryGiven)
        return;
    for (const QLineEdit *field : {HeLengthlineEdit, HeWidthlineEdit, HeThicknesslineEdit})
        if (!field->text().isEmpty())
            return;
    SpherecomboBox->setCurrentIndex(geometry);
}

// The distance field's title: a K-Ar/Ar grain's field holds its J-factor,
// the value the field shows (9.54 unless the user typed another).
QString HeDialog::ejectionLabel(int mineral) const
{
    if (mineral == he_grain::PotassiumBearing) {
        const QString value = HeEjectlineEdit->text();
        return value.isEmpty() ? tr("J-Factor for K_Ar") : tr("J-Factor %1 for K_Ar").arg(value);
    }
    return tr("He ejection (microns)");
}

void HeDialog::setMineralButton(int mineral)
{
    QRadioButton *buttons[4] = {apatiteRadioButton, apatiteRadioButton_2, apatiteRadioButton_3, apatiteRadioButton_4};
    if (mineral >= 1 && mineral <= 4)
        buttons[mineral - 1]->setChecked(true);
}

// Shows the form and waits for the user's answer in it; false when the
// program is closing or the sheet was left meanwhile (its Cancel or close
// cancels the form with it), so that nothing of the form's answer reaches
// a sheet that is gone.
//
// Forms wait inside one another (the G2015 form opened while the zoning form
// waits): once the inner one is answered, the outer one is awaited again.
//
// The sheet itself may go while it waits (the sample given up for another,
// its form with it): then nothing of it is touched any more.
bool HeDialog::waitForAnswer(QDialog *form, const std::function<bool()> &answered)
{
    const QPointer<HeDialog> self = this;
    awaitedForms.append(form);
    form->show();
    form->raise();
    form->activateWindow();
    while (!answered() && !QUITALL && self)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!self)
        return false;
    awaitedForms.removeLast();
    return !QUITALL && !sheetLeft();
}

// The innermost form still awaited, if any.
QDialog *HeDialog::awaitedForm() const
{
    for (int k = awaitedForms.size() - 1; k >= 0; --k)
        if (awaitedForms[k])
            return awaitedForms[k];
    return nullptr;
}

// The sheet was cancelled, closed or accepted.
bool HeDialog::sheetLeft() const
{
    return CANCELLED || OKed;
}

// G2015 or the zoning chosen again while its form waits replaces the form:
// the wait for the replaced one ends without an answer, and the newer
// choice answers for both.
bool HeDialog::waitForG2015()
{
    const QPointer<HeG2015Dialog> d = MyHeG2015Dialog;
    const bool answered = waitForAnswer(d, [d] { return !d || d->OKed || d->CANCELLED; });
    return answered && d;
}

// Why the analysis on show cannot be saved yet: a form opened for part of
// it still waits for its answer (named, with what it holds back); empty
// when none does.
QString HeDialog::formStillOpen() const
{
    const QDialog *form = awaitedForm();
    if (!form || !form->isVisible())
        return QString();
    QString why = tr("To save the analysis: its \"%1\" form is still open; press its OK to take its values, or "
                     "its Cancel.")
                      .arg(form->windowTitle());
    if (form == MyHeG2015Dialog) {
        const QString refused = MyHeG2015Dialog->refusal();
        if (!refused.isEmpty())
            why += QLatin1Char(' ') + tr("In the form: %1.").arg(refused);
    }
    return why;
}

// The form the sheet waits for comes in front of it again, once the
// message that named it (or the sheet shown again) has handed the focus
// back to the sheet.
void HeDialog::bringAwaitedFormForward()
{
    QPointer<QDialog> form = awaitedForm();
    QMetaObject::invokeMethod(
        this,
        [form] {
            if (form && form->isVisible()) {
                form->raise();
                form->activateWindow();
            }
        },
        Qt::QueuedConnection);
}

// Leaving the sheet gives up the analysis on show, with every form opened
// for part of it: one waiting inside another takes the outer one along, so
// that no form is left on screen for a sheet that is gone.
void HeDialog::cancelAwaitedForm()
{
    // The sheet's own way out takes the forms with it: that was the user's
    // choice, and is asked about by the sheet where it asks.
    const QList<QPointer<QDialog>> forms = awaitedForms;
    for (int k = forms.size() - 1; k >= 0; --k)
        if (forms[k]) {
            unsaved_input::markSaved(forms[k]);
            forms[k]->reject();
        }
}

// Parameters given before (handed over by the form's OK, or stored with the
// analysis) show again in the form, as given.
HeG2015Dialog *HeDialog::makeG2015Form(const QString &radius)
{
    bool given = false;
    const int code = damageCode(&given);
    const QString line = given ? g2015Line(code) : storedG2015Code != 0 ? lineAlpha : QString();
    delete MyHeG2015Dialog;
    MyHeG2015Dialog = new HeG2015Dialog(this, radius);
    if (!line.isEmpty())
        MyHeG2015Dialog->showGiven(line, code, DolineEdit->text(), ActEnlineEdit->text());
    return MyHeG2015Dialog;
}

HeG2015Dialog *HeDialog::makeG2015Form()
{
    return makeG2015Form(general(EqRadius));
}

void HeDialog::MyRadDam(int index)
{
    const QString radius = general(EqRadius);
    // The G2015 form's values go over the fields' own, not a model's.
    giveBackKeptKinetics();
    if (index == 0) {
        DolineEdit->setEnabled(true);
        ActEnlineEdit->setEnabled(true);
    }
    Alpha = index;
    if (Alpha != 0 && (MyMineral == he_grain::Apatite || MyMineral == he_grain::Zircon)) {
        // G2015 varies Eb, not eU: while its form waits the box takes no
        // variation that the form's answer would drop.
        if (Alpha == 4)
            dropEUVariation();
        else
            eUcheckBox->setCheckable(true);
        ActEnlineEdit->setEnabled(false);
        DolineEdit->setEnabled(false);
        MyMineral = Alpha == 3 ? he_grain::Zircon : he_grain::Apatite;
        setMineralButton(MyMineral);
        if (Alpha == 4) {
            offerGeometry(0);
            makeG2015Form(radius);
            if (!waitForG2015())
                return;
            const bool cancelled = MyHeG2015Dialog->CANCELLED;
            // The G2015 model varies Eb, not eU; "None" after a cancel neither.
            dropEUVariation();
            if (!cancelled && MyHeG2015Dialog->ResampleEb)
                markForResampling();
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
        dropEUVariation();
    }
    Mineral();
}

// ---- Zoned grain ---------------------------------------------------------------------------------

bool HeDialog::waitForZoning()
{
    const QPointer<HeZonedDialog> d = MyHeZonedDialog;
    const bool answered =
        waitForAnswer(d, [d] { return !d || d->OKed || d->CANCELLED || d->NODATA || d->ReturnToPrevious; });
    return answered && d;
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
    // Zones given before (the form's OK wrote them) show again as given,
    // not the uniform grain of the contents shown now.
    const bool given = RELOAD || (MyHeZonedDialog && MyHeZonedDialog->OKed);
    delete MyHeZonedDialog;
    MyHeZonedDialog = new HeZonedDialog(this, EqRadius, SampleID->text(), Xlocation->text(), Ylocation->text(),
                                        Zlocation->text(), UlineEdit->text(), ThlineEdit->text(),
                                        SmlineEdit->text(), 1, given);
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
    if (!MyHeZonedDialog->CANCELLED) {
        // The zoning's means are contents, in ppm.
        if (UcomboBox->currentIndex() != he_grain::Ppm)
            setUnits(he_grain::Ppm, HecomboBox->currentIndex());
        // The grain's bulk contents are its zoning's volume means; a field
        // that already holds its mean keeps its text.
        const auto showMean = [](QLineEdit *field, float mean) {
            if (field->text().toFloat() != mean)
                field->setText(general(mean));
        };
        showMean(UlineEdit, MyHeZonedDialog->USum);
        showMean(ThlineEdit, MyHeZonedDialog->ThSum);
        showMean(SmlineEdit, MyHeZonedDialog->SmSum);
        // The ejection distance nobody gave follows the contents now shown,
        // as the save works it out: what the field shows is what is saved.
        if (!ejectionKept())
            proposeEjection(amounts().ejection());
    }
    // The age and Ft follow the zoning: its mean contents date the grain,
    // and its alphas are kept as the zoning spreads them.
    if (AgeDown)
        GetHeAge();
    else if (HeAgelineEdit->text().toDouble() > 0)
        showRetention(HeAgelineEdit->text().toDouble());
    // The zoning says where the parents sit, not how much helium the grain
    // holds: the measured He stays, and the run dates a grain typed without
    // an age from it and the mean contents.
}
