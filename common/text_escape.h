// Text from outside (a file name, a label, an option's value) as it is shown
// inside a one-line message: every control character is written as an
// escape, \n, \t, \r or \xNN (DEL as \x7f), so that the message stays one
// line and shows what was given. Other bytes, UTF-8 included, are kept as
// they are.
#ifndef COMMON_TEXT_ESCAPE_H
#define COMMON_TEXT_ESCAPE_H

#include <cstddef>
#include <string>

// Writes the escaped text into out (size bytes, zero-terminated; size > 0).
// A text too long is cut short, never inside an escape.
void escape_control_chars(const char* text, char* out, size_t size);

// The same, whole.
std::string escaped(const std::string& text);

// The message "FILE: reason" into message (size bytes), the file's name
// escaped and cut short beyond maxShownFileName bytes.
const size_t maxShownFileName = 4096;
void file_message(const char* fileName, const char* reason, char* message, size_t size);

#endif
