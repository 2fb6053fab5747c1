/*
 * Decides where the status file lives, turns a run's status into JSON and back, and keeps the file
 * on disk current. A write goes from Update through its one-second limit to Write, which makes the
 * folder, stamps the record with pid and time, formats it with StatusJson and replaces the file
 * atomically. A reader goes the other way, from StatusFileCandidates to ParseStatusJson. The
 * member names in StatusJson and ParseStatusJson must stay in step, because a name that differs
 * simply reads as a default.
 */
#include "service/StatusFile.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <span>

#include "service/Environment.h"
#include "service/Folders.h"
#include "service/JsonReader.h"
#include "service/JsonWriter.h"
#include "settings/AtomicFile.h"

namespace vorel::service {

namespace fs = std::filesystem;

namespace {

void AddOptionalTime(JsonWriter& json, std::string_view name, const std::optional<UtcMs>& instant) {
  if (instant)
    json.AddString(name, FormatUtcMs(*instant));
  else
    json.AddNull(name);
}

// "" is "not there": a text between texts, a failure that did not happen.
void AddOptionalString(JsonWriter& json, std::string_view name, std::string_view value) {
  if (value.empty())
    json.AddNull(name);
  else
    json.AddString(name, value);
}

void AddOptionalInteger(JsonWriter& json, std::string_view name, const std::optional<std::int64_t>& value) {
  if (value)
    json.AddInteger(name, *value);
  else
    json.AddNull(name);
}

// A member that is absent, null, not a string or not a valid time gives the same empty result, so
// one bad optional time does not spoil the whole record.
std::optional<UtcMs> OptionalTime(const JsonObject& object, std::string_view name) {
  const std::optional<std::string> text = object.String(name);
  if (!text) return std::nullopt;
  const std::optional<UtcUs> instant = ParseUtc(*text);
  if (!instant) return std::nullopt;
  // Floor rounds to the earlier millisecond, also for instants before 1970: .123999 becomes .123.
  return std::chrono::floor<std::chrono::milliseconds>(*instant);
}

}  // namespace

RuntimeEnvironment CurrentRuntimeEnvironment() {
  return {EnvValue("RUNTIME_DIRECTORY"), EnvValue("XDG_RUNTIME_DIR")};
}

std::optional<fs::path> StatusFilePath(const RuntimeEnvironment& env) {
  // Without a colon, find returns npos and substr keeps the whole value; "/run/a:/run/b" gives
  // "/run/a". An unset variable becomes an empty path, which is not absolute, and so falls through
  // to the user's folder.
  const fs::path service(env.RuntimeDirectory.substr(0, env.RuntimeDirectory.find(':')));
  if (service.is_absolute()) return service / StatusFileName;
  const fs::path user(env.XdgRuntimeDir);
  if (user.is_absolute()) return user / "vorel" / StatusFileName;
  return std::nullopt;
}

std::vector<fs::path> StatusFileCandidates(const RuntimeEnvironment& env, std::string_view instance) {
  // A named instance has exactly one place, so the environment is not consulted: "east" gives
  // /run/vorel-east/status.json.
  if (!instance.empty()) return {fs::path("/run") / ("vorel-" + std::string(instance)) / StatusFileName};
  std::vector<fs::path> candidates;
  if (const std::optional<fs::path> own = StatusFilePath(env)) candidates.push_back(*own);
  const fs::path system = fs::path("/run") / "vorel" / StatusFileName;
  // With RUNTIME_DIRECTORY=/run/vorel the own path equals the system one, and it is listed only
  // once.
  if (candidates.empty() || candidates.front() != system) candidates.push_back(system);
  return candidates;
}

bool ProcessExists(std::int64_t pid) {
  // kill() gives zero and negative pids a meaning of their own, addressing groups of processes,
  // and a value beyond pid_t would change in the cast, so neither may reach the call.
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  // Signal 0 delivers nothing and only tests whether the process could be signalled.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string StatusJson(const StatusRecord& record) {
  const RunStatus& s = record.Status;
  JsonWriter json;
  json.AddInteger("schema", StatusSchema);
  json.AddInteger("pid", record.Pid);
  json.AddString("updated", FormatUtcMs(record.Updated));
  json.AddString("state", s.State);
  json.AddString("statusLine", s.StatusLine);
  AddOptionalString(json, "text", s.Text);
  AddOptionalString(json, "character", s.Character);
  json.AddBool("key", s.KeyOn);
  json.AddBool("ptt", s.PttOn);
  AddOptionalTime(json, "nextStart", s.NextStart);
  AddOptionalInteger(json, "timeLeftMs", s.TimeLeftMs);
  json.AddString("clockHealth", s.ClockHealth);
  // Null keeps "could not be read" apart from a clock known to be unsynchronised.
  if (s.ClockSynchronised)
    json.AddBool("synchronised", *s.ClockSynchronised);
  else
    json.AddNull("synchronised");
  AddOptionalInteger(json, "estimatedErrorMs", s.ClockErrorMs);
  AddOptionalString(json, "lastFailure", s.LastFailure);
  AddOptionalTime(json, "lastFailureAt", s.LastFailureAt);
  // Added to layout 1 for a timetable's run (a reader of before ignores
  // them); the file of a run of one text is as it was.
  if (!s.Timetable.empty()) {
    // The timetable name decides for the whole group: while it is empty, slot values are not
    // written even if they are set.
    json.AddString("timetable", s.Timetable);
    AddOptionalString(json, "slot", s.Slot);
    AddOptionalTime(json, "slotStart", s.SlotStart);
    AddOptionalString(json, "nextSlot", s.NextSlot);
    AddOptionalTime(json, "nextSlotStart", s.NextSlotStart);
  }
  return json.Text();
}

// On failure error holds either the JSON reader's message or one of the reasons set below; a
// record is returned only after all the checks have passed.
std::optional<StatusRecord> ParseStatusJson(std::string_view text, std::string& error) {
  const std::optional<JsonObject> object = JsonReader::ParseObject(text, error);
  if (!object) return std::nullopt;
  StatusRecord record;
  const std::optional<std::int64_t> pid = object->Integer("pid");
  const std::optional<UtcMs> updated = OptionalTime(*object, "updated");
  // These two are required because without them a reader could tell neither whether the writer
  // still runs nor how old the state is.
  if (!pid || *pid <= 0 || !updated) {
    error = "no pid or no time of the update";
    return std::nullopt;
  }
  // A file without a schema comes from a Vorel before it had one: the same layout.
  if (const std::int64_t schema = object->Integer("schema").value_or(StatusSchema); schema != StatusSchema) {
    error = "written in layout " + std::to_string(schema) + " (this program reads layout " +
            std::to_string(StatusSchema) + ")";
    return std::nullopt;
  }
  record.Pid = *pid;
  record.Updated = *updated;
  RunStatus& s = record.Status;
  // From here on nothing is refused. Null and missing both read as the default, which turns the
  // nulls written for empty texts back into "".
  s.State = object->String("state").value_or("");
  s.StatusLine = object->String("statusLine").value_or("");
  s.Text = object->String("text").value_or("");
  s.Character = object->String("character").value_or("");
  s.KeyOn = object->Bool("key").value_or(false);
  s.PttOn = object->Bool("ptt").value_or(false);
  s.NextStart = OptionalTime(*object, "nextStart");
  s.TimeLeftMs = object->Integer("timeLeftMs");
  s.ClockHealth = object->String("clockHealth").value_or("");
  s.ClockSynchronised = object->Bool("synchronised");
  s.ClockErrorMs = object->Integer("estimatedErrorMs");
  s.LastFailure = object->String("lastFailure").value_or("");
  s.LastFailureAt = OptionalTime(*object, "lastFailureAt");
  s.Timetable = object->String("timetable").value_or("");
  s.Slot = object->String("slot").value_or("");
  s.SlotStart = OptionalTime(*object, "slotStart");
  s.NextSlot = object->String("nextSlot").value_or("");
  s.NextSlotStart = OptionalTime(*object, "nextSlotStart");
  return record;
}

StatusFile::StatusFile(fs::path path) : FPath(std::move(path)) {}

std::error_code StatusFile::Update(const RunStatus& status, Clock::time_point now) {
  // The limit counts from the last successful write, so after a failure the next tick tries again
  // instead of waiting out the second.
  if (FLastWrite && now - *FLastWrite < std::chrono::seconds(1)) return {};
  return Write(status, now);
}

// Two clocks are at work: now is steady and only spaces the writes, while the time stored in the
// file comes from the system clock, so that other processes can read it.
std::error_code StatusFile::Write(const RunStatus& status, Clock::time_point now) {
  std::error_code error;
  // Only the runtime folder's own subfolder can be missing; 0700 as its parent is.
  if (!MakeFolders(FPath.parent_path(), 0700, error)) return error;
  const StatusRecord record{
      ::getpid(), std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()), status};
  const std::string json = StatusJson(record);
  // The bytes are a view into json, which must stay alive until the write has returned.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(json.data());
  if (!settings::WriteFileAtomically(FPath, std::span(bytes, json.size()), error)) return error;
  // Reached only when the file was replaced; a direct Write therefore also puts off the next
  // Update.
  FLastWrite = now;
  return {};
}

std::error_code StatusFile::Remove() {
  // Forgetting the last write lets an Update after the removal create the file again at once.
  FLastWrite.reset();
  if (::unlink(FPath.c_str()) == 0 || errno == ENOENT) return {};
  return {errno, std::generic_category()};
}

}  // namespace vorel::service
