// One device's version query, the one of the window's "Check FW Versions":
// the same exchange, waits and retry, on a thread of its own.
#pragma once

#include "cli/device/UCancel.h"
#include "cli/device/UDeviceResult.h"
#include "cli/device/UHostList.h"
#include "version/UVersionQuery.h"

#include <cstdint>
#include <functional>
#include <string>

// The window's whole exchange (handshake, request, its one retry) is made at
// most this often before a device that stays silent is called silent: a
// network that loses datagrams loses a whole exchange now and then (at a
// tenth lost each way, one in three; four exchanges leave one device in some
// 5000 unread). A device that answers, or refuses, ends the query at once.
inline constexpr int VersionExchanges = 4;

// Never raises: every failure, a stop included, is in the result. A
// co-processor version of 0 is no answer. OnStep is called as the query
// begins. The query goes to the device's address; a device whose name was
// not found fails as a query that cannot find its host does.
TDeviceResult QueryVersions(const TNamedDevice& Device, std::uint16_t Port, const TCancel& Cancel,
                            const std::function<void(TStep)>& OnStep);

// The window's whole exchange with Host:Port, made again until the device
// answers, at most VersionExchanges times in all: every version read of the
// command line (versions, the scan's, those of send --verify). Raises as the
// query does; a refusal of the datagrams ends it at once.
void RunExchanges(TVersionQuery& Query, const std::string& Host, std::uint16_t Port);

// The query's waits on a thread without a message loop: they rest between
// polls of the clock and end the query with ECancelled once the stop was
// asked for. The one place that knows the query's wait hooks.
void UseCommandLineWaits(TVersionQuery& Query, const TCancel& Cancel);
