/*
 * Recognises errors that come from this PC's limits and words them for one device and for the
 * whole run.
 */
#include "cli/USystemLimit.h"

#include <asio/error.hpp>

bool IsSystemLimit(const std::error_code& Error)
{
  // The asio codes match by value and category; the std::errc ones are conditions, so equivalent
  // codes of other categories count too.
  return Error == asio::error::no_descriptors || Error == asio::error::no_buffer_space ||
         Error == std::errc::too_many_files_open || Error == std::errc::too_many_files_open_in_system ||
         Error == std::errc::no_buffer_space;
}

std::string SystemLimitText()
{
  return "This PC gave the program no more files or sockets; the device is not at fault: lower --jobs or raise "
         "the limit, then send again.";
}

std::string SystemLimitSummary(std::size_t Devices)
{
  const std::string Limit = OpenFileLimitText();
  return std::to_string(Devices) + (Devices == 1 ? " device" : " devices") +
         " met the system's limit of open files and sockets" + (Limit.empty() ? "" : " (" + Limit + ")") +
         ": lower --jobs or raise the limit";
}
