/*
 * Gives the text for ENOENT, fixed in English, to compare with.
 */
#include "tests/support/USystemText.h"

std::string NoSuchFileText() { return "No such file or directory"; }
