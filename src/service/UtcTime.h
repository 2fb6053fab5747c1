#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vorel::service {

// Instants in the status file and the logs: UTC, as the system clock counts it.
using UtcMs = std::chrono::sys_time<std::chrono::milliseconds>;
using UtcUs = std::chrono::sys_time<std::chrono::microseconds>;

// ISO 8601 in UTC with milliseconds: "2026-12-23T17:21:44.123Z".
std::string FormatUtcMs(UtcMs instant);
// The same with microseconds: "2026-12-23T17:21:44.123456Z".
std::string FormatUtcUs(UtcUs instant);
// Reads what FormatUtcMs writes (any number of fraction digits, 0 to 6); nothing on a fault.
std::optional<UtcUs> ParseUtc(std::string_view text);

// A signed count of microseconds as milliseconds with three decimals: -1500 gives "-1.500".
std::string FormatUsAsMs(std::int64_t us);

}  // namespace vorel::service
