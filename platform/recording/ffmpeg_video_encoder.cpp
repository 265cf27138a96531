// Recordings through FFmpeg's libraries: the container from the file name, the codec from
// the container (FFV1 in Matroska, GIF, H.264 in MP4 by libx264, VP9 in WebM by libvpx),
// written as it is made through an OutputStream. Everything the libraries would take from
// the host (the time, the version string, random identifiers, thread timing) is fixed, so
// the same frames give the same bytes.
#include "platform/files/output_stream.h"
#include "platform/recording/video_encoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <map>
#include <thread>

namespace vpc {

namespace {

constexpr int ioBufferBytes = 1 << 16;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct Codec {
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
};

Codec codecFor(VideoFormat format) {
    switch (format) {
    case VideoFormat::ffv1Matroska:
        return {"matroska", "ffv1", AV_PIX_FMT_0RGB32};
    case VideoFormat::gif:
        return {"gif", "gif", AV_PIX_FMT_PAL8};
    case VideoFormat::h264Mp4:
        return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
    case VideoFormat::vp9Webm:
        break;
    }
    return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P};
}

int encoderThreads() {
    unsigned cores = std::thread::hardware_concurrency();
    return int(std::min(cores == 0 ? 4u : cores, 16u));
}

class FfmpegVideoEncoder : public VideoEncoder {
  public:
    ~FfmpegVideoEncoder() override;
    bool open(const VideoTarget& target, std::string& error);
    bool addFrame(const RgbImage& frame, int64_t ticks, int64_t durationTicks,
                  std::string& error) override;
    bool finish(std::string& error) override;

  private:
    bool configure(const RgbImage& first, int64_t durationTicks, std::string& error);
    bool streamable(std::string& error);
    bool setOptions(std::string& error);
    bool fillFrame(const RgbImage& frame, std::string& error);
    bool encode(AVFrame* frame, std::string& error);
    bool failed(const char* what, int code, std::string& error);
    static int writeOut(void* opaque, uint8_t* bytes, int size);
    static int64_t seekOut(void* opaque, int64_t offset, int whence);

    VideoTarget target_;
    Codec codec_{};
    OutputStream out_;
    std::string writeError_;
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* convert_ = nullptr;
    VideoSize size_;
    RgbImage scaled_;
    IndexedImage indexed_;
    std::map<int64_t, int64_t> durations_; // by pts, for the packets as they come out
    int64_t lastDuration_ = 1;
    bool headerWritten_ = false;
    bool trailerWritten_ = false;
};

FfmpegVideoEncoder::~FfmpegVideoEncoder() {
    // A muxer gives back what it holds (GIF's last packet, say) only in its trailer: one not
    // finished is still ended, with nothing more let through to the file.
    if (headerWritten_ && !trailerWritten_) {
        if (writeError_.empty()) writeError_ = "the recording was abandoned";
        av_write_trailer(format_);
    }
    sws_freeContext(convert_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&encoder_);
    if (format_) avformat_free_context(format_);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
    // An output not finished leaves nothing: OutputStream's destructor removes it.
}

int FfmpegVideoEncoder::writeOut(void* opaque, uint8_t* bytes, int size) {
    auto* self = static_cast<FfmpegVideoEncoder*>(opaque);
    if (!self->writeError_.empty()) return AVERROR(EIO);
    if (self->out_.write({bytes, std::size_t(size)}, self->writeError_)) return size;
    return AVERROR(EIO);
}

int64_t FfmpegVideoEncoder::seekOut(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<FfmpegVideoEncoder*>(opaque);
    if (whence & AVSEEK_SIZE) return -1;
    return self->out_.seek(offset, whence & ~AVSEEK_FORCE);
}

bool FfmpegVideoEncoder::failed(const char* what, int code, std::string& error) {
    error = !writeError_.empty() ? writeError_ : target_.path + ": " + what + ": " + avError(code);
    return false;
}

bool FfmpegVideoEncoder::open(const VideoTarget& target, std::string& error) {
    target_ = target;
    codec_ = codecFor(target.format.format);
    if (!out_.open(target.path, target.exclusive, error)) return false;
    int code = avformat_alloc_output_context2(&format_, nullptr, codec_.muxer, nullptr);
    if (code < 0) return failed("no muxer", code, error);
    auto* buffer = static_cast<uint8_t*>(av_malloc(ioBufferBytes));
    io_ = avio_alloc_context(buffer, ioBufferBytes, 1, this, nullptr, writeOut,
                             out_.seekable() ? seekOut : nullptr);
    if (!io_) return failed("no memory", AVERROR(ENOMEM), error);
    io_->seekable = out_.seekable() ? AVIO_SEEKABLE_NORMAL : 0;
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    if (!out_.seekable() && !streamable(error)) return false;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) return failed("no memory", AVERROR(ENOMEM), error);
    return true;
}

// An MP4 goes back to its start to write its index after the last frame; into a FIFO or
// a device it is fragmented instead: an index without samples first, then each key frame's
// run of frames with an index of its own, which a reader takes as it comes. The first index
// waits for the first run (delay_moov), so that its edit list knows how far the B-frames
// delay the decoding: without it the muxer shifts every frame later by that much. Matroska
// and WebM leave out their cues and total length there; GIF needs no going back.
bool FfmpegVideoEncoder::streamable(std::string& error) {
    if (target_.format.format != VideoFormat::h264Mp4) return true;
    int code = av_opt_set(format_->priv_data, "movflags",
                          "frag_keyframe+empty_moov+delay_moov+default_base_moof", 0);
    return code >= 0 || failed("movflags", code, error);
}

bool FfmpegVideoEncoder::setOptions(std::string& error) {
    auto set = [&](const char* name, const char* value) {
        int code = av_opt_set(encoder_->priv_data, name, value, 0);
        return code >= 0 || failed(name, code, error);
    };
    switch (target_.format.format) {
    case VideoFormat::ffv1Matroska:
        encoder_->level = 3;
        encoder_->thread_count = encoderThreads(); // the slices, not the threads, shape the bytes
        encoder_->thread_type = FF_THREAD_SLICE;
        encoder_->slices = 4;
        return set("slicecrc", "1");
    case VideoFormat::gif:
        // Each frame cut to the rectangle that changed; not with pixels that stayed the same
        // made transparent, which this encoder gets wrong for a few pixels now and then.
        return set("gifflags", "+offsetting");
    case VideoFormat::h264Mp4:
        encoder_->thread_count = encoderThreads();
        // The whole show (60 s) in some 8 s here, about 50 dB from the screen in YUV; the
        // slower presets save size at a cost in time and no gain in that.
        return set("preset", "superfast") && set("crf", "18");
    case VideoFormat::vp9Webm:
        encoder_->thread_count = encoderThreads();
        encoder_->bit_rate = 0;
        return set("deadline", "realtime") && set("cpu-used", "8") && set("row-mt", "1") &&
               set("crf", "30");
    }
    return true;
}

// The first frame decides the size: the codec and the container's header come then.
bool FfmpegVideoEncoder::configure(const RgbImage& first, int64_t durationTicks,
                                   std::string& error) {
    size_ = videoSizeFor(target_.format, target_.scale, first.width, first.height);
    const AVCodec* codec = avcodec_find_encoder_by_name(codec_.encoder);
    if (!codec) {
        error = target_.path + ": this FFmpeg has no " + codec_.encoder + " encoder";
        return false;
    }
    encoder_ = avcodec_alloc_context3(codec);
    if (!encoder_) return failed("no memory", AVERROR(ENOMEM), error);
    encoder_->width = size_.width;
    encoder_->height = size_.height;
    encoder_->pix_fmt = codec_.pixels;
    encoder_->time_base = {1, int(target_.format.ticksPerSecond)};
    // The rate the first frame gives, for the encoders' rate control (the frames keep
    // their own times).
    av_reduce(&encoder_->framerate.num, &encoder_->framerate.den, target_.format.ticksPerSecond,
              std::max<int64_t>(durationTicks, 1), 1 << 30);
    encoder_->sample_aspect_ratio = {1, 1};
    encoder_->flags |= AV_CODEC_FLAG_BITEXACT;
    if (codec_.pixels == AV_PIX_FMT_YUV420P) {
        encoder_->color_range = AVCOL_RANGE_MPEG;
        encoder_->colorspace = AVCOL_SPC_SMPTE170M;
        encoder_->color_primaries = AVCOL_PRI_SMPTE170M;
        encoder_->color_trc = AVCOL_TRC_SMPTE170M;
    }
    if (format_->oformat->flags & AVFMT_GLOBALHEADER)
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!setOptions(error)) return false;
    int code = avcodec_open2(encoder_, codec, nullptr);
    if (code < 0) return failed("cannot start the encoder", code, error);
    stream_ = avformat_new_stream(format_, nullptr);
    if (!stream_) return failed("no memory", AVERROR(ENOMEM), error);
    stream_->time_base = encoder_->time_base;
    stream_->avg_frame_rate = encoder_->framerate;
    code = avcodec_parameters_from_context(stream_->codecpar, encoder_);
    if (code < 0) return failed("cannot describe the stream", code, error);
    code = avformat_write_header(format_, nullptr);
    if (code < 0) return failed("cannot write the header", code, error);
    headerWritten_ = true;
    if (codec_.pixels == AV_PIX_FMT_YUV420P) {
        convert_ = sws_getContext(size_.width, size_.height, AV_PIX_FMT_RGB24, size_.width,
                                  size_.height, AV_PIX_FMT_YUV420P,
                                  SWS_AREA | SWS_ACCURATE_RND | SWS_BITEXACT | SWS_FULL_CHR_H_INP,
                                  nullptr, nullptr, nullptr);
        if (!convert_) return failed("cannot convert the pictures", AVERROR(EINVAL), error);
        // BT.601 in the video range, as the stream says.
        const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(convert_, bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);
    }
    return true;
}

// The frame in the encoder's pixels, in a buffer of its own (the encoder may still hold
// the last one).
bool FfmpegVideoEncoder::fillFrame(const RgbImage& frame, std::string& error) {
    av_frame_unref(frame_);
    frame_->format = codec_.pixels;
    frame_->width = size_.width;
    frame_->height = size_.height;
    int code = av_frame_get_buffer(frame_, 0);
    if (code < 0) return failed("no memory", code, error);
    const RgbImage* source = &frame;
    if (frame.width != size_.width || frame.height != size_.height) {
        scaleNearest(frame, size_, scaled_);
        source = &scaled_;
    }
    int width = size_.width, height = size_.height;
    switch (codec_.pixels) {
    case AV_PIX_FMT_0RGB32: // B, G, R, 0 in memory
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = source->rgb.data() + std::size_t(y) * width * 3;
            uint8_t* out = frame_->data[0] + std::size_t(y) * frame_->linesize[0];
            for (int x = 0; x < width; ++x, in += 3, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 0;
            }
        }
        return true;
    case AV_PIX_FMT_PAL8: {
        if (!indexColours(*source, indexed_)) {
            error = target_.path + ": a picture of more than 256 colours cannot be a GIF frame";
            return false;
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(frame_->data[0] + std::size_t(y) * frame_->linesize[0],
                        indexed_.indices.data() + std::size_t(y) * width, std::size_t(width));
        auto* palette = reinterpret_cast<uint32_t*>(frame_->data[1]);
        // Every entry opaque: the encoder would take an unused (transparent) entry of the
        // first palette for the transparent colour of every frame after, where later
        // palettes use it for a colour.
        for (std::size_t i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | (i < indexed_.palette.size() ? indexed_.palette[i] : 0);
        return true;
    }
    default: {
        const uint8_t* planes[1] = {source->rgb.data()};
        int strides[1] = {width * 3};
        sws_scale(convert_, planes, strides, 0, height, frame_->data, frame_->linesize);
        return true;
    }
    }
}

bool FfmpegVideoEncoder::encode(AVFrame* frame, std::string& error) {
    int code = avcodec_send_frame(encoder_, frame);
    if (code < 0) return failed("cannot encode", code, error);
    for (;;) {
        code = avcodec_receive_packet(encoder_, packet_);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return failed("cannot encode", code, error);
        auto known = durations_.find(packet_->pts);
        if (known != durations_.end()) {
            packet_->duration = known->second;
            durations_.erase(known);
        }
        av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        code = av_interleaved_write_frame(format_, packet_);
        if (code < 0) return failed("cannot write", code, error);
    }
}

bool FfmpegVideoEncoder::addFrame(const RgbImage& frame, int64_t ticks, int64_t durationTicks,
                                  std::string& error) {
    if (!encoder_ && !configure(frame, durationTicks, error)) return false;
    if (!fillFrame(frame, error)) return false;
    frame_->pts = ticks;
    durations_[ticks] = durationTicks;
    lastDuration_ = durationTicks;
    AVFrame* sent = av_frame_clone(frame_);
    if (!sent) return failed("no memory", AVERROR(ENOMEM), error);
    bool encoded = encode(sent, error);
    av_frame_free(&sent);
    return encoded;
}

bool FfmpegVideoEncoder::finish(std::string& error) {
    if (!headerWritten_) {
        error = target_.path + ": no frame was recorded";
        return false;
    }
    if (!encode(nullptr, error)) return false;
    if (target_.format.format == VideoFormat::gif)
        // Readers (and browsers) take a delay under two hundredths for a tenth.
        av_opt_set_int(format_->priv_data, "final_delay",
                       std::max(lastDuration_, target_.format.minFrameTicks), 0);
    int code = av_write_trailer(format_);
    trailerWritten_ = true;
    if (code < 0) return failed("cannot finish", code, error);
    avio_flush(io_);
    if (!writeError_.empty()) return failed("cannot write", 0, error);
    return out_.commit(error) == OutputResult::written;
}

} // namespace

VideoEncoderFactory builtInVideoEncoder() {
    av_log_set_level(AV_LOG_ERROR); // the libraries' notes are not the program's to print
    return [](const VideoTarget& target, std::string& error) -> std::unique_ptr<VideoEncoder> {
        auto encoder = std::make_unique<FfmpegVideoEncoder>();
        if (!encoder->open(target, error)) return nullptr;
        return encoder;
    };
}

} // namespace vpc
