// Bringing a program's windows to the front, on the virtual X server the test runs on.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "vyxprocess.h"

namespace {

// Passing 0 for only_if_exists makes the server create the atom if it is new. XCB_ATOM_NONE
// therefore means that the request itself failed. The reply is heap memory owned by the caller.
xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

// A mapped top-level window that says it is the given program's, of the
// given process.
xcb_window_t MakeWindow(xcb_connection_t* x, const char* program, uint32_t pid) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t window = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // WM_CLASS is two zero-terminated strings, instance and class. Adding '\0' as a char keeps the
    // zeros inside the string, and size() counts them: "dialvo" gives 14 bytes.
    const std::string wmClass = std::string(program) + '\0' + program + '\0';
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wmClass.size()), wmClass.data());
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, Atom(x, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(x, window);
    xcb_flush(x);
    return window;
}

// The top-level windows, lowest first.
std::vector<xcb_window_t> Stack(xcb_connection_t* x) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, screen->root), nullptr);
    std::vector<xcb_window_t> windows;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        // The children pointer points into the reply, so the ids are copied out before it is
        // freed.
        windows.assign(children, children + xcb_query_tree_children_length(tree));
        free(tree);
    }
    return windows;
}

TEST(VyxProcessActivate, RaisesTheUsersOwnWindowsOfTheProgramOnThisDisplay) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "runs on the virtual X server its test gives it";
    xcb_connection_t* x = xcb_connect(display, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x)) << display;
    const uint32_t own = static_cast<uint32_t>(getpid());
    uint32_t gone = 0;
    {
        // A child that exits at once and is reaped leaves a pid that no longer names a live
        // process, which the stale window below then claims as its owner.
        const pid_t child = fork();
        if (child == 0) _exit(0);
        waitpid(child, nullptr, 0);
        gone = static_cast<uint32_t>(child);
    }
    // Each newly mapped window lands on top, so the stack starts as dialvo, stale, other. The
    // window to be raised is the lowest of the three and cannot pass by already being in front.
    const xcb_window_t dialvo = MakeWindow(x, "dialvo", own);
    const xcb_window_t stale = MakeWindow(x, "dialvo", gone);
    const xcb_window_t other = MakeWindow(x, "lumaro", own);
    ASSERT_EQ(Stack(x).back(), other);

    struct Case {
        // The name matches with or without the "*Vyx " prefix, and "Dialvo" finds the class
        // "dialvo" despite the capital. A name with nothing left to match, "" or "*", finds no
        // window.
        const char* name;
        bool found;
    } cases[] = {{"*Vyx Dialvo", true}, {"Dialvo", true}, {"*Vyx Tamsa", false}, {"", false}, {"*", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VyxProcess::Activate(c.name), c.found);
    }
    const std::vector<xcb_window_t> stack = Stack(x);
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack.back(), dialvo) << "the user's Dialvo is on top";
    EXPECT_NE(stack.back(), stale);
    EXPECT_FALSE(VyxProcess::Activate(static_cast<const char*>(nullptr)));

    // Only windows of a live process of this user count.
    xcb_destroy_window(x, dialvo);
    xcb_flush(x);
    // The reply is thrown away; waiting for it is the point. The server handles one connection's
    // requests in order, so the window is gone by the time this returns.
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    // The stale window still carries the class "dialvo", so a false result here shows that a
    // matching class is not enough without a live process.
    EXPECT_FALSE(VyxProcess::Activate("*Vyx Dialvo"));
    xcb_disconnect(x);

    // This changes the environment of the whole test process, so it comes after everything that
    // needs the display.
    unsetenv("DISPLAY");
    EXPECT_FALSE(VyxProcess::Activate("*Vyx Dialvo")) << "no display, nothing to bring forward";
}

}  // namespace
