// The SDL backend against a real X server (the SDL smoke test runs these under a virtual one):
// the picture the window shows is the frame presented, and keys pressed on the server reach
// the pad mask through the scan-code map. Without a display they are skipped.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/input.h"

namespace {

constexpr const char* k_title = "tarn backend test";

// The window with that name below `w`, or 0.
Window find_window(Display* d, Window w) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::strcmp(name, k_title) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = find_window(d, children[i]);
    if (children) XFree(children);
    return found;
}

class SdlBackend : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        ASSERT_TRUE(plat_select_backend("sdl"));
        ASSERT_TRUE(g_backend->open());
        g_backend->set_title(k_title);
        g_backend->set_window(640, 480, false);
        for (int i = 0; i < 2000 && !window; ++i) {
            pump();
            window = find_window(x, DefaultRootWindow(x));
        }
        ASSERT_NE(window, 0u);
    }
    void TearDown() override {
        if (g_backend == &g_sdl_backend) g_backend->close();
        plat_select_backend("headless");
        if (x) XCloseDisplay(x);
    }
    // Lets the backend take the server's events, a little at a time.
    void pump() {
        PlatMessage m;
        while (g_backend->poll_message(&m)) {
        }
        XSync(x, False);
        g_backend->sleep_ms(5);
    }
    // What the window shows, as 0x00RRGGBB.
    bool window_picture(std::vector<uint32_t>* out) {
        XImage* img = XGetImage(x, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
        if (!img) return false;
        out->resize(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int i = 0; i < 640; ++i) (*out)[y * 640 + i] = XGetPixel(img, i, y) & 0xFFFFFF;
        XDestroyImage(img);
        return true;
    }
    Display* x = nullptr;
    Window window = 0;
};

TEST_F(SdlBackend, TheWindowShowsTheFramePresented) {
    // A frame with a different colour in every 16 x 16 block, bars of pure channels on top.
    std::vector<uint32_t> frame(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int i = 0; i < 640; ++i) {
            uint32_t c = static_cast<uint32_t>((i / 16) * 6) << 16 | static_cast<uint32_t>((y / 16) * 8) << 8 |
                         static_cast<uint32_t>(((i / 16 + y / 16) * 40) & 255);
            if (y < 16) c = i < 213 ? 0xFF0000 : i < 426 ? 0x00FF00 : 0x0000FF;
            frame[y * 640 + i] = c;
        }
    const PlatImage image{frame.data(), 640, 480, 640 * 4, PLAT_PIX_XRGB8888};
    std::vector<uint32_t> shown;
    int differing = -1;
    // The server may take a moment to show the first picture.
    for (int attempt = 0; attempt < 400 && differing != 0; ++attempt) {
        g_backend->present(image);
        pump();
        ASSERT_TRUE(window_picture(&shown));
        differing = 0;
        for (size_t k = 0; k < frame.size(); ++k) differing += shown[k] != frame[k];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(shown[5 * 640 + 5], 0xFF0000u);
    EXPECT_EQ(shown[5 * 640 + 600], 0x0000FFu);
    EXPECT_EQ(shown[300 * 640 + 330], frame[300 * 640 + 330]);
}

TEST_F(SdlBackend, KeysOnTheServerChangeThePadMaskThroughTheScanCodeMap) {
    XSetInputFocus(x, window, RevertToParent, CurrentTime);
    plat_reset_key_table();
    ASSERT_EQ(plat_init_input(nullptr, PLAT_NO_WINDOW), 1);
    struct Case {
        KeySym key;
        uint16_t pad_bits;
    } cases[] = {
        {XK_Up, 0x1000},        // an extended key
        {XK_z, 0x0010},
        {XK_Return, 0x0800},
        {XK_KP_9, 0x3000},      // keypad 9: up and right
        {XK_Shift_R, 0x0100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.key));
        const KeyCode code = XKeysymToKeycode(x, c.key);
        ASSERT_NE(code, 0);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        uint32_t mask = 0;
        for (int i = 0; i < 2000 && mask != c.pad_bits; ++i) {
            pump();
            mask = plat_read_pad_mask();
        }
        EXPECT_EQ(mask, c.pad_bits);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        for (int i = 0; i < 2000 && mask != 0; ++i) {
            pump();
            mask = plat_read_pad_mask();
        }
        EXPECT_EQ(mask, 0u);
    }
    plat_release_input();
}

}  // namespace
