// The movie decoder on libavformat and libavcodec: the AVI demuxer, the best video stream and
// the best audio stream, pictures scaled to 640 x 480 by libswscale and sound resampled to the
// mixer's format by libswresample.
#include "platform/files.h"
#include "platform/sound/mixer.h"
#include "platform/movie/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A picture whose timestamp is missing shows this long when the stream gives no frame rate.
constexpr int64_t k_default_frame_us = 66667;
// How much the demuxer may read without finding the streams, or between two packets. A damaged
// or padded file otherwise makes it search gigabytes a byte at a time; one uncompressed picture
// of the largest size a movie is shown at is far below this.
constexpr int64_t k_scan_budget = 16 << 20;
constexpr int k_io_buffer_size = 64 << 10;

// The file the demuxer reads, through our own reader: only this one file, and never more than
// the budget between two packets.
struct MovieInput {
    std::FILE* file = nullptr;
    int64_t size = 0;
    int64_t read_since_packet = 0;
    bool over_budget = false;
};

int input_read(void* opaque, uint8_t* buffer, int count) {
    MovieInput* in = static_cast<MovieInput*>(opaque);
    const int64_t left = k_scan_budget - in->read_since_packet;
    if (left <= 0) {
        in->over_budget = true;
        return AVERROR_EOF;
    }
    const size_t want = static_cast<size_t>(count < left ? count : left);
    const size_t got = std::fread(buffer, 1, want, in->file);
    if (got == 0) return AVERROR_EOF;
    in->read_since_packet += static_cast<int64_t>(got);
    return static_cast<int>(got);
}

int64_t input_seek(void* opaque, int64_t offset, int whence) {
    MovieInput* in = static_cast<MovieInput*>(opaque);
    if (whence & AVSEEK_SIZE) return in->size;
    whence &= ~AVSEEK_FORCE;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    if (fseeko(in->file, offset, whence) != 0) return -1;
    return ftello(in->file);
}

// The demuxer may open nothing besides the file it was given.
int refuse_io_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

enum DecoderStage : uint8_t {
    STAGE_READING = 0,  // packets are read from the file
    STAGE_DRAINING,     // the file has ended; the decoders give what they still hold
    STAGE_ENDED,
};

}  // namespace

struct MovieDecoder {
    MovieInput input;
    std::string path;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int video_stream = -1;
    int audio_stream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVSampleFormat audio_format = AV_SAMPLE_FMT_NONE;
    int audio_rate = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    uint8_t stage = STAGE_READING;
    bool video_done = false;
    bool audio_done = true;
    bool resampler_flushed = false;
    int64_t frame_us = k_default_frame_us;
    int64_t start_pts = AV_NOPTS_VALUE;
    int64_t next_us = 0;  // when a picture without a timestamp is due
    std::vector<uint8_t> pixels;
    std::vector<int16_t> samples;
};

namespace {

AVCodecContext* open_codec(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0 ||
        avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

bool open_resampler(MovieDecoder* d, const AVFrame* f) {
    swr_free(&d->resampler);
    AVChannelLayout in{};
    if (f->ch_layout.nb_channels > 0 && f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_copy(&in, &f->ch_layout);
    } else {
        av_channel_layout_default(&in, f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 1);
    }
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    const int rc =
        swr_alloc_set_opts2(&d->resampler, &out, AV_SAMPLE_FMT_S16, MIX_RATE, &in,
                            static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    // Mono sound is heard at full level on both sides, not spread as a centre channel.
    if (rc >= 0 && in.nb_channels == 1) {
        static const double k_mono_to_stereo[2] = {1.0, 1.0};
        swr_set_matrix(d->resampler, k_mono_to_stereo, 1);
    }
    av_channel_layout_uninit(&in);
    if (rc < 0 || swr_init(d->resampler) < 0) {
        swr_free(&d->resampler);
        return false;
    }
    d->audio_format = static_cast<AVSampleFormat>(f->format);
    d->audio_rate = f->sample_rate;
    return true;
}

// Resamples the frame (null: what the resampler still holds) into d->samples.
uint32_t resample(MovieDecoder* d, const AVFrame* f) {
    if (!d->resampler) return 0;
    const int in_count = f ? f->nb_samples : 0;
    const int room = swr_get_out_samples(d->resampler, in_count);
    if (room <= 0) return 0;
    d->samples.resize(static_cast<size_t>(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(d->samples.data());
    const int n =
        swr_convert(d->resampler, &out, room,
                    f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, in_count);
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

bool take_video(MovieDecoder* d, MovieEvent* out) {
    if (d->video_done) return false;
    const int rc = avcodec_receive_frame(d->video, d->frame);
    // Once the file has ended, a decoder that gives nothing more is done, whatever it answers.
    if (rc == AVERROR_EOF || (rc < 0 && d->stage == STAGE_DRAINING)) d->video_done = true;
    if (rc < 0) return false;
    AVFrame* f = d->frame;
    d->scaler = sws_getCachedContext(
        d->scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), MOVIE_WIDTH,
        MOVIE_HEIGHT, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d->scaler) {
        av_frame_unref(f);
        return false;
    }
    uint8_t* dst[4] = {d->pixels.data(), nullptr, nullptr, nullptr};
    int dst_pitch[4] = {MOVIE_WIDTH * 4, 0, 0, 0};
    sws_scale(d->scaler, f->data, f->linesize, 0, f->height, dst, dst_pitch);

    const AVRational base = d->format->streams[d->video_stream]->time_base;
    const int64_t pts = f->best_effort_timestamp;
    int64_t at = d->next_us;
    if (pts != AV_NOPTS_VALUE) {
        if (d->start_pts == AV_NOPTS_VALUE) d->start_pts = pts;
        at = av_rescale_q(pts - d->start_pts, base, AVRational{1, 1000000});
    }
    int64_t duration = d->frame_us;
    if (f->pkt_duration > 0) duration = av_rescale_q(f->pkt_duration, base, AVRational{1, 1000000});
    av_frame_unref(f);
    d->next_us = at + duration;
    *out = MovieEvent{MOVIE_EVENT_VIDEO, at, duration, d->pixels.data(), nullptr, 0};
    return true;
}

bool take_audio(MovieDecoder* d, MovieEvent* out) {
    if (d->audio_done) return false;
    const int rc = avcodec_receive_frame(d->audio, d->frame);
    if (rc == AVERROR_EOF || (rc < 0 && d->stage == STAGE_DRAINING)) {
        d->audio_done = true;
        if (d->resampler_flushed) return false;
        d->resampler_flushed = true;
        const uint32_t n = resample(d, nullptr);
        if (n == 0) return false;
        *out = MovieEvent{MOVIE_EVENT_AUDIO, 0, 0, nullptr, d->samples.data(), n};
        return true;
    }
    if (rc < 0) return false;
    AVFrame* f = d->frame;
    // A damaged file may change the sound format on the way; the resampler follows it.
    bool ok = true;
    if (!d->resampler || f->format != d->audio_format || f->sample_rate != d->audio_rate) {
        ok = f->sample_rate > 0 && open_resampler(d, f);
    }
    const uint32_t n = ok ? resample(d, f) : 0;
    av_frame_unref(f);
    if (n == 0) return false;
    *out = MovieEvent{MOVIE_EVENT_AUDIO, 0, 0, nullptr, d->samples.data(), n};
    return true;
}

void send(AVCodecContext* ctx, const AVPacket* packet) {
    // A packet the decoder refuses is damaged; the movie goes on without it.
    if (ctx) avcodec_send_packet(ctx, packet);
}

}  // namespace

MovieDecoder* plat_movie_open_decoder(const char* path) {
    av_log_set_level(AV_LOG_QUIET);
    MovieDecoder* d = new MovieDecoder;
    d->path = path;
    // Only the AVI demuxer, and only this regular file through our own reader: the movie cannot
    // make the libraries open anything else.
    const AVInputFormat* avi = av_find_input_format("avi");
    d->input.file = plat_fopen_regular(path, "rb");
    if (d->input.file && (fseeko(d->input.file, 0, SEEK_END) != 0 || (d->input.size = ftello(d->input.file)) < 0 ||
                          fseeko(d->input.file, 0, SEEK_SET) != 0)) {
        d->input.size = -1;
    }
    uint8_t* buffer = d->input.file && d->input.size >= 0 ? static_cast<uint8_t*>(av_malloc(k_io_buffer_size)) : nullptr;
    if (buffer) {
        d->io = avio_alloc_context(buffer, k_io_buffer_size, 0, &d->input, input_read, nullptr, input_seek);
        if (!d->io) av_free(buffer);
    }
    d->format = d->io ? avformat_alloc_context() : nullptr;
    int rc = -1;
    if (avi && d->format) {
        d->format->pb = d->io;
        d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
        d->format->io_open = refuse_io_open;
        d->format->probesize = k_scan_budget;
        rc = avformat_open_input(&d->format, nullptr, avi, nullptr);  // frees the context on failure
    }
    if (rc < 0 || avformat_find_stream_info(d->format, nullptr) < 0) {
        // Not being a regular file has been said already.
        if (d->input.over_budget)
            std::fprintf(stderr, "tarn: movie %s: no streams found in its first %lld MiB; skipped\n", path,
                         static_cast<long long>(k_scan_budget >> 20));
        else if (d->input.file)
            std::fprintf(stderr, "tarn: movie %s: not an AVI movie that can be read; skipped\n", path);
        plat_movie_close_decoder(d);
        return nullptr;
    }
    d->input.read_since_packet = 0;
    d->video_stream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d->video_stream >= 0) d->video = open_codec(d->format->streams[d->video_stream]);
    if (!d->video) {
        std::fprintf(stderr, "tarn: movie %s: no picture stream that can be decoded; skipped\n", path);
        plat_movie_close_decoder(d);
        return nullptr;
    }
    d->audio_stream =
        av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, d->video_stream, nullptr, 0);
    if (d->audio_stream >= 0) d->audio = open_codec(d->format->streams[d->audio_stream]);
    if (!d->audio) d->audio_stream = -1;
    d->audio_done = d->audio == nullptr;
    d->resampler_flushed = d->audio == nullptr;

    const AVStream* vs = d->format->streams[d->video_stream];
    AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) d->frame_us = av_rescale(1000000, rate.den, rate.num);
    if (d->frame_us <= 0) d->frame_us = k_default_frame_us;
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    d->pixels.assign(static_cast<size_t>(MOVIE_WIDTH) * MOVIE_HEIGHT * 4, 0);
    if (!d->packet || !d->frame) {
        plat_movie_close_decoder(d);
        return nullptr;
    }
    return d;
}

void plat_movie_close_decoder(MovieDecoder* d) {
    if (!d) return;
    av_frame_free(&d->frame);
    av_packet_free(&d->packet);
    swr_free(&d->resampler);
    sws_freeContext(d->scaler);
    avcodec_free_context(&d->audio);
    avcodec_free_context(&d->video);
    avformat_close_input(&d->format);
    if (d->io) {
        av_freep(&d->io->buffer);
        avio_context_free(&d->io);
    }
    if (d->input.file) std::fclose(d->input.file);
    delete d;
}

bool plat_movie_has_audio(const MovieDecoder* d) {
    return d && d->audio;
}

void plat_movie_decode(MovieDecoder* d, MovieEvent* out) {
    *out = MovieEvent{};
    while (d->stage != STAGE_ENDED) {
        if (take_video(d, out) || take_audio(d, out)) return;
        if (d->stage == STAGE_DRAINING) {
            if (d->video_done && d->audio_done) d->stage = STAGE_ENDED;
            continue;
        }
        // A read error (a truncated or damaged file) ends the file like its true end.
        if (av_read_frame(d->format, d->packet) < 0) {
            if (d->input.over_budget)
                std::fprintf(stderr, "tarn: movie %s: no more pictures or sound in %lld MiB; ended\n",
                             d->path.c_str(), static_cast<long long>(k_scan_budget >> 20));
            send(d->video, nullptr);
            send(d->audio, nullptr);
            d->stage = STAGE_DRAINING;
            continue;
        }
        d->input.read_since_packet = 0;
        if (d->packet->stream_index == d->video_stream)
            send(d->video, d->packet);
        else if (d->packet->stream_index == d->audio_stream)
            send(d->audio, d->packet);
        av_packet_unref(d->packet);
    }
}
