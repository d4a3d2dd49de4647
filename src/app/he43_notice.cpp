#include "he43_notice.h"

GetDiffHe43::GetDiffHe43(QWidget *parent) : AcknowledgedNotice(parent)
{
    setupUi(this);
    useOkButton(OKpushButton);
}
