#pragma once

// The checks made before a transmission starts: Start > Now and Start > Later
// make both, Start > QSO the gap check only. Shared by the main window and
// vorel-cli, which refuse with the same "Error" message.

#include <optional>
#include <string_view>

#include "settings/KeyerSettings.h"

namespace vorel::engine {

inline constexpr std::string_view DfcwGapMessage = "DFCW : Dot length must exceed gap length";
inline constexpr std::string_view RepeatTimeMessage =
    "Repeat function : Text duration (including start and stop id.) exceeds repeat time";

inline constexpr std::string_view NoDigitalMessage = "Digital beacon : no message to send (vorel.ini [digital])";

// The message that refuses the start, or nothing when it may go ahead. The
// digital beacon refuses with its first [mode] or [digital] problem (a view
// into s), else it has no Morse text's checks.
std::optional<std::string_view> StartRefusal(const settings::KeyerSettings& s, bool withRepeatCheck);

}  // namespace vorel::engine
