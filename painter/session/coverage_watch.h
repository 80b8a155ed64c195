// When a painting has covered its surface: the rule behind --frames auto,
// for every front end that paints until then (painter-render now; the
// Python module can call the same).
//
// Every coverageCheckFrames painting frames the picture is compared with the
// one coverageCheckFrames before. A changed pixel was newly covered when it
// was the background and is no longer, or when its red, green and blue
// moved by more than newlyCoveredStep in all (the three differences added,
// 0 to 765): a stroke landed on the back of the surface seen through a hole
// in the front. Smaller moves are strokes over strokes, which smooth what is
// already covered. The newly covered share, newly covered pixels over
// changed pixels, is how many of the window's strokes still fill holes: it
// does not depend on the brush count or the picture's size, only on how
// much of the surface is still open. The painting has settled once the
// share is under settledShare in settledChecks checks running (a window in
// which nothing changed counts too); a painting that never settles stops at
// maxAutoFrames.
//
// A pixel is the background while each channel is the background's byte or
// one more (the canvas truncates a colour to bytes, OpenGL's clear rounds).
//
// Measured at 800 x 800 with --surface-only --fit (the README shows them):
// 100 brushes settle on the Face after 1200 frames and on the Cowboy after
// 4600 (its dark outlines and its silhouette keep the share up), 1000
// brushes on the Cowboy after 800, 4000 paint-style brushes on the Face
// after 300; the House, a landscape that fills the picture, after 3900
// frames with 1000 brushes and 20700 with 100, a few specks of background
// left in its sky.
//
// The watch holds the picture of the latest check (malloc'd, width x height
// RGB); the pictures it is given have the same size and row order.
#ifndef PAINTER_SESSION_COVERAGE_WATCH_H
#define PAINTER_SESSION_COVERAGE_WATCH_H

#include <cstddef>

const long coverageCheckFrames = 100;   // painting frames between two checks
const int newlyCoveredStep = 128;       // a larger move of R + G + B is newly covered
const double settledShare = 0.03;       // newly covered pixels of the changed ones
const int settledChecks = 2;            // checks running under the share
const long maxAutoFrames = 50000;       // where a painting that never settles stops

struct CoverageWatch {
    unsigned char* previous;  // the latest check's picture, or null before begin
    size_t pixels;
    unsigned char background[3];
    bool started;             // previous holds a picture
    int quietChecks;          // checks running under settledShare
    double share;             // the latest check's newly covered share, or -1 before one
};

// A watch for pictures of width x height painted on the background's bytes
// (colour_to_byte of each channel); false when the memory cannot be had
// (the watch is then empty, and end_coverage_watch still safe).
bool begin_coverage_watch(CoverageWatch& watch, int width, int height,
                          const unsigned char background[3]);
void end_coverage_watch(CoverageWatch& watch);

// Whether painting frame `frames` (counted from the painting's first) ends
// with a check.
bool coverage_check_due(long frames);

// A check: rgb is the picture after a due frame, 3 bytes a pixel. True when
// the painting has settled; the first check only keeps the picture.
bool coverage_settled(CoverageWatch& watch, const unsigned char* rgb);

#endif
