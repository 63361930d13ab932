/*
 * Click runs the query in FQuery, and the getters and comparisons read the versions held there.
 * The pump set in the constructor serves the application's messages meanwhile.
 */
#include "app/UVersionCheck.h"

#include "app/UMessagePump.h"

#include <cstdint>

TVersionButton::TVersionButton(QWidget* AOwner) : QPushButton(AOwner)
{
  FQuery.SetMessagePump(PumpMessagesOrRest);
}

void TVersionButton::Click()
{
  // Port 65537, for example, is queried as 1.
  if (!FHost.isEmpty() && FPort != 0)
    FQuery.Run(FHost.toStdString(), static_cast<std::uint16_t>(static_cast<unsigned>(FPort) & 0xFFFFu));
  if (OnClick)
    OnClick(this);
}

QString TVersionButton::GetVersionMainString() const
{
  return QString::fromStdString(FQuery.Versions().MainNumbers());
}

QString TVersionButton::GetVersionCopString() const
{
  return QString::fromStdString(FQuery.Versions().CopText());
}

int TVersionButton::CompareMainVersion(int Major, int Minor, int Build) const
{
  // The leading :: reaches the free function, which the member of the same name hides.
  return ::CompareMainVersion({Major, Minor, Build}, FQuery.Versions().Main);
}

int TVersionButton::CompareCopVersion(int Value) const
{
  return ::CompareCopVersion(Value, FQuery.Versions().Cop);
}
