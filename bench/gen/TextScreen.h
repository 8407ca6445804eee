#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/XServer.h"

namespace tavro::benchgen {

// A private 2560x1600 X server showing four real windows (ImageMagick `display`) full of
// text pages rendered in DejaVu at everyday interface sizes: a text-dense desktop.
class TextScreen {
 public:
  TextScreen();
  ~TextScreen();
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  // Empty when the scene could not be set up (no Xvfb or ImageMagick).
  [[nodiscard]] const std::string& display() const { return display_; }
  // Folder with the scene's files; removed with the scene.
  [[nodiscard]] const std::string& folder() const { return folder_; }
  // The text shown, page by page: what a perfect reading of the screen would give.
  [[nodiscard]] const std::vector<std::string>& pages() const { return pages_; }

 private:
  std::unique_ptr<testsupport::XServer> server_;
  std::vector<int> windows_;
  std::string display_;
  std::string folder_;
  std::vector<std::string> pages_;
};

}  // namespace tavro::benchgen
