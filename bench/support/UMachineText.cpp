/*
 * Builds the text that heads a benchmark's output: the processor, then the AES and checksum paths
 * that pass their support checks, each list closed by its default.
 */
#include "bench/support/UMachineText.h"

#include "checksum/UCrc32Path.h"
#include "crypto/UAesPath.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include "cpu/UX86Features.h"
// Defined beside the include, so X86Description is called only where its header was included.
#define ZARNO_BENCH_X86 1
#endif

std::string MachineText()
{
#ifdef ZARNO_BENCH_X86
  std::string Text = "Processor: " + X86Description() + "\n";
#else
  std::string Text = "Processor: not x86, portable paths only\n";
#endif
  Text += "AES paths here:";
  for (TAesPath Path : AllAesPaths)
    if (AesPathSupported(Path))
      Text += std::string(" ") + AesPathName(Path);
  Text += std::string(" (default ") + AesPathName(DefaultAesPath()) + ")\nChecksum paths here:";
  for (TCrc32Path Path : AllCrc32Paths)
    if (Crc32PathSupported(Path))
      Text += std::string(" ") + Crc32PathName(Path);
  Text += std::string(" (default ") + Crc32PathName(DefaultCrc32Path()) + ")\n";
  return Text;
}
