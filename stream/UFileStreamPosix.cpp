// The file stream on POSIX. Other processes cannot be kept from opening the
// file meanwhile: POSIX has no mandatory share modes, so the file is opened
// normally and its size is taken once by the reader.
#include "stream/UFileStream.h"

#include "stream/UBusErrorGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FullPath(const std::string& FileName)
{
  std::error_code Error;
  const std::filesystem::path Absolute = std::filesystem::absolute(FileName, Error);
  return Error ? FileName : Absolute.string();
}

std::string Quoted(const char* Action, const std::string& FullName, int ErrorCode)
{
  return std::string(Action) + " file \"" + FullName + "\". " + std::strerror(ErrorCode);
}

[[noreturn]] void RaiseReadError(const std::string& FullName, int ErrorCode)
{
  throw std::runtime_error(Quoted("Cannot read", FullName, ErrorCode));
}

// Largest single read asked of the system; fits every platform's ssize_t.
constexpr std::int64_t MaxReadCount = 1 << 30;

// What a path that is not a regular file names, for the refusal.
const char* KindOf(mode_t Mode)
{
  if (S_ISDIR(Mode))
    return "a folder";
  if (S_ISFIFO(Mode))
    return "a named pipe";
  if (S_ISSOCK(Mode))
    return "a socket";
  if (S_ISCHR(Mode) || S_ISBLK(Mode))
    return "a device";
  return "something other than a file";
}

}  // namespace

TFileStream::TFileStream(const std::string& FileName) : FFullName(FullPath(FileName))
{
  // Without O_NONBLOCK, opening a named pipe would wait for a writer. The
  // flag means nothing for a regular file, the only kind that is read.
  do
    FHandle = ::open(FFullName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  while (FHandle < 0 && errno == EINTR);
  if (FHandle < 0)
    throw std::runtime_error(Quoted("Cannot open", FFullName, errno));
  struct stat Info {};
  if (::fstat(FHandle, &Info) != 0) {
    const int Error = errno;
    ::close(FHandle);
    throw std::runtime_error(Quoted("Cannot open", FFullName, Error));
  }
  if (!S_ISREG(Info.st_mode)) {
    ::close(FHandle);
    throw std::runtime_error("Cannot open file \"" + FFullName + "\". It is " + KindOf(Info.st_mode) +
                             ", not a package file.");
  }
}

TFileStream::~TFileStream()
{
  if (FHandle >= 0)
    ::close(FHandle);
}

std::int64_t TFileStream::Size() const
{
  struct stat Info {};
  if (::fstat(FHandle, &Info) != 0)
    RaiseReadError(FFullName, errno);
  return static_cast<std::int64_t>(Info.st_size);
}

std::int64_t TFileStream::ReadAt(std::int64_t Offset, void* Buffer, std::int64_t Count)
{
  std::int64_t Done = 0;
  auto* Out = static_cast<char*>(Buffer);
  while (Done < Count) {
    const auto Ask = static_cast<std::size_t>(std::min(Count - Done, MaxReadCount));
    const ssize_t N = ::pread(FHandle, Out + Done, Ask, static_cast<off_t>(Offset + Done));
    if (N < 0) {
      if (errno == EINTR)
        continue;
      RaiseReadError(FFullName, errno);
    }
    if (N == 0)
      break;  // end of file
    Done += N;
  }
  return Done;
}

namespace {

struct TUseCall {
  const std::function<void(std::span<const std::uint8_t>)>* Use;
  std::span<const std::uint8_t> Bytes;
};

void CallUse(void* Context)
{
  const auto* Call = static_cast<const TUseCall*>(Context);
  (*Call->Use)(Call->Bytes);
}

}  // namespace

bool TFileStream::UseInPlace(std::int64_t Offset, std::int64_t Count,
                             const std::function<void(std::span<const std::uint8_t>)>& Use)
{
  if (Offset < 0 || Offset % MapUnit != 0 || Count <= 0)
    return false;
  int Flags = MAP_SHARED;
#ifdef MAP_POPULATE
  Flags |= MAP_POPULATE;  // the piece's pages mapped in one call, not one fault each
#endif
  const auto Bytes = static_cast<std::size_t>(Count);
  void* const View = ::mmap(nullptr, Bytes, PROT_READ, Flags, FHandle, static_cast<off_t>(Offset));
  if (View == MAP_FAILED)
    return false;
  // A page past the file's end now, or one the system cannot read, raises a
  // bus error when Use reads it; the guard turns that into false.
  TUseCall Call{&Use, {static_cast<const std::uint8_t*>(View), Bytes}};
  const bool Done = RunGuardingBusErrors(View, Bytes, CallUse, &Call);
  ::munmap(View, Bytes);
  return Done;
}
