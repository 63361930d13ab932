// Hints to the operating system about memory the program is about to fill.
#pragma once

#include <cstddef>

// The Bytes bytes at Data are about to be written from start to end, all of
// them. Where the system has large pages, it is asked to back the range
// with them and to make its pages present now: fewer, cheaper page faults
// than one per 4 KiB page on first touch. The content is not changed. Only
// a hint: nothing fails, and small ranges are left alone.
void AdviseFillingSoon(void* Data, std::size_t Bytes);
