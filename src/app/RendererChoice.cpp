/*
 * Decides at startup, on X11 only, whether Qt Quick draws with its software renderer. apply reads
 * three environment variables and probes the X server for direct-rendering extensions, then hands
 * both to preferSoftware. It only affects windows created after it runs.
 */
#include "app/RendererChoice.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <cstdlib>
#include <cstring>

namespace tavro::RendererChoice {

namespace {

bool hasExtension(xcb_connection_t* conn, const char* name) {
  xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
      conn, xcb_query_extension(conn, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  // xcb allocates the reply on the heap and it is freed here. A null reply means the request
  // failed, and counts as the extension being absent.
  const bool present = reply != nullptr && reply->present != 0;
  free(reply);
  return present;
}

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

bool preferSoftware(std::string_view quickBackend, std::string_view rhiBackend,
                    std::string_view alwaysSoftwareGl, bool directRendering) {
  // Any explicit backend choice wins, even over LIBGL_ALWAYS_SOFTWARE.
  if (!quickBackend.empty() || !rhiBackend.empty()) return false;
  // So "1" or "yes" asks for software, while "0", "false" or unset do not.
  if (!alwaysSoftwareGl.empty() && alwaysSoftwareGl != "0" && alwaysSoftwareGl != "false") {
    return true;
  }
  return !directRendering;
}

bool displayHasDirectRendering() {
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return false;
  xcb_connection_t* conn = x11->connection();
  return hasExtension(conn, "DRI3") || hasExtension(conn, "DRI2") || hasExtension(conn, "NV-GLX");
}

void apply() {
  // Other platforms (Wayland, offscreen) keep Qt's own choice.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (preferSoftware(variable("QT_QUICK_BACKEND"), variable("QSG_RHI_BACKEND"),
                     variable("LIBGL_ALWAYS_SOFTWARE"), displayHasDirectRendering())) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  }
}

}  // namespace tavro::RendererChoice
