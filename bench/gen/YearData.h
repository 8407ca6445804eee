#pragma once

#include <cstdint>
#include <string>

namespace tavro::bench {

// Shape of a generated year of recording.
struct YearOptions {
  // The first day's midnight (UTC); 2025-01-01 unless a benchmark needs the year to end
  // today, as the app's pages show the current year.
  int64_t startMs = 1'735'689'600'000;
  int days = 365;
  int64_t frames = 250'000;
  int64_t captures = 700'000;
  // Bytes of recognised text stored with each frame.
  int ocrBytes = 4096;
  // The newest frames, still waiting for estimation.
  int64_t pendingFrames = 40;
  int blocksPerDay = 8;
};

// What was generated, with the spans the benchmarks read.
struct YearData {
  int64_t fromMs = 0;
  int64_t toMs = 0;
  // The last day, which holds the waiting frames.
  int64_t lastDayFromMs = 0;
  int64_t lastDayToMs = 0;
  // A full day in the middle of the year.
  int64_t midDayFromMs = 0;
  int64_t midDayToMs = 0;
  // The week that starts on that day.
  int64_t midWeekToMs = 0;
  // Each month's billable blocks are on one invoice; this one is the middle month's.
  int64_t midInvoiceId = 0;
  int64_t frames = 0;
  int64_t captures = 0;
  int64_t blocks = 0;
};

// Creates the database file at `path` (set up by Store) and fills it with a generated
// year in one transaction, day after day as a recording would: clients, projects, window
// observations, screenshot frames with recognised text, work blocks and monthly invoices.
// Deterministic for given options.
YearData generateYear(const std::string& path, const YearOptions& options = {});

// What generateYear writes for these options, without writing it (for a file kept from
// an earlier run).
YearData describeYear(const YearOptions& options = {});

}  // namespace tavro::bench
