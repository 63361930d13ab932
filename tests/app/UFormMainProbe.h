// Reaches the window's private objects for the tests.
#pragma once

#include "app/UMain.h"

// The form and its smart pointers keep ownership, so no pointer may outlive the form, and
// TimerThread gives null while there is no worker.
struct TFormMainProbe {
  static TVersionButton* VersionButton(TFormMain& Form) { return Form.VersionButton; }
  static TMemoryStream* BinFile(TFormMain& Form) { return Form.BinFile.get(); }
  static TFtpClient* FTPClient(TFormMain& Form) { return Form.FTPClient.get(); }
  static QTimer* ProgressTimer(TFormMain& Form) { return Form.ProgressTimer; }
  static TTimerThread* TimerThread(TFormMain& Form) { return Form.TimerThread.get(); }
};
