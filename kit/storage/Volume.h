#pragma once

// BVolume names a mounted file system by its device number (st_dev). It
// holds no open handle; the device is not checked against the mount table.

#include <sys/types.h>

#include "kit/support/SupportDefs.h"

class BVolume {
public:
	BVolume();
	explicit BVolume(dev_t device);

	status_t InitCheck() const { return fStatus; }
	status_t SetTo(dev_t device);
	void Unset();

	dev_t Device() const { return fDevice; }

	bool operator==(const BVolume& other) const { return fDevice == other.fDevice; }
	bool operator!=(const BVolume& other) const { return fDevice != other.fDevice; }

private:
	dev_t fDevice;
	status_t fStatus;
};
