// Lines of text; see text_lines.h.
#include "common/text_lines.h"

#include <cstring>

TextLine next_text_line(const char*& p, const char* end, char* line, size_t capacity)
{
    // A newline ends a line and does not start another, so "a\n" gives one line and then
    // textEnded.
    if (p >= end) {
        return textEnded;
    }
    size_t n = 0;
    while (p < end && *p != '\n') {
        const unsigned char c = static_cast<unsigned char>(*p++);
        // p is already past the '\r', so *p is the byte after it. A '\r' elsewhere falls through
        // to the control-byte test and is refused.
        if (c == '\r' && (p == end || *p == '\n')) {
            continue;
        }
        if ((c < ' ' && c != '\t') || c == 127) {
            return notTextLine;
        }
        // One byte is kept for the zero: capacity 4 takes "abc". Trailing blanks count too, being
        // trimmed only later. On either fault p stays inside the line and line has no terminating
        // zero.
        if (n + 1 >= capacity) {
            return lineTooLong;
        }
        line[n++] = static_cast<char>(c);
    }
    if (p < end) {
        p++;  // the newline
    }
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) {
        n--;
    }
    line[n] = '\0';
    return lineRead;
}

bool read_text_line(const char*& p, const char* end, char* line, size_t capacity,
                    const char* tooLong, const char** fault)
{
    // The end of the text and a fault both return false; only *fault tells them apart.
    const TextLine got = next_text_line(p, end, line, capacity);
    *fault = got == notTextLine ? "not text (a control byte)"
             : got == lineTooLong ? tooLong
                                  : nullptr;
    return got == lineRead;
}

bool is_blank_or_comment(const char* line)
{
    while (*line == ' ' || *line == '\t') {
        line++;
    }
    return *line == '\0' || *line == '#';
}

int split_text_words(char* line, TextWord words[], int maxWords, bool quotes, int* openQuote)
{
    if (openQuote != nullptr) {
        *openQuote = 0;
    }
    int count = 0;
    char* p = line;
    while (true) {
        // Besides skipping blanks, this writes the zero that ends the previous unquoted word.
        while (*p == ' ' || *p == '\t') {
            *p++ = '\0';
        }
        if (*p == '\0') {
            return count;
        }
        // Reached only when another word begins, so exactly maxWords words still return maxWords.
        if (count == maxWords) {
            return maxWords + 1;
        }
        TextWord& w = words[count];
        w.column = static_cast<int>(p - line) + 1;
        w.quoted = quotes && *p == '"';
        if (w.quoted) {
            char* close = strchr(p + 1, '"');
            if (close == nullptr) {
                *openQuote = w.column;
                return count;
            }
            w.text = p + 1;
            *close = '\0';
            // Scanning resumes right after the closing quote, with no blank required: "a"b gives
            // the words a and b.
            p = close + 1;
            count++;
            continue;
        }
        w.text = p;
        count++;
        while (*p != '\0' && *p != ' ' && *p != '\t') {
            p++;
        }
    }
}
