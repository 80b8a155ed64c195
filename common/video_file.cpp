// Video files through FFmpeg's libraries; see video_file.h.
//
// The shape is that of FFmpeg's encode and mux examples: the codec opened
// with explicit parameters, every frame sent and every packet drained into
// the muxer, the encoder flushed with a null frame at the end, every
// return checked. The muxer writes through an AVIOContext over the
// AtomicFile's FILE*, with a seek callback (the MP4 muxer goes back to the
// start at the end).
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

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/text_escape.h"

const char videoExtensions[] = ".mp4, .webm or .gif";

static const int ioBufferBytes = 1 << 16;  // the AVIOContext's write buffer
static const int encoderThreads = 8;       // more add memory (x264 keeps frames a thread) more than speed

// One encoder option: name and value as FFmpeg's option tables spell them.
struct EncoderOption {
    const char* name;
    const char* value;
};

// One format a row: extension, muxer, encoder, pixels it takes, whether
// the sides must be even (4:2:0), label, encoder options (null-ended).
struct FormatEntry {
    VideoFormat format;
    const char* extension;
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
    bool evenSides;
    const char* label;
    EncoderOption options[6];
};

// CRF 18 keeps H.264 near 40 dB on a painting, VP9 at CRF 24 as well.
// Preset fast and cpu-used 5 keep the encode near the painting's own speed.
static const FormatEntry formats[] = {
    {mp4Video, ".mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P, true, "H.264",
     {{"preset", "fast"}, {"crf", "18"}, {nullptr, nullptr}}},
    {webmVideo, ".webm", "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, true, "VP9",
     {{"crf", "24"}, {"b", "0"}, {"deadline", "good"}, {"cpu-used", "5"}, {"row-mt", "1"},
      {nullptr, nullptr}}},
    {gifVideo, ".gif", "gif", "gif", AV_PIX_FMT_PAL8, false, "GIF", {{nullptr, nullptr}}},
};

// A palette made for each frame, applied with the default error diffusion.
static const char gifFilters[] =
    "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1";

struct VideoWriter {
    const FormatEntry* format;
    AtomicFile file;
    bool fileOpen;
    AVIOContext* io;
    AVFormatContext* muxer;
    AVStream* stream;
    AVCodecContext* encoder;
    AVPacket* packet;
    AVFrame* rgb;         // the picture, top row first, padded to the video's size
    AVFrame* coded;       // what the encoder takes: 4:2:0 from the scaler, or the palette filter's output
    SwsContext* scaler;   // H.264 and VP9
    AVFilterGraph* graph; // GIF
    AVFilterContext* source;
    AVFilterContext* sink;
    int width;            // the pictures'
    int height;
    long frames;
    bool trailerDue;      // the header is written and the trailer not yet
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

// The encoder's options from the table; an option the encoder does not
// know is an error, not silently dropped.
static bool open_encoder(VideoWriter* w, const AVCodec* codec, FileError* error)
{
    char step[128];
    snprintf(step, sizeof step, "cannot open the %s encoder (%s)", w->format->label,
             w->format->encoder);
    AVDictionary* options = nullptr;
    for (const EncoderOption* o = w->format->options; o->name != nullptr; o++) {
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
    c->thread_count = encoderThreads;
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
static bool make_scaler(VideoWriter* w, FileError* error)
{
    const AVCodecContext* c = w->encoder;
    w->coded = new_frame(c->pix_fmt, c->width, c->height);
    if (w->coded == nullptr) {
        return fail_step(error, "cannot allocate a frame", AVERROR(ENOMEM));
    }
    w->scaler = sws_getContext(c->width, c->height, AV_PIX_FMT_RGB24, c->width, c->height,
                               c->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr,
                               nullptr);
    if (w->scaler == nullptr) {
        return file_error(error, "cannot convert RGB to 4:2:0");
    }
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    const int unit = 1 << 16;  // brightness 0, contrast and saturation 1, in 16.16
    if (sws_setColorspaceDetails(w->scaler, bt709, 1, bt709, 0, 0, unit, unit) < 0) {
        return file_error(error, "cannot convert RGB to BT.709 4:2:0");
    }
    return true;
}

// buffer -> split -> palettegen / paletteuse -> buffersink, RGB in, PAL8 out.
static bool make_palette_filter(VideoWriter* w, int fps, FileError* error)
{
    const char step[] = "cannot make the GIF palette filter";
    w->coded = av_frame_alloc();
    w->graph = avfilter_graph_alloc();
    if (w->coded == nullptr || w->graph == nullptr) {
        return fail_step(error, step, AVERROR(ENOMEM));
    }
    char args[256];
    snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/%d:pixel_aspect=1/1",
             w->width, w->height, static_cast<int>(AV_PIX_FMT_RGB24), fps);
    int code = avfilter_graph_create_filter(&w->source, avfilter_get_by_name("buffer"), "in", args,
                                            nullptr, w->graph);
    if (code >= 0) {
        code = avfilter_graph_create_filter(&w->sink, avfilter_get_by_name("buffersink"), "out",
                                            nullptr, nullptr, w->graph);
    }
    const AVPixelFormat palette[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
    if (code >= 0) {
        code = av_opt_set_int_list(w->sink, "pix_fmts", palette, AV_PIX_FMT_NONE,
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
        outputs->filter_ctx = w->source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = w->sink;
        code = avfilter_graph_parse_ptr(w->graph, gifFilters, &inputs, &outputs, nullptr);
        if (code >= 0) {
            code = avfilter_graph_config(w->graph, nullptr);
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

// Encodes every frame the palette filter has ready.
static bool drain_palette_filter(VideoWriter* w, FileError* error)
{
    for (;;) {
        int code = av_buffersink_get_frame(w->sink, w->coded);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
            return true;
        }
        if (code < 0) {
            return fail_step(error, "cannot make a GIF palette", code);
        }
        const bool ok = encode(w, w->coded, error);
        av_frame_unref(w->coded);
        if (!ok) {
            return false;
        }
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

bool add_video_frame(VideoWriter* w, const RgbImage& picture, FileError* error)
{
    if (picture.channels != 3) {
        return file_error(error, "picture has %d channels, a video frame takes RGB", picture.channels);
    }
    if (picture.pixels == nullptr || picture.width != w->width || picture.height != w->height) {
        return file_error(error, "picture is %dx%d, the video's pictures are %dx%d", picture.width,
                    picture.height, w->width, w->height);
    }
    int code = av_frame_make_writable(w->rgb);
    if (code < 0) {
        return fail_step(error, "cannot allocate a frame", code);
    }
    copy_picture(w->rgb, picture);
    w->rgb->pts = w->frames;
    if (w->scaler != nullptr) {
        code = av_frame_make_writable(w->coded);
        if (code < 0) {
            return fail_step(error, "cannot allocate a frame", code);
        }
        code = sws_scale(w->scaler, w->rgb->data, w->rgb->linesize, 0, w->rgb->height,
                         w->coded->data, w->coded->linesize);
        if (code < 0) {
            return fail_step(error, "cannot convert a picture to 4:2:0", code);
        }
        w->coded->pts = w->frames;
        if (!encode(w, w->coded, error)) {
            return false;
        }
    } else {
        code = av_buffersrc_add_frame_flags(w->source, w->rgb, AV_BUFFERSRC_FLAG_KEEP_REF);
        if (code < 0) {
            return fail_step(error, "cannot make a GIF palette", code);
        }
        if (!drain_palette_filter(w, error)) {
            return false;
        }
    }
    w->frames++;
    return true;
}

long video_frame_count(const VideoWriter* writer)
{
    return writer->frames;
}

// ---------------------------------------------------------------- open and close

static void free_writer(VideoWriter* w)
{
    avfilter_graph_free(&w->graph);
    sws_freeContext(w->scaler);
    av_frame_free(&w->coded);
    av_frame_free(&w->rgb);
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
    w->rgb = new_frame(AV_PIX_FMT_RGB24, w->encoder->width, w->encoder->height);
    if (w->packet == nullptr || w->rgb == nullptr) {
        return fail_step(error, "cannot allocate a frame", AVERROR(ENOMEM));
    }
    const bool converter = w->format->pixels == AV_PIX_FMT_PAL8 ? make_palette_filter(w, fps, error)
                                                                 : make_scaler(w, error);
    if (!converter) {
        return false;
    }
    const int code = avformat_write_header(w->muxer, nullptr);
    w->trailerDue = code >= 0;
    if (code < 0 || w->io->error < 0) {
        return fail_write(error, io_code(w, code));
    }
    return true;
}

VideoWriter* open_video(const char* path, int width, int height, int fps, FileError* error)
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
    av_log_set_level(AV_LOG_QUIET);
    VideoWriter* w = new VideoWriter();
    w->format = format_entry(format);
    w->width = width;
    w->height = height;
    if (!start_video(w, path, fps, error)) {
        abandon_video(w);
        return nullptr;
    }
    return w;
}

// The encoder's last frames, the trailer and every byte out to the file.
static bool end_stream(VideoWriter* w, FileError* error)
{
    if (w->frames == 0) {
        return file_error(error, "no frames to write");
    }
    if (w->source != nullptr) {
        const int code = av_buffersrc_add_frame_flags(w->source, nullptr, 0);
        if (code < 0) {
            return fail_step(error, "cannot make a GIF palette", code);
        }
        if (!drain_palette_filter(w, error)) {
            return false;
        }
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
