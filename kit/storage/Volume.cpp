#include "kit/storage/Volume.h"

BVolume::BVolume()
	: fDevice(dev_t(-1)), fStatus(B_NO_INIT)
{
}

BVolume::BVolume(dev_t device)
	: fDevice(dev_t(-1)), fStatus(B_NO_INIT)
{
	SetTo(device);
}

status_t BVolume::SetTo(dev_t device)
{
	fDevice = device;
	fStatus = device == dev_t(-1) ? B_BAD_VALUE : B_OK;
	return fStatus;
}

void BVolume::Unset()
{
	fDevice = dev_t(-1);
	fStatus = B_NO_INIT;
}
