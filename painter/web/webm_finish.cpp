// The Record button's video made seekable; see webm_finish.h.
#include "painter/web/webm_finish.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/hdr_util.h"
#include "mkvmuxer/mkvmuxer.h"
#include "mkvparser/mkvparser.h"

namespace {

// Rewrites a WebM stream held in memory as a complete file in a second memory buffer. finish_webm
// parses the input through MemoryReader, sets up a muxer over MemoryWriter, recreates the video
// and audio tracks, and then lets copy_frames pass the frames across. The tracks have to exist
// before the frames, because the muxer hands out its own track numbers and copy_frames translates
// through that table. A failure once writing has begun empties the output buffer, so a caller does
// not receive part of a file.
const char writingApp[] = "painter's page";

// mkvparser's reader of the bytes in memory.
class MemoryReader : public mkvparser::IMkvReader {
public:
    // Keeps only a pointer to the bytes, so they must outlive the reader and the parsed segment
    // that reads through it.
    MemoryReader(const unsigned char* bytes, size_t size)
        : bytes_(bytes), size_(static_cast<long long>(size))
    {
    }
    int Read(long long position, long length, unsigned char* buffer) override
    {
        // Comparing length with size_ - position, rather than adding the two, cannot overflow,
        // since position is already known to lie within 0..size_. With 100 bytes, a read of 10 at
        // 90 passes and one of 11 fails.
        if (position < 0 || length < 0 || position > size_ || length > size_ - position) {
            return -1;
        }
        memcpy(buffer, bytes_ + position, static_cast<size_t>(length));
        return 0;
    }
    // Both figures are the full size, which tells the parser that the whole file is present and it
    // need not wait for more.
    int Length(long long* total, long long* available) override
    {
        *total = size_;
        *available = size_;
        return 0;
    }

private:
    const unsigned char* bytes_;
    long long size_;
};

// mkvmuxer's writer into a growing buffer; seekable, so that the muxer goes
// back to write the sizes, the duration and the seek head.
class MemoryWriter : public mkvmuxer::IMkvWriter {
public:
    explicit MemoryWriter(WebmBytes& out) : out_(out), position_(0) {}
    // Appends or overwrites, depending on where position_ stands. When memory runs out, the
    // earlier bytes and the position stay as they were.
    int32_t Write(const void* buffer, uint32_t length) override
    {
        const size_t end = position_ + length;
        if (end > out_.capacity && !grow(end)) {
            return -1;
        }
        memcpy(out_.data + position_, buffer, length);
        position_ = end;
        // The size is the furthest byte written, not the last position. With 1000 bytes written,
        // going back to 40 to patch 8 bytes moves the position to 48 and leaves the size at 1000.
        out_.size = end > out_.size ? end : out_.size;
        return 0;
    }
    int64_t Position() const override { return static_cast<int64_t>(position_); }
    int32_t Position(int64_t position) override
    {
        // Moving to the very end is allowed, so that appending can resume after a patch. Going
        // beyond it is refused, because it would leave a gap of unset bytes.
        if (position < 0 || static_cast<size_t>(position) > out_.size) {
            return -1;
        }
        position_ = static_cast<size_t>(position);
        return 0;
    }
    bool Seekable() const override { return true; }
    void ElementStartNotify(uint64_t, int64_t) override {}

private:
    bool grow(size_t least)
    {
        // Starts at 65536 and doubles, so many small writes cause few reallocations: a need of
        // 200000 bytes gives 262144.
        size_t capacity = out_.capacity > 0 ? out_.capacity : 1 << 16;
        while (capacity < least) {
            capacity *= 2;
        }
        // The result goes into a local first. When realloc fails the old block is still valid, and
        // out_ must keep pointing at it so that it can be freed.
        unsigned char* data = static_cast<unsigned char*>(realloc(out_.data, capacity));
        if (data == nullptr) {
            return false;
        }
        out_.data = data;
        out_.capacity = capacity;
        return true;
    }

    // The buffer belongs to the caller of finish_webm; the writer only fills it and never frees
    // it.
    WebmBytes& out_;
    size_t position_;
};

// Always returns false, so that a caller can report and leave in one statement. A reason too long
// for message is cut to fit.
bool fail(char* message, size_t messageSize, const char* reason)
{
    snprintf(message, messageSize, "%s", reason);
    return false;
}

// Adds the muxer's copy of the parser's video track; its number, or 0.
uint64_t copy_video_track(const mkvparser::VideoTrack& from, mkvmuxer::Segment& segment)
{
    // The last argument, 0, leaves the choice of number to the muxer, so it may differ from the
    // number in the input.
    const uint64_t number = segment.AddVideoTrack(static_cast<int>(from.GetWidth()),
                                                  static_cast<int>(from.GetHeight()), 0);
    mkvmuxer::VideoTrack* to =
        number == 0 ? nullptr : static_cast<mkvmuxer::VideoTrack*>(segment.GetTrackByNumber(number));
    if (to == nullptr) {
        return 0;
    }
    to->set_codec_id(from.GetCodecId());
    // Optional properties are copied only when the input gives them; otherwise the muxer's own
    // default stands.
    if (from.GetFrameRate() > 0.0) {
        to->set_frame_rate(from.GetFrameRate());
    }
    if (from.GetColour() != nullptr) {
        mkvmuxer::Colour colour;
        if (!libwebm::CopyColour(*from.GetColour(), &colour) || !to->SetColour(colour)) {
            return 0;
        }
    }
    size_t privateSize = 0;
    const unsigned char* privateData = from.GetCodecPrivate(privateSize);
    // Missing private data is no error, but data that cannot be stored makes the whole copy count
    // as failed.
    if (privateData != nullptr && privateSize > 0 && !to->SetCodecPrivate(privateData, privateSize)) {
        return 0;
    }
    return number;
}

// Adds the muxer's copy of the parser's audio track; its number, or 0.
uint64_t copy_audio_track(const mkvparser::AudioTrack& from, mkvmuxer::Segment& segment)
{
    const uint64_t number = segment.AddAudioTrack(static_cast<int>(from.GetSamplingRate()),
                                                  static_cast<int>(from.GetChannels()), 0);
    mkvmuxer::AudioTrack* to =
        number == 0 ? nullptr : static_cast<mkvmuxer::AudioTrack*>(segment.GetTrackByNumber(number));
    if (to == nullptr) {
        return 0;
    }
    to->set_codec_id(from.GetCodecId());
    if (from.GetBitDepth() > 0) {
        to->set_bit_depth(static_cast<uint64_t>(from.GetBitDepth()));
    }
    if (from.GetCodecDelay() > 0) {
        to->set_codec_delay(from.GetCodecDelay());
    }
    if (from.GetSeekPreRoll() > 0) {
        to->set_seek_pre_roll(from.GetSeekPreRoll());
    }
    size_t privateSize = 0;
    const unsigned char* privateData = from.GetCodecPrivate(privateSize);
    if (privateData != nullptr && privateSize > 0 && !to->SetCodecPrivate(privateData, privateSize)) {
        return 0;
    }
    return number;
}

// Every frame of every block, in file order, under the muxer's track numbers
// (by the parser's track index); false when one cannot be added.
bool copy_frames(mkvparser::Segment& from, const unsigned char* bytes,
                 const uint64_t* trackNumbers, mkvmuxer::Segment& to)
{
    const mkvparser::Tracks* tracks = from.GetTracks();
    // The parser marks the end with a special cluster or entry whose EOS() is true, so both loops
    // test for it as well as for null.
    for (const mkvparser::Cluster* cluster = from.GetFirst(); cluster != nullptr && !cluster->EOS();
         cluster = from.GetNext(cluster)) {
        const mkvparser::BlockEntry* entry = nullptr;
        if (cluster->GetFirst(entry) != 0) {
            return false;
        }
        while (entry != nullptr && !entry->EOS()) {
            const mkvparser::Block* block = entry->GetBlock();
            const mkvparser::Track* track =
                tracks->GetTrackByNumber(static_cast<unsigned long>(block->GetTrackNumber()));
            // Stays 0 for a block whose track is unknown or was not copied; the frame loop then
            // runs zero times and the block is dropped without an error.
            uint64_t number = 0;
            for (unsigned long i = 0; track != nullptr && i < tracks->GetTracksCount(); i++) {
                if (tracks->GetTrackByIndex(i) == track) {
                    number = trackNumbers[i];
                }
            }
            // A block may hold several frames; they all get that block's one time and key flag.
            for (int f = 0; number != 0 && f < block->GetFrameCount(); f++) {
                const mkvparser::Block::Frame& frame = block->GetFrame(f);
                mkvmuxer::Frame out;
                // frame.pos is an offset from the start of the input, so the payload is taken
                // straight from bytes. These must be the same bytes the segment was parsed from.
                if (!out.Init(bytes + frame.pos, static_cast<uint64_t>(frame.len))) {
                    return false;
                }
                out.set_track_number(number);
                // Times pass as nanoseconds on both sides. With a scale of 1000000, tick 33
                // becomes 33000000 here and is written as 33 again.
                out.set_timestamp(static_cast<uint64_t>(block->GetTime(cluster)));
                out.set_is_key(block->IsKey());
                if (block->GetDiscardPadding() != 0) {
                    out.set_discard_padding(block->GetDiscardPadding());
                }
                if (!to.AddGenericFrame(&out)) {
                    return false;
                }
            }
            // The current entry is passed by value and the next by reference, so one variable can
            // serve as both.
            if (cluster->GetNext(entry, entry) != 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// Resetting to noWebmBytes makes a second call harmless, as free accepts null.
void free_webm_bytes(WebmBytes& bytes)
{
    free(bytes.data);
    bytes = noWebmBytes;
}

bool finish_webm(const unsigned char* bytes, size_t size, WebmBytes& out, char* message,
                 size_t messageSize)
{
    // Drops the previous result first, so bytes must not point into out. The writer relies on
    // starting from an empty buffer.
    free_webm_bytes(out);
    MemoryReader reader(bytes, size);
    long long position = 0;
    mkvparser::EBMLHeader header;
    // Parse also moves position past the header, to where the segment is looked for next.
    if (header.Parse(&reader, position) != 0) {
        return fail(message, messageSize, "not a WebM file");
    }
    mkvparser::Segment* parsed = nullptr;
    if (mkvparser::Segment::CreateInstance(&reader, position, parsed) != 0 || parsed == nullptr) {
        delete parsed;
        return fail(message, messageSize, "no WebM segment");
    }
    const std::unique_ptr<mkvparser::Segment> from(parsed);
    if (from->Load() < 0 || from->GetInfo() == nullptr || from->GetTracks() == nullptr) {
        return fail(message, messageSize, "a damaged WebM segment");
    }

    MemoryWriter writer(out);
    mkvmuxer::Segment to;
    if (!to.Init(&writer)) {
        free_webm_bytes(out);
        return fail(message, messageSize, "not enough memory");
    }
    to.set_mode(mkvmuxer::Segment::kFile);
    to.set_estimate_file_duration(true);
    to.OutputCues(true);
    // Taken from the input before any frame is added, so that times keep their original tick and
    // are not rounded to another one.
    to.GetSegmentInfo()->set_timecode_scale(static_cast<uint64_t>(from->GetInfo()->GetTimeCodeScale()));
    to.GetSegmentInfo()->set_writing_app(writingApp);

    const mkvparser::Tracks* tracks = from->GetTracks();
    const unsigned long trackCount = tracks->GetTracksCount();
    // Value-initialised to 0, so tracks that are neither video nor audio stay marked as not
    // copied. The extra element keeps the array non-empty when there are no tracks.
    std::unique_ptr<uint64_t[]> numbers(new (std::nothrow) uint64_t[trackCount + 1]());
    uint64_t videoTrack = 0;
    for (unsigned long i = 0; numbers != nullptr && i < trackCount; i++) {
        const mkvparser::Track* track = tracks->GetTrackByIndex(i);
        if (track != nullptr && track->GetType() == mkvparser::Track::kVideo) {
            numbers[i] = copy_video_track(*static_cast<const mkvparser::VideoTrack*>(track), to);
            // Keeps the first video track that was copied; later ones do not replace it.
            videoTrack = videoTrack == 0 ? numbers[i] : videoTrack;
        } else if (track != nullptr && track->GetType() == mkvparser::Track::kAudio) {
            numbers[i] = copy_audio_track(*static_cast<const mkvparser::AudioTrack*>(track), to);
        }
    }
    if (numbers == nullptr || videoTrack == 0) {
        free_webm_bytes(out);
        return fail(message, messageSize, numbers == nullptr ? "not enough memory" : "no video track");
    }
    // Needs the muxer's number, so it comes after the tracks are added, and before the frames from
    // which the cues are made.
    to.CuesTrack(videoTrack);
    // Finalize must follow the last frame: it writes what is still held back and fills in the
    // sizes and the duration. On success message is left untouched.
    if (!copy_frames(*from, bytes, numbers.get(), to) || !to.Finalize()) {
        free_webm_bytes(out);
        return fail(message, messageSize, "a damaged WebM frame, or not enough memory");
    }
    return true;
}
