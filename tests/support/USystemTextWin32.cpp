/*
 * Asks the system for the text, which follows its language.
 */
#include "tests/support/USystemText.h"

#include "stream/UWin32Text.h"

#include <windows.h>

std::string NoSuchFileText() { return SystemMessage(ERROR_FILE_NOT_FOUND); }
