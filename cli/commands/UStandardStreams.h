// The standard streams of a program whose report must never end it: a write
// to a pipe whose reader has gone fails as any failed write does instead of
// killing the process (SIGPIPE), and a standard stream that was closed at
// start is held open for its number, so that no socket takes it and a report
// line never goes to a device. Writes to such a stream fail as on a closed
// one. The system's part is in UStandardStreamsPosix.cpp and
// UStandardStreamsWin32.cpp.
#pragma once

void PrepareStandardStreams();
