#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "hw/IPlannedOutput.h"
#include "hw/UniqueFd.h"
#include "hw/audio/OutputTimeline.h"
#include "hw/audio/SpscQueue.h"
#include "hw/audio/ToneGenerator.h"

namespace vorel::hw::audio {

// Instants here are CLOCK_MONOTONIC nanoseconds (hw::MonotonicNowNs): the clock
// PortAudio's timestamps are measured against, which a step of the time of day
// cannot move.

// A sound-card stream that runs from Start to Stop and plays the tone of the
// line changes it is told, each at its instant.
//
// Edges are placed by sample count: at every buffer the stream reads the
// device's output time of the buffer's first sample (outputBufferDacTime
// on PortAudio's clock, and that clock against CLOCK_MONOTONIC), so it
// knows which sample will leave the card at which instant (OutputTimeline),
// and a change takes effect on the sample whose output time is its instant.
// The latency is compensated, not added: a change must be told at least
// LeadTimeNs before its instant; one told later, or for an instant already
// past, is placed as early as its ramp still can be and counted as late.
//
// Start returns once the stream runs, without waiting for its output times
// to become steady (a sound server's start-up can take a second or two):
// changes told before then wait in the queue and are placed once they are,
// and Problem() says so when they do not become steady in time. The
// callback takes no lock and allocates nothing: the changes come through a
// single-producer queue, and it tells a waiting Stop through an eventfd. A
// digital transmission's signal comes with its shape through the same queue
// as a pointer that owns nothing; the callers' side holds it (FHeld) until
// the callback has said it reads it no more, so the callback neither counts
// references nor ever frees one.
class AudioStream {
 public:
  // How long before its instant a change must be told: the device latency
  // asked for, a buffer, and half the longest ramp (250 ms), with room to spare.
  static constexpr std::int64_t LeadTimeNs = 600'000'000;
  // The output latency asked of the device: long enough that a loaded machine
  // never lets the buffer run dry.
  static constexpr double SuggestedLatencySeconds = 0.150;
  static constexpr std::size_t QueueSize = 256;
  // How long a started stream may take to give steady output times.
  static constexpr std::chrono::seconds SteadyWait{4};

  struct Counters {
    std::int64_t Buffers = 0;
    std::int64_t Underruns = 0;  // buffers the device ran out of (paOutputUnderflow)
    std::int64_t Late = 0;       // changes moved later than their instant
    std::int64_t Dropped = 0;    // changes refused because the queue was full
    std::int64_t OffLine = 0;    // buffers whose output time lay off the estimate (a server's wandering delay)
  };
  // Where a change went: its instant and the output time of its sample as
  // the stream reckoned it when it placed it.
  struct Placement {
    std::int64_t InstantNs = 0;
    std::int64_t Sample = 0;
    std::int64_t SampleTimeNs = 0;
  };
  // One buffer's raw reading: its first sample, and that sample's output time.
  struct Reading {
    std::int64_t Sample = 0;
    std::int64_t OutputTimeNs = 0;
  };

  explicit AudioStream(const SignalSettings& settings);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Opens the device ("default", or a name as `vorel-cli probe` lists it) and
  // starts the stream, silent; "" when it runs, else why not, naming the device.
  [[nodiscard]] std::string Start(const std::string& device);
  // Both lines off now, the fall played out, then the stream stopped and the
  // device let go; false when the fall did not play out or the device
  // refused to stop or close (it counts as let go all the same).
  [[nodiscard]] bool Stop() noexcept;
  bool Running() const noexcept;
  // The output times have become steady since Start: changes are placed.
  bool Steady() const noexcept { return FSteady.load(std::memory_order_acquire); }
  // Waits until Steady() or the bound has passed; for callers that may wait, never the keying.
  bool WaitSteady(std::chrono::milliseconds bound) noexcept;
  // What is wrong with a started stream: it stopped, or its output times did
  // not become steady within SteadyWait; "" when well or not started.
  std::string Problem() const;

  // The lines from instantNs on; false when the queue is full or nothing runs.
  bool Schedule(std::int64_t instantNs, bool key, bool ptt) noexcept;
  bool ScheduleKey(std::int64_t instantNs, bool on) noexcept;
  bool SchedulePtt(std::int64_t instantNs, bool on) noexcept;
  // How the lines become the tone from the next change on (a transmission in
  // another mode, with its ramp and glide); kept for the next Start too.
  void SetShape(const SignalShape& shape) noexcept;
  // Every change told and not yet played is dropped: the next one told plays
  // as soon as the stream can (at most a buffer and half a ramp later, the
  // part the device already has).
  void DropPending() noexcept;

  Counters Stats() const noexcept;
  // For measuring: keep the placement of every change and every buffer's
  // reading, from the next Start on; called while no stream runs.
  void KeepRecords(bool keep);
  std::vector<Placement> Placements() const;
  std::vector<Reading> Readings() const;
  std::string DeviceName() const { return FDeviceName; }
  std::int32_t SampleRate() const { return FSettings.SampleRate; }

 private:
  struct Change {
    std::int64_t InstantNs;
    bool Key;
    bool Ptt;
    SignalShape Shape;  // its digital signal owned by FHeld, not by the change
    std::uint32_t Generation;  // changes told before the last DropPending have an older one
  };
  static int Callback(const void* input, void* output, unsigned long frames, const void* timeInfo,
                      unsigned long statusFlags, void* self);
  int Fill(float* out, unsigned long frames, double dacTime, double streamNow, unsigned long statusFlags) noexcept;
  void PlaceChanges(std::int64_t horizon, bool keep) noexcept;
  void PublishInUse() noexcept;  // from the callback: which digital signals it may still read
  void ReleaseUnused();          // under FProducer: lets go of the signals the callback is done with
  void Tell() noexcept;  // wakes a waiting Stop or WaitSteady, from the callback
  template <typename Done>
  bool WaitUntil(std::chrono::steady_clock::time_point deadline, Done done) noexcept;

  SignalSettings FSettings;
  ToneGenerator FGenerator;
  void* FStream = nullptr;  // PaStream
  bool FInitialised = false;
  int FChannels = 1;
  std::string FDeviceName;
  std::vector<float> FScratch;
  UniqueFd FTold;  // an eventfd the callback writes to when a waiter may go on
  std::int64_t FStartedNs = 0;

  // The changes from the callers to the callback; the callers (the keying,
  // a watchdog) take turns under FProducer, the callback takes no lock.
  std::mutex FProducer;
  SpscQueue<Change, QueueSize> FQueue;
  bool FKeyNext = false;  // the lines as last told, under FProducer
  bool FPttNext = false;
  SignalShape FShapeNext;
  std::atomic<std::uint32_t> FGeneration{0};
  // Every digital signal that a change in the queue, the shape in force or a
  // transmission sounding may still read, with the number of the last change
  // that carried it; under FProducer.
  struct Held {
    SharedDigitalSignal Signal;
    std::uint64_t LastChange = 0;
  };
  std::vector<Held> FHeld;
  std::uint64_t FChangesTold = 0;  // since Start, under FProducer

  // The callback's own.
  OutputTimeline FTimeline;
  std::atomic<bool> FSteady{false};
  std::atomic<std::int64_t> FBuffers{0};
  std::atomic<std::int64_t> FUnderruns{0};
  std::atomic<std::int64_t> FLate{0};
  std::atomic<std::int64_t> FDropped{0};
  std::atomic<std::int64_t> FOffLine{0};
  std::atomic<bool> FQuiet{true};
  std::atomic<std::int64_t> FQuietUntilNs{0};  // output time of the end of the last sound rendered
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FStopping{false};  // Stop waits for the fall: the callback says when it is played
  std::uint64_t FChangesTaken = 0;     // off the queue, placed or dropped
  // What the callback published last: the signals it may read (every change
  // brings its own shape, so only those still sounding), stored before
  // the count of changes it had taken by then (released, read acquired).
  std::array<std::atomic<const digital::DigitalSignal*>, 2> FInUse{};
  std::atomic<std::uint64_t> FTakenPublished{0};

  // Records for the benchmark, taken only when asked for: the callback fills
  // the slots allocated before the start and publishes how many it filled.
  std::atomic<bool> FKeep{false};
  std::vector<Placement> FPlacements;
  std::vector<Reading> FReadings;
  std::atomic<std::size_t> FPlacementCount{0};
  std::atomic<std::size_t> FReadingCount{0};
};

}  // namespace vorel::hw::audio
