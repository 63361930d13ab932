// The system's own description of an error of Asio's, as the code under test
// quotes it: the texts differ between systems (and Windows' between
// languages), the codes do not.
#pragma once

#include <asio.hpp>

#include <string>

template <typename TError>
std::string SystemText(TError Error)
{
  return asio::error_code(Error).message();
}

// The system's description of a file that is not there, as the file stream
// quotes it (USystemTextPosix.cpp, USystemTextWin32.cpp).
std::string NoSuchFileText();
