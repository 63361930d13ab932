// The names zarno-fwu's JSON is made of, for its writers (the --json lines,
// the run's report of --report) and its reader (--only-failed), and for the
// pages that document them: the fields of a device, of the run's report and
// of its package, the steps and the outcomes. A device is described the same
// way in both writers: each field always there, null when it is not known.
#pragma once

#include "cli/device/UDeviceResult.h"
#include "cli/device/UHostList.h"

// The JSON type declared alone: the units that want the names need not
// compile the whole of nlohmann-json, which its writers and reader include.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <string_view>

// The program's name: the tool of its run report ("tool": {"name": ...}), and
// how its error lines begin.
inline constexpr char FwuProgram[] = "zarno-fwu";

namespace JsonField {
// A device: one line of --json, one member of the run report's "devices".
inline constexpr char Host[] = "host";
inline constexpr char Address[] = "address";  // the run's report only: the IPv4 address every step used
inline constexpr char Step[] = "step";
inline constexpr char Outcome[] = "outcome";
inline constexpr char Versions[] = "versions";
inline constexpr char VersionsAfter[] = "versions_after";
inline constexpr char Bytes[] = "bytes";
inline constexpr char Seconds[] = "seconds";
inline constexpr char Tries[] = "tries";
inline constexpr char Error[] = "error";
inline constexpr char Detail[] = "detail";
inline constexpr char LocalAddress[] = "local_address";
inline constexpr char Wave[] = "wave";  // send: the number of the device's wave, from 1; null otherwise
// A device's versions.
inline constexpr char Main[] = "main";
inline constexpr char Cop[] = "cop";

// The run's report.
inline constexpr char Tool[] = "tool";
inline constexpr char ToolName[] = "name";
inline constexpr char ToolVersion[] = "version";
inline constexpr char Command[] = "command";
inline constexpr char Started[] = "started";
inline constexpr char Ended[] = "ended";
inline constexpr char Package[] = "package";
inline constexpr char Verify[] = "verify";
inline constexpr char DryRun[] = "dry_run";
inline constexpr char SkipCurrent[] = "skip_current";
inline constexpr char Expect[] = "expect";  // what the run expected: {"main": ..., "cop": ...} (null: not given), or null when neither was
inline constexpr char MaxFailed[] = "max_failed";
inline constexpr char Waves[] = "waves";
inline constexpr char StoppedAfterWave[] = "stopped_after_wave";
inline constexpr char Devices[] = "devices";
// A wave, in the report's "waves" (Wave, Devices as its count, Started,
// Ended, Failed) and in the lines of --json --waves (Wave, Event, Devices,
// Failed and Stops once it ended).
inline constexpr char Failed[] = "failed";
inline constexpr char Event[] = "event";
inline constexpr char Stops[] = "stops";
// Its package.
inline constexpr char File[] = "file";
inline constexpr char Sha256[] = "sha256";
inline constexpr char Type[] = "type";
inline constexpr char RemoteName[] = "remote_name";
inline constexpr char Version[] = "version";
inline constexpr char Size[] = "size";
inline constexpr char ImageSize[] = "image_size";
}  // namespace JsonField

// The wave events of --json --waves.
namespace JsonEvent {
inline constexpr char Start[] = "start";
inline constexpr char End[] = "end";
}  // namespace JsonEvent

// Names of scan's own: the line of an address the system refused to send to.
namespace JsonName {
inline constexpr char ProbeStep[] = "probe";
inline constexpr char NotProbed[] = "not_probed";
}  // namespace JsonName

// The fields in the order they are written.
inline constexpr std::array<std::string_view, 12> JsonDeviceFields{
    JsonField::Host,  JsonField::Step,    JsonField::Outcome, JsonField::Versions, JsonField::VersionsAfter,
    JsonField::Bytes, JsonField::Seconds, JsonField::Tries,   JsonField::Error,    JsonField::Detail,
    JsonField::LocalAddress, JsonField::Wave};
// A device of the run's report: those of a --json line, with the address after the host.
inline constexpr std::array<std::string_view, 13> ReportDeviceFields{
    JsonField::Host,    JsonField::Address, JsonField::Step,   JsonField::Outcome,
    JsonField::Versions, JsonField::VersionsAfter, JsonField::Bytes, JsonField::Seconds,
    JsonField::Tries,   JsonField::Error,   JsonField::Detail, JsonField::LocalAddress, JsonField::Wave};
inline constexpr std::array<std::string_view, 13> ReportFields{
    JsonField::Tool,    JsonField::Command,     JsonField::Started, JsonField::Ended,
    JsonField::Package, JsonField::Verify,      JsonField::DryRun,  JsonField::SkipCurrent,
    JsonField::Expect,  JsonField::MaxFailed,   JsonField::Waves,   JsonField::StoppedAfterWave,
    JsonField::Devices};
// A wave of the report's "waves".
inline constexpr std::array<std::string_view, 5> ReportWaveFields{JsonField::Wave, JsonField::Devices,
                                                                   JsonField::Started, JsonField::Ended,
                                                                   JsonField::Failed};
inline constexpr std::array<std::string_view, 7> ReportPackageFields{
    JsonField::File,    JsonField::Sha256, JsonField::Type,     JsonField::RemoteName,
    JsonField::Version, JsonField::Size,   JsonField::ImageSize};

// "versions", "connect", "upload", "confirm", "verify".
const char* StepName(TStep Step);
// "done", "failed", "cancelled", "verified", "current", "not-started", "would-send",
// "found" (scan: answered, versions unread).
const char* OutcomeName(TOutcome Outcome);

// One device as both writers describe it; with Device (the run's report)
// also its address. Texts are kept as they were given; a byte that is no
// UTF-8 (in a host name, in a server's words) is written "\xNN".
nlohmann::ordered_json DeviceJson(const TDeviceResult& Result, const TNamedDevice* Device = nullptr);

// Text for a JSON string, null when empty.
nlohmann::ordered_json JsonTextOrNull(const std::string& Text);
