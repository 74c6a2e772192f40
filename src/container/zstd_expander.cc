/*
 * Expands a zstd frame straight into one caller-owned buffer. StartZstdExpander makes the context,
 * ExpandZstdPiece is called once per stored piece, and FinishZstdExpander frees the context and
 * judges the end. Because the output buffer is marked stable, every call must use the same
 * destination and capacity, and output.pos resumes at produced.
 */
#include "container/zstd_expander.h"

// For ZSTD_d_stableOutBuffer: decompressing straight into the caller's buffer
// saves the window buffer and a copy of every byte.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

#include "container/rexx_code.h"

int StartZstdExpander(ZstdExpander* expander, uint8_t* destination, uint32_t capacity) {
  expander->context = ZSTD_createDCtx();
  expander->destination = destination;
  expander->capacity = capacity;
  expander->produced = 0;
  expander->frame_complete = false;
  if (expander->context == nullptr) return kExpandZstdError;
  if (ZSTD_isError(ZSTD_DCtx_setParameter(expander->context, ZSTD_d_stableOutBuffer, 1))) {
    return kExpandZstdError;
  }
  return 0;
}

int ExpandZstdPiece(ZstdExpander* expander, const uint8_t* source, uint32_t length,
                    uint32_t* from, uint32_t* made) {
  ZSTD_inBuffer input{source, length, 0};
  ZSTD_outBuffer output{expander->destination, expander->capacity, expander->produced};
  *from = expander->produced;
  *made = 0;
  while (input.pos < input.size) {
    std::size_t input_before = input.pos, output_before = output.pos;
    std::size_t rc = ZSTD_decompressStream(expander->context, &output, &input);
    expander->produced = static_cast<uint32_t>(output.pos);
    *made = expander->produced - *from;
    if (ZSTD_isError(rc)) {
      return ZSTD_getErrorCode(rc) == ZSTD_error_dstSize_tooSmall ? kExpandLengthDiffers
                                                                  : kExpandZstdError;
    }
    expander->frame_complete = rc == 0;
    // No progress with input left means either the buffer is full because the frame wants more
    // room, or the decoder is stuck on bad input.
    if (input.pos == input_before && output.pos == output_before) {
      return output.pos == output.size ? kExpandLengthDiffers : kExpandZstdError;
    }
  }
  return 0;
}

int FinishZstdExpander(ZstdExpander* expander) {
  ZSTD_freeDCtx(expander->context);
  expander->context = nullptr;
  if (expander->frame_complete) return 0;
  // An incomplete frame that filled the buffer is reported as too long; one that stopped short is
  // reported as cut.
  return expander->produced == expander->capacity ? kExpandLengthDiffers : kExpandZstdError;
}
