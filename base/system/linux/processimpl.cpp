#include "linux/processimpl.h"

#include <csignal>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#if VYX_HAVE_XCB
#include <xcb/xcb.h>
#endif

uint64_t VyxProcessImpl::GetPid() { return static_cast<uint64_t>(getpid()); }

bool VyxProcessImpl::IsValid(uint64_t pid) {
    // The id is taken as a 32-bit process id. 0 and negative ids would probe a
    // process group or every process, not one process.
    const pid_t id = static_cast<pid_t>(static_cast<uint32_t>(pid));
    if (id <= 0) return false;
    return kill(id, 0) == 0;
}

bool VyxProcessImpl::Activate(uint64_t) { return false; }

namespace {

#if VYX_HAVE_XCB
// The name of a window's process as its toolkit gives it: WM_CLASS's first
// string, the program's file name.
std::string WindowInstance(xcb_connection_t* x, xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
    std::string name;
    if (reply != nullptr) {
        const char* text = static_cast<const char*>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        name.assign(text, strnlen(text, static_cast<size_t>(length)));
        free(reply);
    }
    return name;
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

// The process a window says it belongs to (_NET_WM_PID), or 0.
uint32_t WindowPid(xcb_connection_t* x, xcb_window_t window, xcb_atom_t pidAtom) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    uint32_t pid = 0;
    if (reply != nullptr && xcb_get_property_value_length(reply) == 4)
        memcpy(&pid, xcb_get_property_value(reply), 4);
    free(reply);
    return pid;
}

bool OwnProcess(uint32_t pid) {
    struct stat st {};
    const std::string folder = "/proc/" + std::to_string(pid);
    return pid != 0 && stat(folder.c_str(), &st) == 0 && st.st_uid == geteuid();
}
#endif

}  // namespace

// On X11: the top-level windows of this display whose program is the
// application's (its name's last word, in lower case: "Vyx Dialvo" is
// dialvo) and whose process is this user's are shown and raised, and the
// first takes the focus, as the window manager is asked to give it.
bool VyxProcessImpl::Activate(const char* applicationName) {
#if VYX_HAVE_XCB
    if (applicationName == nullptr || getenv("DISPLAY") == nullptr) return false;
    std::string program = applicationName;
    const size_t blank = program.find_last_of(" *");
    if (blank != std::string::npos) program = program.substr(blank + 1);
    for (char& c : program) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (program.empty()) return false;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (x == nullptr || xcb_connection_has_error(x)) {
        if (x != nullptr) xcb_disconnect(x);
        return false;
    }
    const xcb_atom_t pidAtom = Atom(x, "_NET_WM_PID");
    const xcb_atom_t activeAtom = Atom(x, "_NET_ACTIVE_WINDOW");
    bool found = false;
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x)); screens.rem;
         xcb_screen_next(&screens)) {
        const xcb_window_t root = screens.data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (tree == nullptr) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            // A window manager frames the client: its window is a child of the frame.
            std::vector<xcb_window_t> candidates{children[i]};
            if (xcb_query_tree_reply_t* inner = xcb_query_tree_reply(x, xcb_query_tree(x, children[i]), nullptr)) {
                const xcb_window_t* kids = xcb_query_tree_children(inner);
                candidates.insert(candidates.end(), kids, kids + xcb_query_tree_children_length(inner));
                free(inner);
            }
            for (xcb_window_t window : candidates) {
                if (WindowInstance(x, window) != program || !OwnProcess(WindowPid(x, window, pidAtom))) continue;
                xcb_get_window_attributes_reply_t* attributes =
                    xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
                const bool override = attributes != nullptr && attributes->override_redirect;
                free(attributes);
                if (override) continue;  // menus and tool tips
                xcb_map_window(x, children[i]);
                const uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(x, children[i], XCB_CONFIG_WINDOW_STACK_MODE, &above);
                if (!found && activeAtom != XCB_ATOM_NONE) {
                    xcb_client_message_event_t message{};
                    message.response_type = XCB_CLIENT_MESSAGE;
                    message.format = 32;
                    message.window = window;
                    message.type = activeAtom;
                    message.data.data32[0] = 2;  // from a pager or a program acting for the user
                    message.data.data32[1] = XCB_CURRENT_TIME;
                    xcb_send_event(x, 0, root,
                                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                   reinterpret_cast<const char*>(&message));
                    xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
                }
                found = true;
                break;
            }
        }
        free(tree);
    }
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));  // the requests have been seen
    xcb_disconnect(x);
    return found;
#else
    (void)applicationName;
    return false;
#endif
}
