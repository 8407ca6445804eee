#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"
#include "model/WindowSignal.h"

namespace tavro {

// One stored window observation: a row of `raw_capture`.
struct RawCapture {
  std::string app;
  // Absent rather than empty.
  std::optional<std::string> title;
  int64_t ts = 0;
  // Folder name of the git repository resolved for the window; absent when none.
  std::optional<std::string> repo;

  RawCapture() = default;
  RawCapture(std::string app, std::optional<std::string> title, int64_t ts,
             std::optional<std::string> repo = std::nullopt)
      : app(std::move(app)), title(std::move(title)), ts(ts), repo(std::move(repo)) {}

  // The observation of one look: an empty title becomes absent and `repo` is left for
  // the caller, who resolves it only for coding windows. The window number is dropped.
  static RawCapture fromWindow(const WindowSignal& window, int64_t tsMs);

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("app", &RawCapture::app), field("title", &RawCapture::title),
                      field("ts", &RawCapture::ts), field("repo", &RawCapture::repo)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const RawCapture& a, const RawCapture& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<RawCapture> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
