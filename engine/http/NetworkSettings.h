#pragma once

#include "engine/http/HttpClient.h"

namespace tidemark {

// The registry key that holds the network settings, under HKEY_LOCAL_MACHINE.
inline constexpr const char* kNetworkSettingsKey = "Software\\Veltrami\\Network";

// Configures the run's client from the network settings and sets `RetryLimit`, reading the values
// one by one in a fixed order and storing each before the next is read, so the first bad value in
// that order is the one reported. A missing key reads every value as the empty text. Raises
// "'%s' is not a valid integer value" for an integer value that is no number and
// "Invalid data type for '%s'" for a value that is not text.
void ApplyNetworkSettings(http::HttpClient& client, int& RetryLimit);

} // namespace tidemark
