// Video files through FFmpeg's libraries; see video_file.h.
//
// The shape is that of FFmpeg's encode and mux examples: the codec opened
// with explicit parameters, every frame sent and every packet drained into
// the muxer, the encoder flushed with a null frame at the end, every
// return checked. The muxer writes through an AVIOContext over the
// AtomicFile's FILE*, with a seek callback (the MP4 muxer goes back to the
// start at the end).
//
// The pipeline: add_video_frame copies the picture into the next slot of a
// small ring of RGB frames (queueSlots, fewer for large pictures) and
// returns. Converter threads, each with a converter of its own, take the
// pictures in turn and make each its coded frame: 4:2:0 through a scaler
// (two threads), or for a GIF its palette frame through a palette filter
// graph (up to maxPaletteThreads, several frames at once). The encoder
// thread takes the coded frames in frame order, encodes them and writes
// their packets. Each frame's palette is made from that frame alone, so the
// frames, packets and file are those the one converter in the calling
// thread makes (open_video's inCallingThread, which does every step in
// add_video_frame, as the writer did before it had threads). The caller
// waits only when every slot is taken. A failure on a thread stops the
// pipeline; the next add_video_frame, or finish_video, reports it.
#include "common/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/text_escape.h"

const char videoExtensions[] = ".mp4, .webm or .gif";

static const int ioBufferBytes = 1 << 16;  // the AVIOContext's write buffer
static const int encoderThreads = 8;       // more add memory (x264 keeps frames a thread) more than speed
static const int largeEncoderThreads = 4;  // a large picture's: each keeps buffers of its own
static const int queueSlots = 4;           // RGB pictures waiting for the encoder, at most
static const size_t queueBytes = 256u << 20;  // ... and in bytes, but never fewer than one
static const int maxPaletteThreads = 8;    // a GIF's palette frames made at once, at most
static const int scalerThreads = 2;        // 4:2:0 conversions at once: each a few ms
// Each palette graph's working memory, with room to spare: measured, 30 to
// 50 bytes a pixel (its RGB frame, the filters' own frames, the colour
// histogram).
static const size_t paletteBytesPerPixel = 60;
static const size_t paletteBytes = 1024u << 20;  // the graphs' memory in all, but never fewer than one

// One encoder option: name and value as FFmpeg's option tables spell them.
struct EncoderOption {
    const char* name;
    const char* value;
};

// One format a row: extension, muxer, encoder, pixels it takes, whether
// the sides must be even (4:2:0), label, encoder options (null-ended), and
// the options of a large picture (largeVideoPixels and more), which keep
// fewer frames in the encoder.
struct FormatEntry {
    VideoFormat format;
    const char* extension;
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
    bool evenSides;
    const char* label;
    EncoderOption options[7];
    EncoderOption largeOptions[7];
};

// CRF 18 keeps H.264 near 40 dB on a painting, VP9 at CRF 24 as well.
// Preset fast and cpu-used 5 keep the encode near the painting's own speed.
// A large picture's encoder looks no frame ahead and keeps no B-frames
// (H.264: its threads share one frame's slices), so that it holds a few
// frames, not a few dozen: 8 to 13 GB at 8192 x 8192 otherwise.
static const FormatEntry formats[] = {
    {mp4Video, ".mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P, true, "H.264",
     {{"preset", "fast"}, {"crf", "18"}, {nullptr, nullptr}},
     {{"preset", "fast"}, {"crf", "18"}, {"rc-lookahead", "0"}, {"bf", "0"},
      {"x264-params", "sliced-threads=1"}, {nullptr, nullptr}}},
    {webmVideo, ".webm", "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, true, "VP9",
     {{"crf", "24"}, {"b", "0"}, {"deadline", "good"}, {"cpu-used", "5"}, {"row-mt", "1"},
      {nullptr, nullptr}},
     {{"crf", "24"}, {"b", "0"}, {"deadline", "good"}, {"cpu-used", "5"}, {"row-mt", "1"},
      {"lag-in-frames", "0"}, {nullptr, nullptr}}},
    {gifVideo, ".gif", "gif", "gif", AV_PIX_FMT_PAL8, false, "GIF", {{nullptr, nullptr}},
     {{nullptr, nullptr}}},
};

// A palette made for each frame, applied with the default error diffusion.
static const char gifFilters[] =
    "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1";

// What turns a picture into the frame the encoder takes, one a converter
// thread: RGB to 4:2:0 (H.264, VP9), or a GIF's palette filter, buffer ->
// split -> palettegen / paletteuse -> buffersink.
struct Converter {
    SwsContext* scaler = nullptr;
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
};

enum SlotState {
    freeSlot,        // for the next picture
    filledSlot,      // a picture waiting for a converter
    convertingSlot,  // a converter makes its coded frame
    readySlot        // its coded frame made, waiting for the encoder
};

// One picture on its way: the ring's slot s holds frames s, s + slots, ...
struct QueueSlot {
    AVFrame* rgb = nullptr;    // the picture, top row first, padded to the video's size
    AVFrame* coded = nullptr;  // what the encoder takes: 4:2:0, or the palette frame
    SlotState state = freeSlot;
};

struct VideoWriter {
    const FormatEntry* format = nullptr;
    AtomicFile file;
    bool fileOpen = false;
    AVIOContext* io = nullptr;
    AVFormatContext* muxer = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    AVPacket* packet = nullptr;
    int width = 0;                // the pictures'
    int height = 0;
    long frames = 0;              // pictures added
    bool trailerDue = false;      // the header is written and the trailer not yet
    bool inCallingThread = false; // every step in add_video_frame, no threads

    std::vector<QueueSlot> slots;
    std::vector<Converter> converters;  // one a converter thread (one in all in the calling thread)
    std::thread encoderThread;
    std::vector<std::thread> converterThreads;
    // Guarded by lock: the slots' states, the counts below, the flags and error.
    std::mutex lock;
    std::condition_variable changed;  // any of them changed
    long encodedFrames = 0;       // frames the encoder has written
    bool closing = false;         // no more pictures come: finish what is queued
    bool stopping = false;        // stop at once (abandoned)
    bool failed = false;          // a step failed: error says why
    FileError error;
};

// ---------------------------------------------------------------- messages

// FFmpeg's message for code (av_err2str's text; the macro is C only).
static const char* av_message(int code, char* text, size_t size)
{
    if (av_strerror(code, text, size) < 0) {
        snprintf(text, size, "error %d", code);
    }
    return text;
}

// A failed step of the encoding: "<step>: <FFmpeg's message>".
static bool fail_step(FileError* error, const char* step, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE];
    return file_error(error, "%s: %s", step, av_message(code, text, sizeof text));
}

// A failed write of the file: FFmpeg's message alone, which is the
// system's for an errno code ("File too large").
static bool fail_write(FileError* error, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE];
    return file_error(error, "%s", av_message(code, text, sizeof text));
}

// ---------------------------------------------------------------- formats

static const FormatEntry* format_entry(VideoFormat format)
{
    for (const FormatEntry& entry : formats) {
        if (entry.format == format) {
            return &entry;
        }
    }
    return nullptr;
}

bool video_format_for_path(const char* path, VideoFormat* format)
{
    const size_t length = strlen(path);
    for (const FormatEntry& entry : formats) {
        const size_t n = strlen(entry.extension);
        if (length > n && strcasecmp(path + length - n, entry.extension) == 0) {
            *format = entry.format;
            return true;
        }
    }
    return false;
}

bool check_video_options(const VideoOptionText& text, size_t capacity, char* message,
                         size_t messageSize)
{
    VideoFormat format = mp4Video;
    if (text.path != nullptr && !video_format_for_path(text.path, &format)) {
        snprintf(message, messageSize, "--video: \"%s\" does not end in %s",
                 escaped(text.path).c_str(), videoExtensions);
        return false;
    }
    if (text.path != nullptr && strlen(text.path) >= capacity) {
        snprintf(message, messageSize, "--video: path too long");
        return false;
    }
    if (text.path == nullptr && (text.everyGiven || text.fpsGiven)) {
        snprintf(message, messageSize, "%s: needs --video",
                 text.everyGiven ? "--video-every" : "--fps");
        return false;
    }
    if (text.path != nullptr && format == gifVideo && text.fps > maxGifFps) {
        snprintf(message, messageSize, "--fps: a GIF shows at most %d frames a second", maxGifFps);
        return false;
    }
    return true;
}

const char* video_codec_label(VideoFormat format)
{
    const FormatEntry* entry = format_entry(format);
    return entry != nullptr ? entry->label : "";
}

void video_frame_size(VideoFormat format, int width, int height, int* videoWidth,
                      int* videoHeight)
{
    const FormatEntry* entry = format_entry(format);
    const bool even = entry != nullptr && entry->evenSides;
    *videoWidth = even ? width + width % 2 : width;
    *videoHeight = even ? height + height % 2 : height;
}

// ---------------------------------------------------------------- the file

static int write_bytes(void* opaque, uint8_t* bytes, int size)
{
    FILE* file = static_cast<FILE*>(opaque);
    errno = 0;
    if (fwrite(bytes, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
        return AVERROR(errno != 0 ? errno : EIO);
    }
    return size;
}

static int64_t seek_file(void* opaque, int64_t offset, int whence)
{
    FILE* file = static_cast<FILE*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        struct stat st;
        if (fflush(file) != 0 || fstat(fileno(file), &st) != 0) {
            return AVERROR(errno);
        }
        return st.st_size;
    }
    if (fseeko(file, offset, whence) != 0) {
        return AVERROR(errno);
    }
    return ftello(file);
}

// The muxer's output: the AtomicFile's stream, seekable when it is a
// regular file (a pipe or a device is written straight through). The MP4
// muxer writes its index at the end and seeks back to point at it, so an
// MP4 is refused anywhere else, before anything is written.
static bool open_io(VideoWriter* w, FileError* error)
{
    unsigned char* buffer = static_cast<unsigned char*>(av_malloc(ioBufferBytes));
    if (buffer == nullptr) {
        return fail_step(error, "cannot allocate the output buffer", AVERROR(ENOMEM));
    }
    w->io = avio_alloc_context(buffer, ioBufferBytes, 1, w->file.file, nullptr, write_bytes,
                               seek_file);
    if (w->io == nullptr) {
        av_free(buffer);
        return fail_step(error, "cannot allocate the output", AVERROR(ENOMEM));
    }
    struct stat st;
    if (fstat(fileno(w->file.file), &st) != 0 || !S_ISREG(st.st_mode)) {
        w->io->seekable = 0;
        if (w->format->format == mp4Video) {
            return file_error(error, "an MP4 needs a regular file, not a FIFO or device (.webm and .gif can go to one)");
        }
    }
    return true;
}

// The file's own failure, when the muxer has met one, else code.
static int io_code(const VideoWriter* w, int code)
{
    return w->io != nullptr && w->io->error < 0 ? w->io->error : code;
}

// ---------------------------------------------------------------- encoder and muxer

static bool open_muxer(VideoWriter* w, FileError* error)
{
    int code = avformat_alloc_output_context2(&w->muxer, nullptr, w->format->muxer, nullptr);
    if (code < 0 || w->muxer == nullptr) {
        return fail_step(error, "cannot make the muxer", code < 0 ? code : AVERROR(ENOMEM));
    }
    w->muxer->pb = w->io;
    w->muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    w->stream = avformat_new_stream(w->muxer, nullptr);
    if (w->stream == nullptr) {
        return fail_step(error, "cannot make the video stream", AVERROR(ENOMEM));
    }
    return true;
}

// Whether the pictures are large enough for the large picture's settings.
static bool large_video(const VideoWriter* w)
{
    return static_cast<long long>(w->width) * w->height >= largeVideoPixels;
}

// The encoder's options from the table; an option the encoder does not
// know is an error, not silently dropped.
static bool open_encoder(VideoWriter* w, const AVCodec* codec, FileError* error)
{
    char step[128];
    snprintf(step, sizeof step, "cannot open the %s encoder (%s)", w->format->label,
             w->format->encoder);
    AVDictionary* options = nullptr;
    const EncoderOption* table = large_video(w) ? w->format->largeOptions : w->format->options;
    for (const EncoderOption* o = table; o->name != nullptr; o++) {
        const int code = av_dict_set(&options, o->name, o->value, 0);
        if (code < 0) {
            av_dict_free(&options);
            return fail_step(error, step, code);
        }
    }
    const int code = avcodec_open2(w->encoder, codec, &options);
    const AVDictionaryEntry* unused = av_dict_get(options, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    const bool ok = code >= 0 && unused == nullptr;
    if (code < 0) {
        fail_step(error, step, code);
    } else if (unused != nullptr) {
        file_error(error, "%s: no option %s", step, unused->key);
    }
    av_dict_free(&options);
    return ok;
}

static bool make_encoder(VideoWriter* w, int fps, FileError* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(w->format->encoder);
    if (codec == nullptr) {
        return file_error(error, "no %s encoder (%s) in this FFmpeg", w->format->label,
                    w->format->encoder);
    }
    w->encoder = avcodec_alloc_context3(codec);
    if (w->encoder == nullptr) {
        return fail_step(error, "cannot allocate the encoder", AVERROR(ENOMEM));
    }
    AVCodecContext* c = w->encoder;
    video_frame_size(w->format->format, w->width, w->height, &c->width, &c->height);
    c->pix_fmt = w->format->pixels;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    c->thread_count = large_video(w) ? largeEncoderThreads : encoderThreads;
    if (w->format->pixels == AV_PIX_FMT_YUV420P) {
        c->colorspace = AVCOL_SPC_BT709;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->color_range = AVCOL_RANGE_MPEG;
    }
    if (w->muxer->oformat->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (!open_encoder(w, codec, error)) {
        return false;
    }
    const int code = avcodec_parameters_from_context(w->stream->codecpar, c);
    if (code < 0) {
        return fail_step(error, "cannot describe the video stream", code);
    }
    w->stream->time_base = c->time_base;
    w->stream->avg_frame_rate = c->framerate;
    return true;
}

// A frame with its own buffers.
static AVFrame* new_frame(AVPixelFormat format, int width, int height)
{
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        return nullptr;
    }
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
    }
    return frame;
}

// RGB to 4:2:0 with the BT.709 matrix, limited range, as the stream is tagged.
static bool make_scaler(const VideoWriter* w, Converter& converter, FileError* error)
{
    const AVCodecContext* c = w->encoder;
    converter.scaler = sws_getContext(c->width, c->height, AV_PIX_FMT_RGB24, c->width, c->height,
                                      c->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr,
                                      nullptr);
    if (converter.scaler == nullptr) {
        return file_error(error, "cannot convert RGB to 4:2:0");
    }
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    const int unit = 1 << 16;  // brightness 0, contrast and saturation 1, in 16.16
    if (sws_setColorspaceDetails(converter.scaler, bt709, 1, bt709, 0, 0, unit, unit) < 0) {
        return file_error(error, "cannot convert RGB to BT.709 4:2:0");
    }
    return true;
}

// buffer -> split -> palettegen / paletteuse -> buffersink, RGB in, PAL8 out.
static bool make_palette_graph(const VideoWriter* w, int fps, Converter& g, FileError* error)
{
    const char step[] = "cannot make the GIF palette filter";
    g.graph = avfilter_graph_alloc();
    if (g.graph == nullptr) {
        return fail_step(error, step, AVERROR(ENOMEM));
    }
    char args[256];
    snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/%d:pixel_aspect=1/1",
             w->width, w->height, static_cast<int>(AV_PIX_FMT_RGB24), fps);
    int code = avfilter_graph_create_filter(&g.source, avfilter_get_by_name("buffer"), "in", args,
                                            nullptr, g.graph);
    if (code >= 0) {
        code = avfilter_graph_create_filter(&g.sink, avfilter_get_by_name("buffersink"), "out",
                                            nullptr, nullptr, g.graph);
    }
    const AVPixelFormat palette[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
    if (code >= 0) {
        code = av_opt_set_int_list(g.sink, "pix_fmts", palette, AV_PIX_FMT_NONE,
                                   AV_OPT_SEARCH_CHILDREN);
    }
    if (code < 0) {
        return fail_step(error, step, code);
    }
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (outputs == nullptr || inputs == nullptr) {
        code = AVERROR(ENOMEM);
    } else {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = g.source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = g.sink;
        code = avfilter_graph_parse_ptr(g.graph, gifFilters, &inputs, &outputs, nullptr);
        if (code >= 0) {
            code = avfilter_graph_config(g.graph, nullptr);
        }
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return code >= 0 || fail_step(error, step, code);
}

// ---------------------------------------------------------------- encoding

// Sends frame (null: the end) and writes every packet the encoder has.
static bool encode(VideoWriter* w, AVFrame* frame, FileError* error)
{
    int code = avcodec_send_frame(w->encoder, frame);
    if (code < 0) {
        return fail_step(error, "cannot encode a frame", code);
    }
    for (;;) {
        code = avcodec_receive_packet(w->encoder, w->packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
            return true;
        }
        if (code < 0) {
            return fail_step(error, "cannot encode a frame", code);
        }
        if (w->packet->duration == 0) {
            w->packet->duration = 1;  // one frame: the last one's length in the file
        }
        av_packet_rescale_ts(w->packet, w->encoder->time_base, w->stream->time_base);
        w->packet->stream_index = w->stream->index;
        code = av_interleaved_write_frame(w->muxer, w->packet);
        if (code < 0 || w->io->error < 0) {
            return fail_write(error, io_code(w, code));
        }
    }
}

// The coded frame of one slot's picture: 4:2:0 through the scaler, or the
// palette frame of the palette filter (one frame in, one out, the palette
// made from that picture alone).
static bool convert_slot(Converter& converter, QueueSlot& slot, FileError* error)
{
    if (converter.scaler == nullptr) {
        int code = av_buffersrc_add_frame_flags(converter.source, slot.rgb,
                                                AV_BUFFERSRC_FLAG_KEEP_REF);
        if (code >= 0) {
            code = av_buffersink_get_frame(converter.sink, slot.coded);
        }
        return code >= 0 || fail_step(error, "cannot make a GIF palette", code);
    }
    int code = av_frame_make_writable(slot.coded);
    if (code < 0) {
        return fail_step(error, "cannot allocate a frame", code);
    }
    code = sws_scale(converter.scaler, slot.rgb->data, slot.rgb->linesize, 0, slot.rgb->height,
                     slot.coded->data, slot.coded->linesize);
    if (code < 0) {
        return fail_step(error, "cannot convert a picture to 4:2:0", code);
    }
    slot.coded->pts = slot.rgb->pts;
    return true;
}

// Encodes a slot's coded frame; a palette frame is let go after.
static bool encode_slot(VideoWriter* w, QueueSlot& slot, FileError* error)
{
    const bool ok = encode(w, slot.coded, error);
    if (w->format->format == gifVideo) {
        av_frame_unref(slot.coded);
    }
    return ok;
}

// Records a thread's failure, the first one only, and stops the pipeline.
static void pipeline_failed(VideoWriter* w, const FileError& error)
{
    std::lock_guard<std::mutex> hold(w->lock);
    if (!w->failed) {
        w->failed = true;
        w->error = error;
    }
    w->changed.notify_all();
}

// The encoder thread: the slots in frame order, each once its coded frame
// is ready, until the pictures end.
static void encoder_main(VideoWriter* w)
{
    const long slots = static_cast<long>(w->slots.size());
    for (;;) {
        QueueSlot* slot = nullptr;
        long frame = 0;
        {
            std::unique_lock<std::mutex> hold(w->lock);
            for (;;) {
                frame = w->encodedFrames;
                slot = &w->slots[static_cast<size_t>(frame % slots)];
                const bool due = frame < w->frames && slot->state == readySlot;
                if (w->stopping || w->failed || due || (w->closing && frame == w->frames)) {
                    break;
                }
                w->changed.wait(hold);
            }
            if (w->stopping || w->failed || frame == w->frames) {
                return;
            }
        }
        FileError error;
        if (!encode_slot(w, *slot, &error)) {
            pipeline_failed(w, error);
            return;
        }
        std::lock_guard<std::mutex> hold(w->lock);
        slot->state = freeSlot;
        w->encodedFrames++;
        w->changed.notify_all();
    }
}

// The filled slot of the earliest frame, or null; under the lock.
static QueueSlot* earliest_filled(VideoWriter* w)
{
    const long slots = static_cast<long>(w->slots.size());
    for (long frame = w->encodedFrames; frame < w->frames; frame++) {
        QueueSlot& slot = w->slots[static_cast<size_t>(frame % slots)];
        if (slot.state == filledSlot) {
            return &slot;
        }
    }
    return nullptr;
}

// A converter thread: the earliest picture not yet taken, through its own
// converter, until the pictures end.
static void converter_main(VideoWriter* w, Converter* converter)
{
    for (;;) {
        QueueSlot* slot = nullptr;
        {
            std::unique_lock<std::mutex> hold(w->lock);
            for (;;) {
                slot = earliest_filled(w);
                if (w->stopping || w->failed || slot != nullptr || w->closing) {
                    break;
                }
                w->changed.wait(hold);
            }
            if (w->stopping || w->failed || slot == nullptr) {
                return;
            }
            slot->state = convertingSlot;
        }
        FileError error;
        if (!convert_slot(*converter, *slot, &error)) {
            pipeline_failed(w, error);
            return;
        }
        std::lock_guard<std::mutex> hold(w->lock);
        slot->state = readySlot;
        w->changed.notify_all();
    }
}

// Copies the picture into the RGB frame, top row first, repeating the last
// column and row into the padding.
static void copy_picture(AVFrame* rgb, const RgbImage& picture)
{
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    for (int y = 0; y < rgb->height; y++) {
        const int from = y < picture.height ? y : picture.height - 1;
        const int memoryRow = picture.rowOrder == topRowFirst ? from : picture.height - 1 - from;
        const unsigned char* source = picture.pixels + static_cast<size_t>(memoryRow) * rowBytes;
        unsigned char* dest = rgb->data[0] + static_cast<size_t>(y) * rgb->linesize[0];
        memcpy(dest, source, rowBytes);
        for (int x = picture.width; x < rgb->width; x++) {
            memcpy(dest + x * 3, source + rowBytes - 3, 3);
        }
    }
}

// Every step of one picture, here and now: today's encoder, in order.
static bool add_in_calling_thread(VideoWriter* w, QueueSlot& slot, FileError* error)
{
    if (!convert_slot(w->converters[0], slot, error) || !encode_slot(w, slot, error)) {
        return false;
    }
    w->frames++;
    w->encodedFrames++;
    return true;
}

bool add_video_frame(VideoWriter* w, const RgbImage& picture, FileError* error)
{
    if (picture.channels != 3) {
        return file_error(error, "picture has %d channels, a video frame takes RGB", picture.channels);
    }
    if (picture.pixels == nullptr || picture.width != w->width || picture.height != w->height) {
        return file_error(error, "picture is %dx%d, the video's pictures are %dx%d", picture.width,
                    picture.height, w->width, w->height);
    }
    const long slots = static_cast<long>(w->slots.size());
    QueueSlot& slot = w->slots[static_cast<size_t>(w->frames % slots)];
    if (!w->inCallingThread) {
        std::unique_lock<std::mutex> hold(w->lock);
        w->changed.wait(hold, [&] { return w->failed || slot.state == freeSlot; });
        if (w->failed) {
            *error = w->error;
            return false;
        }
    }
    // The slot's frame is the caller's alone until it is marked filled.
    int code = av_frame_make_writable(slot.rgb);
    if (code < 0) {
        return fail_step(error, "cannot allocate a frame", code);
    }
    copy_picture(slot.rgb, picture);
    slot.rgb->pts = w->frames;
    if (w->inCallingThread) {
        return add_in_calling_thread(w, slot, error);
    }
    std::lock_guard<std::mutex> hold(w->lock);
    slot.state = filledSlot;
    w->frames++;
    w->changed.notify_all();
    return true;
}

long video_frame_count(const VideoWriter* writer)
{
    return writer->frames;
}

// ---------------------------------------------------------------- threads

// Starts the encoder thread and the converter threads; false when the
// system has no thread for them.
static bool start_threads(VideoWriter* w, FileError* error)
{
    try {
        w->encoderThread = std::thread(encoder_main, w);
        for (Converter& c : w->converters) {
            w->converterThreads.emplace_back(converter_main, w, &c);
        }
    } catch (const std::system_error&) {
        return fail_step(error, "cannot start the encoder's threads", AVERROR(EAGAIN));
    }
    return true;
}

// Ends the threads: once what is queued is written (finishing), or at once.
static void join_threads(VideoWriter* w, bool finishing)
{
    {
        std::lock_guard<std::mutex> hold(w->lock);
        w->closing = true;
        w->stopping = w->stopping || !finishing;
        w->changed.notify_all();
    }
    for (std::thread& t : w->converterThreads) {
        if (t.joinable()) {
            t.join();
        }
    }
    if (w->encoderThread.joinable()) {
        w->encoderThread.join();
    }
}

// Slots for the queue and converters for their threads: as many as the
// memory bounds allow for pictures of this size, at least one.
static void plan_pipeline(const VideoWriter* w, size_t* slots, size_t* converters)
{
    const size_t pixels = static_cast<size_t>(w->encoder->width) * w->encoder->height;
    const size_t pictureBytes = pixels * 3;
    *slots = std::max<size_t>(1, std::min<size_t>(queueSlots, queueBytes / pictureBytes));
    *converters = std::min<size_t>(scalerThreads, *slots);
    if (w->format->format == gifVideo) {
        const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
        const size_t room = paletteBytes / (pixels * paletteBytesPerPixel);
        *converters = std::max<size_t>(1, std::min<size_t>({maxPaletteThreads, hardware / 2, room}));
        // A slot for every graph's picture, and one the caller fills meanwhile.
        *slots = *converters + 1;
    }
    if (w->inCallingThread || large_video(w)) {
        *slots = 1;
        *converters = 1;
    }
}

static bool make_pipeline(VideoWriter* w, int fps, FileError* error)
{
    size_t slots = 1;
    size_t converters = 1;
    plan_pipeline(w, &slots, &converters);
    const AVCodecContext* c = w->encoder;
    const bool gif = w->format->format == gifVideo;
    w->slots.resize(slots);
    for (QueueSlot& slot : w->slots) {
        slot.rgb = new_frame(AV_PIX_FMT_RGB24, c->width, c->height);
        slot.coded = gif ? av_frame_alloc() : new_frame(c->pix_fmt, c->width, c->height);
        if (slot.rgb == nullptr || slot.coded == nullptr) {
            return fail_step(error, "cannot allocate a frame", AVERROR(ENOMEM));
        }
    }
    w->converters.resize(converters);
    for (Converter& converter : w->converters) {
        const bool made = gif ? make_palette_graph(w, fps, converter, error)
                              : make_scaler(w, converter, error);
        if (!made) {
            return false;
        }
    }
    return w->inCallingThread || start_threads(w, error);
}

// ---------------------------------------------------------------- open and close

static void free_writer(VideoWriter* w)
{
    join_threads(w, false);
    for (Converter& c : w->converters) {
        avfilter_graph_free(&c.graph);
        sws_freeContext(c.scaler);
    }
    for (QueueSlot& slot : w->slots) {
        av_frame_free(&slot.rgb);
        av_frame_free(&slot.coded);
    }
    av_packet_free(&w->packet);
    avcodec_free_context(&w->encoder);
    avformat_free_context(w->muxer);
    if (w->io != nullptr) {
        av_freep(&w->io->buffer);
        avio_context_free(&w->io);
    }
    delete w;
}

void abandon_video(VideoWriter* w)
{
    if (w == nullptr) {
        return;
    }
    join_threads(w, false);
    // Some muxers (GIF's) free what they hold only in their trailer; it goes
    // into the temporary file, which is removed.
    if (w->trailerDue) {
        av_write_trailer(w->muxer);
    }
    const bool fileOpen = w->fileOpen;
    AtomicFile file = w->file;
    free_writer(w);
    if (fileOpen) {
        abandon_atomic_file(&file);
    }
}

static bool start_video(VideoWriter* w, const char* path, int fps, FileError* error)
{
    if (!open_atomic_file(path, &w->file, error)) {
        return false;
    }
    w->fileOpen = true;
    if (!open_io(w, error) || !open_muxer(w, error) || !make_encoder(w, fps, error)) {
        return false;
    }
    w->packet = av_packet_alloc();
    if (w->packet == nullptr) {
        return fail_step(error, "cannot allocate a frame", AVERROR(ENOMEM));
    }
    const int code = avformat_write_header(w->muxer, nullptr);
    w->trailerDue = code >= 0;
    if (code < 0 || w->io->error < 0) {
        return fail_write(error, io_code(w, code));
    }
    return make_pipeline(w, fps, error);
}

VideoWriter* open_video(const char* path, int width, int height, int fps, FileError* error,
                        bool inCallingThread)
{
    VideoFormat format = mp4Video;
    if (!video_format_for_path(path, &format)) {
        file_error(error, "not a video file name: %s", videoExtensions);
        return nullptr;
    }
    if (width < 1 || height < 1 || fps < 1) {
        file_error(error, "no video of %dx%d pictures at %d frames a second", width, height, fps);
        return nullptr;
    }
    if (static_cast<long long>(width) * height > maxVideoPixels) {
        file_error(error, "a video's pictures are at most %lld pixels (8192x8192), these are %dx%d",
                   maxVideoPixels, width, height);
        return nullptr;
    }
    av_log_set_level(AV_LOG_QUIET);
    VideoWriter* w = new VideoWriter();
    w->format = format_entry(format);
    w->width = width;
    w->height = height;
    w->inCallingThread = inCallingThread;
    if (!start_video(w, path, fps, error)) {
        abandon_video(w);
        return nullptr;
    }
    return w;
}

// The encoder's last frames, the trailer and every byte out to the file,
// once the threads have written what was queued.
static bool end_stream(VideoWriter* w, FileError* error)
{
    join_threads(w, true);
    if (w->failed) {
        *error = w->error;
        return false;
    }
    if (w->frames == 0) {
        return file_error(error, "no frames to write");
    }
    if (!encode(w, nullptr, error)) {
        return false;
    }
    w->trailerDue = false;
    const int code = av_write_trailer(w->muxer);
    avio_flush(w->io);
    if (code < 0 || w->io->error < 0) {
        return fail_write(error, io_code(w, code));
    }
    return true;
}

bool finish_video(VideoWriter* w, FileError* error)
{
    if (!end_stream(w, error)) {
        abandon_video(w);
        return false;
    }
    AtomicFile file = w->file;
    w->fileOpen = false;
    free_writer(w);
    return commit_atomic_file(&file, error);
}
