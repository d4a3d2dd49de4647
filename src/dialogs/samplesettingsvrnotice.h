#pragma once
// The notice shown before the sample settings of a sample with vitrinite
// reflectance data: such data need a stratigraphic (time-temperature)
// constraint and a present-day temperature. The caller shows it and waits
// for isOKed.

#include "acknowledgednotice.h"

namespace Ui {
class VRStrat_Dialog;
}

class VRStrat_Dialog : public AcknowledgedNotice
{
    Q_OBJECT

public:
    explicit VRStrat_Dialog(QWidget* parent);
    ~VRStrat_Dialog() override;

    Ui::VRStrat_Dialog* ui;
};
