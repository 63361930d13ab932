// The scan's handshakes, against a recording socket on a clock of its own:
// where they go, how often, at what pace, and which replies find a device.
#include "version/UVersionScan.h"

#include "net/UAddressRange.h"
#include "simulator/UVersionResponder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>

namespace {

using namespace std::chrono_literals;
using TTime = std::chrono::steady_clock::time_point;

std::uint32_t Ip(const char* Text) { return AddressNumber(*ParseDeviceAddress(Text)); }

constexpr std::uint16_t VersionPort = 7000;

// What a simulated address sends back to each handshake it gets.
struct TBehaviour {
  int SilentHandshakes = 0;  // the first ones go unanswered
  std::vector<std::uint8_t> Reply{VersionProtocol::ProceedCode};
  std::uint32_t From = 0;  // the address the reply comes from; 0: the one asked
  std::uint16_t FromPort = VersionPort;
  int Copies = 1;
  std::chrono::milliseconds Delay{1};
};

// A socket that sends nothing anywhere: it records each datagram with the
// time of its clock, and lets the scripted replies in when their time comes.
// Its clock moves only while the scan waits in Receive.
class TRecordingSocket final : public TScanSocket {
public:
  struct TSent {
    std::uint32_t Address;
    std::uint16_t Port;
    std::vector<std::uint8_t> Bytes;
    TTime Time;
  };

  std::map<std::uint32_t, TBehaviour> Devices;
  std::map<std::uint32_t, std::error_code> Refusals;  // what the system says to a send there
  std::vector<TSent> Sent;
  std::vector<std::uint32_t> RefusedSends;
  TTime Now{};
  // How late a wait ends: a system's timer, whose waits are whole milliseconds.
  std::chrono::nanoseconds Lateness{0};

  std::error_code SendTo(std::uint32_t Address, std::uint16_t Port, std::span<const std::uint8_t> Data) override
  {
    if (const auto Refusal = Refusals.find(Address); Refusal != Refusals.end()) {
      RefusedSends.push_back(Address);
      return Refusal->second;
    }
    Sent.push_back({Address, Port, {Data.begin(), Data.end()}, Now});
    const auto Device = Devices.find(Address);
    if (Device == Devices.end() || Port != VersionPort)
      return {};
    TBehaviour& Behaviour = Device->second;
    if (Behaviour.SilentHandshakes > 0) {
      --Behaviour.SilentHandshakes;
      return {};
    }
    for (int Copy = 0; Copy < Behaviour.Copies; ++Copy)
      FPending.push_back({Now + Behaviour.Delay,
                          {Behaviour.From != 0 ? Behaviour.From : Address, Behaviour.FromPort, Behaviour.Reply}});
    return {};
  }

  std::optional<TScanDatagram> Receive(std::chrono::nanoseconds Timeout) override
  {
    const TTime Deadline = Now + Timeout;
    if (!FPending.empty() && FPending.front().first <= Deadline) {
      Now = std::max(Now, FPending.front().first);
      TScanDatagram Datagram = FPending.front().second;
      FPending.pop_front();
      return Datagram;
    }
    if (Timeout > std::chrono::nanoseconds::zero())
      Now = Deadline + Lateness;
    return std::nullopt;
  }

  std::size_t SentTo(std::uint32_t Address) const
  {
    return static_cast<std::size_t>(
        std::count_if(Sent.begin(), Sent.end(), [&](const TSent& S) { return S.Address == Address; }));
  }

private:
  std::deque<std::pair<TTime, TScanDatagram>> FPending;
};

TScanSettings SettingsOf(TRecordingSocket& Socket, int Rate = 200)
{
  TScanSettings Settings;
  Settings.Port = VersionPort;
  Settings.Rate = Rate;
  Settings.Clock = [&Socket] { return Socket.Now; };
  return Settings;
}

TEST(VersionScan, SendsOnlyToItsRangeTwiceWithoutLossAndFindsThoseThatAnswer)
{
  TRecordingSocket Socket;
  Socket.Devices[Ip("127.0.5.10")] = {};
  Socket.Devices[Ip("127.0.5.30")] = {.Copies = 3};           // found once however often it answers
  Socket.Devices[Ip("127.0.5.40")] = {.SilentHandshakes = 2};  // never heard
  Socket.Devices[Ip("127.0.5.0")] = {};                        // the network's own address
  Socket.Devices[Ip("127.0.5.64")] = {};                       // just outside
  const std::vector<std::uint32_t> Addresses = RangeAddresses({ParseAddressRange("127.0.5.0/26")});

  const std::vector<std::uint32_t> Found = ProbeAddresses(Addresses, Socket, SettingsOf(Socket));

  EXPECT_EQ(Found, (std::vector<std::uint32_t>{Ip("127.0.5.10"), Ip("127.0.5.30")}));
  const TAddressRange Range = ParseAddressRange("127.0.5.0/26");
  for (const auto& Sent : Socket.Sent) {
    ASSERT_GE(Sent.Address, Range.First);
    ASSERT_LE(Sent.Address, Range.Last);
    EXPECT_EQ(Sent.Port, VersionPort);
    EXPECT_EQ(Sent.Bytes, std::vector<std::uint8_t>{VersionProtocol::HandshakeByte});
  }
  EXPECT_EQ(Socket.SentTo(Ip("127.0.5.0")), 0u);
  EXPECT_EQ(Socket.SentTo(Ip("127.0.5.62")), 2u);
  EXPECT_EQ(Socket.SentTo(Ip("127.0.5.63")), 0u);  // the broadcast
  EXPECT_EQ(Socket.SentTo(Ip("127.0.5.64")), 0u);
  EXPECT_EQ(Socket.SentTo(Ip("127.0.5.10")), 1u);
  EXPECT_EQ(Socket.SentTo(Ip("127.0.5.40")), 2u);
  // 62 addresses, then the 60 that were silent the first time; the second
  // round found nothing, so no datagram was lost that a third would find.
  EXPECT_EQ(Socket.Sent.size(), 62u + 60u);
}

struct TRoundsCase {
  const char* Name;
  std::vector<int> Lost;     // each device's first handshakes that go unanswered
  std::vector<bool> Found;   // each device's
  std::vector<std::size_t> Handshakes;  // each device's
  std::size_t Rounds;        // the handshakes an address that never answers gets

  friend void PrintTo(const TRoundsCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

class VersionScanRounds : public testing::TestWithParam<TRoundsCase> {};

// Devices on 127.0.7.1 on, in a range of 16: a device found after the first
// round shows loss, and the silent addresses get another round while one of
// the last two rounds (the first not counted) found a device, six at most.
TEST_P(VersionScanRounds, AddsRoundsWhileLaterOnesFindDevices)
{
  const TRoundsCase& Case = GetParam();
  TRecordingSocket Socket;
  for (std::size_t Device = 0; Device < Case.Lost.size(); ++Device)
    Socket.Devices[Ip("127.0.7.1") + static_cast<std::uint32_t>(Device)] = {.SilentHandshakes = Case.Lost[Device]};
  const std::vector<std::uint32_t> Found =
      ProbeAddresses(RangeAddresses({ParseAddressRange("127.0.7.1-16")}), Socket, SettingsOf(Socket));
  for (std::size_t Device = 0; Device < Case.Lost.size(); ++Device) {
    const std::uint32_t Address = Ip("127.0.7.1") + static_cast<std::uint32_t>(Device);
    EXPECT_EQ(std::find(Found.begin(), Found.end(), Address) != Found.end(), Case.Found[Device]) << Device;
    EXPECT_EQ(Socket.SentTo(Address), Case.Handshakes[Device]) << Device;
  }
  EXPECT_EQ(Socket.SentTo(Ip("127.0.7.16")), Case.Rounds);
}

INSTANTIATE_TEST_SUITE_P(
    Loss, VersionScanRounds,
    testing::Values(
        TRoundsCase{"NoneLost", {0, 0}, {true, true}, {1, 1}, 2},
        TRoundsCase{"NoThirdRoundWhenTheSecondFoundNothing", {0, 2}, {true, false}, {1, 2}, 2},
        // Found by the second round: the third and fourth come, the fourth
        // because the third found one too; the fifth, as the fourth found
        // none but the third did; no sixth.
        TRoundsCase{"FoundInTheThirdRoundAfterLossWasSeen", {1, 2}, {true, true}, {2, 3}, 5},
        TRoundsCase{"SixRoundsAtMost", {1, 2, 3, 4, 5, 6}, {true, true, true, true, true, false}, {2, 3, 4, 5, 6, 6},
                    6}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The later rounds keep the rate of the first: six rounds of 30 at 50 a
// second, each handshake 20 ms after the one before at the least.
TEST(VersionScan, KeepsTheRateInTheRoundsThatLossAdds)
{
  TRecordingSocket Socket;
  for (int Device = 0; Device < 6; ++Device)
    Socket.Devices[Ip("127.0.7.1") + static_cast<std::uint32_t>(Device)] = {.SilentHandshakes = Device + 1};
  const TTime Start = Socket.Now;
  ProbeAddresses(RangeAddresses({ParseAddressRange("127.0.7.1-30")}), Socket, SettingsOf(Socket, 50));
  // 30, then 29, 28, ... 25 silent addresses left, the last device never found.
  ASSERT_EQ(Socket.Sent.size(), 30u + 30u + 29u + 28u + 27u + 26u);
  for (std::size_t I = 1; I < Socket.Sent.size(); ++I)
    ASSERT_GE(Socket.Sent[I].Time - Socket.Sent[I - 1].Time, 20ms) << I;
  EXPECT_LT(Socket.Now - Start, 170 * 20ms + 6 * 100ms + 5ms);
}

TEST(VersionScan, KeepsToTheRateAndWaitsTheHandshakeWaitAfterEachRound)
{
  TRecordingSocket Socket;
  const TTime Start = Socket.Now;
  const std::vector<std::uint32_t> Addresses = RangeAddresses({ParseAddressRange("127.0.5.1-100")});
  ProbeAddresses(Addresses, Socket, SettingsOf(Socket, 50));
  ASSERT_EQ(Socket.Sent.size(), 200u);
  for (std::size_t I = 1; I < Socket.Sent.size(); ++I)
    ASSERT_GE(Socket.Sent[I].Time - Socket.Sent[I - 1].Time, 20ms) << I;
  // Two rounds of 100 at 50 a second, each followed by the 100 ms wait.
  EXPECT_GE(Socket.Now - Start, 2 * (99 * 20ms + 100ms));
  EXPECT_LT(Socket.Now - Start, 2 * (100 * 20ms + 100ms) + 5ms);
}

// At --rate 10000 a handshake is due every 100 us, shorter than any wait of
// the system, whose waits here end a millisecond late: the scan keeps the
// rate asked all the same, never more than 5 ms of handshakes ahead of it.
TEST(VersionScan, ReachesTenThousandASecondThoughTheSystemsWaitsEndLate)
{
  TRecordingSocket Socket;
  Socket.Lateness = 1ms;
  TScanSettings Settings = SettingsOf(Socket, 10000);
  Settings.Rounds = 1;
  const std::vector<std::uint32_t> Addresses = RangeAddresses({ParseAddressRange("127.0.0.0/20")});
  ProbeAddresses(Addresses, Socket, Settings);
  ASSERT_EQ(Socket.Sent.size(), Addresses.size());
  const auto Sending = Socket.Sent.back().Time - Socket.Sent.front().Time;
  // 4094 handshakes at 10000 a second: 409 ms, and a few late waits more.
  EXPECT_LT(Sending, 420ms);
  for (std::size_t I = 0; I < Socket.Sent.size(); ++I)
    ASSERT_GE(Socket.Sent[I].Time - Socket.Sent.front().Time + 5ms, I * 100us) << I;
}

// The progress after each handshake: addresses probed at least once, those
// that answered, and the handshakes still to send as far as known, down to
// none; a device found after the first round adds the rounds it brings.
TEST(VersionScan, TellsHowFarItIsAfterEachHandshake)
{
  struct TProgress {
    std::size_t Probed, Answered, Left;
    bool operator==(const TProgress&) const = default;
  };
  const struct {
    const char* Name;
    int Lost;  // of the device on .2
    std::vector<TProgress> Expected;
  } Cases[] = {
      // Round one: three handshakes, .2 answers before .3's; round two: .1
      // and .3 again, the rest of a round counted whole until it is passed.
      {"NoneLost", 0, {{1, 0, 5}, {2, 0, 4}, {3, 1, 2}, {3, 1, 2}, {3, 1, 0}}},
      // .2 answers the second round, before its .3: two rounds more of .1
      // and .3 are known from then, and nothing after them.
      {"OneLost", 1,
       {{1, 0, 5}, {2, 0, 4}, {3, 0, 3}, {3, 0, 2}, {3, 0, 1}, {3, 1, 4}, {3, 1, 4}, {3, 1, 2}, {3, 1, 2}, {3, 1, 0}}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TRecordingSocket Socket;
    Socket.Devices[Ip("127.0.5.2")] = {.SilentHandshakes = Case.Lost};
    TScanSettings Settings = SettingsOf(Socket);
    std::vector<TProgress> Seen;
    Settings.OnProgress = [&](std::size_t Probed, std::size_t Answered, std::size_t Left) {
      Seen.push_back({Probed, Answered, Left});
    };
    ProbeAddresses(RangeAddresses({ParseAddressRange("127.0.5.1-3")}), Socket, Settings);
    ASSERT_EQ(Seen.size(), Case.Expected.size());
    for (std::size_t I = 0; I < Seen.size(); ++I) {
      EXPECT_EQ(Seen[I].Probed, Case.Expected[I].Probed) << I;
      EXPECT_EQ(Seen[I].Answered, Case.Expected[I].Answered) << I;
      EXPECT_EQ(Seen[I].Left, Case.Expected[I].Left) << I;
    }
  }
}

struct TForeignCase {
  const char* Name;
  TBehaviour Behaviour;
};

class VersionScanForeign : public testing::TestWithParam<TForeignCase> {};

// Nothing but a handshake reply from the address asked and the version port
// finds a device.
TEST_P(VersionScanForeign, FindsNothing)
{
  TRecordingSocket Socket;
  Socket.Devices[Ip("127.0.5.7")] = GetParam().Behaviour;
  EXPECT_THAT(ProbeAddresses({Ip("127.0.5.7")}, Socket, SettingsOf(Socket)), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, VersionScanForeign,
    testing::Values(TForeignCase{"Empty", {.Reply = {}}},
                    TForeignCase{"NoCode", {.Reply = {0xA1, 0x00}}},
                    TForeignCase{"RequestFrameEcho", {.Reply = {0xA5, 0xC9, 0x0F, 0x01, 0x01, 0xA6}}},
                    TForeignCase{"OtherPort", {.FromPort = VersionPort + 1}},
                    TForeignCase{"OtherNetwork", {.From = Ip("127.0.6.7")}},
                    TForeignCase{"NeighbourNotInTheScan", {.From = Ip("127.0.5.8")}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// An answer from an address of the scan that has had no handshake yet is
// foreign too: the device there is silent when its turn comes.
TEST(VersionScan, AnAnswerFromAnAddressNotYetProbedFindsNothing)
{
  TRecordingSocket Socket;
  Socket.Devices[Ip("127.0.5.7")] = {.From = Ip("127.0.5.8")};
  TScanSettings Settings = SettingsOf(Socket);
  Settings.Rounds = 1;
  EXPECT_THAT(ProbeAddresses({Ip("127.0.5.7"), Ip("127.0.5.8")}, Socket, Settings), testing::IsEmpty());
  EXPECT_EQ(Socket.SentTo(Ip("127.0.5.8")), 1u);
}

// An address the system refuses to send to (a broadcast address, this PC's
// own firewall) is said with the system's reason and skipped, in the second
// round too; the scan goes on and finds the device after it.
TEST(VersionScan, GoesOnPastAnAddressTheSystemRefuses)
{
  TRecordingSocket Socket;
  Socket.Refusals[Ip("127.255.255.249")] = std::make_error_code(std::errc::operation_not_permitted);
  Socket.Refusals[Ip("127.255.255.255")] = std::make_error_code(std::errc::permission_denied);
  Socket.Devices[Ip("127.255.255.250")] = {};
  TScanSettings Settings = SettingsOf(Socket);
  std::vector<std::pair<std::uint32_t, std::error_code>> Said;
  Settings.OnRefused = [&](std::uint32_t Address, const std::error_code& Reason) { Said.push_back({Address, Reason}); };
  const std::vector<std::uint32_t> Addresses = RangeAddresses({ParseAddressRange("127.255.255.248-255")});

  EXPECT_EQ(ProbeAddresses(Addresses, Socket, Settings), std::vector<std::uint32_t>{Ip("127.255.255.250")});
  EXPECT_EQ(Said, (std::vector<std::pair<std::uint32_t, std::error_code>>{
                      {Ip("127.255.255.249"), std::make_error_code(std::errc::operation_not_permitted)},
                      {Ip("127.255.255.255"), std::make_error_code(std::errc::permission_denied)}}));
  EXPECT_EQ(Socket.RefusedSends, (std::vector<std::uint32_t>{Ip("127.255.255.249"), Ip("127.255.255.255")}));
  EXPECT_EQ(Socket.SentTo(Ip("127.255.255.254")), 2u);
}

TEST(VersionScan, EveryHandshakeReplyCodeFindsTheDevice)
{
  using namespace VersionProtocol;
  for (const std::uint8_t Code : {ProceedCode, RepeatCode, SkipCode}) {
    TRecordingSocket Socket;
    Socket.Devices[Ip("127.0.5.7")] = {.Reply = {0x00, Code}};
    EXPECT_EQ(ProbeAddresses({Ip("127.0.5.7")}, Socket, SettingsOf(Socket)).size(), 1u) << int(Code);
  }
}

TEST(VersionScan, TheStopEndsItBetweenWaits)
{
  TRecordingSocket Socket;
  TScanSettings Settings = SettingsOf(Socket, 1);
  struct EStop {};
  int Checks = 0;
  Settings.CheckStop = [&] {
    if (++Checks == 10)
      throw EStop{};
  };
  const std::vector<std::uint32_t> Addresses = RangeAddresses({ParseAddressRange("127.0.5.0/24")});
  EXPECT_THROW(ProbeAddresses(Addresses, Socket, Settings), EStop);
  EXPECT_LT(Socket.Sent.size(), 3u);
  // At one a second, the stop is looked for at least every 20 ms of a wait.
  EXPECT_LE(Socket.Now - TTime{}, 10 * 20ms);
}

// The real socket on loopback: a responder that answers the handshake is
// found, one that stays silent is not, and the local address that reaches it
// is a loopback one.
TEST(VersionScan, TheUdpSocketFindsAResponderOnLoopback)
{
  TVersionResponder Device(0, asio::ip::make_address_v4("127.0.0.1"));
  Device.ScriptHandshakes({}, TResponderAnswer::Code(VersionProtocol::ProceedCode));
  TUdpScanSocket Socket;
  TScanSettings Settings;
  Settings.Port = Device.Port();
  Settings.Rate = 1000;
  Settings.AnswerWait = 50ms;
  EXPECT_EQ(ProbeAddresses({Ip("127.0.0.1")}, Socket, Settings), std::vector<std::uint32_t>{Ip("127.0.0.1")});
  EXPECT_EQ(Device.Count(TDatagramKind::Handshake), 1u);
  EXPECT_EQ(LocalAddressTo(Ip("127.0.0.1"), Device.Port()), "127.0.0.1");
}

}  // namespace
