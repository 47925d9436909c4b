// Rows of a frame spread over the worker pool in bands of consecutive rows.
#pragma once

#include <cstdint>

#include "vyxdispatch.h"

namespace vyxpix {

// Rows a band holds; a frame of fewer rows stays on the calling thread.
constexpr uint32_t kRowBand = 16;

// work(first, end) for the rows [first, end) of each band. The rows must not
// depend on one another; called from inside a band it runs inline.
template <class Work>
void InRowBands(uint32_t rows, Work&& work) {
  const uint32_t bands = (rows + kRowBand - 1) / kRowBand;
  if (bands < 2) {
    if (rows) work(0u, rows);
    return;
  }
  dispatch_apply(bands, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&](size_t band) {
    const uint32_t first = uint32_t(band) * kRowBand;
    work(first, first + kRowBand < rows ? first + kRowBand : rows);
  });
}

}  // namespace vyxpix
