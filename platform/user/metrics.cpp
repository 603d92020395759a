// metrics.cpp: GetSystemMetrics. The sizes of the classic look's parts, in
// pixels at 96 DPI, scaled to the display's resolution as the dialog font is,
// so that scroll bars, edges and focus rectangles keep their proportions on
// a denser screen.
#include "user/controls/control.h"
#include "user/layer.h"

namespace user {

namespace {

struct Metric {
    int index;
    int pixelsAt96;
};

constexpr Metric kMetrics[] = {
    {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16}, {SM_CYVSCROLL, 16},    {SM_CXHSCROLL, 16},     {SM_CYVTHUMB, 16},
    {SM_CXHTHUMB, 16},  {SM_CYCAPTION, 18}, {SM_CXSIZE, 18},       {SM_CYSIZE, 18},        {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},   {SM_CXDLGFRAME, 3}, {SM_CYDLGFRAME, 3},    {SM_CXICON, 32},        {SM_CYICON, 32},
    {SM_CXSMICON, 16},  {SM_CYSMICON, 16},  {SM_CXFOCUSBORDER, 1}, {SM_CYFOCUSBORDER, 1},
};

}  // namespace

int screenDpi() {
    int dpi = display::current().dpi();
    return dpi > 0 ? dpi : display::kClassicDpi;
}

int scaledPixels(int pixelsAt96) { return mulDiv(pixelsAt96, screenDpi(), display::kClassicDpi); }

int edgeRing() { return GetSystemMetrics(SM_CXBORDER); }

}  // namespace user

int WINAPI GetSystemMetrics(int nIndex) {
    // A 3-D edge is two rings of a border's width, so that it is drawn
    // whole at any DPI (at 144 DPI: two rings of 2 pixels, not 3 pixels).
    if (nIndex == SM_CXEDGE || nIndex == SM_CYEDGE) return 2 * GetSystemMetrics(SM_CXBORDER);
    for (const user::Metric &m : user::kMetrics)
        if (m.index == nIndex) return user::scaledPixels(m.pixelsAt96);
    return 0;  // an index the layer does not know, as Windows answers
}
