/*
 * Hands out a counted number of slots under one mutex; the stop callback takes that mutex too, so
 * a waiting Take cannot miss its wake-up.
 */
#include "cli/device/UUploadSlots.h"

TUploadSlots::THold TUploadSlots::Take(TCancel& Cancel)
{
  const TCancel::TScope Cut(Cancel, [this] {
    std::lock_guard Guard(FLock);
    FStopped = true;
    FChanged.notify_all();
  });
  std::unique_lock Guard(FLock);
  FChanged.wait(Guard, [&] { return FStopped || Cancel.Requested() || FFree > 0; });
  if (FStopped || Cancel.Requested())
    throw ECancelled{};
  --FFree;
  return THold(*this);
}

void TUploadSlots::Give()
{
  std::lock_guard Guard(FLock);
  ++FFree;
  FChanged.notify_all();
}
