/*
 * Matches an error code against asio's and the standard library's names for exhausted descriptors
 * or socket buffers.
 */
#include "net/USocketLimit.h"

#include <asio/error.hpp>

bool IsSocketLimit(const std::error_code& Error)
{
  return Error == asio::error::no_descriptors || Error == asio::error::no_buffer_space ||
         Error == std::errc::too_many_files_open || Error == std::errc::too_many_files_open_in_system ||
         Error == std::errc::no_buffer_space;
}
