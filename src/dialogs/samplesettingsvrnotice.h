#pragma once
// The notice shown before the sample settings of a sample with vitrinite
// reflectance data: such data need a stratigraphic (time-temperature)
// constraint and a present-day temperature. The caller shows it and waits
// for isOKed.

#include <QDialog>

namespace Ui {
class VRStrat_Dialog;
}

class VRStrat_Dialog : public QDialog
{
    Q_OBJECT

public:
    explicit VRStrat_Dialog(QWidget* parent);
    ~VRStrat_Dialog() override;

    Ui::VRStrat_Dialog* ui;

    bool isOKed = false;

public slots:
    void update();
    // Escape or the window's close button acknowledge the notice as OK does,
    // so that the caller waiting for isOKed goes on.
    void reject() override;
};
