// Where a program's window opens: centred on the screen, or at a fixed
// place when the screen size is unknown (reported as 0); and where a window
// shows a picture of its own: centred, scaled down to fit a smaller window,
// never scaled up.
#ifndef COMMON_WINDOW_PLACE_H
#define COMMON_WINDOW_PLACE_H

#include <algorithm>
#include <cmath>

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

// A picture's place in a window: its top-left corner in window pixels from
// the window's top-left corner, and its shown size.
struct PicturePlace {
    int x;
    int y;
    int width;
    int height;
};

// The picture whole and centred in the window: pixel for pixel when the
// window is as large or larger both ways, else scaled by the smaller of the
// two ratios, its sides rounded (at least 1 pixel). An odd number of spare
// pixels leaves the extra one right and below.
inline PicturePlace fit_picture(int pictureWidth, int pictureHeight, int windowWidth,
                                int windowHeight)
{
    double scale = 1.0;
    if (windowWidth < pictureWidth || windowHeight < pictureHeight) {
        scale = std::min(static_cast<double>(windowWidth) / pictureWidth,
                         static_cast<double>(windowHeight) / pictureHeight);
    }
    const int width = std::max(1, static_cast<int>(std::lround(pictureWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(pictureHeight * scale)));
    return PicturePlace{std::max(0, (windowWidth - width) / 2),
                        std::max(0, (windowHeight - height) / 2), width, height};
}

#endif
