/*
 * Decodes a recording into memory through FFmpeg's libraries and measures how far pictures differ.
 * decodeVideo sends one packet at a time to the decoder, and take then moves out whatever frames
 * are ready, so both work on the one Reader. After the last packet the decoder is drained, because
 * it may still hold frames. frameFrom looks a frame up by time, while yuv420Of and psnr let a
 * decoded frame's planes be compared with an expected picture.
 */
#include "tests/recording/video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>

namespace vpc::testing {

namespace {

// Owns the FFmpeg objects of one decoding, so an early return frees them too. Pointers not yet set
// are null, which these free functions accept.
struct Reader {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* convert = nullptr;
    ~Reader() {
        sws_freeContext(convert);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

bool take(Reader& r, DecodedVideo& video) {
    for (;;) {
        int code = avcodec_receive_frame(r.codec, r.frame);
        // EAGAIN asks for another packet and EOF ends the draining; neither is an error.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return false;
        DecodedFrame out;
        out.pts = r.frame->best_effort_timestamp;
        out.duration = r.frame->pkt_duration;
        out.image.width = r.frame->width;
        out.image.height = r.frame->height;
        out.image.rgb.resize(std::size_t(r.frame->width) * r.frame->height * 3);
        // The context is reused while size and format stay the same and replaced when they change,
        // so the returned pointer must be kept.
        r.convert = sws_getCachedContext(
            r.convert, r.frame->width, r.frame->height, AVPixelFormat(r.frame->format),
            r.frame->width, r.frame->height, AV_PIX_FMT_RGB24,
            SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT | SWS_FULL_CHR_H_INT, nullptr, nullptr,
            nullptr);
        uint8_t* planes[1] = {out.image.rgb.data()};
        int strides[1] = {r.frame->width * 3};
        sws_scale(r.convert, r.frame->data, r.frame->linesize, 0, r.frame->height, planes, strides);
        if (r.frame->format == AV_PIX_FMT_YUV420P) {
            for (int plane = 0; plane < 3; ++plane) {
                // Chroma sizes round up: a width of 5 has 3 chroma samples.
                int w = plane ? (r.frame->width + 1) / 2 : r.frame->width;
                int h = plane ? (r.frame->height + 1) / 2 : r.frame->height;
                for (int y = 0; y < h; ++y) {
                    // Rows are linesize apart, which may exceed w; copying w bytes from each drops
                    // the padding.
                    const uint8_t* row =
                        r.frame->data[plane] + std::size_t(y) * r.frame->linesize[plane];
                    out.yuv.insert(out.yuv.end(), row, row + w);
                }
            }
        }
        video.frames.push_back(std::move(out));
        av_frame_unref(r.frame);
    }
}

} // namespace

DecodedVideo decodeVideo(const std::string& path) {
    DecodedVideo video;
    Reader r;
    // The order matters: the later tests use the context that a successful open sets.
    if (avformat_open_input(&r.format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(r.format, nullptr) < 0 || r.format->nb_streams != 1) {
        video.error = path + ": not a video of one stream";
        return video;
    }
    AVStream* stream = r.format->streams[0];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    r.codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(r.codec, stream->codecpar);
    r.codec->thread_count = 1;
    if (avcodec_open2(r.codec, decoder, nullptr) < 0) {
        video.error = path + ": no decoder";
        return video;
    }
    video.codec = decoder->name;
    // A time base of 1/1000 gives 1000000 ns; a fraction of a nanosecond is cut off.
    video.tickNs = int64_t(1'000'000'000) * stream->time_base.num / stream->time_base.den;
    video.durationSeconds = double(r.format->duration) / AV_TIME_BASE;
    video.width = stream->codecpar->width;
    video.height = stream->codecpar->height;
    while (av_read_frame(r.format, r.packet) >= 0) {
        bool sent = avcodec_send_packet(r.codec, r.packet) >= 0;
        // Released before the result is tested, so the error return leaves no packet data held.
        av_packet_unref(r.packet);
        if (!sent || !take(r, video)) {
            video.error = path + ": a frame does not decode";
            return video;
        }
    }
    // A null packet starts the draining.
    avcodec_send_packet(r.codec, nullptr);
    video.ok = take(r, video);
    if (!video.ok) video.error = path + ": the last frames do not decode";
    return video;
}

const DecodedFrame* frameFrom(const DecodedVideo& video, uint64_t atNs) {
    // Rounds up to a whole tick: 1500000 ns at 1000000 ns a tick gives 2. tickNs must not be 0.
    // The pointer returned points into video.frames.
    int64_t firstTick = int64_t((atNs + uint64_t(video.tickNs) - 1) / uint64_t(video.tickNs));
    for (const DecodedFrame& f : video.frames)
        if (f.pts >= firstTick) return &f;
    return nullptr;
}

std::vector<uint8_t> yuv420Of(const RgbImage& image) {
    int w = image.width, h = image.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<uint8_t> out(std::size_t(w) * h + 2 * std::size_t(cw) * ch);
    SwsContext* convert = sws_getContext(
        w, h, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_YUV420P,
        SWS_AREA | SWS_ACCURATE_RND | SWS_BITEXACT | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    // Full-range input, video-range output; 1 << 16 is a contrast and saturation of 1.0.
    sws_setColorspaceDetails(convert, bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);
    const uint8_t* in[1] = {image.rgb.data()};
    int inStride[1] = {w * 3};
    // For 4 x 4 pixels, U starts at 16 and V at 20, of 24 bytes.
    uint8_t* planes[3] = {out.data(), out.data() + std::size_t(w) * h,
                          out.data() + std::size_t(w) * h + std::size_t(cw) * ch};
    int strides[3] = {w, cw, cw};
    sws_scale(convert, in, inStride, 0, h, planes, strides);
    sws_freeContext(convert);
    return out;
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double d = double(a[i]) - double(b[i]);
        squares += d * d;
    }
    // Equal sets would divide by zero below.
    if (squares == 0) return 100;
    double mse = squares / double(a.size());
    // A mean squared error of 1 gives about 48.1 dB.
    return 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace vpc::testing
