// The uploads at once (--jobs): a device takes a slot for its connection
// and its image, and gives it back once the device confirmed, so that
// waiting for a device's new versions (its restart) holds none.
#pragma once

#include "cli/device/UCancel.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

class TUploadSlots {
public:
  explicit TUploadSlots(int Count) : FFree(Count > 0 ? static_cast<std::size_t>(Count) : 1) {}
  TUploadSlots(const TUploadSlots&) = delete;
  TUploadSlots& operator=(const TUploadSlots&) = delete;

  // A slot, held for as long as it lives.
  class THold {
  public:
    ~THold() { FSlots.Give(); }
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;

  private:
    friend class TUploadSlots;
    explicit THold(TUploadSlots& Slots) : FSlots(Slots) {}
    TUploadSlots& FSlots;
  };

  // Waits for a free slot and takes it; raises ECancelled once the stop is
  // asked for, also while it waits.
  [[nodiscard]] THold Take(TCancel& Cancel);

private:
  void Give();

  std::mutex FLock;
  std::condition_variable FChanged;
  std::size_t FFree;
  bool FStopped = false;
};
