// The first IPv4 address of a network interface that is up and not loopback.
#pragma once

#include <string>

// Dotted decimal, or empty when there is none. Platform code.
std::string FirstInterfaceAddress();
