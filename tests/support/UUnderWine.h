// Whether a test runs under Wine, which runs the Windows build's tests on
// Linux but differs from Windows in a few things of the network that tests
// meet; each test that cares says which.
#pragma once

bool UnderWine();
