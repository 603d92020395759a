// The module resources that the layer's tests run with: dialog templates
// built here byte for byte in the classic form, and a small icon.
#include "test_resources.h"

#include "kernel/resources.h"

namespace user_test {

namespace {

// Low byte first, whatever the host's byte order: 0x0082 goes out as 82 00. The masks drop what
// lies above 16 bits, so a negative short cast to unsigned still leaves its two's complement word.
void putWord(std::vector<unsigned char> &out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
// The low word goes first, so 744 (0x2E8) becomes E8 02 00 00.
void putDword(std::vector<unsigned char> &out, unsigned long v) {
    putWord(out, static_cast<unsigned>(v & 0xFFFF));
    putWord(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}
// Widens each byte to a 16-bit character and ends with a zero word, so empty text is one zero
// word. The unsigned char keeps bytes from 0x80 up from being sign-extended: E9 becomes 00E9, not
// FFE9.
void putText(std::vector<unsigned char> &out, const std::string &text) {
    for (unsigned char c : text) putWord(out, c);
    putWord(out, 0);
}
// Pads by the offset from the start of the vector, so it fits only a buffer that holds the
// template from its first byte. n must not be zero.
void alignTo(std::vector<unsigned char> &out, std::size_t n) {
    while (out.size() % n) out.push_back(0);
}

std::vector<unsigned char> buildIcon() {
    // A 32 x 32, 4-bit group of one image, id 1; the image all palette
    // index 12 (bright blue), its top-left pixel transparent.
    std::vector<unsigned char> image;
    putDword(image, 40);
    putDword(image, 32);
    // Twice the picture's height, because the colour rows and the mask rows are counted together.
    putDword(image, 64);
    putWord(image, 1);
    putWord(image, 4);
    for (int i = 0; i < 6; ++i) putDword(image, 0);
    for (int i = 0; i < 16; ++i) putDword(image, i == 12 ? 0x000000FFul : 0ul);  // B, G, R, 0
    // Two pixels to a byte, so a row takes 16 bytes and both halves of 0xCC are index 12.
    for (int i = 0; i < 32 * 16; ++i) image.push_back(0xCC);
    for (int row = 0; row < 32; ++row)  // bottom-up: the last row is the picture's top
        for (int b = 0; b < 4; ++b) image.push_back(row == 31 && b == 0 ? 0x80 : 0x00);
    // 40 bytes of header, 64 of palette, 512 of colour and 128 of mask make 744, the size that
    // buildIconGroup() states.
    return image;
}

std::vector<unsigned char> buildIconGroup() {
    std::vector<unsigned char> g;
    putWord(g, 0);
    putWord(g, 1);
    putWord(g, 1);
    g.push_back(32);
    g.push_back(32);
    g.push_back(16);
    g.push_back(0);
    putWord(g, 1);
    putWord(g, 4);
    // Must follow any change in what buildIcon() returns.
    putDword(g, 744);
    // The id under which kModuleResources lists the image; the two must agree.
    putWord(g, 1);
    return g;
}

// The static vector is built on the first call and never changed, so the pointers that
// kModuleResources takes from it stay good.
const std::vector<unsigned char> &keyboardDialog() {
    static const std::vector<unsigned char> bytes = buildTemplate(keyboardDialogSpec());
    return bytes;
}
const std::vector<unsigned char> &recordedDialog() {
    static const std::vector<unsigned char> bytes = [] {
        DialogSpec request = keyboardDialogSpec();
        request.className = kRecorderClass;
        return buildTemplate(request);
    }();
    return bytes;
}
const std::vector<unsigned char> &smallExtraDialog() {
    static const std::vector<unsigned char> bytes = [] {
        DialogSpec request = keyboardDialogSpec();
        request.className = kSmallExtraClass;
        return buildTemplate(request);
    }();
    return bytes;
}
const std::vector<unsigned char> &icon() {
    static const std::vector<unsigned char> bytes = buildIcon();
    return bytes;
}
const std::vector<unsigned char> &iconGroup() {
    static const std::vector<unsigned char> bytes = buildIconGroup();
    return bytes;
}

}  // namespace

std::vector<unsigned char> buildTemplate(const DialogSpec &request) {
    std::vector<unsigned char> out;
    putDword(out, request.style);
    putDword(out, 0);
    putWord(out, static_cast<unsigned>(request.items.size()));
    putWord(out, static_cast<unsigned>(request.x));
    putWord(out, static_cast<unsigned>(request.y));
    putWord(out, static_cast<unsigned>(request.cx));
    putWord(out, static_cast<unsigned>(request.cy));
    putWord(out, 0);  // no menu
    // Both branches end in a zero word; a name only puts its characters before it.
    if (request.className.empty())
        putWord(out, 0);
    else
        putText(out, request.className);
    putText(out, request.title);
    // A reader expects the point size and face name just when this bit is set; written without it,
    // they would be taken for the first item.
    if (request.style & DS_SETFONT) {
        putWord(out, 8);
        putText(out, "MS Sans Serif");
    }
    for (const ItemSpec &item : request.items) {
        // Each item starts on a 4-byte boundary. In TESTDIALOG the header, title and font end at
        // byte 62, so two zeros put the first item at 64.
        alignTo(out, 4);
        putDword(out, item.style);
        putDword(out, 0);
        putWord(out, static_cast<unsigned>(item.x));
        putWord(out, static_cast<unsigned>(item.y));
        putWord(out, static_cast<unsigned>(item.cx));
        putWord(out, static_cast<unsigned>(item.cy));
        putWord(out, static_cast<unsigned>(item.id));
        // Says that the class follows as a one-word atom instead of a name.
        putWord(out, 0xFFFF);
        putWord(out, item.atom);
        putText(out, item.text);
        putWord(out, 0);  // no creation data
    }
    return out;
}

// WS_GROUP on "&First" and on OK splits the controls into two groups, the second being OK and
// "&Hidden". "&Second" and "&Hidden" keep WS_TABSTOP, so only their disabled or hidden state takes
// them out of the tab order.
DialogSpec keyboardDialogSpec() {
    const DWORD child = WS_CHILD | WS_VISIBLE;
    DialogSpec request;
    request.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    request.x = 10;
    request.y = 20;
    request.cx = 100;
    request.cy = 60;
    request.title = "Test";
    request.items = {
        {kNameLabel, 0x0082, "&Name:", child | SS_LEFT, 4, 4, 40, 10},
        {kFirst, 0x0080, "&First", child | WS_TABSTOP | WS_GROUP, 4, 16, 30, 12},
        {kSecond, 0x0080, "&Second", child | WS_TABSTOP | WS_DISABLED, 36, 16, 30, 12},
        {kPlainLabel, 0x0082, "plain", child | SS_CENTER, 68, 16, 20, 12},
        {kThird, 0x0080, "&Third", child | WS_TABSTOP, 4, 30, 30, 12},
        {IDOK, 0x0080, "OK", child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 36, 30, 30, 12},
        {kHidden, 0x0080, "&Hidden", WS_CHILD | WS_TABSTOP, 68, 30, 20, 12},
    };
    return request;
}

}  // namespace user_test

namespace platform {

// The accessors build their bytes on first use, so this table can call them while it is being
// initialized itself.
const ResourceEntry kModuleResources[] = {
    {5, "TESTDIALOG", 0, user_test::keyboardDialog().data(), user_test::keyboardDialog().size()},
    {5, "RECORDEDDIALOG", 0, user_test::recordedDialog().data(), user_test::recordedDialog().size()},
    {5, "SMALLEXTRADIALOG", 0, user_test::smallExtraDialog().data(), user_test::smallExtraDialog().size()},
    {14, "TESTICON", 0, user_test::iconGroup().data(), user_test::iconGroup().size()},
    {3, nullptr, 1, user_test::icon().data(), user_test::icon().size()},
};
const std::size_t kModuleResourceCount = sizeof kModuleResources / sizeof kModuleResources[0];

}  // namespace platform
