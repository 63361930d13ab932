/*
 * A POSIX build is no Windows program, so the answer is fixed.
 */
#include "tests/support/UUnderWine.h"

bool UnderWine() { return false; }
