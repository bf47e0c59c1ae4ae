// The MPEG audio decoder under the music stream: one decoder per stream, reading a memory image
// the caller owns and keeps alive, delivering one frame at a time as 44100 Hz 16-bit stereo
// whatever the file's own rate and channels.
#pragma once

#include <cstdint>

struct MpegDecoder;

enum MpegStatus : uint8_t {
    MPEG_FRAME = 0,  // *pcm / *bytes hold the frame (valid until the next call)
    MPEG_END = 1,    // the end of the input
    MPEG_ERROR = 2,  // the input cannot be decoded further
};

// Null when the image holds no decodable MPEG audio.
MpegDecoder* plat_mpeg_open(const uint8_t* image, uint32_t size);
MpegStatus plat_mpeg_decode_frame(MpegDecoder* d, const uint8_t** pcm, uint32_t* bytes);
// Back to the start of the input; false when the decoder cannot seek.
bool plat_mpeg_rewind(MpegDecoder* d);
void plat_mpeg_close(MpegDecoder* d);
