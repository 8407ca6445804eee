#pragma once

#include <string_view>

namespace tavro {

// Which renderer draws the windows. Qt Quick draws through OpenGL by default; on a display
// without direct rendering (a virtual X server, a remote desktop, a machine without a
// graphics driver) that OpenGL is Mesa's software rasterizer, which redraws the whole window
// on its CPU for every frame: a second's clock and a pulsing dot cost most of a core there,
// and its shader compiler stays resident. Qt Quick's own software renderer redraws only the
// changed rectangles and maps far less.
namespace RendererChoice {

// Whether to draw with Qt Quick's software renderer: when the user chose no renderer
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND) and OpenGL would be rasterized in software, either
// because LIBGL_ALWAYS_SOFTWARE asks for it or the display offers no direct rendering.
bool preferSoftware(std::string_view quickBackend, std::string_view rhiBackend,
                    std::string_view alwaysSoftwareGl, bool directRendering);

// Whether the X server offers direct rendering to a graphics driver: DRI3, DRI2 or the
// NVIDIA driver's own GLX. False without an X11 connection.
bool displayHasDirectRendering();

// Applies the choice for the windows created from now on; call before the first one.
void apply();

}  // namespace RendererChoice
}  // namespace tavro
