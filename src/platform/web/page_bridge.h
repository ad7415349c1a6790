#pragma once
// The page's side of the web platform layer (page_bridge.js): plain calls, made on the main
// thread. Colours travel as 0xRRGGBB (pictures' tints) or 0xRRGGBBAA (texts, backgrounds).
#include <cstdint>

extern "C" {

// The canvas's own pixels; returns 0 when the browser cleared it (its context was lost and
// restored) since the last call.
int tolvar_canvas_size(int* width, int* height);
// Drawing from here on is in the pixels of the view (x, y, w, h in canvas pixels), inside
// the area (ax, ay, aw, ah of the view), which is filled with the background; `all`: the
// whole view, and the bars around it are cleared too.
void tolvar_canvas_begin(int x, int y, int w, int h, uint32_t background, int ax, int ay, int aw, int ah, int all);
void tolvar_canvas_add_picture(int id, const uint8_t* rgba, int width, int height, int additive);
void tolvar_canvas_image(int id, uint32_t rgb, float alpha, float sx, float sy, float sw, float sh, float dx, float dy,
                         float dw, float dh);
void tolvar_canvas_image_turned(int id, uint32_t rgb, float alpha, float cx, float cy, float w, float h,
                                float radians);
// `points`: x0, y0, x1, y1, ... of a fan around its first point.
void tolvar_canvas_fan(int id, uint32_t rgb, float alpha, float x, float y, float w, float h, const float* points,
                       int count);
void tolvar_canvas_clip(int on, int x, int y, int w, int h);

float tolvar_text_width(const char* text, int bytes, int pixelSize, int bold);
float tolvar_text_line_height(int pixelSize, int bold);
// `lines` separated by '\n'; `align` 0 left, 1 centre, 2 right.
void tolvar_text_set(int id, const char* lines, int pixelSize, int bold, int align, uint32_t color, int outline,
                     uint32_t outlineColor, int shadow, uint32_t shadowColor, int* width, int* height);
void tolvar_text_draw(int id, float alpha, float x, float y, float w, float h);
void tolvar_text_forget(int id);
int tolvar_ink(const char* text, int pixelSize, uint8_t* coverage, int capacity, int* width, int* height,
               float* inkMiddle);

int tolvar_audio_rate();       // 0 until the page may play sound
double tolvar_audio_ahead();   // seconds handed over and not yet played
void tolvar_audio_play(const int16_t* samples, int count);

// The page's fetch and Web Crypto (page_requests.h): each answers later with its `id`.
void tolvar_page_post(int id, const char* path, const char* headersJson, const char* body);
void tolvar_page_sign(int id, const char* stepsJson);

void tolvar_page_typing(int on);
void tolvar_page_leave();  // to the page before, if there is one
// The share sheet, else the clipboard; with a fragment, a link to the page's own address too.
void tolvar_page_share(const char* text, const char* fragment);
void tolvar_page_failed(const char* line);  // the game cannot start: the page shows why
void tolvar_page_language(char* out, int capacity);
}
