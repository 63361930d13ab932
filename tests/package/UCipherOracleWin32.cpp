// The oracle's AES from Windows' own cryptography (CNG, bcrypt.dll).
#include "tests/package/UCipherOracle.h"

#include <algorithm>
#include <cwchar>
#include <stdexcept>
#include <string>

#include <windows.h>

#include <bcrypt.h>

namespace {

void Check(NTSTATUS Status, const char* What)
{
  // An NTSTATUS is negative for errors and warnings; zero and positive values are success or
  // information.
  if (Status < 0)
    throw std::runtime_error(std::string("CNG failed: ") + What);
}

// An AES-256 key in the given chaining mode, closed with the object.
class TCngKey {
public:
  TCngKey(const wchar_t* Mode, const std::uint8_t* Key)
  {
    Check(BCryptOpenAlgorithmProvider(&FAlgorithm, BCRYPT_AES_ALGORITHM, nullptr, 0), "open AES");
    // Must come before the key is made, which takes its mode from the provider. The size is in
    // bytes and counts the closing null: "ChainingModeCBC" has 15 characters, so (15 + 1) * 2 =
    // 32.
    Check(BCryptSetProperty(FAlgorithm, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(Mode)),
                            static_cast<ULONG>((wcslen(Mode) + 1) * sizeof(wchar_t)), 0),
          "set the chaining mode");
    Check(BCryptGenerateSymmetricKey(FAlgorithm, &FKey, nullptr, 0, const_cast<PUCHAR>(Key), 32, 0), "make the key");
  }
  ~TCngKey()
  {
    // The key is destroyed before the provider it was made from.
    if (FKey)
      BCryptDestroyKey(FKey);
    BCryptCloseAlgorithmProvider(FAlgorithm, 0);
  }
  // A copy would close the same two handles a second time.
  TCngKey(const TCngKey&) = delete;
  TCngKey& operator=(const TCngKey&) = delete;

  // Count bytes (a multiple of 16), padding off; IV null in ECB mode.
  void Run(bool Encrypt, const std::uint8_t* IV, const std::uint8_t* In, std::uint8_t* Out, std::size_t Count)
  {
    if (Count == 0)
      return;
    // CNG writes the next chaining value back into the IV buffer, so it gets a copy and the
    // caller's const IV stays as it was.
    std::uint8_t Chain[16];
    if (IV)
      std::copy_n(IV, 16, Chain);
    ULONG Done = 0;
    const auto Call = Encrypt ? BCryptEncrypt : BCryptDecrypt;
    // Flags of 0 mean no padding, so Count has to be a multiple of 16 and the output is as long as
    // the input.
    Check(Call(FKey, const_cast<PUCHAR>(In), static_cast<ULONG>(Count), nullptr, IV ? Chain : nullptr, IV ? 16 : 0,
               Out, static_cast<ULONG>(Count), &Done, 0),
          Encrypt ? "encrypt" : "decrypt");
    if (Done != Count)
      throw std::runtime_error("CNG failed: short output");
  }

private:
  BCRYPT_ALG_HANDLE FAlgorithm = nullptr;
  BCRYPT_KEY_HANDLE FKey = nullptr;
};

}  // namespace

void SystemAesCbc(bool Encrypt, const std::uint8_t* Key, const std::uint8_t* IV, const std::uint8_t* In,
                  std::uint8_t* Out, std::size_t Count)
{
  // The temporary lives to the end of the statement, so the handles close after Run is done.
  TCngKey(BCRYPT_CHAIN_MODE_CBC, Key).Run(Encrypt, IV, In, Out, Count);
}

void SystemAesEncryptBlock(const std::uint8_t* Key, const std::uint8_t* In, std::uint8_t* Out)
{
  TCngKey(BCRYPT_CHAIN_MODE_ECB, Key).Run(true, nullptr, In, Out, 16);
}
