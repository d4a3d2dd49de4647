#include "samplesettingsvrnotice.h"

#include "form_text_fit.h"
#include "ui_samplesettingsvrnotice.h"

VRStrat_Dialog::VRStrat_Dialog(QWidget* parent) : AcknowledgedNotice(parent), ui(new Ui::VRStrat_Dialog)
{
    ui->setupUi(this);
    fitFormToText(this);
    useOkButton(ui->OKpushButton);
}

VRStrat_Dialog::~VRStrat_Dialog() { delete ui; }
