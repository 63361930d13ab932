// A command line that cannot be run as it stands: its message is the one line
// that names the problem, and the program ends with exit status 2.
#pragma once

#include <stdexcept>

class EUsage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
