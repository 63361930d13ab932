// The "Check FW Versions" button: asks the device for its firmware versions,
// then fires its click event, and keeps the versions for display.
#pragma once

#include "version/UVersionQuery.h"

#include <QPushButton>
#include <QString>

#include <chrono>
#include <functional>

class TVersionButton : public QPushButton {
public:
  explicit TVersionButton(QWidget* AOwner);

  const QString& Host() const { return FHost; }
  void SetHost(const QString& Value) { FHost = Value; }
  int Port() const { return FPort; }
  void SetPort(int Value) { FPort = Value; }

  // Runs the version query when Host is not empty and Port is not 0 (on the
  // low 16 bits of Port), then fires OnClick. An error of the query
  // (std::system_error, EDeviceAddressError) leaves Click before OnClick.
  // Not connected to the clicked signal here: the window connects it through
  // its error handling.
  void Click();
  // The click event; fired after the query with this button as Sender.
  std::function<void(QObject* Sender)> OnClick;

  // The versions as the latest query left them.
  TDeviceVersions Versions() const { return FQuery.Versions(); }
  // "major.minor.build" in decimal, "0.0.0" before any reply.
  QString GetVersionMainString() const;
  QString GetVersionCopString() const;
  // Given version minus the device's, both packed as major << 16 + minor << 8
  // + build, in wrapping 32-bit arithmetic: above 0 when the given one is
  // newer (while minor and build stay below 256).
  int CompareMainVersion(int Major, int Minor, int Build) const;
  // Value minus the co-processor version, in wrapping 32-bit arithmetic.
  int CompareCopVersion(int Value) const;

  // Replace the tick counter, the message pump (default: PumpMessagesOrRest,
  // the application's messages) and the receive time-out (default 10 ms),
  // for tests.
  void SetTickSource(TVersionQuery::TTickSource Source) { FQuery.SetTickSource(std::move(Source)); }
  void SetMessagePump(TVersionQuery::TMessagePump Pump) { FQuery.SetMessagePump(std::move(Pump)); }
  void SetReceiveTimeout(std::chrono::nanoseconds Timeout) { FQuery.SetReceiveTimeout(Timeout); }

private:
  // Owns the UDP client and the versions (VersionMain, VersionCop).
  TVersionQuery FQuery;
  QString FHost;
  int FPort = 0;
};
