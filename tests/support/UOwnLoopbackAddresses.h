// The fixture of the tests whose simulated devices each take a loopback
// address of their own (127.0.0.N): skipped under Wine, which cannot give
// them one. It binds a UDP socket asked for such an address to every
// address, and answers from 127.0.0.1; there the Windows build meets its
// devices in the end-to-end tests (tests/e2e/) instead.
#pragma once

#include "tests/support/UUnderWine.h"

#include <gtest/gtest.h>

class TOwnLoopbackAddresses : public testing::Test {
protected:
  void SetUp() override
  {
    if (UnderWine())
      GTEST_SKIP() << "Wine cannot give simulated devices loopback addresses of their own";
  }
};
