// The version query's message pump in the program: the application's
// pending messages are processed, and while there are none the thread
// sleeps until one comes, for at most a given time.
#pragma once

#include <chrono>

void PumpMessagesOrRest(std::chrono::microseconds MaxRest);
