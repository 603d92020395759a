// message_box.cpp: MessageBoxA. The layer's own modal dialog: a surface
// titled with the caption, an icon when uType asks for one, the text as a
// static (CR LF breaks lines), and the buttons uType names in a row under
// them, centred on the owner. The owner is disabled while the box is open.
//
// The box returns the ID of the button pressed. Esc, the close box and
// Alt+F4 are the Cancel button's when there is one; a box with OK alone
// ends with IDOK on them too; any other box has no close box and ignores
// Esc, so that only a button answers it.
//
// Sizes follow the dialog font (margins and buttons in dialog units, a
// button 50 x 14 of them) and the display's DPI (the icon is SM_CXICON).
// The layout is a step of its own (layoutMessageBox: texts and metrics in,
// rectangles out); making the box then only creates its windows there.
#include <algorithm>
#include <cmath>

#include "user/controls/control.h"
#include "user/layer.h"

namespace user {

namespace {

// ---- Sizes, in dialog units unless said ------------------------------------------
constexpr int kMarginDlu = 8;       // around the contents, on every side
constexpr int kGapDlu = 4;          // between two buttons
constexpr int kIconGapDlu = 8;      // between the icon and the text
constexpr int kButtonWidthDlu = 50;
constexpr int kButtonHeightDlu = 14;
constexpr int kMinTextWidthDlu = 80;
constexpr int kUnownedPosition = 100;  // pixels from the screen's corner
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0x14;  // the icon's control ID in the classic box
// The window manager's title bar: its font is often bold and of a wider
// face than the dialog font (half as wide again), and beside the caption it
// shows the window's icon, up to three buttons and the spaces between them,
// about six times SM_CXSIZE in all.
constexpr int kCaptionGrowthNum = 3, kCaptionGrowthDen = 2;
constexpr int kTitleBarItems = 6;

enum class IconKind { None, Error, Warning, Information, Question };

struct BoxButton {
    int id;
    const char *text;
};

struct BoxState {
    std::vector<BoxButton> buttons;
    int result = 0;  // 0 while the box is open
    UINT type = 0;
};

std::vector<BoxButton> buttonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
        // MB_OK, and any kind the layer does not offer: the text is still
        // shown, with a button that closes it.
        return {{IDOK, "OK"}};
    }
}

IconKind iconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IconKind::Error;
    case MB_ICONEXCLAMATION: return IconKind::Warning;
    case MB_ICONASTERISK: return IconKind::Information;
    case MB_ICONQUESTION: return IconKind::Question;
    default: return IconKind::None;
    }
}

// The index of the default button; one the box does not have falls back
// to the first.
std::size_t defaultButton(UINT type, std::size_t count) {
    std::size_t index = (type & MB_DEFMASK) >> 8;
    return index < count ? index : 0;
}

bool hasButton(const BoxState &s, int id) {
    return std::any_of(s.buttons.begin(), s.buttons.end(), [id](const BoxButton &b) { return b.id == id; });
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

// ---- The classic icons ------------------------------------------------------------------
// Drawn on a grid of 32 x 32 cells that is scaled to the icon's size, in
// the 16 colours of the classic palette.
constexpr display::Color kRed{255, 0, 0};
constexpr display::Color kDarkRed{128, 0, 0};
constexpr display::Color kYellow{255, 255, 0};
constexpr display::Color kBlue{0, 0, 255};
constexpr display::Color kWhite{255, 255, 255};
constexpr display::Color kBlack{0, 0, 0};

class IconPainter {
public:
    IconPainter(display::Canvas &canvas, int size) : canvas_(canvas), size_(size) {}

    // Grid cells [x0, x1) x [y0, y1), filled.
    void cells(double x0, double y0, double x1, double y1, display::Color color) {
        canvas_.fill({at(x0), at(y0), at(x1), at(y1)}, color);
    }
    // A disc centred on grid point (cx, cy), of radius r cells, row by row.
    void disc(double cx, double cy, double r, display::Color color) {
        for (int py = at(cy - r); py < at(cy + r); ++py) {
            double dy = (py + 0.5) * 32.0 / size_ - cy;
            double half = r * r - dy * dy;
            if (half <= 0) continue;
            half = std::sqrt(half);
            canvas_.fill({at(cx - half), py, at(cx + half), py + 1}, color);
        }
    }
    // A triangle standing on the row y1, its apex at (cx, y0), half as wide
    // at its base as `halfBase`.
    void triangle(double cx, double y0, double y1, double halfBase, display::Color color) {
        for (int py = at(y0); py < at(y1); ++py) {
            double fromTop = (py + 0.5) * 32.0 / size_ - y0;
            double half = halfBase * fromTop / (y1 - y0);
            canvas_.fill({at(cx - half), py, std::max(at(cx + half), at(cx - half) + 1), py + 1}, color);
        }
    }
    // A stroke of `width` cells from grid point (x0, y0) to (x1, y1).
    void stroke(double x0, double y0, double x1, double y1, double width, display::Color color) {
        int steps = std::max(1, size_);
        for (int i = 0; i <= steps; ++i) {
            double x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
            cells(x - width / 2, y - width / 2, x + width / 2, y + width / 2, color);
        }
    }

private:
    int at(double cell) const { return static_cast<int>(std::lround(cell * size_ / 32.0)); }
    display::Canvas &canvas_;
    int size_;
};

// A speech balloon: the information's and the question's ground.
void paintBalloon(IconPainter &p) {
    p.triangle(9, 20, 31, 5, kBlack);
    p.disc(16, 14, 14, kBlack);
    p.triangle(9, 22, 29, 3, kWhite);
    p.disc(16, 14, 13, kWhite);
}

void paintClassicIcon(display::Canvas &canvas, int size, IconKind kind) {
    IconPainter p(canvas, size);
    switch (kind) {
    case IconKind::Error:
        // A red disc with a white cross.
        p.disc(16, 16, 15, kDarkRed);
        p.disc(16, 16, 14, kRed);
        p.stroke(10, 10, 22, 22, 3, kWhite);
        p.stroke(22, 10, 10, 22, 3, kWhite);
        break;
    case IconKind::Warning:
        // A yellow triangle with a black exclamation mark.
        p.triangle(16, 1, 31, 15, kBlack);
        p.triangle(16, 4, 30, 13, kYellow);
        p.cells(14.5, 11, 17.5, 22, kBlack);
        p.cells(14.5, 24, 17.5, 27, kBlack);
        break;
    case IconKind::Information:
        // A balloon with a blue "i".
        paintBalloon(p);
        p.cells(14, 5, 18, 9, kBlue);
        p.cells(12, 11, 18, 13, kBlue);
        p.cells(14, 11, 18, 22, kBlue);
        p.cells(12, 22, 20, 24, kBlue);
        break;
    case IconKind::Question:
        // A balloon with a blue "?".
        paintBalloon(p);
        p.cells(12, 5, 20, 8, kBlue);
        p.cells(10, 7, 13, 11, kBlue);
        p.cells(19, 7, 22, 13, kBlue);
        p.cells(16, 12, 20, 15, kBlue);
        p.cells(15, 14, 18, 18, kBlue);
        p.cells(15, 20, 18, 23, kBlue);
        break;
    case IconKind::None:
        break;
    }
}

// The icon's window: paints the classic icon its kind names.
LRESULT CALLBACK MessageBoxIconProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        Window *w = lookup(hwnd);
        display::Canvas &canvas = beginPaint(hwnd);
        if (w) {
            canvas.fill({0, 0, w->rect.width(), w->rect.height()}, display::kButtonFace);
            if (auto *kind = static_cast<const IconKind *>(controlData(hwnd)))
                paintClassicIcon(canvas, std::min(w->rect.width(), w->rect.height()), *kind);
        }
        endPaint(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

const WindowClass *iconClass() {
    static const WindowClass cls = [] {
        WindowClass c;
        c.name = "message box icon";  // the layer's own; never registered, so never found by name
        c.proc = MessageBoxIconProc;
        return c;
    }();
    return &cls;
}

const IconKind *iconKindData(IconKind kind) {
    static const IconKind kinds[] = {IconKind::None, IconKind::Error, IconKind::Warning, IconKind::Information,
                                     IconKind::Question};
    return &kinds[static_cast<int>(kind)];
}

// ---- The box's dialog procedure ---------------------------------------------------------

INT_PTR CALLBACK MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (message != WM_COMMAND) return FALSE;
    auto *s = static_cast<BoxState *>(controlData(hwnd));
    if (!s || s->result != 0) return TRUE;
    int id = LOWORD(wParam);
    if (hasButton(*s, id))
        s->result = id;
    else if (id == IDCANCEL && s->buttons.size() == 1 && s->buttons[0].id == IDOK)
        s->result = IDOK;  // Esc and the close box end a box with OK alone
    return TRUE;
}

// ---- Making the box ---------------------------------------------------------------------

MessageBoxMetrics currentMetrics(IconKind icon) {
    MessageBoxMetrics m;
    m.units = dialogBaseUnits();
    m.lineHeight = fontMetrics().height;
    m.iconSize = icon == IconKind::None ? 0 : GetSystemMetrics(SM_CXICON);
    m.titleBarButton = GetSystemMetrics(SM_CXSIZE);
    m.textWidth = [](std::string_view bytes) { return textWidth(bytes); };
    return m;
}

// The box's place on the screen: centred on its owner's client area, else
// near the screen's corner; never off its top or left edge.
display::Rect boxOnScreen(Window *owner, int width, int height) {
    int x = kUnownedPosition, y = kUnownedPosition;
    if (owner) {
        display::Rect o = display::current().clientOnScreen(owner->surface);
        x = o.left + (o.width() - width) / 2;
        y = o.top + (o.height() - height) / 2;
    }
    x = std::max(x, 0);
    y = std::max(y, 0);
    return {x, y, x + width, y + height};
}

// The box, hidden, with its icon, its text and its buttons, the default
// button holding the focus it will have; NULL when it could not be made.
HWND createBox(Window *owner, const std::string &text, const std::string &caption, BoxState &boxState,
               IconKind icon, std::size_t defaultIndex, bool closable) {
    const MessageBoxLayout layout =
        layoutMessageBox(text, caption, boxState.buttons.size(), currentMetrics(icon));
    auto dialog = std::make_unique<DialogData>();
    dialog->proc = MessageBoxProc;
    DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | (closable ? WS_SYSMENU : 0);
    HWND box = createWindow(dialogClass(), caption, style, 0, boxOnScreen(owner, layout.width, layout.height),
                            owner ? owner->handle : nullptr, 0, std::move(dialog));
    if (!box) return nullptr;
    setControlData(box, &boxState);
    if (icon != IconKind::None) {
        HWND iconWindow = createWindow(iconClass(), "", WS_CHILD | WS_VISIBLE, 0, layout.icon, box, kIconId);
        setControlData(iconWindow, const_cast<IconKind *>(iconKindData(icon)));
    }
    createWindow(findClass(kStaticAtom), text, WS_CHILD | WS_VISIBLE | SS_LEFT | kStaticNoPrefix, 0, layout.text,
                 box, kTextId);
    for (std::size_t i = 0; i < boxState.buttons.size(); ++i) {
        const BoxButton &b = boxState.buttons[i];
        DWORD kind = i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        createWindow(findClass(kButtonAtom), b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | kind,
                     0, layout.buttons[i], box, b.id);
    }
    // The default button starts with the focus.
    if (Window *w = lookup(box); w && w->dialog)
        w->dialog->savedFocus = GetDlgItem(box, boxState.buttons[defaultIndex].id);
    return box;
}

}  // namespace

bool isMessageBox(HWND hwnd) {
    Window *w = lookup(hwnd);
    return w && w->dialog && w->dialog->proc == MessageBoxProc;
}

MessageBoxLayout layoutMessageBox(std::string_view text, std::string_view caption, std::size_t buttonCount,
                                  const MessageBoxMetrics &m) {
    const int marginX = m.units.pixelsX(kMarginDlu), marginY = m.units.pixelsY(kMarginDlu);
    const int buttonWidth = m.units.pixelsX(kButtonWidthDlu), buttonHeight = m.units.pixelsY(kButtonHeightDlu);
    const int gap = m.units.pixelsX(kGapDlu);
    const int iconGap = m.iconSize > 0 ? m.units.pixelsX(kIconGapDlu) : 0;

    std::vector<std::string> lines = linesOf(text);
    int textWidthPx = m.units.pixelsX(kMinTextWidthDlu);
    for (const std::string &line : lines) textWidthPx = std::max(textWidthPx, m.textWidth(line));
    const int textHeight = static_cast<int>(lines.size()) * m.lineHeight;
    const int contentHeight = std::max(textHeight, m.iconSize);

    const int count = static_cast<int>(buttonCount);
    const int rowWidth = count * buttonWidth + (count - 1) * gap;
    const int captionWidth =
        mulDiv(m.textWidth(caption), kCaptionGrowthNum, kCaptionGrowthDen) + kTitleBarItems * m.titleBarButton;

    MessageBoxLayout box;
    box.width = std::max({m.iconSize + iconGap + textWidthPx + 2 * marginX, rowWidth + 2 * marginX, captionWidth});
    box.height = marginY + contentHeight + marginY + buttonHeight + marginY;
    // The text beside the icon: centred on it when it is the shorter of the two.
    if (m.iconSize > 0) {
        const int iconTop = marginY + (contentHeight - m.iconSize) / 2;
        box.icon = {marginX, iconTop, marginX + m.iconSize, iconTop + m.iconSize};
    }
    const int textLeft = marginX + m.iconSize + iconGap;
    const int textTop = marginY + (contentHeight - textHeight) / 2;
    box.text = {textLeft, textTop, textLeft + textWidthPx, textTop + textHeight};
    const int buttonLeft = (box.width - rowWidth) / 2;
    const int buttonTop = box.height - marginY - buttonHeight;
    for (int i = 0; i < count; ++i) {
        const int left = buttonLeft + i * (buttonWidth + gap);
        box.buttons.push_back({left, buttonTop, left + buttonWidth, buttonTop + buttonHeight});
    }
    return box;
}

UINT messageBoxType(HWND box) {
    Window *w = lookup(box);
    if (!w || !w->dialog || w->dialog->proc != MessageBoxProc) return 0;
    auto *s = static_cast<BoxState *>(w->controlData);
    return s ? s->type : 0;
}

}  // namespace user

using namespace user;

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    std::string text = lpText ? lpText : "";
    std::string caption = lpCaption ? lpCaption : "Error";
    Window *owner = topLevelOf(lookup(hWnd));

    BoxState boxState;
    boxState.type = uType;
    boxState.buttons = buttonsFor(uType);
    const std::size_t defaultIndex = defaultButton(uType, boxState.buttons.size());
    const bool hasCancel = hasButton(boxState, IDCANCEL);
    const bool closable = hasCancel || boxState.buttons.size() == 1;
    HWND box = createBox(owner, text, caption, boxState, iconFor(uType), defaultIndex, closable);
    if (!box) return 0;

    runModal(box, owner ? owner->handle : nullptr, [&] { return boxState.result != 0; });
    // A box that ended without an answer (a quit request, or destroyed from
    // outside) reports the button Esc would have pressed, else the default.
    if (boxState.result != 0) return boxState.result;
    if (hasCancel) return IDCANCEL;
    return boxState.buttons.size() == 1 ? IDOK : boxState.buttons[defaultIndex].id;
}
