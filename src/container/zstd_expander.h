// The expansion step for a compressed body: a zstd frame fed a piece at a
// time, expanded straight into one flat buffer that it never writes past,
// whatever the frame claims.
#pragma once

#include <cstdint>

struct ZSTD_DCtx_s;

struct ZstdExpander {
  ZSTD_DCtx_s* context = nullptr;
  uint8_t* destination = nullptr;
  uint32_t capacity = 0;
  uint32_t produced = 0;
  bool frame_complete = false;
};

// Returns 0, or kExpandZstdError when no decompression context can be had.
int StartZstdExpander(ZstdExpander* expander, uint8_t* destination, uint32_t capacity);

// Expands the next `length` stored bytes; the bytes it produced start at
// destination + *from and number *made. Returns 0, kExpandZstdError when the
// frame is damaged, or kExpandLengthDiffers when it expands past the capacity.
int ExpandZstdPiece(ZstdExpander* expander, const uint8_t* source, uint32_t length,
                    uint32_t* from, uint32_t* made);

// Releases the context; returns 0 when the stored bytes ended with a whole
// frame, else kExpandZstdError (cut short) or kExpandLengthDiffers (it wanted
// to write past the capacity).
int FinishZstdExpander(ZstdExpander* expander);
