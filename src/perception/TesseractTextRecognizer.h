#pragma once

#include "core/TextRecognizer.h"

namespace tavro {

// Tesseract's LSTM engine with English data. One engine is kept per calling thread, since
// starting one costs far more than a small frame's recognition. The process should start
// with OMP_THREAD_LIMIT=1 (OcrThreadLimit::enforce): OpenMP threads triple the CPU for no
// gain in wall time.
class TesseractTextRecognizer : public TextRecognizer {
 public:
  std::optional<std::string> recognize(std::span<const std::uint8_t> image) override;
  // Reads the grey levels of the picture; ends early (absent) once `stop` is requested.
  std::optional<std::string> recognizeImage(const RgbaImage& image,
                                            std::stop_token stop) override;
};

}  // namespace tavro
