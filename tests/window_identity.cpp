// Reads a window's names and icon from the X server and checks them against what TEZMO's must
// be: the class the desktop entry names, the process that was started, the PNG icons.
#include <gtest/gtest.h>  // ahead of Xlib, whose None would clash with it

#include "window_identity.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "x_session.h"

namespace {

// The sizes EWMH's readers pick from: 16, 32 and 48 pixels at least, and larger ones for
// task switchers and docks; the hicolor sizes the package installs up to 256.
constexpr int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};  // pixels square

// Copies exactly nitems bytes, so the length does not depend on a terminating zero. A property
// that is missing and one that is set but empty both come back as "".
std::string textProperty(Display* display, Window window, Atom property)
{
    XTextProperty text{};
    std::string value;
    if (XGetTextProperty(display, window, &text, property) && text.value) {
        value.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return value;
}

}  // namespace

// Reads each property on its own: one that is absent leaves its default in the result and does not
// stop the others. With no icon at all iconWellFormed stays true, and it is the empty iconWidths
// that fails in checkIdentity.
WindowIdentity identityOf(Display* display, Window window)
{
    WindowIdentity identity;
    XClassHint hint{};
    // Xlib allocates both strings and leaves them to the caller to free, hence the copies first
    // and the two XFree calls.
    if (XGetClassHint(display, window, &hint)) {
        identity.hasClass = true;
        identity.instance = hint.res_name ? hint.res_name : "";
        identity.windowClass = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    identity.clientMachine = textProperty(display, window, XA_WM_CLIENT_MACHINE);

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success && data) {
        // On a type mismatch Xlib succeeds but hands over no items, so count has to be checked
        // before the value is read. Format 32 items arrive as C longs, which is why the cast is to
        // unsigned long and not to a 32-bit type.
        if (type == XA_CARDINAL && format == 32 && count == 1)
            identity.pid = static_cast<long>(*reinterpret_cast<const unsigned long*>(data));
        XFree(data);
    }

    data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, LONG_MAX, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success && data) {
        // Format 32 comes to the client as C longs, whatever their size, sign-extended from
        // the 32 bits sent: the values are those 32 bits.
        std::vector<unsigned long> values(count);
        for (unsigned long i = 0; i < count; ++i)
            values[i] = reinterpret_cast<const unsigned long*>(data)[i] & 0xffffffffUL;
        identity.iconWellFormed = type == XA_CARDINAL && format == 32;
        // Each image is its width, its height, then width * height pixels, and `at` stands on a
        // width. A 16 x 16 image at 0 takes 258 values, so a 24 x 24 one after it starts at 258
        // and ends at 836.
        for (unsigned long at = 0; identity.iconWellFormed && at < count;) {
            // With fewer than two values left both become 0, which the next test rejects as a
            // cut-off header.
            const unsigned long width = at + 2 <= count ? values[at] : 0, height = at + 2 <= count ? values[at + 1] : 0;
            if (width == 0 || height == 0 || at + 2 + width * height > count) {
                identity.iconWellFormed = false;
                break;
            }
            // A second image of the same width replaces the first here, but iconWidths keeps both
            // entries, so checkIdentity still sees the duplicate.
            identity.icons[static_cast<int>(width)].assign(values.begin() + static_cast<long>(at) + 2,
                                                           values.begin() + static_cast<long>(at + 2 + width * height));
            identity.iconWidths.push_back(static_cast<int>(width));
            // An image that is not square is stored, then ends the loop through its condition.
            identity.iconWellFormed = identity.iconWellFormed && width == height;
            at += 2 + width * height;
        }
        XFree(data);
    }
    return identity;
}

std::vector<unsigned long> iconPixels(int size)
{
    return iconPixels(std::to_string(size), size);
}

// Has a Python script turn the PNG into a temporary PAM file, reads that file's header and pixels,
// then deletes it.
std::vector<unsigned long> iconPixels(const std::string& name, int size)
{
    const std::string pam = ::testing::TempDir() + "tezmo-icon-" + name + ".pam";
    const std::string png = std::string(TEZMO_ICONS) + "/tezmo-" + name + ".png";
    if (runCommand({"/usr/bin/python3", TEZMO_PNG_TO_PAM, png, pam}) != 0)
        return {};
    std::ifstream in(pam, std::ios::binary);
    std::string line;
    int width = 0, height = 0, depth = 0;
    // getline also takes the newline after ENDHDR, so the stream is left at the first pixel byte.
    while (std::getline(in, line) && line != "ENDHDR") {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "WIDTH")
            words >> width;
        else if (key == "HEIGHT")
            words >> height;
        else if (key == "DEPTH")
            words >> depth;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(pam.c_str());
    // A header field that was not found is still 0 and fails here. For size 16 there must be 1024
    // bytes.
    if (width != size || height != size || depth != 4 || bytes.size() != static_cast<std::size_t>(size) * size * 4)
        return {};
    std::vector<unsigned long> pixels;
    // PAM bytes come as red, green, blue, alpha: 12 34 56 ff becomes 0xff123456.
    for (std::size_t at = 0; at < bytes.size(); at += 4)
        pixels.push_back(static_cast<unsigned long>(bytes[at + 3]) << 24 | static_cast<unsigned long>(bytes[at]) << 16 |
                         static_cast<unsigned long>(bytes[at + 1]) << 8 | bytes[at + 2]);
    return pixels;
}

void checkIdentity(const WindowIdentity& identity, const std::string& instance, pid_t pid)
{
    EXPECT_TRUE(identity.hasClass) << "no WM_CLASS";
    EXPECT_EQ(identity.instance, instance);
    EXPECT_EQ(identity.windowClass, "TEZMO");

    // _NET_WM_PID is only meaningful beside the machine's name, which EWMH requires with it.
    char host[256] = {};
    // The last byte is held back so that host ends in a zero even if the name is cut.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(identity.clientMachine, host);
    EXPECT_EQ(identity.pid, static_cast<long>(pid));

    EXPECT_TRUE(identity.iconWellFormed) << "_NET_WM_ICON does not hold whole square images";
    std::vector<int> widths(std::begin(iconSizes), std::end(iconSizes));
    EXPECT_EQ(identity.iconWidths, widths) << "the icon's sizes, in the property's order";
    for (int size : iconSizes) {
        SCOPED_TRACE(std::to_string(size) + " pixels");
        const auto image = identity.icons.find(size);
        ASSERT_NE(image, identity.icons.end()) << "no image of this size";
        const std::vector<unsigned long> expected = iconPixels(size);
        // Both size checks must stop the function, as the loop below indexes the two vectors
        // together.
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(size) * size) << "PIL could not read the PNG";
        ASSERT_EQ(image->second.size(), expected.size());
        int differing = 0;
        std::string first;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (image->second[i] != expected[i]) {
                // Only the first difference is described, as column and row: index 35 at size 16
                // is 3, 2.
                if (differing++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, " (first at %zu, %zu: %08lx, not %08lx)", i % size, i / size,
                                  image->second[i], expected[i]);
                    first = text;
                }
            }
        EXPECT_EQ(differing, 0) << "pixels unlike the PNG's, out of " << size * size << first;
    }
}
