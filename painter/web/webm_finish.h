// The Record button's video made seekable. The browser's MediaRecorder
// writes WebM as a live stream: the segment and its clusters of unknown
// size, no duration, no cues, so that players cannot seek it and ffprobe
// gives its duration as N/A. finish_webm remuxes such a file with libwebm,
// the WebM project's own library (built from Debian's source package by
// scripts/build-web.sh): mkvparser reads it, mkvmuxer writes it as a file.
// The result has the same tracks (codec, size, colour, private data) and the
// same frames with their times and key flags, now with the segment's
// duration and a cue at every key frame of the first video track, found
// through the seek head; clusters start at key frames.
//
// libwebm stays behind this one function: nothing else sees its types.
#ifndef PAINTER_WEB_WEBM_FINISH_H
#define PAINTER_WEB_WEBM_FINISH_H

#include <cstddef>

// A finished file: size bytes at data, from malloc; capacity is the
// allocation's.
struct WebmBytes {
    unsigned char* data;
    size_t size;
    size_t capacity;
};

const WebmBytes noWebmBytes = {nullptr, 0, 0};

// Remuxes the size bytes of a WebM file into out (freed first). False with
// a one-line reason in message when the bytes are not a WebM file libwebm
// reads, hold no video track, or memory runs out; out is then empty.
bool finish_webm(const unsigned char* bytes, size_t size, WebmBytes& out, char* message,
                 size_t messageSize);

void free_webm_bytes(WebmBytes& bytes);

#endif
