#pragma once
// The builds of the pixel kernels of raster.h, one table per instruction-set
// level, for raster.cpp to pick from. Every entry has the contract of its
// namesake in raster.h and gives the same pixels as the plain loops. A level's
// table exists only where the compiler can build it (x86-64); its entries may
// be called only on a processor that runs the level.
#include <cstdint>

#include "platform/gfx/raster.h"

struct RasterKernels {
  void (*copyKeyed32)(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key,
                      uint32_t mask);
  void (*copyKeyed16)(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, uint16_t key);
  void (*copyKeyed8)(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, uint8_t key);
  bool (*copyOpaque32)(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h);
  void (*copyAlpha16)(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, bool to565);
  void (*fill32)(uint32_t* d, int n, uint32_t v);
  void (*fill16)(uint16_t* d, int n, uint16_t v);
  void (*fill8)(uint8_t* d, int n, uint8_t v);
  void (*blendConst32)(uint32_t* d, int dPitch, int w, int h, uint32_t argb, uint32_t a);
  void (*map16)(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelMap16& map);
  void (*widen16)(uint32_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelWiden16& map);
  void (*palette8)(uint32_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, const uint32_t* palette);
  void (*and32)(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t mask);
  void (*towardColor32)(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t f, uint32_t r,
                        uint32_t g, uint32_t b);
};

// The plain loops: the reference, and the kernels of processors without a
// level of their own.
extern const RasterKernels kPlainKernels;

#if defined(__x86_64__)
extern const RasterKernels kBaseKernels;    // SSE2, which every x86-64 processor has
extern const RasterKernels kAvx2Kernels;    // AVX2
extern const RasterKernels kAvx512Kernels;  // AVX-512 F and BW
#endif
