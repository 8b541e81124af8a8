/*
 * Encodes interleaved float samples into an Ogg Vorbis stream held in a string, and can rewrite
 * the sample rate of a finished stream. Samples go through the libvorbis analysis buffer and come
 * out as blocks, then packets, then Ogg pages whose bytes are appended in order. The sine
 * generator only builds samples for that path, while the rate change edits the first page's bytes
 * without decoding.
 */
#include "vox/ogg_encode.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>

namespace {
void Append(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}
}  // namespace

std::string EncodeOggPcm(int sampleRate, int channels, const std::vector<float>& samples) {
  // A trailing partial frame is dropped: 7 samples in 2 channels give 3 frames.
  const int frames = channels > 0 ? static_cast<int>(samples.size() / static_cast<size_t>(channels)) : 0;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, sampleRate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return {};
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);

  std::string out;
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  // A decoder needs these three packets first and in this order; flushing them out at once makes
  // the audio start on a fresh page.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) Append(out, page);

  // Takes out every block that is ready; packets that do not yet fill a page stay in the stream
  // state until the final flush.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &page) != 0) Append(out, page);
      }
    }
  };
  for (int done = 0; done < frames;) {
    int n = frames - done < 1024 ? frames - done : 1024;
    float** buf = vorbis_analysis_buffer(&vd, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) buf[c][i] = samples[static_cast<size_t>((done + i) * channels + c)];
    vorbis_analysis_wrote(&vd, n);
    done += n;
    drain();
  }
  // Writing zero frames marks the end of input, which releases the last blocks and flags the final
  // packet as end of stream.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page) != 0) Append(out, page);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::string EncodeOggSine(int sampleRate, int channels, int frames, double hz) {
  const double twoPi = 6.283185307179586;
  std::vector<float> samples;
  samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(channels > 0 ? channels : 0));
  for (int i = 0; i < frames; ++i) {
    float s = static_cast<float>(0.5 * std::sin(twoPi * hz * i / sampleRate));
    // Channels after the first carry the wave inverted, so a stereo pair sums to silence.
    for (int c = 0; c < channels; ++c) samples.push_back(c == 0 ? s : -s);
  }
  return EncodeOggPcm(sampleRate, channels, samples);
}

std::string WithOggRate(std::string ogg, uint32_t rate) {
  // The first page starts with the identification header: packet type,
  // "vorbis", version, channels, then the rate at body bytes 12 to 15.
  if (ogg.size() < 27 || ogg.compare(0, 4, "OggS") != 0) return ogg;
  auto* bytes = reinterpret_cast<unsigned char*>(ogg.data());
  // Byte 26 counts the segment table's entries, and their sum is the body length: one entry of 30
  // gives a 28-byte header and a 30-byte body.
  const long headerLen = 27 + bytes[26];
  long bodyLen = 0;
  for (int i = 0; i < bytes[26]; ++i) bodyLen += bytes[27 + i];
  if (static_cast<size_t>(headerLen + bodyLen) > ogg.size() || bodyLen < 16) return ogg;
  // Lowest byte first: 48000 (0xBB80) is stored as 80 BB 00 00.
  for (int i = 0; i < 4; ++i) bytes[headerLen + 12 + i] = static_cast<unsigned char>(rate >> (8 * i));
  ogg_page page{bytes, headerLen, bytes + headerLen, bodyLen};
  // The checksum covers the body too, so with the old one a reader would drop the page as corrupt.
  ogg_page_checksum_set(&page);
  return ogg;
}
