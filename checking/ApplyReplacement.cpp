// STAND-IN for applying replacements: the text is left as it is.

#include "checking/ApplyReplacement.h"

void ApplyReplacement(const char*, WordItem*)
{
}
