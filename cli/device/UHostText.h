// The form of one host as a hosts file or the command line names it: four numbers or a host name,
// nothing else. A port, an IPv6 address or a range of addresses would
// otherwise be taken for a name and fail much later as a host not found.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What keeps Text from being one device's host, in words that follow
// "\"<text>\" is not a device address: " ("it holds a port (\":21\"); ..."),
// or nothing when it may be one. Control characters in the words are
// escaped. Only the form is judged: four numbers from 0 to 255 are checked
// where every host is (ParseDeviceAddress).
std::optional<std::string> HostTextFault(std::string_view Text);
