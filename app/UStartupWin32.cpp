/*
 * Gives the empty reason unconditionally, so main goes on to QApplication.
 */
#include "app/UStartup.h"

std::string MissingDisplayReason() { return {}; }
