// Lines of the project's text formats (recipes, scene files): one line a
// call, cut out of text in memory, and its words.
//
// A line ends at '\n' or at the end of the text; a '\r' just before the
// '\n' (or the end) is dropped, and so are the blanks (space, tab) that end
// the line. Any other byte below ' ', and 127, is not text. Words are
// separated by blanks.
#ifndef COMMON_TEXT_LINES_H
#define COMMON_TEXT_LINES_H

#include <cstddef>

enum TextLine {
    lineRead,     // line holds the next line, zero-terminated
    textEnded,    // no line is left
    notTextLine,  // a control byte: the text is not text
    lineTooLong   // the line does not fit capacity bytes with its zero
};

// Cuts the next line of the text from p to end into line (capacity bytes)
// and moves p past it.
TextLine next_text_line(const char*& p, const char* end, char* line, size_t capacity);

// next_text_line with its faults worded for a message: true for a line
// read; false at the end of the text (*fault null), and for a line that is
// not text or does not fit capacity, *fault then its reason: "not text (a
// control byte)", or tooLong as given.
bool read_text_line(const char*& p, const char* end, char* line, size_t capacity,
                    const char* tooLong, const char** fault);

// True for a line of blanks alone, or whose first non-blank is '#'.
bool is_blank_or_comment(const char* line);

// A word of a line, cut out of the line in place.
struct TextWord {
    char* text;
    int column;   // 1-based column of its first byte (of the opening quote when quoted)
    bool quoted;  // text is what stood between the quotes
};

// Splits line in place into its words, at most maxWords; with quotes, a
// word that starts with '"' runs to the next '"', and its text is what
// stands between them. Returns the count, or maxWords + 1 when there are
// more words (the first maxWords are in words). With quotes, *openQuote is
// the 1-based column of a quote that is not closed, and the count that of
// the words before it; else 0.
int split_text_words(char* line, TextWord words[], int maxWords, bool quotes, int* openQuote);

#endif
