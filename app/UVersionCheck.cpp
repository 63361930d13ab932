#include "app/UVersionCheck.h"

#include "app/UMessagePump.h"

#include <cstdint>

namespace {

// Two's complement wrap of a 32-bit unsigned result, without signed overflow.
int WrapToInt(std::uint32_t Value)
{
  return static_cast<int>(static_cast<std::int32_t>(Value));
}

std::uint32_t PackVersion(int Major, int Minor, int Build)
{
  return (static_cast<std::uint32_t>(Major) << 16) + (static_cast<std::uint32_t>(Minor) << 8) +
         static_cast<std::uint32_t>(Build);
}

}  // namespace

TVersionButton::TVersionButton(QWidget* AOwner) : QPushButton(AOwner)
{
  FQuery.SetMessagePump(PumpMessagesOrRest);
}

void TVersionButton::Click()
{
  if (!FHost.isEmpty() && FPort != 0)
    FQuery.Run(FHost.toStdString(), static_cast<std::uint16_t>(static_cast<unsigned>(FPort) & 0xFFFFu));
  if (OnClick)
    OnClick(this);
}

QString TVersionButton::GetVersionMainString() const
{
  QString Text;
  for (const int Number : FQuery.Main()) {
    if (!Text.isEmpty())
      Text += u'.';
    Text += QString::number(Number);
  }
  return Text;
}

QString TVersionButton::GetVersionCopString() const
{
  return QString::number(FQuery.Cop());
}

int TVersionButton::CompareMainVersion(int Major, int Minor, int Build) const
{
  const auto& Main = FQuery.Main();
  return WrapToInt(PackVersion(Major, Minor, Build) - PackVersion(Main[0], Main[1], Main[2]));
}

int TVersionButton::CompareCopVersion(int Value) const
{
  return WrapToInt(static_cast<std::uint32_t>(Value) - static_cast<std::uint32_t>(FQuery.Cop()));
}
