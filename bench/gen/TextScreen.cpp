#include "gen/TextScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "perception/X11Connection.h"

namespace tavro::benchgen {

namespace {

// Deterministic lines of everyday desktop text: mail, tickets, invoices, code, notes.
std::string page(int seed, int lines) {
  static const char* words[] = {
      "invoice",  "Northwind", "budget",   "review",    "meeting",  "notes",    "quarterly",
      "report",   "draft",     "client",   "project",   "deadline", "Monday",   "Tuesday",
      "March",    "April",     "update",   "the",       "and",      "for",      "with",
      "from",     "design",    "release",  "branch",    "merge",    "request",  "customer",
      "support",  "ticket",    "priority", "status",    "open",     "closed",   "approved",
      "payment",  "received",  "total",    "hours",     "rate",     "estimate", "schedule",
      "calendar", "agenda",    "summary",  "follow-up", "question", "answer",   "server",
      "build",    "test",      "failed",   "passed",    "config",   "settings", "account",
      "profile",  "dashboard"};
  constexpr int kWords = sizeof(words) / sizeof(words[0]);
  std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(seed) * 7919u;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  std::string text;
  for (int l = 0; l < lines; ++l) {
    std::string line;
    const int count = 8 + static_cast<int>(next() % 6);
    for (int w = 0; w < count; ++w) {
      if (!line.empty()) line += ' ';
      if (next() % 9 == 0) {
        line += std::to_string(next() % 10000);
      } else {
        line += words[next() % kWords];
      }
    }
    text += line + (l + 1 < lines ? "\n" : "");
  }
  return text;
}

int countTopLevel(const std::string& display) {
  // Windows come and go while ImageMagick starts up: errors must not end the benchmark.
  X11Connection conn(display.c_str());
  if (!conn.valid()) return 0;
  Display* dpy = conn.display();
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  int viewable = 0;
  if (XQueryTree(dpy, conn.root(), &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable) ++viewable;
    }
    if (children) XFree(children);
  }
  return viewable;
}

// Whether every window shows its text: a busy machine paints late, and a capture of grey
// rectangles would make every reading look poor.
bool allPainted(const std::string& display) {
  X11Connection conn(display.c_str());
  if (!conn.valid()) return false;
  for (int i = 0; i < 4; ++i) {
    const int x = (i % 2) * 1280 + 26;
    const int y = (i / 2) * 800 + 20;
    X11Connection::ErrorTrap trap;
    XImage* img = XGetImage(conn.display(), conn.root(), x, y, 400, 40, AllPlanes, ZPixmap);
    if (img == nullptr || trap.failed(conn.display())) {
      if (img) XDestroyImage(img);
      return false;
    }
    unsigned long darkest = 0xffffff, lightest = 0;
    for (int py = 0; py < 40; ++py) {
      for (int px = 0; px < 400; ++px) {
        const unsigned long green = (XGetPixel(img, px, py) >> 8) & 0xff;
        darkest = std::min(darkest, green);
        lightest = std::max(lightest, green);
      }
    }
    XDestroyImage(img);
    if (lightest < 200 || darkest > 100) return false;
  }
  return true;
}

// Names the first window shown as the active one, as a window manager does; the window
// collector reads the front window from there.
void markFrontWindow(const std::string& display) {
  X11Connection conn(display.c_str());
  if (!conn.valid()) return;
  Display* dpy = conn.display();
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  Window front = 0;
  if (XQueryTree(dpy, conn.root(), &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && front == 0; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable) {
        front = children[i];
      }
    }
    if (children) XFree(children);
  }
  if (front == 0) return;
  XChangeProperty(dpy, conn.root(), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&front), 1);
  XSync(dpy, False);
}

}  // namespace

TextScreen::TextScreen() {
  server_ = std::make_unique<testsupport::XServer>(2560, 1600);
  if (!server_->ok()) return;
  folder_ =
      std::filesystem::temp_directory_path() / ("tavro-bench-screen-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder_);
  testsupport::runProgram({"xsetroot", "-solid", "#2d3e50"}, server_->display());
  const char* fonts[] = {"DejaVu-Sans", "DejaVu-Sans-Mono", "DejaVu-Serif", "DejaVu-Sans"};
  const int sizes[] = {17, 16, 18, 15};
  for (int i = 0; i < 4; ++i) {
    // One annotation per line: ImageMagick refuses long multi-line labels and, by its
    // policy, text read from files.
    std::vector<std::string> args = {
        "convert", "-size", "1260x780", "xc:white",   "-fill",
        "black",   "-font", fonts[i],   "-pointsize", std::to_string(sizes[i])};
    const std::string text = page(i, 34);
    pages_.push_back(text);
    std::size_t start = 0;
    for (int line = 0; start < text.size(); ++line) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      args.emplace_back("-annotate");
      args.push_back("+16+" + std::to_string(28 + line * (sizes[i] + 5)));
      args.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    const std::string page = folder_ + "/page" + std::to_string(i) + ".png";
    args.push_back(page);
    if (testsupport::runProgram(args) != 0) return;
    const std::string geometry =
        "+" + std::to_string((i % 2) * 1280 + 10) + "+" + std::to_string((i / 2) * 800 + 10);
    std::vector<std::string> show = {"display", "-geometry", geometry, page};
    std::vector<char*> argv;
    argv.reserve(show.size() + 1);
    for (auto& a : show) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
    }
    env.push_back("DISPLAY=" + server_->display());
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "display", nullptr, nullptr, argv.data(), envp.data()) == 0) {
      windows_.push_back(pid);
    }
  }
  for (int i = 0; i < 100 && countTopLevel(server_->display()) < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (int i = 0; i < 300 && !allPainted(server_->display()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  markFrontWindow(server_->display());
  display_ = server_->display();
}

TextScreen::~TextScreen() {
  for (int pid : windows_) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  server_.reset();
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

}  // namespace tavro::benchgen
