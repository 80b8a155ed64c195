// Test helpers for video files: decodes a whole file with FFmpeg's own
// demuxers and decoders into RGB pictures (compared by psnr, pictures.h),
// and crops a padded frame.
//
// decode_video gives the first video stream's codec, size, the frames'
// times in seconds and every frame as RGB (3 bytes a pixel, top row
// first), converted with the colour matrix and range the stream states
// (BT.601 when it states none). A file that cannot be decoded gives a
// DecodedVideo with ok false and the reason in failure; nothing here
// asserts. Link PkgConfig::FFMPEG (libavformat, libavcodec, libswscale,
// libavutil).
#ifndef TESTS_SUPPORT_VIDEO_FRAMES_H
#define TESTS_SUPPORT_VIDEO_FRAMES_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/pictures.h"

struct DecodedVideo {
    bool ok = false;
    std::string failure;           // why ok is false
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    std::vector<double> times;     // each frame's presentation time, seconds
    std::vector<Picture> frames;   // in presentation order
};

inline std::string av_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE];
    av_strerror(code, text, sizeof text);
    return text;
}

// One decoded frame as RGB, in the matrix and range it is tagged with.
inline Picture rgb_of_frame(const AVFrame* frame)
{
    Picture picture;
    SwsContext* scaler = sws_getContext(frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), frame->width,
                                        frame->height, AV_PIX_FMT_RGB24,
                                        SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                        nullptr, nullptr, nullptr);
    if (scaler == nullptr) {
        return picture;
    }
    const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame->colorspace;
    const int* matrix = sws_getCoefficients(space);
    const int fullRange = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(scaler, matrix, fullRange, matrix, 1, 0, 1 << 16, 1 << 16);
    picture.width = frame->width;
    picture.height = frame->height;
    picture.rgb.resize(static_cast<size_t>(frame->width) * frame->height * 3);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(&picture.rgb[0])};
    const int strides[1] = {frame->width * 3};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    return picture;
}

// Receives every frame the decoder has ready into video.
inline int receive_frames(AVCodecContext* decoder, AVFrame* frame, AVRational timeBase,
                          DecodedVideo& video)
{
    for (;;) {
        const int code = avcodec_receive_frame(decoder, frame);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
            return 0;
        }
        if (code < 0) {
            return code;
        }
        video.times.push_back(frame->best_effort_timestamp * av_q2d(timeBase));
        video.frames.push_back(rgb_of_frame(frame));
        av_frame_unref(frame);
    }
}

// Reads packets of the stream and decodes them, then flushes the decoder.
inline int decode_packets(AVFormatContext* input, int stream, AVCodecContext* decoder,
                          DecodedVideo& video)
{
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const AVRational timeBase = input->streams[stream]->time_base;
    int code = packet != nullptr && frame != nullptr ? 0 : AVERROR(ENOMEM);
    while (code >= 0 && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == stream) {
            code = avcodec_send_packet(decoder, packet);
            if (code >= 0) {
                code = receive_frames(decoder, frame, timeBase, video);
            }
        }
        av_packet_unref(packet);
    }
    if (code >= 0) {
        code = avcodec_send_packet(decoder, nullptr);
    }
    if (code >= 0) {
        code = receive_frames(decoder, frame, timeBase, video);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return code;
}

inline DecodedVideo decode_video(const std::string& path)
{
    DecodedVideo video;
    AVFormatContext* input = nullptr;
    int code = avformat_open_input(&input, path.c_str(), nullptr, nullptr);
    if (code < 0) {
        video.failure = "cannot open " + path + ": " + av_error_text(code);
        return video;
    }
    code = avformat_find_stream_info(input, nullptr);
    const int stream = code < 0 ? code : av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        video.failure = "no video stream: " + av_error_text(stream);
        avformat_close_input(&input);
        return video;
    }
    const AVCodecParameters* parameters = input->streams[stream]->codecpar;
    video.codec = parameters->codec_id;
    video.width = parameters->width;
    video.height = parameters->height;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    code = decoder == nullptr ? AVERROR_DECODER_NOT_FOUND
                              : avcodec_parameters_to_context(decoder, parameters);
    if (code >= 0) {
        code = avcodec_open2(decoder, codec, nullptr);
    }
    if (code >= 0) {
        code = decode_packets(input, stream, decoder, video);
    }
    if (code < 0) {
        video.failure = "cannot decode " + path + ": " + av_error_text(code);
    }
    video.ok = code >= 0;
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return video;
}

// The top-left width x height pixels of a picture (a padded video frame
// without its padding).
inline Picture cropped(const Picture& p, int width, int height)
{
    Picture out;
    if (width > p.width || height > p.height) {
        return out;
    }
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; y++) {
        out.rgb.append(p.rgb, static_cast<size_t>(y) * p.width * 3, static_cast<size_t>(width) * 3);
    }
    return out;
}

#endif
