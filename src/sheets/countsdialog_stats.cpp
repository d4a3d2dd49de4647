// Age statistics, plots and resampling of the count sheet. These slots are
// wired by the sheet; their computations come with the age-statistics module,
// and until then they leave the sheet as it is.

#include "countsdialog.h"

void CountsDialog::CenAge()
{
}

void CountsDialog::GetNi()
{
}

void CountsDialog::GetNiForZeroAges()
{
}

void CountsDialog::Radial()
{
}

void CountsDialog::AgeComp()
{
}

void CountsDialog::SetAgeComp()
{
}

void CountsDialog::ResampleAgeCountsData()
{
}
