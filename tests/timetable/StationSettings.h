#pragma once

#include <string>

#include "settings/KeyerSettings.h"

namespace vorel::timetable {

// The [digital] beacon of the tests' station.
inline const std::string StationDigital = "[digital]\nmode=wspr-2\ncall=G4ABC\ngrid=IO91\ndbm=37\n";

// The station's settings a timetable's slots start from: a short and a long
// text, a text with nothing Morse can send, a start identification; set up
// as a beacon of one mode (endless, synchronised, a start time), which no
// slot takes over.
inline settings::KeyerSettings StationSettings() {
  settings::KeyerSettings s;
  s.SetText(1, "G4ABC");
  s.SetText(2, "VVV VVV VVV DE G4ABC G4ABC");
  s.SetText(4, "#&!");
  s.SetText(11, "DE G4ABC");
  s.DotLengthMs = 1000;
  s.RepeatCount = 0;
  s.SyncPeriod = 4;  // every 10 minutes
  s.StartTime = "120000";
  return s;
}

}  // namespace vorel::timetable
