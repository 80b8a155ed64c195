// Where a program's window opens: centred on the screen, or at a fixed
// place when the screen size is unknown (reported as 0).
#ifndef COMMON_WINDOW_PLACE_H
#define COMMON_WINDOW_PLACE_H

const int fallbackWindowPos = 50;  // x and y when the screen size is unknown

// Centred position, integer division truncating toward zero.
inline void centred_window_position(int screenWidth, int screenHeight, int width, int height,
                                    int& x, int& y)
{
    x = fallbackWindowPos;
    y = fallbackWindowPos;
    if (screenWidth > 0 && screenHeight > 0) {
        x = (screenWidth - width) / 2;
        y = (screenHeight - height) / 2;
    }
}

#endif
