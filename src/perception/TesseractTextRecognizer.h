#pragma once

#include <memory>
#include <mutex>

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
  std::optional<std::string> recognizeImage(const RgbaImage& image, std::stop_token stop,
                                            std::optional<std::size_t> leading) override;

  TesseractTextRecognizer();
  ~TesseractTextRecognizer() override;
  TesseractTextRecognizer(const TesseractTextRecognizer&) = delete;
  TesseractTextRecognizer& operator=(const TesseractTextRecognizer&) = delete;

 private:
  struct Engine;
  // The started engine, or none when it could not start; with the lock held.
  Engine* engineLocked();

  std::mutex mutex_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace tavro
