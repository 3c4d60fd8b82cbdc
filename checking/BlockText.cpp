#include "checking/BlockText.h"

char* currentBlockText = nullptr;
int32 currentBlockLength = 0;
