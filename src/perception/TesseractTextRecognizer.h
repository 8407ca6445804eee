#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/TextRecognizer.h"

namespace tavro {

// Tesseract's LSTM engine with English data. The recognizer owns one engine, started on
// first use and kept, since starting one costs far more than a small frame's recognition.
// It is meant for one calling thread (the estimation loop); calls from others take turns
// on the engine rather than share it. The process should start
// with OMP_THREAD_LIMIT=1 (OcrThreadLimit::enforce): OpenMP threads triple the CPU for no
// gain in wall time.
class TesseractTextRecognizer : public TextRecognizer {
 public:
  std::optional<std::string> recognize(std::span<const std::uint8_t> image) override;
  // Reads the grey levels of the picture; ends early (absent) once `stop` is requested.
  // A reading of the leading lines is not done again for a picture that differs from one of
  // the last few read that way only below and right of all the blocks its lines came from:
  // such a picture's leading lines are the same, and the earlier text is its text.
  std::optional<std::string> recognizeImage(const RgbaImage& image, std::stop_token stop,
                                            std::optional<std::size_t> leading) override;

  // How many times the engine read a picture (for tests and benchmarks).
  std::int64_t readings();

  TesseractTextRecognizer();
  ~TesseractTextRecognizer() override;
  TesseractTextRecognizer(const TesseractTextRecognizer&) = delete;
  TesseractTextRecognizer& operator=(const TesseractTextRecognizer&) = delete;

 private:
  struct Engine;
  // The started engine, or none when it could not start; with the lock held.
  Engine* engineLocked();

  struct Remembered;
  std::mutex mutex_;
  std::unique_ptr<Engine> engine_;
  // The last leading readings, the latest first.
  std::vector<Remembered> remembered_;
  std::int64_t readings_ = 0;
};

}  // namespace tavro
