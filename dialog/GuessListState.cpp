#include "dialog/GuessListState.h"

bool guessListFilled = false;
bool guessListHasRows = false;
