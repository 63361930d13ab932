// Reading a file's bytes through a mapping of it safely: when the file is
// cut short or a page of it cannot be read while its mapped bytes are being
// read, the system raises a bus error (SIGBUS) instead of a read's error.
// The guard turns that into a result. POSIX only.
#pragma once

#include <cstddef>

// Runs Use(Context) and returns true; or, when a bus error hits an address
// in the Bytes bytes from Start while Use runs on this thread, stops Use at
// once and returns false. Use must leave nothing to clean up when it is
// stopped (no objects with destructors, no locks held), and must not throw.
// Bus errors elsewhere take the course they took before.
bool RunGuardingBusErrors(const void* Start, std::size_t Bytes, void (*Use)(void*), void* Context);
