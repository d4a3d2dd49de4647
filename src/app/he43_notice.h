#pragma once
// The 4He/3He kinetics notice: before the data check of a run whose samples
// have 4He/3He companion files, it tells the user that the kinetics of
// those data are now calculated and that this takes a little time. The
// caller waits for isOKed; Escape and the window's close button acknowledge
// the notice as OK does.

#if __has_include("ui_he43_notice.h")
#include "ui_he43_notice.h"
#endif

#include "acknowledgednotice.h"

class GetDiffHe43 : public AcknowledgedNotice, public Ui::GetDiffHe43
{
    Q_OBJECT

public:
    explicit GetDiffHe43(QWidget *parent);
};
