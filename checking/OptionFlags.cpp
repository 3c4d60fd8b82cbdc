#include "checking/OptionFlags.h"

OptionFlags options;
