// The MPEG audio decoder on libmpg123. The image is read through replacement reader callbacks,
// so nothing is opened by name and the rewind is a seek of our own cursor.
#include "platform/sound/mpeg_audio.h"
#include "platform/sound/mixer.h"

#include <mpg123.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

struct MpegDecoder {
    mpg123_handle* handle;
    const uint8_t* image;
    uint32_t size;
    uint32_t cursor;
};

static ssize_t mpeg_read(void* h, void* out, size_t count) {
    MpegDecoder* d = (MpegDecoder*)h;
    size_t left = d->size - d->cursor;
    if (count > left) count = left;
    std::memcpy(out, d->image + d->cursor, count);
    d->cursor += (uint32_t)count;
    return (ssize_t)count;
}

static off_t mpeg_seek(void* h, off_t offset, int whence) {
    MpegDecoder* d = (MpegDecoder*)h;
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (off_t)d->cursor : (off_t)d->size;
    off_t at = base + offset;
    if (at < 0 || at > (off_t)d->size) return -1;
    d->cursor = (uint32_t)at;
    return at;
}

// No MPEG audio frame is shorter than this (Layer III, 8 kbit/s at 24 kHz), nor holds more than
// 1152 samples.
constexpr uint32_t k_min_frame_bytes = 24;
constexpr int64_t k_max_frame_samples = 1152;

// Whether the first frame's Xing/Info tag claims no more frames than the image can hold. Asked of
// a decoder at the file's own rate: at another rate the decoder walks every claimed frame when it
// opens, so a damaged count of millions would stall the game for seconds.
static bool mpeg_info_frame_plausible(MpegDecoder* d) {
    mpg123_handle* probe = mpg123_new(nullptr, nullptr);
    if (!probe) return false;
    bool ok = mpg123_param(probe, MPG123_ADD_FLAGS, MPG123_QUIET, 0) == MPG123_OK &&
              mpg123_replace_reader_handle(probe, mpeg_read, mpeg_seek, nullptr) == MPG123_OK &&
              mpg123_open_handle(probe, d) == MPG123_OK;
    long rate = 0;
    int channels = 0, encoding = 0;
    // A first frame that cannot be read at its own rate is not trusted either.
    ok = ok && mpg123_getformat(probe, &rate, &channels, &encoding) == MPG123_OK &&
         mpg123_length(probe) <= (int64_t{d->size} / k_min_frame_bytes + 1) * k_max_frame_samples;
    mpg123_close(probe);
    mpg123_delete(probe);
    d->cursor = 0;
    return ok;
}

MpegDecoder* plat_mpeg_open(const uint8_t* image, uint32_t size) {
    if (!image || size == 0) return nullptr;
    static bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised) return nullptr;
    MpegDecoder* d = (MpegDecoder*)std::calloc(1, sizeof(MpegDecoder));
    if (!d) return nullptr;
    d->image = image;
    d->size = size;
    d->handle = mpg123_new(nullptr, nullptr);
    bool ok = d->handle != nullptr;
    ok = ok && mpg123_param(d->handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0) ==
                   MPG123_OK;
    // A damaged tag is set aside: the image still plays, without the encoder's delay trimmed.
    ok = ok && (mpeg_info_frame_plausible(d) ||
                mpg123_param(d->handle, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME, 0) == MPG123_OK);
    ok = ok && mpg123_format_none(d->handle) == MPG123_OK;
    ok = ok && mpg123_format(d->handle, MIX_RATE, MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK;
    ok = ok && mpg123_replace_reader_handle(d->handle, mpeg_read, mpeg_seek, nullptr) == MPG123_OK;
    ok = ok && mpg123_open_handle(d->handle, d) == MPG123_OK;
    // Reading the format parses up to the first frame: an image without one is refused here.
    long rate = 0;
    int channels = 0, encoding = 0;
    ok = ok && mpg123_getformat(d->handle, &rate, &channels, &encoding) == MPG123_OK &&
         rate == (long)MIX_RATE && channels == 2 && encoding == MPG123_ENC_SIGNED_16;
    if (!ok) {
        plat_mpeg_close(d);
        return nullptr;
    }
    return d;
}

MpegStatus plat_mpeg_decode_frame(MpegDecoder* d, const uint8_t** pcm, uint32_t* bytes) {
    *pcm = nullptr;
    *bytes = 0;
    if (!d) return MPEG_ERROR;
    for (;;) {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t got = 0;
        int rc = mpg123_decode_frame(d->handle, &frame, &audio, &got);
        if (rc == MPG123_NEW_FORMAT && got == 0) continue;
        if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) {
            *pcm = audio;
            *bytes = (uint32_t)got;
            return MPEG_FRAME;
        }
        return rc == MPG123_DONE ? MPEG_END : MPEG_ERROR;
    }
}

// Reopened rather than sought: a seek keeps the resampler's phase, so a second pass could differ
// from the first by a rounding step; a fresh open makes every pass of a loop the same.
bool plat_mpeg_rewind(MpegDecoder* d) {
    if (!d) return false;
    mpg123_close(d->handle);
    d->cursor = 0;
    return mpg123_open_handle(d->handle, d) == MPG123_OK;
}

void plat_mpeg_close(MpegDecoder* d) {
    if (!d) return;
    if (d->handle) {
        mpg123_close(d->handle);
        mpg123_delete(d->handle);
    }
    std::free(d);
}
