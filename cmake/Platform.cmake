# Native libraries of the Linux platform implementations; linked only where sources exist.
if(NOT PLATFORM_SOURCES)
  return()
endif()
