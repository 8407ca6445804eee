# Native libraries of the Linux platform implementations; linked only where sources exist.
if(NOT PLATFORM_SOURCES)
  return()
endif()

# Capture on X11: window list, idle times, screen image, focused text, OCR.
pkg_check_modules(TAVRO_X11 REQUIRED IMPORTED_TARGET x11 xext xi xrandr xscrnsaver)
pkg_check_modules(TAVRO_ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0 gio-2.0)
pkg_check_modules(TAVRO_TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
target_link_libraries(tavro_platform PUBLIC
  PkgConfig::TAVRO_X11 PkgConfig::TAVRO_ATSPI PkgConfig::TAVRO_TESSERACT)

# The user's API key in the Secret Service.
pkg_check_modules(TAVRO_SECRET REQUIRED IMPORTED_TARGET libsecret-1)
target_link_libraries(tavro_platform PUBLIC PkgConfig::TAVRO_SECRET)
