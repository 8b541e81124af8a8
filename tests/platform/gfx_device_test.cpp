// The software 3-D device and 2-D surfaces: sampling, blending and rounding,
// clears, keys, locks, resets and losses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/d3d.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/pixel.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/raster.h"

namespace {

// Opens a 64 x 32 software device with a lockable back buffer and reads pixels straight from its
// memory. A test may call Open again for another format or size. That releases the old device, so
// textures made on it should be released first, and bb_ then points to the new back buffer.
class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fault switches are set through free functions and not on a device, so one left armed would
    // reach into the next test. They are cleared both before and after.
    D3DClearFaults();
    d3d_ = Direct3DCreate9(32);
    ASSERT_NE(d3d_, nullptr);
    Open(PixelFormat::X8R8G8B8);
  }
  void TearDown() override {
    if (dev_) dev_->Release();
    d3d_->Release();
    D3DClearFaults();
    PresenterResetForTests();
  }
  void Open(PixelFormat f, int w = 64, int h = 32) {
    if (dev_) dev_->Release();
    D3DPresentParams pp;
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = f;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // Copied before the call, which gets pp by pointer, so params_ keeps the request as it was
    // made. The reset test passes it in again.
    params_ = pp;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDevType::Hal, nullptr, 0, &pp, &dev_), D3D_OK);
    // A new device starts with blending off, so it has to be switched on after each creation.
    dev_->SetRenderState(D3DRS::AlphaBlendEnable, TRUE);
    bb_ = dev_->RenderTarget();
  }
  // Returns the raw pixel in the target's own layout, with 16-bit values widened by zeros and no
  // conversion to ARGB. Rows are found through the pitch, which may exceed the visible width.
  // Coordinates are not checked.
  uint32_t Px(int x, int y) const {
    const uint8_t* row = bb_->Bits() + y * bb_->Pitch();
    return PixelFormatBytes(bb_->Format()) == 4 ? reinterpret_cast<const uint32_t*>(row)[x]
                                                : reinterpret_cast<const uint16_t*>(row)[x];
  }
  // A texture whose texel (x, y) is `f(x, y)` (0xAARRGGBB in the texture's format).
  template <typename F>
  D3DTexture* Texture(int w, int h, PixelFormat fmt, F f, D3DPool pool = D3DPool::Managed) {
    // The caller owns the texture and has to release it. The texels go in through a lock of the
    // whole level.
    D3DTexture* t = nullptr;
    EXPECT_EQ(dev_->CreateTexture(w, h, 1, 0, fmt, pool, &t), D3D_OK);
    D3DLockedRect lr;
    EXPECT_EQ(t->Level0()->LockRect(&lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* row = static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch;
        if (PixelFormatBytes(fmt) == 4) {
          reinterpret_cast<uint32_t*>(row)[x] = f(x, y);
        } else {
          // For 16-bit formats f must already return the packed value; the upper half is cut off.
          reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(f(x, y));
        }
      }
    t->Level0()->UnlockRect();
    return t;
  }
  void Blit(D3DTexture* t, const D3DQuad& q) {
    // Stage states persist between draws, and Fill points the second colour argument at the
    // texture factor, so each helper sets all the states it relies on. Here colour is texture
    // times the quad's colour, unchanged for white, and alpha is the texture's alone.
    dev_->SetTextureStageState(0, D3DTSS::ColorOp, D3DTOP_MODULATE);
    dev_->SetTextureStageState(0, D3DTSS::ColorArg1, D3DTA_TEXTURE);
    dev_->SetTextureStageState(0, D3DTSS::ColorArg2, D3DTA_DIFFUSE);
    dev_->SetTextureStageState(0, D3DTSS::AlphaOp, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS::AlphaArg1, D3DTA_TEXTURE);
    dev_->SetTexture(0, t);
    ASSERT_EQ(dev_->BeginScene(), D3D_OK);
    ASSERT_EQ(dev_->DrawQuads(&q, 1), D3D_OK);
    dev_->EndScene();
  }
  void Fill(int x, int y, int w, int h, DWORD argb) {
    // Colour and alpha both come from the texture factor, so a texture still set by an earlier
    // Blit has no effect on the result.
    dev_->SetRenderState(D3DRS::TextureFactor, argb);
    dev_->SetTextureStageState(0, D3DTSS::ColorOp, D3DTOP_SELECTARG2);
    dev_->SetTextureStageState(0, D3DTSS::ColorArg2, D3DTA_TFACTOR);
    dev_->SetTextureStageState(0, D3DTSS::AlphaOp, D3DTOP_SELECTARG2);
    dev_->SetTextureStageState(0, D3DTSS::AlphaArg2, D3DTA_TFACTOR);
    const D3DQuad q{x, y, w, h, 0, 0, 0, 0, argb};
    dev_->BeginScene();
    dev_->DrawQuads(&q, 1);
    dev_->EndScene();
  }
  D3DObject* d3d_ = nullptr;
  D3DDevice* dev_ = nullptr;
  D3DSurface* bb_ = nullptr;
  D3DPresentParams params_;
};

}  // namespace

TEST(PixelRules, RoundingReductionInvertsTruncatingExpansion) {
  for (uint32_t max : {31u, 63u, 1u}) {
    // Expanding 16 of 31 by truncation gives 131 (131.6 cut), and 131 * 31 / 255 = 15.9 rounds
    // back to 16. If the reduction truncated too, it would give 15, and pixels would darken each
    // time they were read and written back. The maximum of 1 stands for a one-bit channel.
    for (uint32_t k = 0; k <= max; ++k) EXPECT_EQ(ReduceChannel(ExpandChannel(k, max), max), k) << max << " " << k;
  }
  // Covers the full range of products of two 8-bit values, against plain division rounded to the
  // nearest.
  for (uint32_t x = 0; x <= 255 * 255; ++x) ASSERT_EQ(Div255Round(x), (x + 127) / 255) << x;
}

TEST_F(Device, PointSamplingAtPixelCentresStretchesAndMirrorsExactly) {
  // Texel x carries x in its blue channel.
  D3DTexture* t = Texture(8, 4, PixelFormat::A8R8G8B8, [](int x, int y) { return 0xFF000000u | y << 8 | x; });
  // Column j takes the texel under u + (j + 0.5) * uw / w. Shrinking 3 to 2 samples at 0.75 and
  // 2.25, texels 0 and 2. A mirrored cell starts at its right edge: 4 - 0.5 = 3.5, texel 3. With x
  // = -3, screen column 0 is the quad's fourth column, so clipping must not restart the mapping.
  struct Case {
    D3DQuad q;
    std::vector<int> cols;  // texel column of destination columns 0..n-1
  } cases[] = {
      {{0, 0, 8, 1, 0, 0, 8, 1, 0xFFFFFFFF}, {0, 1, 2, 3, 4, 5, 6, 7}},   // 1:1
      {{0, 0, 8, 1, 0, 0, 4, 1, 0xFFFFFFFF}, {0, 0, 1, 1, 2, 2, 3, 3}},   // 2x
      {{0, 0, 4, 1, 4, 0, -4, 1, 0xFFFFFFFF}, {3, 2, 1, 0}},              // mirrored cell
      {{0, 0, 8, 1, 4, 0, -4, 1, 0xFFFFFFFF}, {3, 3, 2, 2, 1, 1, 0, 0}},  // mirrored 2x
      {{0, 0, 2, 1, 0, 0, 3, 1, 0xFFFFFFFF}, {0, 2}},                     // 3 -> 2 by centres
      {{0, 0, 4, 1, 6, 0, 4, 1, 0xFFFFFFFF}, {6, 7, 0, 1}},               // wrap-around
      {{-3, 0, 8, 1, 0, 0, 8, 1, 0xFFFFFFFF}, {3, 4, 5, 6, 7}},           // clipped: the mapping stays
  };
  for (const Case& c : cases) {
    // Wipes the previous case's pixels, which could otherwise pass for this one's.
    dev_->Clear(0, nullptr, 0xFF00FF00);
    Blit(t, c.q);
    for (size_t j = 0; j < c.cols.size(); ++j) {
      EXPECT_EQ(Px(static_cast<int>(j), 0) & 0xFF, static_cast<uint32_t>(c.cols[j]))
          << c.q.x << "," << c.q.uw << " col " << j;
    }
  }
  t->Release();
}

TEST_F(Device, TransparentTexelsAreSkippedAndPartialAlphaBlendsRounded) {
  // Alpha 0, 255 and a partial value in one texture (the general path), and
  // a texture of only 0 and 255 (the select path): both must agree where they overlap.
  D3DTexture* t = Texture(3, 1, PixelFormat::A8R8G8B8, [](int x, int) {
    return x == 0 ? 0x00FF0000u : x == 1 ? 0xFF00FF00u : 0x800000FFu;
  });
  dev_->Clear(0, nullptr, 0xFF404040);
  Blit(t, D3DQuad{0, 0, 3, 1, 0, 0, 3, 1, 0xFFFFFFFF});
  EXPECT_EQ(Px(0, 0) & 0xFFFFFF, 0x404040u);
  EXPECT_EQ(Px(1, 0) & 0xFFFFFF, 0x00FF00u);
  // The expected blend for one channel, rounded to nearest. Over 0x40 with alpha 0x80, a source of
  // 0 gives 8255 / 255 = 32 and a source of 0xFF gives 40895 / 255 = 160, so the third pixel is
  // 0x2020A0.
  auto mix = [](uint32_t s, uint32_t d, uint32_t a) { return (s * a + d * (255 - a) + 127) / 255; };
  EXPECT_EQ(Px(2, 0) & 0xFFFFFF, mix(0, 0x40, 0x80) << 16 | mix(0, 0x40, 0x80) << 8 | mix(0xFF, 0x40, 0x80));
  t->Release();
  // A half-black fill over 16-bit pixels rounds at 5 and 6 bits.
  Open(PixelFormat::R5G6B5);
  dev_->Clear(0, nullptr, 0xFFFFFFFF);
  Fill(0, 0, 4, 4, 0x80000000);
  // Black at alpha 128 leaves 127/255 of white. The product is scaled to the channel's maximum and
  // rounded once, 32512 being half of 255 * 255: red and blue come to 15.4, so 15, and green to
  // 31.4, so 31.
  const uint32_t r = ((255 * 127) * 31 + 32512) / 65025, g = ((255 * 127) * 63 + 32512) / 65025;
  EXPECT_EQ(Px(1, 1), r << 11 | g << 5 | r);
  // Alpha 0 changes nothing, an opaque fill writes its colour rounded.
  Fill(0, 0, 4, 4, 0x00FF0000);
  EXPECT_EQ(Px(1, 1), r << 11 | g << 5 | r);
  Fill(0, 0, 4, 4, 0xFF808080);
  EXPECT_EQ(Px(1, 1), PackArgb(PixelFormat::R5G6B5, 0xFF808080));
}

TEST_F(Device, BlendedFillsOverSixteenBitPixelsMatchTheBlendOfATexelOfTheirColour) {
  // Every pixel value once. A fill blends one colour with one channel map
  // for the whole target; a stretched texel of that colour blends pixel by
  // pixel. Both must give the same pixels.
  for (PixelFormat f : {PixelFormat::R5G6B5, PixelFormat::A1R5G5B5}) {
    // 256 x 256 pixels are exactly as many as there are 16-bit values, so pixel (x, y) can hold
    // the value y * 256 + x.
    Open(f, 256, 256);
    auto everyValue = [&] {
      for (int y = 0; y < 256; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(bb_->BitsForAnyWrite() + y * bb_->Pitch());
        for (int x = 0; x < 256; ++x) row[x] = static_cast<uint16_t>(y << 8 | x);
      }
    };
    auto pixels = [&] {
      std::vector<uint16_t> v(256 * 256);
      // Copied row by row because the pitch may be larger than the 512 bytes of 256 pixels.
      for (int y = 0; y < 256; ++y) std::memcpy(&v[y * 256], bb_->Bits() + y * bb_->Pitch(), 512);
      return v;
    };
    // Alphas from 1 to 254: the ends, 0 and 255, would skip or overwrite and not blend.
    for (DWORD argb : {0x4B000000u, 0x80FF8040u, 0x01FFFFFFu, 0xFE102030u}) {
      everyValue();
      Fill(0, 0, 256, 256, argb);
      const std::vector<uint16_t> filled = pixels();
      // The fill has changed the target, so the starting values are written again; both ways of
      // drawing must begin from the same pixels.
      everyValue();
      D3DTexture* t = Texture(1, 1, PixelFormat::A8R8G8B8, [argb](int, int) { return argb; });
      // One texel stretched over the whole target, with a white quad colour that leaves it as it
      // is.
      Blit(t, D3DQuad{0, 0, 256, 256, 0, 0, 1, 1, 0xFFFFFFFF});
      t->Release();
      ASSERT_EQ(filled, pixels()) << PixelFormatName(f) << " " << std::hex << argb;
    }
  }
}

TEST_F(Device, SixteenBitTexelsReachEveryTargetLayoutThroughEightBits) {
  for (PixelFormat f : {PixelFormat::A1R5G5B5, PixelFormat::R5G6B5}) {
    Open(f);
    // Row 0 is opaque and row 1 is all zero, hence transparent. Red rises while green falls, and
    // since x and 31 - x are never equal, swapped channels would show.
    D3DTexture* t = Texture(32, 2, PixelFormat::A1R5G5B5,
                            [](int x, int y) { return y ? 0u : (0x8000u | x << 10 | (31 - x) << 5 | (x / 2)); });
    dev_->Clear(0, nullptr, 0xFF123456);
    // Read back rather than computed, so the check below holds for whatever the clear stored in
    // this format.
    const uint32_t under = Px(0, 1);
    Blit(t, D3DQuad{0, 0, 32, 2, 0, 0, 32, 2, 0xFFFFFFFF});
    for (int x = 0; x < 32; ++x) {
      const uint32_t texel = 0x8000u | x << 10 | (31 - x) << 5 | (x / 2);
      // The expected pixel goes from five bits to eight and is then packed for the target. Going
      // straight from 5 to 6 bits of green could round differently.
      EXPECT_EQ(Px(x, 0), PackArgb(f, UnpackToArgb(PixelFormat::A1R5G5B5, texel))) << x;
    }
    EXPECT_EQ(Px(5, 1), under);  // alpha bit clear: not drawn
    t->Release();
  }
}

TEST_F(Device, SixteenBitSpritesDrawnOverAndOverOntoR5G6B5FollowTheirTexels) {
  // Every A1R5G5B5 value once, half of them opaque: a sprite drawn again and
  // again (whole, and a part of it elsewhere) gives the same pixels each
  // time, and the new ones once its texels change through a lock or through
  // memory handed out for writing.
  Open(PixelFormat::R5G6B5, 256, 256);
  uint32_t flip = 0;
  D3DTexture* t =
      Texture(256, 256, PixelFormat::A1R5G5B5, [](int x, int y) { return static_cast<uint32_t>(y << 8 | x); });
  // Reads flip by reference: changing flip changes the expected picture, and the texture has to be
  // rewritten to match before the next round.
  auto texel = [&](int x, int y) { return static_cast<uint16_t>((y << 8 | x) ^ flip); };
  auto expectDrawn = [&](int round) {
    dev_->Clear(0, nullptr, 0xFF123456);
    const uint32_t under = PackArgb(PixelFormat::R5G6B5, 0xFF123456);
    Blit(t, D3DQuad{0, 0, 256, 256, 0, 0, 256, 256, 0xFFFFFFFF});
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        const uint16_t v = texel(x, y);
        const uint32_t want =
            (v & 0x8000) ? PackArgb(PixelFormat::R5G6B5, UnpackToArgb(PixelFormat::A1R5G5B5, v)) : under;
        ASSERT_EQ(Px(x, y), want) << "round " << round << " at " << x << "," << y;
      }
    }
    dev_->Clear(0, nullptr, 0xFF123456);
    // The part starts at texel (37, 150). Rows from 128 on have the top bit set, so at first this
    // part is fully opaque; once flip has inverted that bit it is fully transparent, and the
    // background is expected throughout.
    Blit(t, D3DQuad{3, 5, 100, 50, 37, 150, 100, 50, 0xFFFFFFFF});
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 100; ++x) {
        const uint16_t v = texel(37 + x, 150 + y);
        const uint32_t want =
            (v & 0x8000) ? PackArgb(PixelFormat::R5G6B5, UnpackToArgb(PixelFormat::A1R5G5B5, v)) : under;
        ASSERT_EQ(Px(3 + x, 5 + y), want) << "round " << round << " part at " << x << "," << y;
      }
    }
  };
  // Repeated without touching the texels, so a result kept from the first draw is checked as well
  // as the first draw itself.
  for (int round = 0; round < 3; ++round) expectDrawn(round);
  // Inverts the alpha bit and the lowest bit of each colour channel (1 00001 00001 00001), so
  // opaque and transparent texels trade places and the colours change too.
  flip = 0x8421;
  D3DLockedRect lr;
  ASSERT_EQ(t->Level0()->LockRect(&lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x)
      reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = texel(x, y);
  }
  t->Level0()->UnlockRect();
  // The first of these rounds follows directly on the unlock; pixels still showing the old texels
  // would mean the change went unnoticed.
  for (int round = 3; round < 6; ++round) expectDrawn(round);
  flip = 0x8000;
  // Changes the texels without a lock this time. Asking for the memory has to be enough for later
  // draws to follow the new contents.
  uint16_t* bits = reinterpret_cast<uint16_t*>(t->Level0()->BitsForAnyWrite());
  // Runs through all rows in one go, which relies on a pitch of exactly 512 bytes. The index i
  // equals y * 256 + x, so the values agree with texel().
  for (int i = 0; i < 256 * 256; ++i) bits[i] = static_cast<uint16_t>(i ^ flip);
  for (int round = 6; round < 8; ++round) expectDrawn(round);
  t->Release();
}

TEST_F(Device, ClearIsExactAndLimitedToTheTarget) {
  // With blending on, an alpha of 0x12 would leave a mere tint if Clear blended; it has to write
  // the colour as given.
  dev_->SetRenderState(D3DRS::AlphaBlendEnable, TRUE);
  dev_->Clear(0, nullptr, 0x00000000);
  // Right and bottom are exclusive: of the part inside the target, (2, 1) is the last pixel
  // cleared, while (3, 1) and (2, 2) lie just outside.
  RECT r{-5, -5, 3, 2};
  ASSERT_EQ(dev_->Clear(1, &r, 0x12345678), D3D_OK);
  // The pixel is compared whole, so the unused top byte must be 0 and not the 0x12 passed in.
  EXPECT_EQ(Px(2, 1), 0x00345678u & 0xFFFFFF);
  EXPECT_EQ(Px(3, 1), 0u);
  EXPECT_EQ(Px(2, 2), 0u);
  Open(PixelFormat::A1R5G5B5);
  dev_->Clear(0, nullptr, 0x00FF00FF);  // transparent magenta: alpha bit clear
  // Red and blue at 31 with alpha 0 give 31 << 10 | 31. The key colour is thus stored with its
  // alpha bit clear.
  EXPECT_EQ(Px(0, 0), 0x7C1Fu);
}

TEST_F(Device, TexturesFromPicturesKeyOutTheKeyColourAndRoundUpByCaps) {
  BmpImage img;
  img.width = 3;
  img.height = 2;
  img.bitCount = 24;
  img.rgb = {0xFF00FF, 0x102030, 0xFF00FF, 0x000000, 0xFFFFFF, 0xFE00FF};
  D3DCaps caps;
  caps.TextureCaps = D3DPTEXTURECAPS_POW2;
  D3DSetTestCaps(caps);
  // The device has to be created while the test caps are in force. They are put back right after
  // Open, yet the texture below is still rounded up, so the device keeps the caps it was made
  // with.
  dev_->Release();
  dev_ = nullptr;
  Open(PixelFormat::X8R8G8B8);
  D3DResetTestCaps();
  D3DTexture* t = nullptr;
  // Width and height of 0 take the picture's size, and the power-of-two cap then rounds 3 up to 4.
  // The key is compared as opaque ARGB, which is why it carries 0xFF on top.
  ASSERT_EQ(dev_->CreateTextureFromImage(img, 0, 0, 0, PixelFormat::A8R8G8B8, D3DPool::Managed, 0xFFFF00FF, &t),
            D3D_OK);
  D3DSurfaceDesc d;
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Width, 4);
  EXPECT_EQ(d.Height, 2);
  const uint32_t* row0 = reinterpret_cast<const uint32_t*>(t->Level0()->Bits());
  const uint32_t* row1 = reinterpret_cast<const uint32_t*>(t->Level0()->Bits() + t->Level0()->Pitch());
  EXPECT_EQ(row0[0], 0u);
  EXPECT_EQ(row0[1], 0xFF102030u);
  EXPECT_EQ(row0[3], 0u);  // outside the picture
  // Black is an ordinary colour here: it stays opaque, unlike the keyed texel, which becomes 0 in
  // all four channels.
  EXPECT_EQ(row1[0], 0xFF000000u);
  EXPECT_EQ(row1[2], 0xFFFE00FFu);  // near the key is not the key
  t->Release();
  ASSERT_EQ(dev_->CreateTextureFromImage(img, 4, 2, 0, PixelFormat::A1R5G5B5, D3DPool::Managed, 0xFFFF00FF, &t),
            D3D_OK);
  const uint16_t* t16 = reinterpret_cast<const uint16_t*>(t->Level0()->Bits());
  EXPECT_EQ(t16[0], 0u);
  EXPECT_EQ(t16[1], PackArgb(PixelFormat::A1R5G5B5, 0xFF102030));
  t->Release();
}

TEST_F(Device, RenderTargetsAreReadAndWrittenThroughSystemCopies) {
  D3DTexture* rt = nullptr;
  ASSERT_EQ(dev_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, PixelFormat::A8R8G8B8, D3DPool::Default, &rt), D3D_OK);
  // Render targets are refused in the managed pool; the same call in the default pool succeeds
  // just above.
  EXPECT_EQ(dev_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, PixelFormat::A8R8G8B8, D3DPool::Managed, nullptr),
            D3DERR_INVALIDCALL);
  D3DSurface* level = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel(0, &level), D3D_OK);
  D3DLockedRect lr;
  // A render target's texels can't be locked, so the test copies them to a system-memory surface,
  // changes that and copies it back.
  EXPECT_EQ(level->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
  D3DSurface* sys = nullptr;
  ASSERT_EQ(dev_->CreateOffscreenPlainSurface(8, 8, PixelFormat::A8R8G8B8, D3DPool::SystemMem, &sys), D3D_OK);
  ASSERT_EQ(dev_->SetRenderTarget(0, level), D3D_OK);
  dev_->Clear(0, nullptr, 0x80112233);
  ASSERT_EQ(dev_->GetRenderTargetData(level, sys), D3D_OK);
  ASSERT_EQ(sys->LockRect(&lr, nullptr, 0), D3D_OK);
  // Entry 9 is texel (1, 1) when a row is exactly 8 texels wide. The clear's alpha 0x80 is kept,
  // as this format stores alpha.
  EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[9], 0x80112233u);
  static_cast<uint32_t*>(lr.pBits)[9] = 0xFF445566;
  EXPECT_EQ(sys->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  sys->UnlockRect();
  ASSERT_EQ(dev_->UpdateSurface(sys, level), D3D_OK);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(level->Bits())[9], 0xFF445566u);
  // Destroying the target puts nothing in its place; the back buffer is set again by hand.
  sys->Release();
  // The level's reference has to go first, or the texture's release below would not be the last
  // one and would not return 0.
  level->Release();
  EXPECT_EQ(rt->Release(), 0);
  // Being the current target does not keep a texture alive, so the device is left without one
  // until SetRenderTarget is called.
  EXPECT_EQ(dev_->RenderTarget(), nullptr);
  D3DSurface* bb = nullptr;
  dev_->GetBackBuffer(0, 0, &bb);
  EXPECT_EQ(dev_->SetRenderTarget(0, bb), D3D_OK);
  bb->Release();
}

TEST_F(Device, ALostDeviceResetsOnlyOnceEveryDefaultPoolResourceIsGone) {
  D3DTexture* rt = nullptr;
  D3DTexture* managed = nullptr;
  ASSERT_EQ(dev_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, PixelFormat::A8R8G8B8, D3DPool::Default, &rt), D3D_OK);
  ASSERT_EQ(dev_->CreateTexture(8, 8, 1, 0, PixelFormat::A8R8G8B8, D3DPool::Managed, &managed), D3D_OK);
  D3DSurface* bb = nullptr;
  dev_->GetBackBuffer(0, 0, &bb);
  // The render target texture and the back buffer held through bb count; the managed texture does
  // not.
  EXPECT_EQ(dev_->DefaultPoolCount(), 2);
  dev_->SimulateLoss(D3DLossState::Lost);
  EXPECT_EQ(dev_->Present(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // While the device is still lost, Reset reports the loss; the resources held matter only in the
  // next stage.
  EXPECT_EQ(dev_->Reset(&params_), D3DERR_DEVICELOST);
  // Drawing while lost changes nothing and fails nothing.
  const uint32_t before = Px(0, 0);
  // An opaque white fill would be seen at once if it were carried out.
  Fill(0, 0, 8, 8, 0xFFFFFFFF);
  EXPECT_EQ(Px(0, 0), before);
  // The second stage of a loss: the device may now be reset, provided that the default-pool
  // resources are released first.
  dev_->SimulateLoss(D3DLossState::NotReset);
  EXPECT_EQ(dev_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(dev_->Reset(&params_), D3DERR_INVALIDCALL);
  rt->Release();
  EXPECT_EQ(dev_->Reset(&params_), D3DERR_INVALIDCALL);  // the back buffer is still held
  bb->Release();
  // The two refused attempts did no harm: the same parameters work once the last reference is
  // gone.
  ASSERT_EQ(dev_->Reset(&params_), D3D_OK);
  EXPECT_EQ(dev_->TestCooperativeLevel(), D3D_OK);
  // The fixture had switched blending on; after a reset the caller has to set its render states
  // again.
  EXPECT_EQ(dev_->GetRenderState(D3DRS::AlphaBlendEnable), 0u);  // states start over
  EXPECT_EQ(dev_->Present(), D3D_OK);
  // The managed texture was held throughout, so it did not stand in the way of the reset.
  managed->Release();
}

TEST_F(Device, FaultSwitchesFailTheNextCreations) {
  D3DTexture* t = nullptr;
  // Armed for one failure: the first creation uses it up and the next one succeeds.
  D3DSetFault(D3DFault::OutOfVideoMemory, 1);
  EXPECT_EQ(dev_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, PixelFormat::A8R8G8B8, D3DPool::Default, &t),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(dev_->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, PixelFormat::A8R8G8B8, D3DPool::SystemMem, &t), D3D_OK);
  t->Release();
  D3DSetFault(D3DFault::NoDirect3D, 1);
  EXPECT_EQ(Direct3DCreate9(32), nullptr);
  // No fault is armed for textures any more; the width of 9000 is what gets this one refused.
  EXPECT_EQ(dev_->CreateTexture(9000, 4, 1, 0, PixelFormat::A8R8G8B8, D3DPool::Managed, &t), D3DERR_INVALIDCALL);
}

// ---- 2-D surfaces ----

namespace {

// Opens a 64 x 32 display at 32 bits and collects the surfaces a test makes, to release them at
// the end. Tests therefore don't release what Make returns, unless they take it out of made_
// first.
class Surfaces2D : public ::testing::Test {
 protected:
  void SetUp() override {
    DDClearFaults();
    ASSERT_EQ(DirectDrawCreateEx(&dd_), DD_OK);
    ASSERT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(64, 32, 32, 0, 0), DD_OK);
  }
  void TearDown() override {
    for (DDrawSurface* s : made_) s->Release();
    // Release returns the number of surfaces still alive, so each test also checks that none of
    // its surfaces leaked.
    EXPECT_EQ(dd_->Release(), 0);
    PresenterResetForTests();
  }
  DDrawSurface* Make(int w, int h, bool system = false) {
    DDSurfaceDesc d;
    // Surfaces go to video memory unless asked otherwise, which decides whether a simulated loss
    // affects them.
    d.caps = DDSCAPS_OFFSCREENPLAIN | (system ? DDSCAPS_SYSTEMMEMORY : 0);
    d.width = w;
    d.height = h;
    DDrawSurface* s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(d, &s), DD_OK);
    made_.push_back(s);
    return s;
  }
  // Reaches straight into the surface's memory without a lock. It is meant for 32-bit surfaces,
  // and x and y must lie inside.
  static uint32_t& At(DDrawSurface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(s->Bits() + y * s->Pitch())[x];
  }
  DDrawObject* dd_ = nullptr;
  std::vector<DDrawSurface*> made_;
};

}  // namespace

TEST_F(Surfaces2D, BltFastCopiesWithTheKeyAndRefusesRectanglesOutside) {
  DDrawSurface* src = Make(4, 1);
  DDrawSurface* dst = Make(8, 4);
  // Texels 0x10, the key colour, 0x30 and 0x40. Drawn at column 2, they land in columns 2 to 5.
  for (int x = 0; x < 4; ++x) At(src, x, 0) = x == 1 ? 0x00FF00FF : 0x000010 * (x + 1);
  DDColorKey key;
  key.low = key.high = 0xFF00FF;
  src->SetColorKey(DDCKEY_SRCBLT, &key);
  DDBltFx fx;
  fx.fillColor = 0x777777;
  dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  ASSERT_EQ(dst->BltFast(2, 1, src, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
  EXPECT_EQ(At(dst, 2, 1), 0x10u);
  EXPECT_EQ(At(dst, 3, 1), 0x777777u);  // the key
  EXPECT_EQ(At(dst, 5, 1), 0x40u);
  ASSERT_EQ(dst->BltFast(2, 2, src, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
  EXPECT_EQ(At(dst, 3, 2), 0xFF00FFu);
  const uint32_t before = At(dst, 7, 3);
  // Columns 5 to 8 of a surface 8 wide: the copy is refused whole, not clipped, and pixel (7, 3),
  // which lies in the part that would fit, must stay as it was.
  EXPECT_EQ(dst->BltFast(5, 3, src, nullptr, 0), DDERR_INVALIDRECT);
  // The source rectangle is checked as well: its right edge, 6, is past the 4 columns of src.
  RECT outside{2, 0, 6, 1};
  EXPECT_EQ(dst->BltFast(0, 0, src, &outside, 0), DDERR_INVALIDRECT);
  EXPECT_EQ(At(dst, 7, 3), before);
  // A copy within one surface reads the source as it was.
  RECT row{0, 1, 7, 2};
  ASSERT_EQ(dst->BltFast(1, 1, dst, &row, 0), DD_OK);
  EXPECT_EQ(At(dst, 3, 1), 0x10u);
}

TEST_F(Surfaces2D, BltStretchesByPixelCentresAndRefusesMirroring) {
  DDrawSurface* src = Make(3, 1);
  DDrawSurface* dst = Make(8, 2);
  for (int x = 0; x < 3; ++x) At(src, x, 0) = static_cast<uint32_t>(x + 1);
  RECT d{0, 0, 6, 2};
  ASSERT_EQ(dst->Blt(&d, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // Three texels over six columns give 1, 1, 2, 2, 3, 3. Row 1 is checked because it exists only
  // through the vertical stretch.
  for (int x = 0; x < 6; ++x) EXPECT_EQ(At(dst, x, 1), static_cast<uint32_t>(x / 2 + 1)) << x;
  // Left is greater than right. Unlike a quad with a negative texture width on the 3-D device,
  // this is an error and not a mirror image.
  RECT mirrored{3, 0, 0, 1};
  EXPECT_EQ(dst->Blt(&d, src, &mirrored, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  RECT wide{0, 0, 9, 1};
  EXPECT_EQ(dst->Blt(&wide, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
}

TEST_F(Surfaces2D, VideoSurfacesGetLostAndComeBackBlank) {
  DDrawSurface* video = Make(4, 4);
  DDrawSurface* system = Make(4, 4, true);
  At(video, 1, 1) = 5;
  At(system, 1, 1) = 6;
  dd_->SimulateLoss();
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(system->IsLost(), DD_OK);
  DDSurfaceDesc d;
  EXPECT_EQ(video->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACELOST);
  // A lost source fails the copy although the destination is intact.
  EXPECT_EQ(system->BltFast(0, 0, video, nullptr, 0), DDERR_SURFACELOST);
  ASSERT_EQ(video->Restore(), DD_OK);
  // Restore brings back the memory but not the picture, so the contents have to be drawn again.
  EXPECT_EQ(At(video, 1, 1), 0u);
  EXPECT_EQ(At(system, 1, 1), 6u);
}

TEST_F(Surfaces2D, LeakedSurfacesAreCountedWhenTheObjectIsReleased) {
  DDrawSurface* s = Make(2, 2);
  // Takes s away from TearDown, as this test releases it by hand.
  made_.clear();
  EXPECT_EQ(dd_->Release(), 1);
  // The surface may outlive the object that made it and can still be released afterwards.
  s->Release();
  ASSERT_EQ(DirectDrawCreateEx(&dd_), DD_OK);  // a fresh one for TearDown
}

TEST_F(Surfaces2D, DisplayFormatsByDepth) {
  struct Case {
    int bpp;
    PixelFormat f;
    // Channel masks as the surface should report them; the 8-bit format has none, since its pixels
    // are palette indices.
    DWORD r, g, b;
  } cases[] = {{8, PixelFormat::P8, 0, 0, 0},
               {16, PixelFormat::R5G6B5, 0xF800, 0x07E0, 0x001F},
               {32, PixelFormat::X8R8G8B8, 0xFF0000, 0xFF00, 0xFF}};
  for (const Case& c : cases) {
    ASSERT_EQ(dd_->SetDisplayMode(64, 32, c.bpp, 60, 0), DD_OK);
    EXPECT_EQ(dd_->DisplayFormat(), c.f);
    // The description asks for no format, so the surface takes that of the display mode set just
    // before.
    DDrawSurface* s = Make(1, 1);
    DDPixelFormat pf;
    s->GetPixelFormat(&pf);
    EXPECT_EQ(pf.bitCount, c.bpp);
    EXPECT_EQ(pf.rMask, c.r);
    EXPECT_EQ(pf.gMask, c.g);
    EXPECT_EQ(pf.bMask, c.b);
  }
  // Chooses which layout 16-bit modes get, and takes effect with the next SetDisplayMode. It is
  // not tied to dd_, so it is set back below for the tests that follow.
  DDSetDisplayFormat16(PixelFormat::X1R5G5B5);
  ASSERT_EQ(dd_->SetDisplayMode(64, 32, 16, 60, 0), DD_OK);
  EXPECT_EQ(dd_->DisplayFormat(), PixelFormat::X1R5G5B5);
  DDSetDisplayFormat16(PixelFormat::R5G6B5);
  EXPECT_EQ(dd_->SetDisplayMode(64, 32, 24, 60, 0), DDERR_INVALIDMODE);
}
